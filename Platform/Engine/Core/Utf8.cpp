/*
 * Converts between UTF-8 bytes and code points, and measures text in code points, UTF-16 units and
 * byte offsets. Decode and the three measuring functions walk the text through Next, so they agree
 * on where a code point starts even in malformed text. Append holds the encoding rules and Encode
 * runs it over a list.
 */
#include "Platform/Engine/Core/Utf8.h"

namespace Whitmoor::Platform::Engine::Utf8 {

namespace {

// Decodes one code point at `i`, moving `i` past it.
char32_t Next(std::string_view text, std::size_t& i) {
    // Reads without a bounds check, so `i` must be below text.size(); the calling loops test that
    // first.
    const auto lead = static_cast<unsigned char>(text[i]);
    int length;
    char32_t value;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The text ends inside the sequence. Consuming just the lead leaves the rest to be decoded
    // alone, so E2 82 at the end gives two U+FFFD.
    if (i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        // The byte that broke the sequence is not consumed, so a good one survives: C3 41 gives
        // U+FFFD, then 'A'.
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are not text.
    static constexpr char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    // `minimum` is indexed by sequence length. C0 80 computes to 0, below the 0x80 that two bytes
    // must reach, and is refused.
    if (value < minimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<std::size_t>(length);
    return value;
}

}  // namespace

std::vector<char32_t> Decode(std::string_view text) {
    std::vector<char32_t> out;
    // The byte count is an upper bound, since Next consumes at least one byte per code point.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        out.push_back(Next(text, i));
    }
    return out;
}

void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // For example U+20AC splits into 2, 02 and 2C, written as E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string Encode(const std::vector<char32_t>& codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (const char32_t c : codePoints) {
        Append(out, c);
    }
    return out;
}

std::size_t CodePointCount(std::string_view text) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        Next(text, i);
        ++count;
    }
    return count;
}

std::size_t Utf16Length(std::string_view text) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // A malformed byte adds 1, because U+FFFD lies below 0x10000.
        count += Next(text, i) >= 0x10000 ? 2 : 1;
    }
    return count;
}

std::size_t OffsetOfCodePoint(std::string_view text, std::size_t index) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < index && i < text.size(); ++k) {
        Next(text, i);
    }
    return i;
}

}  // namespace Whitmoor::Platform::Engine::Utf8
