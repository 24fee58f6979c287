#include "Scripts/Common/Extensions/StringToEnumExtensions.h"

#include <array>
#include <cctype>
#include <cstddef>
#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Scripts/Common/WhitmoorException.h"

namespace Whitmoor::Scripts::Common::Extensions {
namespace {

using Title::Common::Rules;

// Value names as written in code; for these enumerations they equal the stored strings.
constexpr std::array<std::pair<std::string_view, Constants::MatchType>, 5> MatchTypeNames{{
    {"Rank", Constants::MatchType::Rank},
    {"Room", Constants::MatchType::Room},
    {"Solo", Constants::MatchType::Solo},
    {"Tutorial", Constants::MatchType::Tutorial},
    {"Replay", Constants::MatchType::Replay},
}};

constexpr std::array<std::pair<std::string_view, Constants::MatchPhase>, 5> MatchPhaseNames{{
    {"Midday", Constants::MatchPhase::Midday},
    {"Night", Constants::MatchPhase::Night},
    {"ProvisionalVote", Constants::MatchPhase::ProvisionalVote},
    {"FinalVote", Constants::MatchPhase::FinalVote},
    {"Result", Constants::MatchPhase::Result},
}};

constexpr std::array<std::pair<std::string_view, Constants::IdentityType>, 3> IdentityTypeNames{{
    {"Detective", Constants::IdentityType::Detective},
    {"Jack", Constants::IdentityType::Jack},
    {"Maniacs", Constants::IdentityType::Maniacs},
}};

constexpr std::array<std::pair<std::string_view, Rules::MapType>, 8> MapTypeNames{{
    {"Map4A", Rules::MapType::Map4A},
    {"Map5A", Rules::MapType::Map5A},
    {"Map6A", Rules::MapType::Map6A},
    {"Map6B", Rules::MapType::Map6B},
    {"Map6C", Rules::MapType::Map6C},
    {"Map6D", Rules::MapType::Map6D},
    {"Map6E", Rules::MapType::Map6E},
    {"Map6F", Rules::MapType::Map6F},
}};

template <class Enum, std::size_t N>
Enum ParseExact(const std::array<std::pair<std::string_view, Enum>, N>& names, std::string_view enumName,
                std::string_view value) {
    for (const auto& [name, enumValue] : names) {
        if (name == value) {
            return enumValue;
        }
    }
    throw WhitmoorException(fmt::format("Unknown {0} value \"{1}\"", enumName, value));
}

[[noreturn]] void FailNull(std::string_view enumName) {
    throw WhitmoorException(fmt::format("{0} value is null", enumName));
}

struct NamedColor {
    std::string_view Name;
    Color Value;
};

constexpr float Channel(int byte) {
    return static_cast<float>(byte) / 255.0f;
}
constexpr Color Rgb(int r, int g, int b) {
    return {Channel(r), Channel(g), Channel(b), 1.0f};
}

// The HTML basic colour names, their usual aliases, and "clear".
constexpr std::array<NamedColor, 21> ColorNames{{
    {"black", Rgb(0, 0, 0)},       {"silver", Rgb(192, 192, 192)}, {"gray", Rgb(128, 128, 128)},
    {"grey", Rgb(128, 128, 128)},  {"white", Rgb(255, 255, 255)},  {"maroon", Rgb(128, 0, 0)},
    {"red", Rgb(255, 0, 0)},       {"purple", Rgb(128, 0, 128)},   {"fuchsia", Rgb(255, 0, 255)},
    {"magenta", Rgb(255, 0, 255)}, {"green", Rgb(0, 128, 0)},      {"lime", Rgb(0, 255, 0)},
    {"olive", Rgb(128, 128, 0)},   {"yellow", Rgb(255, 255, 0)},   {"navy", Rgb(0, 0, 128)},
    {"blue", Rgb(0, 0, 255)},      {"teal", Rgb(0, 128, 128)},     {"aqua", Rgb(0, 255, 255)},
    {"cyan", Rgb(0, 255, 255)},    {"orange", Rgb(255, 165, 0)},   {"clear", Color{0, 0, 0, 0}},
}};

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
    return -1;
}

std::optional<Color> ParseHex(std::string_view digits) {
    std::array<int, 4> bytes{0, 0, 0, 255};
    for (std::size_t i = 0; i * 2 < digits.size(); ++i) {
        const int high = HexDigit(digits[i * 2]);
        const int low = HexDigit(digits[i * 2 + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes[i] = high * 16 + low;
    }
    return Color{Channel(bytes[0]), Channel(bytes[1]), Channel(bytes[2]), Channel(bytes[3])};
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::optional<Color> ParseColor(std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        const auto digits = text.substr(1);
        if (digits.size() == 6 || digits.size() == 8) {
            return ParseHex(digits);
        }
        return std::nullopt;
    }
    for (const auto& named : ColorNames) {
        if (EqualsIgnoreCase(named.Name, text)) {
            return named.Value;
        }
    }
    return std::nullopt;
}

}  // namespace

Constants::MatchType GetMatchType(const char* value) {
    if (value == nullptr) {
        FailNull("MatchType");
    }
    return GetMatchType(std::string_view(value));
}

Constants::MatchType GetMatchType(std::string_view value) {
    return ParseExact(MatchTypeNames, "MatchType", value);
}

Constants::MatchPhase GetMatchPhase(const char* value) {
    if (value == nullptr) {
        FailNull("MatchPhase");
    }
    return GetMatchPhase(std::string_view(value));
}

Constants::MatchPhase GetMatchPhase(std::string_view value) {
    return ParseExact(MatchPhaseNames, "MatchPhase", value);
}

Constants::IdentityType GetIdentityType(const char* value) {
    if (value == nullptr) {
        FailNull("IdentityType");
    }
    return GetIdentityType(std::string_view(value));
}

Constants::IdentityType GetIdentityType(std::string_view value) {
    return ParseExact(IdentityTypeNames, "IdentityType", value);
}

Title::Common::Rules::MapType GetMapType(const char* value) {
    if (value == nullptr) {
        FailNull("MapType");
    }
    return GetMapType(std::string_view(value));
}

Title::Common::Rules::MapType GetMapType(std::string_view value) {
    // Stored map strings drop the "Map" prefix of the value names.
    const std::string name = "Map" + std::string(value);
    for (const auto& [mapName, mapType] : MapTypeNames) {
        if (mapName == name) {
            return mapType;
        }
    }
    throw WhitmoorException(fmt::format("Unknown MapType value \"{0}\"", value));
}

Color ToColor(std::string_view text) {
    if (const auto color = ParseColor(text)) {
        return *color;
    }
    spdlog::warn("Unknown color code... {}", text);
    return Color{0, 0, 0, 0};
}

}  // namespace Whitmoor::Scripts::Common::Extensions
