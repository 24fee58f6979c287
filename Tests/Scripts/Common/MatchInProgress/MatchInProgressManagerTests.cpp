/*
 * Checks how the marker of a running match is written to the preferences, read back and cleared.
 * Tests go through the manager and also look at the raw stored text.
 */
#include <gtest/gtest.h>

#include "Platform/Engine/Preferences/PreferenceStore.h"
#include "Scripts/Common/MatchInProgress/MatchInProgressManager.h"
#include "Scripts/Common/Shell/UserPreferences.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Scripts::Common::MatchInProgress {
namespace {

using Platform::Engine::PreferenceStore;
using Platform::Engine::Testing::TempFolder;

class MatchInProgressManagerTest : public ::testing::Test {
protected:
    // Declaration order matters: the store opens the folder, the preferences use the store and the
    // manager uses the preferences. They are destroyed in reverse.
    TempFolder _folder;
    PreferenceStore _store{_folder.Path()};
    Shell::UserPreferences _preferences{_store};
    MatchInProgressManager _manager{_preferences};
};

TEST_F(MatchInProgressManagerTest, TheMarkerIsSetReadBackAndCleared) {
    EXPECT_FALSE(_manager.GetMatchInProgress()) << "a fresh install has no marker";
    _manager.Initialize("m1", 2, "Night", 30.5f);
    // The whole text is compared, so key order counts too, and it differs from the argument order
    // of Initialize.
    EXPECT_EQ(_store.GetString("MatchInProgress"),
              R"({"MatchId":"m1","TimeLeft":30.5,"MatchPhase":"Night","Day":2})");
    // A later run reads what this one stored.
    PreferenceStore reread(_folder.Path());
    Shell::UserPreferences again(reread);
    EXPECT_EQ(MatchInProgressManager(again).GetMatchInProgress(),
              (MatchInProgressEntity{"m1", 30.5f, "Night", 2}));

    _manager.Clear();
    EXPECT_EQ(_store.GetString("MatchInProgress"), "null");
    EXPECT_FALSE(_manager.GetMatchInProgress());
}

TEST_F(MatchInProgressManagerTest, AnUnreadableMarkerReadsAsNoneAndIsCleared) {
    // One text is broken JSON, one lacks fields, and one has a number where MatchId must be text.
    for (const char* text :
         {"{not json", R"({"MatchId":"m1"})", R"({"MatchId":1,"TimeLeft":3,"MatchPhase":"x","Day":1})"}) {
        _store.SetString("MatchInProgress", text);
        EXPECT_FALSE(_manager.GetMatchInProgress()) << text;
        const auto left = _store.GetString("MatchInProgress");
        // Either form of a cleared marker is accepted.
        EXPECT_TRUE(left.empty() || left == "null") << text << " left " << left;
    }
}

}  // namespace
}  // namespace Whitmoor::Scripts::Common::MatchInProgress
