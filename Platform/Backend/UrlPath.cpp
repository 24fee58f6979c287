/*
 * Percent-encodes a path one segment at a time in a single pass, keeping the slashes between
 * segments. Empty segments stay as they are, so "a//b" comes out unchanged, and an empty path
 * gives an empty text.
 */
#include "Platform/Backend/UrlPath.h"

#include <cctype>

namespace Whitmoor::Platform::Backend {

std::string EncodePathSegments(const std::string& path) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    std::size_t segmentStart = 0;
    // Goes one step past the end, so that the last segment is written although no slash follows
    // it.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string segment = path.substr(segmentStart, i - segmentStart);
            // "." and ".." stay segments of their own instead of steps through the folders.
            if (segment == "." || segment == "..") {
                encoded += segment == "." ? "%2E" : "%2E%2E";
            } else {
                for (const char c : segment) {
                    const auto byte = static_cast<unsigned char>(c);
                    if (std::isalnum(byte) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
                        encoded += c;
                    } else {
                        // Works on bytes, not characters: a space (0x20) becomes "%20", and a
                        // two-byte UTF-8 letter becomes two such triplets.
                        encoded += '%';
                        encoded += Hex[byte >> 4];
                        encoded += Hex[byte & 0x0F];
                    }
                }
            }
            if (i < path.size()) {
                encoded += '/';
            }
            segmentStart = i + 1;
        }
    }
    return encoded;
}

}  // namespace Whitmoor::Platform::Backend
