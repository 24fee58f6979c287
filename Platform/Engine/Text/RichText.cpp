/*
 * Parse turns marked-up text into a flat list of styled characters in one left-to-right pass:
 * opening tags push onto a colour or link stack, closing tags pop it, and each character copies
 * the tops of both. The two stacks are independent, so colour and link tags may overlap without
 * nesting. PlainText encodes the characters back to UTF-8.
 */
#include "Platform/Engine/Text/RichText.h"

#include "Platform/Engine/Core/Utf8.h"

namespace Whitmoor::Platform::Engine {

namespace {

std::string_view Unquote(std::string_view value) {
    // The size check keeps a lone quote from counting as both ends; a value with mismatched quotes
    // is returned whole.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

RichText RichText::Parse(std::string_view text, bool rich) {
    RichText result;
    std::vector<Color> colors;
    std::vector<int> links;
    std::size_t i = 0;
    while (i < text.size()) {
        if (rich && text[i] == '<') {
            const std::size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                bool consumed = true;
                if (tag.starts_with("color=")) {
                    if (const auto color = Color::Parse(Unquote(tag.substr(6)))) {
                        colors.push_back(*color);
                    } else {
                        consumed = false;
                    }
                } else if (tag == "/color") {
                    // A closing tag with nothing open is still swallowed, not shown.
                    if (!colors.empty()) {
                        colors.pop_back();
                    }
                } else if (tag.starts_with("link=")) {
                    result.links.emplace_back(Unquote(tag.substr(5)));
                    // A repeated id gets a new entry, so an index tells two links apart even when
                    // their ids match.
                    links.push_back(static_cast<int>(result.links.size()) - 1);
                } else if (tag == "/link") {
                    if (!links.empty()) {
                        links.pop_back();
                    }
                } else {
                    consumed = false;
                }
                // A tag that was not consumed yields just its '<', and scanning resumes right
                // after it, so a real tag later in the same span is still found.
                if (consumed) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // One code point of plain text.
        std::size_t next = i + 1;
        // Bytes of the form 10xxxxxx continue a character: for C3 A9, next moves from i + 1 to i +
        // 2.
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) {
            ++next;
        }
        for (const char32_t c : Utf8::Decode(text.substr(i, next - i))) {
            StyledChar styled;
            styled.codePoint = c;
            if (!colors.empty()) {
                styled.color = colors.back();
            }
            styled.link = links.empty() ? -1 : links.back();
            result.chars.push_back(styled);
        }
        i = next;
    }
    return result;
}

std::string RichText::PlainText() const {
    std::string out;
    for (const auto& c : chars) {
        Utf8::Append(out, c.codePoint);
    }
    return out;
}

}  // namespace Whitmoor::Platform::Engine
