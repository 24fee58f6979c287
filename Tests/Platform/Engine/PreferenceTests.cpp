/*
 * Checks that preferences reach the disk and come back with the same values and types. Tests write
 * through one PreferenceStore and read through another opened on the same folder, which stands for
 * a restart of the program. Every test works in a TempFolder of its own, so nothing is shared
 * between them. The last one starts from a file that cannot be parsed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Engine/Preferences/PreferenceStore.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Platform::Engine {
namespace {

using Testing::TempFolder;

// Counts the direct entries, folders included, without going deeper. The folder must exist, or the
// iterator throws.
std::size_t FilesIn(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

TEST(PreferenceStoreTest, ValuesSurviveARestart) {
    TempFolder folder;
    {
        // The inner scope ends this store before the next one opens, so the values below can come
        // from nowhere but the file. The prefs folder does not exist yet; the store has to create
        // it.
        PreferenceStore store(folder.Path() / "prefs");
        store.SetFloat("BGM", 0.25);
        store.SetInt("IsFirstOpenApp", 0);
        // The value is itself JSON with quotes and Japanese text, so it comes back intact only if
        // it is escaped when written.
        store.SetString("Language", R"({"name":"Japanese","locale":"ja","displayName":"日本語"})");
        // Far beyond the 32-bit range, so integers must be kept in 64 bits all the way to the file
        // and back.
        store.SetInt("LastBannerUnixTimeKey", 1'700'000'000'123);
        EXPECT_TRUE(store.LastWriteSucceeded());
    }
    PreferenceStore again(folder.Path() / "prefs");
    EXPECT_DOUBLE_EQ(again.GetFloat("BGM", 0.5), 0.25);
    EXPECT_EQ(again.GetInt("IsFirstOpenApp", 1), 0);
    EXPECT_EQ(again.GetString("Language"), R"({"name":"Japanese","locale":"ja","displayName":"日本語"})");
    EXPECT_EQ(again.GetInt("LastBannerUnixTimeKey"), 1'700'000'000'123);
    EXPECT_EQ(FilesIn(folder.Path() / "prefs"), 1u) << "no temporary file is left behind";
    const auto perms =
        std::filesystem::status(folder.Path() / "prefs" / PreferenceStore::FileName).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none)
        << "the file holds the sign-in token: for the user alone";
}

TEST(PreferenceStoreTest, AbsentOrOtherTypedKeysReadTheirDefault) {
    TempFolder folder;
    PreferenceStore store(folder.Path());
    store.SetString("SE", "loud");
    // A whole number is the awkward case: written as a plain 1, it would be read back as an
    // integer.
    store.SetFloat("Whole", 1.0);
    EXPECT_DOUBLE_EQ(store.GetFloat("SE", 0.5), 0.5);
    EXPECT_EQ(store.GetInt("Missing", 7), 7);
    EXPECT_EQ(store.GetString("Missing", "x"), "x");
    EXPECT_EQ(store.GetInt("Whole", 3), 3) << "a float stays a float across a write";
    EXPECT_TRUE(store.HasKey("SE"));
    store.DeleteKey("SE");
    EXPECT_FALSE(store.HasKey("SE"));
    // A second store opened while the first is still alive sees the deletion, so the file was
    // changed at once and not at shutdown.
    EXPECT_FALSE(PreferenceStore(folder.Path()).HasKey("SE")) << "deleting writes through too";
}

TEST(PreferenceStoreTest, ADamagedFileIsSetAsideAndReadAsEmpty) {
    TempFolder folder;
    {
        // The inner scope closes the stream, so the text is on disk before the store looks for it.
        std::ofstream damaged(folder.Path() / PreferenceStore::FileName);
        // Cut off in the middle of the second value. The first pair is complete, but it is not
        // salvaged: the store starts empty.
        damaged << R"({"BGM": 0.3, "SE": )";
    }
    PreferenceStore store(folder.Path());
    EXPECT_FALSE(store.HasKey("BGM"));
    EXPECT_DOUBLE_EQ(store.GetFloat("BGM", 0.5), 0.5);
    bool setAside = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        // The end of the name varies, so just the fixed beginning is compared.
        setAside = setAside || entry.path().filename().string().starts_with("preferences.json.damaged-");
    }
    EXPECT_TRUE(setAside) << "the damaged file is kept for a look";
    store.SetFloat("SE", 0.75);
    EXPECT_DOUBLE_EQ(PreferenceStore(folder.Path()).GetFloat("SE"), 0.75) << "and the store works after it";
}

}  // namespace
}  // namespace Whitmoor::Platform::Engine
