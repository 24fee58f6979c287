/*
 * Holds the palette as one function per colour, each keeping a static value that is parsed from
 * its hex text on the first call. Callers get a reference to that static, so it stays valid while
 * the program runs and later calls don't parse again. Six digits give red, green and blue; eight
 * add alpha as the last pair. GetPlayerColor maps a seat number to one of the six player colours.
 */
#include "Scripts/Common/Shell/WhitmoorColors.h"

#include <fmt/format.h>

#include "Scripts/Common/WhitmoorException.h"

namespace Whitmoor::Scripts::Common::Shell {

namespace {

// Parsed at first use; the texts are fixed, so a failure is a typo caught by the tests.
Platform::Engine::Color Parse(const char* hex) {
    // Text that can't be parsed becomes the clear colour rather than an error, so a mistyped value
    // shows up as something invisible.
    return Platform::Engine::Color::FromHex(hex).value_or(Platform::Engine::Color::Clear());
}

}  // namespace

const WhitmoorColors::Color& WhitmoorColors::Gray() {
    static const Color color = Parse("#D4D7D9");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::TwilightOrange1() {
    static const Color color = Parse("#6A4F47");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::TwilightOrange3() {
    static const Color color = Parse("#CC9E77");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::TwilightOrange5() {
    static const Color color = Parse("#FFE6B2");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::TwilightOrangeShadow() {
    // The last pair is alpha: CC is 204, and 204 / 255 is 0.8.
    static const Color color = Parse("#FFB100CC");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::MidnightBlue0() {
    static const Color color = Parse("#0B2132");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::MidnightBlue0Alpha70() {
    // MidnightBlue0 with alpha B3, which is 179 / 255, about 0.70. The base digits are written out
    // again, so a change to MidnightBlue0 has to be repeated here.
    static const Color color = Parse("#0B2132B3");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::MidnightBlue5() {
    static const Color color = Parse("#477397");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::MidnightBlue6() {
    static const Color color = Parse("#4E82AB");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::MidnightBlue7() {
    // Darker than MidnightBlue5 and MidnightBlue6, so the numbers in the names don't run steadily
    // from dark to light.
    static const Color color = Parse("#1A4669");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::MidnightBlue7Alpha70() {
    // The digits of MidnightBlue7 with alpha B3, about 0.70.
    static const Color color = Parse("#1A4669B3");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::MidnightBlue9() {
    static const Color color = Parse("#BDDBF2");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::MidnightBlueShadow() {
    // The digits of MidnightBlue9 with alpha CC, 0.8.
    static const Color color = Parse("#BDDBF2CC");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::ResultBGBlue80() {
    // Same base as MidnightBlue0, at alpha 0.8.
    static const Color color = Parse("#0B2132CC");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::ResultBGBlue70() {
    // Equal in value to MidnightBlue0Alpha70 but a separate static, so either can change without
    // the other.
    static const Color color = Parse("#0B2132B3");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::ResultBGRed80() {
    // The red counterpart of ResultBGBlue80: another base colour with the same alpha, CC.
    static const Color color = Parse("#320B0BCC");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::ResultBGRed70() {
    static const Color color = Parse("#320B0BB3");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::PhaseCutInDarkBg() {
    // Black at alpha 33, which is 51 / 255 or 0.2, so it only dims what lies behind it.
    static const Color color = Parse("#00000033");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::PlayerBrown() {
    static const Color color = Parse("#492719");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::PlayerLightBrown() {
    static const Color color = Parse("#C39651");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::PlayerGreen() {
    static const Color color = Parse("#006323");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::PlayerNavy() {
    static const Color color = Parse("#003365");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::PlayerGray() {
    static const Color color = Parse("#999999");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::PlayerBlack() {
    static const Color color = Parse("#000000");
    return color;
}

const WhitmoorColors::Color& WhitmoorColors::GetPlayerColor(int order) {
    // The case order fixes which seat gets which colour; reordering it recolours the players.
    switch (order) {
        case 0:
            return PlayerBrown();
        case 1:
            return PlayerLightBrown();
        case 2:
            return PlayerGreen();
        case 3:
            return PlayerNavy();
        case 4:
            return PlayerGray();
        case 5:
            return PlayerBlack();
        default:
            // Seat 6, for example, throws "Invalid order: 6", and so does a negative number with
            // its own value.
            throw WhitmoorException(fmt::format("Invalid order: {0}", order));
    }
}

}  // namespace Whitmoor::Scripts::Common::Shell
