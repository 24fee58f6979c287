/*
 * Follows text from markup to screen: tags are parsed into characters, UTF-8 is decoded and
 * counted, lines are broken and aligned, glyphs are drawn, and a widget turns points back into
 * characters. The parsing, counting and line-breaking tests need no app, because the layout ones
 * hand in a fixed width of 10 per character. The drawing tests start a HeadlessApp and stop at
 * once if its renderer has no fonts. Wherever text is drawn, RichText::Parse comes first, then
 * Layout, then Bake with that same text and layout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Engine/Core/Affine2D.h"
#include "Platform/Engine/Core/Color.h"
#include "Platform/Engine/Core/Utf8.h"
#include "Platform/Engine/Text/RichText.h"
#include "Platform/Engine/Text/TextLayout.h"
#include "Platform/Engine/Text/TextRenderer.h"
#include "Platform/Engine/UI/Text.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Platform::Engine {
namespace {

struct RichCase {
    const char* name;
    std::string input;
    std::string plain;
    std::vector<bool> red;  // per plain character: coloured red by a tag
};

class RichTextTest : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichTextTest, StripsKnownTagsAndColoursTheirCharacters) {
    const auto& c = GetParam();
    const RichText parsed = RichText::Parse(c.input);
    EXPECT_EQ(parsed.PlainText(), c.plain);
    // A wrong count ends the case here, since the loop below indexes parsed.chars by the length of
    // c.red.
    ASSERT_EQ(parsed.chars.size(), c.red.size()) << "character count of " << c.input;
    for (std::size_t i = 0; i < c.red.size(); ++i) {
        // A character without a colour holds no value, so that is asked before the colour is read.
        // Another colour counts as not red, which is how the green b in NestedInnerWins comes out
        // false.
        const bool isRed =
            parsed.chars[i].color.has_value() && *parsed.chars[i].color == Color::FromBytes(255, 0, 0);
        EXPECT_EQ(isRed, c.red[i]) << "character " << i << " of " << c.input;
    }
}

// Tags that parse vanish from the plain text; the others stay as ordinary characters, so
// UnknownTagStays gives 8 of them and BadColourStays 13 (12 for the tag, one for the x). Closing
// an inner colour brings back the outer one, so c is red again after the green b. The names become
// part of the test names, so they must be unique and keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextTest,
    ::testing::Values(
        RichCase{"Plain", "abc", "abc", {false, false, false}},
        RichCase{"NamedColour", "a <color=red>AI</color>", "a AI", {false, false, true, true}},
        RichCase{"HexColour", "<color=#FF0000>x</color>y", "xy", {true, false}},
        RichCase{"QuotedColour", "<color=\"red\">x</color>", "x", {true}},
        RichCase{
            "NestedInnerWins", "<color=red>a<color=#00FF00>b</color>c</color>", "abc", {true, false, true}},
        RichCase{"UnknownTagStays",
                 "<b>x</b>",
                 "<b>x</b>",
                 {false, false, false, false, false, false, false, false}},
        RichCase{"BadColourStays", "<color=nope>x", "<color=nope>x", std::vector<bool>(13, false)},
        RichCase{"UnclosedBracket", "a < b", "a < b", {false, false, false, false, false}},
        RichCase{"Japanese", "<color=red>設定</color>", "設定", {true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RichText, LinksAreFoundByCharacter) {
    const RichText parsed = RichText::Parse("see <link=\"https://example.org\">site</link>.");
    ASSERT_EQ(parsed.links.size(), 1u);
    EXPECT_EQ(parsed.links[0], "https://example.org");
    EXPECT_EQ(parsed.PlainText(), "see site.");
    // In "see site." the word site fills characters 4 to 7. A character holds the index of its
    // address in links, or -1 outside a link, so 3 (the space) and 8 (the full stop) mark both
    // edges.
    EXPECT_EQ(parsed.chars[3].link, -1);
    EXPECT_EQ(parsed.chars[4].link, 0);
    EXPECT_EQ(parsed.chars[7].link, 0);
    EXPECT_EQ(parsed.chars[8].link, -1);
}

TEST(Utf8, LengthsCountAsTheUiCounts) {
    struct Case {
        std::string text;
        std::size_t codePoints;
        std::size_t utf16;
    };
    // The emoji lies above U+FFFF, so it is one code point but a surrogate pair in UTF-16: with
    // the a before it, 2 and 3. Encoding what was decoded must give back the same bytes, the empty
    // string included.
    for (const auto& c : std::vector<Case>{{"abc", 3, 3}, {"設定", 2, 2}, {"a😀", 2, 3}, {"", 0, 0}}) {
        EXPECT_EQ(Utf8::CodePointCount(c.text), c.codePoints) << c.text;
        EXPECT_EQ(Utf8::Utf16Length(c.text), c.utf16) << c.text;
        EXPECT_EQ(Utf8::Encode(Utf8::Decode(c.text)), c.text);
    }
    // A broken byte still gives a character, never a crash.
    EXPECT_EQ(Utf8::Decode(std::string("a\xFF", 2)), (std::vector<char32_t>{U'a', 0xFFFD}));
}

// A maxWidth of 0 turns wrapping off, so that lines end at line breaks alone.
struct LayoutCase {
    const char* name;
    std::u32string text;
    float maxWidth;  // every character is 10 wide
    std::vector<std::u32string> lines;
};

class TextLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TextLayoutTest, BreaksLinesWhereTextMayBreak) {
    const auto& c = GetParam();
    const std::vector<char32_t> text(c.text.begin(), c.text.end());
    const auto result = TextLayout::Build(
        text, [](char32_t) { return 10.0f; }, 20.0f, c.maxWidth, HorizontalAlign::Left);
    std::vector<std::u32string> lines;
    for (const auto& line : result.lines) {
        std::u32string content(c.text.substr(line.first, line.count));
        // Trailing spaces and line breaks are taken off, so a case passes whether or not a line's
        // range takes in the character it broke at.
        while (!content.empty() && (content.back() == U' ' || content.back() == U'\n')) {
            content.pop_back();
        }
        lines.push_back(content);
    }
    EXPECT_EQ(lines, c.lines);
    for (const auto& line : result.lines) {
        // A box narrower than one character cannot hold even that, so the limit never drops below
        // 10. Without wrapping, 1e9 serves as no limit.
        EXPECT_LE(line.width, c.maxWidth > 0 ? std::max(c.maxWidth, 10.0f) : 1e9f)
            << "a line is wider than the box";
    }
}

// "hello world" is 11 characters, 110 wide, and fits in 120, while "again" does not. A closing
// line break opens an empty last line. In NoBreakBeforeFullStop three characters would fit, but
// the full stop may not start a line, so the character before it moves down too. The bracket case
// keeps both brackets with what they enclose, 30 wide, which leaves the characters on either side
// alone on their lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayoutTest,
    ::testing::Values(LayoutCase{"NoWrap", U"hello world", 0, {U"hello world"}},
                      LayoutCase{"AtSpaces", U"hello world again", 120, {U"hello world", U"again"}},
                      LayoutCase{"LongWordSplits", U"abcdefgh", 50, {U"abcde", U"fgh"}},
                      LayoutCase{"LineBreaks", U"a\nb\n", 0, {U"a", U"b", U""}},
                      LayoutCase{"JapaneseAnywhere", U"霧の夜街", 30, {U"霧の夜", U"街"}},
                      LayoutCase{"NoBreakBeforeFullStop", U"足音が。響", 30, {U"足音", U"が。響"}},
                      LayoutCase{"NoBreakAfterOpeningBracket", U"あ「い」う", 30, {U"あ", U"「い」", U"う"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLayout, AlignsLinesInsideTheWidestLine) {
    const std::u32string text = U"aaaa\nbb";
    const std::vector<char32_t> chars(text.begin(), text.end());
    const auto centred = TextLayout::Build(
        chars, [](char32_t) { return 10.0f; }, 20.0f, 0, HorizontalAlign::Center);
    EXPECT_FLOAT_EQ(centred.width, 40.0f);
    // Glyph 5 is the first b: four a's take 0 to 3 and the line break keeps entry 4. The lines are
    // 40 and 20 wide, so centring moves the short one by (40 - 20) / 2 = 10, and aligning right by
    // 40 - 20 = 20.
    EXPECT_FLOAT_EQ(centred.glyphs[5].x, 10.0f) << "the short line starts a half-difference in";
    const auto right = TextLayout::Build(
        chars, [](char32_t) { return 10.0f; }, 20.0f, 0, HorizontalAlign::Right);
    EXPECT_FLOAT_EQ(right.glyphs[5].x, 20.0f);
}

// The system font draws both scripts, and emoji fall through to the colour face.
TEST(TextRendering, EnglishJapaneseAndEmojiAllHaveGlyphs) {
    Testing::HeadlessApp app;
    TextRenderer& renderer = app.App().Texts();
    ASSERT_TRUE(renderer.HasFonts()) << "the Noto CJK font is missing";
    for (const char32_t c : {U'S', U'設', U'定', U'😀'}) {
        EXPECT_GT(renderer.Advance(FontWeight::Regular, 32, c), 8.0f)
            << "no glyph for U+" << std::hex << static_cast<unsigned>(c);
    }
    const RichText text = RichText::Parse("設定 Settings 😀");
    const auto layout = renderer.Layout(text, FontWeight::Regular, 32, 0, HorizontalAlign::Left);
    // The last argument is how many characters to show: here the whole text, further down 2 and
    // then 0, over the same full layout.
    const BakedText baked =
        renderer.Bake(text, layout, FontWeight::Regular, 32, Color::White(), text.chars.size());
    ASSERT_NE(baked.texture, nullptr);
    EXPECT_GE(baked.size.x, static_cast<int>(layout.width));
    // Revealing fewer characters keeps the picture's size, so typed text does not move.
    const BakedText partial = renderer.Bake(text, layout, FontWeight::Regular, 32, Color::White(), 2);
    ASSERT_NE(partial.texture, nullptr);
    EXPECT_EQ(partial.size, baked.size);
    // With nothing to show there is no texture at all, so code that draws a BakedText has to
    // expect null.
    EXPECT_EQ(renderer.Bake(text, layout, FontWeight::Regular, 32, Color::White(), 0).texture, nullptr);
}

// One face per weight serves every size: sizes asked in turn each measure as their own, and only
// the sizes drawn keep glyph pictures (a text fitted to its box is laid out at many).
TEST(TextRendering, SizesAskedInTurnMeasureTrueAndOnlyDrawnSizesKeepPictures) {
    Testing::HeadlessApp app;
    TextRenderer& renderer = app.App().Texts();
    ASSERT_TRUE(renderer.HasFonts()) << "the Noto CJK font is missing";
    const RichText text = RichText::Parse("Sphinx of black quartz 夜");
    const auto width = [&](FontWeight weight, int size) {
        return renderer.Layout(text, weight, size, 0, HorizontalAlign::Left).width;
    };
    // Taken as a baseline, so the test holds even if starting the app has already drawn some text.
    const std::size_t before = renderer.GlyphPictureBytes();
    for (const FontWeight weight : {FontWeight::Regular, FontWeight::Bold}) {
        const float small = width(weight, 21);
        const float lineSmall = renderer.LineHeight(weight, 21);
        const float large = width(weight, 42);
        EXPECT_NEAR(large / small, 2.0f, 0.08f);
        EXPECT_NEAR(renderer.LineHeight(weight, 42) / lineSmall, 2.0f, 0.08f);
        // Asked again after size 42: if the shared face kept the last size set, this would give
        // the larger height.
        EXPECT_FLOAT_EQ(renderer.LineHeight(weight, 21), lineSmall) << "back to the first size";
    }
    EXPECT_GT(width(FontWeight::Bold, 42), width(FontWeight::Regular, 42));
    for (int size = 60; size < 90; ++size) {
        width(FontWeight::Regular, size);
    }
    EXPECT_EQ(renderer.GlyphPictureBytes(), before) << "measured, never drawn";
    const auto layout = renderer.Layout(text, FontWeight::Regular, 61, 0, HorizontalAlign::Left);
    // 61 was among the sizes just measured, so the growth comes from drawing and not from meeting
    // a new size.
    ASSERT_NE(renderer.Bake(text, layout, FontWeight::Regular, 61, Color::White(), text.chars.size()).texture,
              nullptr);
    EXPECT_GT(renderer.GlyphPictureBytes(), before);
}

TEST(TextWidget, FindsLinksAndCaretsWhereTheCharactersAre) {
    Testing::HeadlessApp app;
    auto& text = app.Root().AddChild<Text>("Link", "go <link=\"news\">here</link>");
    text.SetSize({800, 100});
    text.SetWrap(false);
    text.SetFontSize(60);
    app.Frames();
    // In "go here" the link covers characters 3 to 6, so its carets are 3, before the h, and 7,
    // after the last e.
    const glm::vec3 start = text.CaretAt(3);
    const glm::vec3 end = text.CaretAt(7);
    ASSERT_LT(start.x, end.x);
    const auto geometry = text.Geometry();
    // Carets come in the widget's own space; averaging y and z gives a height within the line.
    // LinkAt takes a world point, so these go through geometry.world, while IndexAt below takes
    // the local point as it is.
    const glm::vec2 onLink =
        Affine2D::Apply(geometry.world, {(start.x + end.x) / 2, (start.y + start.z) / 2});
    const glm::vec2 beforeLink =
        Affine2D::Apply(geometry.world, {text.CaretAt(0).x + 5, (start.y + start.z) / 2});
    EXPECT_EQ(text.LinkAt(onLink), std::optional<std::string>("news"));
    EXPECT_EQ(text.LinkAt(beforeLink), std::nullopt);
    // Just past the last character the index is 7, the length of the text, and not that
    // character's own 6.
    EXPECT_EQ(text.IndexAt({end.x + 1, (start.y + start.z) / 2}), 7u);
}

}  // namespace
}  // namespace Whitmoor::Platform::Engine
