#pragma once
// Parses stored strings back into enumerations: exact and case-sensitive. An unknown or null string
// means a corrupt record and throws WhitmoorException; nothing is substituted.
#include <optional>
#include <string>
#include <string_view>

#include "Scripts/Common/Constants.h"
#include "Scripts/Title/Common/Rules.h"

namespace Whitmoor::Scripts::Common::Extensions {

// A null C string is accepted so that a missing value fails like an unknown one.
Constants::MatchType GetMatchType(const char* value);
Constants::MatchType GetMatchType(std::string_view value);
Constants::MatchPhase GetMatchPhase(const char* value);
Constants::MatchPhase GetMatchPhase(std::string_view value);
Constants::IdentityType GetIdentityType(const char* value);
Constants::IdentityType GetIdentityType(std::string_view value);
// "6C" -> Map6C; "Map6C" fails.
Title::Common::Rules::MapType GetMapType(const char* value);
Title::Common::Rules::MapType GetMapType(std::string_view value);

}  // namespace Whitmoor::Scripts::Common::Extensions
