/*
 * Cleans and checks display names, and makes the default ones. Normalize decodes the bytes into
 * code points once, then trims, checks and measures those points while adding up the bytes each
 * one took, so the result is cut straight out of the input and nothing is encoded again. That
 * works because Decode refuses every sequence that is not the shortest form, which lets ByteLength
 * recover exactly how many bytes a point came from.
 */
#include "Server/Game/PlayerNames.h"

#include <fmt/format.h>

#include <cstdint>
#include <vector>

#include "Server/Core/ApiError.h"

namespace Whitmoor::Server::Game {

using Core::ApiError;
using Core::ErrorStatus;

namespace {

// Decodes UTF-8; nullopt when the bytes are not well-formed.
std::optional<std::vector<char32_t>> Decode(const std::string& text) {
    std::vector<char32_t> points;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the sequence length. Zero marks a byte that cannot
        // start a character: a continuation byte, or 0xF8 and above.
        int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
            return std::nullopt;
        }
        // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four.
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            point = (point << 6) | (next & 0x3F);
        }
        // Smallest code point that needs each length, indexed by length. The bytes C0 80 decode to
        // 0, below 0x80, so the overlong form is refused; surrogates and values past 0x10FFFF are
        // refused too.
        const char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < shortest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return std::nullopt;
        }
        points.push_back(point);
        i += static_cast<std::size_t>(length);
    }
    return points;
}

bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Control characters, and the invisible ones that could make two names look alike or reorder
// the text around a name (zero-width, bidirectional controls, line separators).
bool IsForbidden(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || c == 0x2028 ||
           c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

std::size_t ByteLength(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

}  // namespace

std::string PlayerNames::Normalize(const std::string& name) {
    const auto points = Decode(name);
    if (!points) {
        throw ApiError(ErrorStatus::InvalidArgument, "The name is not valid UTF-8 text");
    }
    // Trimming comes before the forbidden check, so a tab at either end is dropped while one
    // inside the name is refused.
    std::size_t first = 0;
    std::size_t last = points->size();
    while (first < last && IsWhiteSpace((*points)[first])) {
        ++first;
    }
    while (last > first && IsWhiteSpace((*points)[last - 1])) {
        --last;
    }
    std::size_t units = 0;
    std::size_t byteStart = 0;
    std::size_t byteLength = 0;
    for (std::size_t i = 0; i < points->size(); ++i) {
        const char32_t c = (*points)[i];
        if (i < first) {
            byteStart += ByteLength(c);
            continue;
        }
        if (i >= last) {
            break;
        }
        if (IsForbidden(c)) {
            throw ApiError(ErrorStatus::InvalidArgument, "The name must not contain control characters");
        }
        // Points from 0x10000 up take a surrogate pair in UTF-16: nine emoji of that kind count as
        // 18 units and exceed the limit of 16.
        units += c >= 0x10000 ? 2 : 1;
        byteLength += ByteLength(c);
    }
    // A name of nothing but white space ends with first equal to last and so with zero units.
    if (units == 0 || units > MaxLength) {
        throw ApiError(ErrorStatus::InvalidArgument,
                       fmt::format("The name must be 1 to {} characters long", MaxLength));
    }
    return name.substr(byteStart, byteLength);
}

std::string PlayerNames::MakeDefault(int fourDigits) {
    // 7 gives Detective0007; 12345 wraps to Detective2345.
    return fmt::format("Detective{:04}", fourDigits % 10000);
}

}  // namespace Whitmoor::Server::Game
