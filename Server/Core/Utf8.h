#pragma once
// Checks that client text is well-formed UTF-8, and makes text safe to quote back in an error:
// JSON output of an ill-formed string would otherwise fail while the error itself is written.
#include <string>
#include <string_view>

namespace Whitmoor::Server::Core {

class Utf8 {
public:
    // Well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
    static bool IsValid(std::string_view text);
    // text with every ill-formed byte and every control character replaced by '?'.
    static std::string Printable(std::string_view text);
};

}  // namespace Whitmoor::Server::Core
