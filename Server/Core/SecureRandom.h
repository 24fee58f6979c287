#pragma once
// Random ids and tokens from OpenSSL's generator; safe to call from any thread.
#include <cstddef>
#include <string>

namespace Whitmoor::Server::Core {

class SecureRandom {
public:
    // byteCount random bytes as lower-case hex (twice as many characters).
    static std::string Hex(std::size_t byteCount);
    // length characters of [A-Za-z0-9], uniformly drawn.
    static std::string Alphanumeric(std::size_t length);
};

}  // namespace Whitmoor::Server::Core
