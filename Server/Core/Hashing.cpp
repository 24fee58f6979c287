/*
 * Hashes text with OpenSSL's SHA-256, either to print the digest as hex or to compare two secrets
 * through their digests.
 */
#include "Server/Core/Hashing.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

namespace Whitmoor::Server::Core {

std::string Hashing::Sha256Hex(std::string_view text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(sizeof digest * 2);
    for (unsigned char b : digest) {
        // High four bits first: byte 0x3F gives '3' and then 'f', so 32 bytes become 64
        // characters.
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 0xF]);
    }
    return hex;
}

bool Hashing::SecretsEqual(std::string_view a, std::string_view b) {
    unsigned char da[SHA256_DIGEST_LENGTH];
    unsigned char db[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(a.data()), a.size(), da);
    SHA256(reinterpret_cast<const unsigned char*>(b.data()), b.size(), db);
    // Both digests are 32 bytes, so inputs of different lengths need no separate check.
    return CRYPTO_memcmp(da, db, sizeof da) == 0;
}

}  // namespace Whitmoor::Server::Core
