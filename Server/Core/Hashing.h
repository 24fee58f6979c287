#pragma once
// SHA-256 and constant-time comparison for tokens and keys.
#include <string>
#include <string_view>

namespace Whitmoor::Server::Core {

class Hashing {
public:
    // Lower-case hex of the SHA-256 digest.
    static std::string Sha256Hex(std::string_view text);
    // Compares two secrets in time that depends on neither content nor length (both are hashed first).
    static bool SecretsEqual(std::string_view a, std::string_view b);
};

}  // namespace Whitmoor::Server::Core
