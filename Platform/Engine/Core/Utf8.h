#pragma once
// UTF-8 helpers for text layout and text input: code points, and lengths as the UI counts them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Whitmoor::Platform::Engine::Utf8 {

// Malformed bytes decode as U+FFFD, one per byte, so every input gives some text.
std::vector<char32_t> Decode(std::string_view text);
std::string Encode(const std::vector<char32_t>& codePoints);
void Append(std::string& out, char32_t codePoint);

std::size_t CodePointCount(std::string_view text);
// Length in UTF-16 code units: characters outside the basic plane (emoji) count twice, as
// platforms that store text in UTF-16 count them.
std::size_t Utf16Length(std::string_view text);

// Byte offset of the code point at `index` (the text's size when past the end).
std::size_t OffsetOfCodePoint(std::string_view text, std::size_t index);

}  // namespace Whitmoor::Platform::Engine::Utf8
