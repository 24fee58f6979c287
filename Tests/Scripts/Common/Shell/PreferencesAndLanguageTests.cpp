/*
 * Checks the stored user preferences and the language choice built on them. The preference tests
 * write through one store and open a second one on the same folder to see what was really saved.
 * The language tests start a LanguageManager in a headless app, where the term table's current
 * language plays the device's language. The manager weighs it against the stored language, then
 * the table and the preferences are checked for the outcome.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Platform/Engine/Preferences/PreferenceStore.h"
#include "Platform/Engine/Scene/Scene.h"
#include "Platform/Localization/TermTable.h"
#include "Scripts/Common/Shell/LanguageManager.h"
#include "Scripts/Common/Shell/UserPreferences.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Scripts::Common::Shell {
namespace {

using Platform::Engine::PreferenceStore;
using Platform::Engine::Testing::HeadlessApp;
using Platform::Engine::Testing::TempFolder;
using Platform::Localization::TermTable;

TermTable TableWithDeviceLanguage(const char* language) {
    // Loads the project's own table from the source tree, so the tests depend on the languages and
    // terms it ships.
    TermTable table =
        TermTable::Load(std::filesystem::path(WHITMOOR_SOURCE_DIR) / "Assets" / TermTable::FileName);
    // Must happen before a manager starts, since the manager takes its default from here. The
    // check fails if the table does not offer the language.
    EXPECT_TRUE(table.SetCurrentLanguage(language));
    return table;
}

TEST(UserPreferencesTest, AFreshInstallReadsTheDefaults) {
    TempFolder folder;
    PreferenceStore store(folder.Path());
    UserPreferences preferences(store);
    EXPECT_TRUE(preferences.GetIsFirstOpenApp());
    EXPECT_TRUE(preferences.GetNeedOpenNameEdit());
    EXPECT_TRUE(preferences.GetShowEmoji());
    // 0.5 is exact in binary, so comparing floats for equality works here.
    EXPECT_EQ(preferences.GetBGMVolume(), 0.5f);
    EXPECT_EQ(preferences.GetSEVolume(), 0.5f);
    EXPECT_FALSE(preferences.GetDeviceId().has_value());
    EXPECT_EQ(preferences.GetStoreReview(), (StoreReviewEntity{0, false}));
    EXPECT_EQ(preferences.GetLastShowNews(), LocalDateTime::MinValue());
    EXPECT_EQ(preferences.GetLastBannerUnixTime(), 0);
    EXPECT_EQ(preferences.GetLastBannerIndex(), 0);
    EXPECT_FALSE(preferences.GetMatchInProgress().has_value());
    EXPECT_FALSE(preferences.GetLanguage().has_value());
}

TEST(UserPreferencesTest, WritesEachKeyInItsStoredForm) {
    TempFolder folder;
    PreferenceStore store(folder.Path());
    UserPreferences preferences(store);
    // Each value below differs from its default except ShowEmoji, which is checked by its stored
    // number instead.
    preferences.SetLanguage({"Japanese", "ja", "日本語"});
    preferences.SetStoreReview({3, true});
    preferences.SetIsFirstOpenApp(false);
    preferences.SetShowEmoji(true);
    preferences.SetLastShowNews({2024, 3, 9, 21, 5, 7});
    preferences.SetBGMVolume(0.25f);
    preferences.SetDeviceId("device-1");
    preferences.SetMatchInProgress(nlohmann::ordered_json{{"MatchId", "m1"}});

    // A second store on the same folder reads what the first wrote.
    PreferenceStore reread(folder.Path());
    EXPECT_EQ(reread.GetString("Language"), R"({"name":"Japanese","locale":"ja","displayName":"日本語"})");
    EXPECT_EQ(reread.GetString("StoreReviewKey"), R"({"TotalWin":3,"IsReviewed":true})");
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(reread.GetInt("IsFirstOpenApp", -1), 0);
    EXPECT_EQ(reread.GetInt("ShowEmojiKey", -1), 1);
    EXPECT_EQ(reread.GetString("LastShowNews"), "2024-03-09 21:05:07");
    // The store hands back a wider number than the float that was saved, so it is narrowed before
    // comparing.
    EXPECT_FLOAT_EQ(static_cast<float>(reread.GetFloat("BGM")), 0.25f);
    EXPECT_EQ(reread.GetString("DeviceIdKey"), "device-1");
    UserPreferences again(reread);
    EXPECT_EQ(again.GetLastShowNews(), (LocalDateTime{2024, 3, 9, 21, 5, 7}));
    EXPECT_EQ(again.GetMatchInProgress()->at("MatchId"), "m1");

    // Written straight to the store, past the setter, to get a number the setter would not be
    // asked for.
    store.SetInt("NeedOpenNameEdit", 2);
    EXPECT_FALSE(preferences.GetNeedOpenNameEdit()) << "only a stored 1 reads as true";
}

TEST(UserPreferencesTest, UnreadableJsonFallsBackOrIsCleared) {
    TempFolder folder;
    PreferenceStore store(folder.Path());
    UserPreferences preferences(store);
    store.SetString("Language", "{not json");
    // Valid JSON with text where a number belongs. The whole record falls back to its default, not
    // just the bad field.
    store.SetString("StoreReviewKey", R"({"TotalWin":"three"})");
    store.SetString("MatchInProgress", "[1, 2");
    EXPECT_FALSE(preferences.GetLanguage().has_value());
    EXPECT_EQ(preferences.GetStoreReview(), (StoreReviewEntity{0, false}));
    EXPECT_FALSE(preferences.GetMatchInProgress().has_value());
    EXPECT_EQ(store.GetString("MatchInProgress", "kept"), "") << "a broken match record is cleared";
    EXPECT_EQ(store.GetString("Language"), "{not json") << "other keys are left as they are";
}

// In a fresh process (the check runs as a re-started copy of this program), so nothing has been
// attached yet; the default folder is pointed at a temporary one.
TEST(UserPreferencesTest, TheInstanceIsUsableFromTheFirstReadBeforeAnyAppAttachesAStore) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // XDG_DATA_HOME is set before the first Instance() call, so the default folder resolves to the
    // temporary one. The volume is read back through a separate store to prove that it reached the
    // disk. std::_Exit runs no destructors, which is why the folder is removed by hand first. The
    // exit code is 0 when both the defaults and the stored value were right.
    EXPECT_EXIT(
        {
            TempFolder folder;
            ::setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
            auto& preferences = UserPreferences::Instance();
            const bool defaults = preferences.GetIsFirstOpenApp() && preferences.GetBGMVolume() == 0.5f;
            preferences.SetBGMVolume(0.25f);
            const auto defaultFolder = PreferenceStore::DefaultFolder();
            const bool stored = defaultFolder && PreferenceStore(*defaultFolder).GetFloat("BGM") == 0.25;
            std::error_code ignored;
            std::filesystem::remove_all(folder.Path(), ignored);
            std::_Exit(defaults && stored ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

class LanguageManagerTest : public ::testing::Test {
protected:
    // The manager settles the language while it is being added to the scene: the tests check the
    // result without running a frame.
    LanguageManager& Start(TermTable& table) {
        auto* scene = _app.App().Scenes().Current();
        return scene->AddRoot<LanguageManager>(&table);
    }
    // The process-wide instance, which works on the running app's store; tests write to that store
    // directly and read the result here.
    UserPreferences& Preferences() { return UserPreferences::Instance(); }

    HeadlessApp _app;
};

TEST_F(LanguageManagerTest, TheFirstStartStoresTheDevicesLanguage) {
    TermTable table = TableWithDeviceLanguage("Japanese");
    auto& manager = Start(table);
    ASSERT_EQ(manager.LanguageEntities().size(), 2u);
    EXPECT_EQ(manager.LanguageEntities()[0], (LanguageEntity{"English", "en", "English"}));
    EXPECT_EQ(manager.LanguageEntities()[1], (LanguageEntity{"Japanese", "ja", "日本語"}));
    EXPECT_EQ(manager.GetDefaultLanguage().name, "Japanese");
    // Nothing was stored before the start, so the default was taken from the table and written out
    // with its locale and display name.
    EXPECT_EQ(Preferences().GetLanguage(), (LanguageEntity{"Japanese", "ja", "日本語"}));
    EXPECT_EQ(table.CurrentLanguage(), "Japanese");
}

TEST_F(LanguageManagerTest, LaterStartsKeepTheStoredLanguageAndTheSettingsChangeIt) {
    // Stored before the manager starts, as an earlier run would have left it. It must win over the
    // table's English, and the table must then switch to Japanese.
    _app.App().Preferences().SetString("Language", LanguageEntity{"Japanese", "ja", "日本語"}.ToJson());
    TermTable table = TableWithDeviceLanguage("English");
    auto& manager = Start(table);
    EXPECT_EQ(manager.CurrentLanguage().name, "Japanese");
    EXPECT_EQ(table.CurrentLanguage(), "Japanese");
    EXPECT_EQ(table.Get("Common/Cancel"), "キャンセル");

    // One call has to reach three places: the manager's current language, the table's terms and
    // the stored preference.
    manager.ChangeCurrentLanguage("English");
    EXPECT_EQ(manager.CurrentLanguage().name, "English");
    EXPECT_EQ(table.Get("Common/Cancel"), "Cancel");
    EXPECT_EQ(Preferences().GetLanguage()->locale, "en");
}

TEST_F(LanguageManagerTest, AStoredLanguageNoLongerOfferedGivesWayToTheDefault) {
    // A well-formed record, so it parses, but its name is not among the two languages offered. The
    // manager falls back to the table's English and overwrites the stored choice.
    _app.App().Preferences().SetString("Language", LanguageEntity{"Klingon", "tlh", "tlhIngan"}.ToJson());
    TermTable table = TableWithDeviceLanguage("English");
    auto& manager = Start(table);
    EXPECT_EQ(manager.CurrentLanguage().name, "English");
    EXPECT_EQ(Preferences().GetLanguage()->name, "English");
}

}  // namespace
}  // namespace Whitmoor::Scripts::Common::Shell
