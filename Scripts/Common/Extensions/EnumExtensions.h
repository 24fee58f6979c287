#pragma once
// Stored strings of the enumerations: every write of an enumerated value into a record uses these.
#include <string>

#include "Scripts/Common/Constants.h"
#include "Scripts/Title/Common/Rules.h"

namespace Whitmoor::Scripts::Common::Extensions {

std::string GetDescription(Constants::MatchType value);
std::string GetDescription(Constants::MatchPhase value);
std::string GetDescription(Constants::IdentityType value);
std::string GetDescription(Constants::SideType value);
std::string GetDescription(Constants::Platform value);
std::string GetDescription(Title::Common::Rules::MapType value);
// NumPlayersType has no stored string: its description is its own name ("Players4").
std::string GetDescription(Title::Common::Rules::NumPlayersType value);

}  // namespace Whitmoor::Scripts::Common::Extensions
