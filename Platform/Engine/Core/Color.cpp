/*
 * Reads colours from text, as hex digits or as a name, and blends between two colours. Parse is
 * the general way in and picks between FromHex and FromName. Text that fits neither gives an empty
 * optional, so callers must decide on a fallback.
 */
#include "Platform/Engine/Core/Color.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace Whitmoor::Platform::Engine {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Negative marks a character that is not a hex digit, since 0 is a valid one.
    return -1;
}

}  // namespace

std::optional<Color> Color::FromHex(std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    // Counted without the '#', so the three-digit short form is refused.
    if (text.size() != 6 && text.size() != 8) {
        return std::nullopt;
    }
    // Alpha starts at 255, so six digits give an opaque colour.
    std::array<int, 4> bytes{0, 0, 0, 255};
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        const int high = HexDigit(text[i * 2]);
        const int low = HexDigit(text[i * 2 + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // "8C" becomes 8 * 16 + 12 = 140.
        bytes[i] = high * 16 + low;
    }
    return FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::optional<Color> Color::FromName(std::string_view text) {
    // The HTML basic colour names, their usual aliases, a few more that texts use, and "clear".
    static constexpr std::array<std::pair<std::string_view, Color>, 23> names{{
        {"aqua", FromBytes(0, 255, 255)},        {"black", FromBytes(0, 0, 0)},
        {"blue", FromBytes(0, 0, 255)},          {"brown", FromBytes(165, 42, 42)},
        {"clear", FromBytes(0, 0, 0, 0)},        {"cyan", FromBytes(0, 255, 255)},
        {"fuchsia", FromBytes(255, 0, 255)},     {"gray", FromBytes(128, 128, 128)},
        {"green", FromBytes(0, 128, 0)},         {"grey", FromBytes(128, 128, 128)},
        {"lightblue", FromBytes(173, 216, 230)}, {"lime", FromBytes(0, 255, 0)},
        {"magenta", FromBytes(255, 0, 255)},     {"maroon", FromBytes(128, 0, 0)},
        {"navy", FromBytes(0, 0, 128)},          {"olive", FromBytes(128, 128, 0)},
        {"orange", FromBytes(255, 165, 0)},      {"purple", FromBytes(128, 0, 128)},
        {"red", FromBytes(255, 0, 0)},           {"silver", FromBytes(192, 192, 192)},
        {"teal", FromBytes(0, 128, 128)},        {"white", FromBytes(255, 255, 255)},
        {"yellow", FromBytes(255, 255, 0)},
    }};
    // The table is in lower case, so a lowered copy is compared. The match is exact: surrounding
    // spaces make it fail.
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [name, color] : names) {
        if (name == lower) {
            return color;
        }
    }
    return std::nullopt;
}

std::optional<Color> Color::Parse(std::string_view text) {
    // No name starts with '#', so such text goes straight to the hex reader; bare text is tried as
    // a name first.
    if (!text.empty() && text.front() == '#') {
        return FromHex(text);
    }
    if (auto named = FromName(text)) {
        return named;
    }
    return FromHex(text);
}

Color Color::Lerp(const Color& from, const Color& to, float t) {
    // The fraction is not clamped: from 0.2 to 0.6 at t = 1.5 gives 0.8, and overshooting can
    // leave the 0..1 range.
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

}  // namespace Whitmoor::Platform::Engine
