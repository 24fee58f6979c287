/*
 * Finds enumerators by searching constant tables of names from front to back. The overloads for C
 * strings turn null away and forward to the string_view ones, which search through ParseExact or,
 * for maps, through a loop of their own that first completes the name. Every failure leaves as an
 * exception, so a returned value is one listed in a table.
 */
#include "Scripts/Common/Extensions/StringToEnumExtensions.h"

#include <array>
#include <cstddef>
#include <utility>

#include <fmt/format.h>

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

// An enumerator left out of this table could still be written by GetDescription, but reading it
// back would throw.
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

// The keys are full enumerator names and not the stored texts, so a lookup has to add the prefix
// first, as GetMapType does.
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

// N is deduced from the table, so tables of different lengths share this search. The comparison
// takes in case and length: "Rank" matches, while "rank" and "Rank " reach the throw. enumName
// serves the error message only.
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

// Callers rely on this not returning: building a string_view from a null pointer is undefined
// behaviour.
[[noreturn]] void FailNull(std::string_view enumName) {
    throw WhitmoorException(fmt::format("{0} value is null", enumName));
}

}  // namespace

// String literals and char pointers choose this overload, while a std::string goes to the
// string_view one.
Constants::MatchType GetMatchType(const char* value) {
    if (value == nullptr) {
        FailNull("MatchType");
    }
    // The explicit string_view selects the other overload; passing the pointer itself would call
    // this function again without end.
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
    // "6C" has become "Map6C" and matches, while "Map6C" has become "MapMap6C" and finds nothing.
    for (const auto& [mapName, mapType] : MapTypeNames) {
        if (mapName == name) {
            return mapType;
        }
    }
    // Reports the text as it came in, without the added prefix, so the message shows what the
    // record held.
    throw WhitmoorException(fmt::format("Unknown MapType value \"{0}\"", value));
}

}  // namespace Whitmoor::Scripts::Common::Extensions
