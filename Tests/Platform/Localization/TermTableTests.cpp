/*
 * Checks the packaged term table and the parser behind it. The tests load the table from the
 * source tree and ask it about languages, lookups and device locales, then feed malformed text to
 * the parser. The last test gathers the keys the game uses, some rebuilt from number ranges and
 * some scraped from source files, and demands a text for them in each language of the table.
 * Adding a numbered message, page or card therefore means changing the counts here along with the
 * table.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "Platform/Localization/TermTable.h"

namespace Whitmoor::Platform::Localization {
namespace {

const std::filesystem::path Source = WHITMOOR_SOURCE_DIR;

// Reads the file afresh on each call, so a test that changes the current language cannot affect
// another.
TermTable Packaged() {
    return TermTable::Load(Source / "Assets" / TermTable::FileName);
}

TEST(TermTableTest, OffersEnglishThenJapaneseWithTheirCodes) {
    const TermTable table = Packaged();
    ASSERT_EQ(table.Languages().size(), 2u);
    EXPECT_EQ(table.Languages()[0], (LanguageInfo{"English", "en"}));
    EXPECT_EQ(table.Languages()[1], (LanguageInfo{"Japanese", "ja"}));
    EXPECT_EQ(table.CurrentLanguage(), "English") << "the first language until one is chosen";
}

TEST(TermTableTest, LooksUpTermsInTheCurrentLanguage) {
    TermTable table = Packaged();
    EXPECT_EQ(table.Get("Common/Cancel"), "Cancel");
    EXPECT_TRUE(table.SetCurrentLanguage("Japanese"));
    EXPECT_EQ(table.Get("Common/Cancel"), "キャンセル");
    EXPECT_FALSE(table.SetCurrentLanguage("Klingon"));
    EXPECT_EQ(table.CurrentLanguage(), "Japanese") << "an unknown language changes nothing";
    EXPECT_EQ(table.Get("Common/NoSuchTerm"), "Common/NoSuchTerm") << "a missing term shows its key";
}

TEST(TermTableTest, PicksTheLanguageOfADeviceLocale) {
    const TermTable table = Packaged();
    struct Case {
        const char* locale;
        const char* language;
    };
    // The language part is matched whole and without regard to case: "JA_jp" gives Japanese, while
    // "jav" does not count as "ja". Unmatched and empty locales give English.
    for (const Case& c : {Case{"ja_JP.UTF-8", "Japanese"}, Case{"ja-JP", "Japanese"}, Case{"ja", "Japanese"},
                          Case{"JA_jp", "Japanese"}, Case{"en_GB", "English"}, Case{"fr_FR", "English"},
                          Case{"jav", "English"}, Case{"", "English"}}) {
        EXPECT_EQ(table.LanguageForLocale(c.locale), c.language) << "locale '" << c.locale << "'";
    }
}

TEST(TermTableTest, RejectsTablesOfTheWrongShape) {
    // In order: no JSON at all, an array at the top, no languages, an empty language list, a
    // language without a code, and a term whose value is a plain string.
    for (const char* text :
         {"", "[]", R"({"terms": {}})", R"({"languages": [], "terms": {}})",
          R"({"languages": [{"name": "English"}], "terms": {}})",
          R"({"languages": [{"name": "English", "code": "en"}], "terms": {"A": "text"}})"}) {
        EXPECT_THROW(TermTable::Parse(text), std::runtime_error) << text;
    }
}

TEST(TermTableTest, EveryTermHasBothTexts) {
    const TermTable table = Packaged();
    ASSERT_FALSE(table.Keys().empty());
    for (const auto& key : table.Keys()) {
        for (const auto& language : table.Languages()) {
            // Find is used rather than Get because Get answers a missing term with its key, which
            // would hide the gap.
            EXPECT_TRUE(table.Find(key, language.name).has_value())
                << key << " has no " << language.name << " text";
        }
    }
}

// The keys the game builds from numbers: the tutorial's messages, the help pages and their
// navigation, and the home banners.
std::set<std::string> NumberedKeys() {
    std::set<std::string> keys;
    // Entry n is the number of messages in step n, so step 0 yields TutorialMessage0-0 to
    // TutorialMessage0-2. The array needs an entry for each pass of the loop below.
    const int messages[] = {3, 1, 2, 2, 1, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1, 1};
    for (int step = 0; step < 16; ++step) {
        for (int m = 0; m < messages[step]; ++m) {
            keys.insert(fmt::format("Whitmoor/TutorialMessage{0}-{1}", step, m));
        }
    }
    // Topics count from 1 but pages from 0, hence the topic - 1 index: topic 2 has three pages,
    // 2_0 to 2_2.
    const int pages[] = {1, 3, 5, 4, 3};
    for (int topic = 1; topic <= 5; ++topic) {
        for (int page = 0; page < pages[topic - 1]; ++page) {
            keys.insert(fmt::format("Whitmoor/TitleMenuHelpBody{0}_{1}", topic, page));
        }
    }
    for (int item = 0; item < 6; ++item) {
        keys.insert(fmt::format("Whitmoor/TitleMenuHelpNavTitle{0}", item));
    }
    for (int card = 0; card < 4; ++card) {
        keys.insert(fmt::format("GameTitle/HomeBannerBody{0}", card));
        keys.insert(fmt::format("GameTitle/HomeBannerCTA{0}", card));
    }
    return keys;
}

// Every key written out in the game's code, found by reading the sources.
std::set<std::string> KeysInCode() {
    std::set<std::string> keys;
    // The quotes are part of the match but not of group 1, which is the bare key. A format string
    // with {0} in it does not match, since braces are outside the character class; NumberedKeys
    // supplies those keys.
    const std::regex literal(R"re("((?:Common|GameTitle|Whitmoor|Title)/[A-Za-z0-9_\-]+)")re");
    for (const char* folder : {"Scripts", "Apps"}) {
        if (!std::filesystem::exists(Source / folder)) {
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Source / folder)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) {
                continue;
            }
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string content = text.str();
            for (std::sregex_iterator it(content.begin(), content.end(), literal), end; it != end; ++it) {
                keys.insert((*it)[1].str());
            }
        }
    }
    return keys;
}

TEST(TermTableTest, EveryKeyTheGameLooksUpIsInBothLanguages) {
    const TermTable table = Packaged();
    std::set<std::string> keys = NumberedKeys();
    keys.merge(KeysInCode());
    for (const auto& key : keys) {
        for (const auto& language : table.Languages()) {
            EXPECT_TRUE(table.Find(key, language.name).has_value())
                << key << " has no " << language.name << " text";
        }
    }
}

}  // namespace
}  // namespace Whitmoor::Platform::Localization
