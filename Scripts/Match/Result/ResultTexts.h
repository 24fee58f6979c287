#pragma once
// The texts the result screens compute: the signed rank points and the seat's ladder. Any thread.

#include <string>

#include "Scripts/Common/Constants.h"

namespace Whitmoor::Scripts::Match::Result::ResultTexts {

// "+" for 0 and more; nothing for a negative number, which carries its own minus.
inline std::string Sign(int total) {
    return total >= 0 ? "+" : "";
}
// "+20RP", "+0RP", "-15RP".
inline std::string Points(int total) {
    return Sign(total) + std::to_string(total) + "RP";
}
// The detectives' ladder for a detective, Jack's for Jack and a Maniac.
inline Scripts::Common::Constants::SideType Ladder(const std::string& identity) {
    return identity == "Detective" ? Scripts::Common::Constants::SideType::Detective
                                   : Scripts::Common::Constants::SideType::Jack;
}

}  // namespace Whitmoor::Scripts::Match::Result::ResultTexts
