#pragma once
// The game's colour palette: midnight blue and twilight orange, the result backgrounds and the
// six seat colours. Each colour is parsed once, on first use, from its hexadecimal text.

#include "Platform/Engine/Core/Color.h"

namespace Whitmoor::Scripts::Common::Shell {

class WhitmoorColors {
public:
    using Color = Platform::Engine::Color;

    static const Color& Gray();
    static const Color& TwilightOrange1();
    static const Color& TwilightOrange3();
    static const Color& TwilightOrange5();
    static const Color& TwilightOrangeShadow();
    static const Color& MidnightBlue0();
    static const Color& MidnightBlue0Alpha70();
    static const Color& MidnightBlue5();
    static const Color& MidnightBlue6();
    static const Color& MidnightBlue7();
    static const Color& MidnightBlue7Alpha70();
    static const Color& MidnightBlue9();
    static const Color& MidnightBlueShadow();
    static const Color& ResultBGBlue80();
    static const Color& ResultBGBlue70();
    static const Color& ResultBGRed80();
    static const Color& ResultBGRed70();
    static const Color& PhaseCutInDarkBg();
    static const Color& PlayerBrown();
    static const Color& PlayerLightBrown();
    static const Color& PlayerGreen();
    static const Color& PlayerNavy();
    static const Color& PlayerGray();
    static const Color& PlayerBlack();

    // The colour of a seat (0..5); throws WhitmoorException "Invalid order: {0}" for any other.
    static const Color& GetPlayerColor(int order);
};

}  // namespace Whitmoor::Scripts::Common::Shell
