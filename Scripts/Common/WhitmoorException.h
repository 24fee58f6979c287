#pragma once
// A programming error in the rules: an impossible record or argument. Carries the fixed English
// message; never shown to players.
#include <stdexcept>
#include <string>

namespace Whitmoor::Scripts::Common {

class WhitmoorException : public std::logic_error {
public:
    explicit WhitmoorException(const std::string& message) : std::logic_error(message) {}
};

}  // namespace Whitmoor::Scripts::Common
