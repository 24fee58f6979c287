/*
 * Draws random bytes from OpenSSL and encodes them as hex or alphanumeric text. Both encoders go
 * through Fill, so a generator failure throws before any text is returned.
 */
#include "Server/Core/SecureRandom.h"

#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace Whitmoor::Server::Core {

namespace {
void Fill(unsigned char* bytes, std::size_t count) {
    // RAND_bytes returns 1 on success; after any other result the buffer must not be used.
    if (RAND_bytes(bytes, static_cast<int>(count)) != 1) {
        throw std::runtime_error("The random generator failed");
    }
}
}  // namespace

std::string SecureRandom::Hex(std::size_t byteCount) {
    static constexpr char digits[] = "0123456789abcdef";
    std::vector<unsigned char> bytes(byteCount);
    Fill(bytes.data(), bytes.size());
    std::string text;
    text.reserve(byteCount * 2);
    for (unsigned char b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0xF]);
    }
    return text;
}

std::string SecureRandom::Alphanumeric(std::size_t length) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string text;
    text.reserve(length);
    unsigned char buffer[64];
    // Of 64 bytes, 64 * 248 / 256 = 62 are accepted on average, so short ids usually need one
    // buffer and longer ones draw more.
    while (text.size() < length) {
        Fill(buffer, sizeof buffer);
        for (unsigned char b : buffer) {
            // 248 = 4 * 62: rejecting the rest keeps every character equally likely.
            if (b < 248 && text.size() < length) {
                text.push_back(alphabet[b % 62]);
            }
        }
    }
    return text;
}

}  // namespace Whitmoor::Server::Core
