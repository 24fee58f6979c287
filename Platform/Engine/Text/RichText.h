#pragma once
// Parses the rich-text tags the UI understands: <color=...>...</color> (a colour name or #RRGGBB,
// #RRGGBBAA) and <link="id">...</link>. Any other tag, and a tag that does not parse, stays as
// plain text, so text that merely contains '<' shows as written.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Engine/Core/Color.h"

namespace Whitmoor::Platform::Engine {

struct StyledChar {
    char32_t codePoint = 0;
    // The colour of the innermost open <color> tag; none outside every tag.
    std::optional<Color> color;
    // Index into RichText::links of the innermost open <link> tag; -1 outside.
    int link = -1;
};

struct RichText {
    std::vector<StyledChar> chars;
    std::vector<std::string> links;

    // `rich` false: every character is plain text.
    static RichText Parse(std::string_view text, bool rich = true);
    // The characters without the tags.
    std::string PlainText() const;
};

}  // namespace Whitmoor::Platform::Engine
