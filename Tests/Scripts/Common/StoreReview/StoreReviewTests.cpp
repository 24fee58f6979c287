#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Engine/Preferences/PreferenceStore.h"
#include "Platform/Services/IStoreReviewService.h"
#include "Scripts/Common/Shell/UserPreferences.h"
#include "Scripts/Common/StoreReview/StoreReviewManager.h"
#include "Scripts/Common/StoreReview/StoreReviewPrompt.h"
#include "Scripts/Common/UI/PopUpCanvas.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Scripts::Common::StoreReview {
namespace {

using Platform::Engine::PreferenceStore;
using Platform::Engine::Testing::TempFolder;
using Shell::UserPreferences;

void Wins(StoreReviewManager& manager, int count) {
    for (int i = 0; i < count; ++i) {
        manager.IncrementWinCount();
    }
}

TEST(StoreReviewManagerTest, AFreshInstallAsksFromTheFourthWinAndKeepsTheCountAcrossRuns) {
    TempFolder folder;
    PreferenceStore store(folder.Path());
    UserPreferences preferences(store);
    {
        StoreReviewManager manager(&preferences);
        EXPECT_EQ(manager.Entity(), (Shell::StoreReviewEntity{0, false}));
        Wins(manager, 3);
        EXPECT_FALSE(manager.ShouldShowPopUp()) << "three wins are not enough";
    }
    PreferenceStore reread(folder.Path());
    UserPreferences again(reread);
    StoreReviewManager next(&again);
    EXPECT_EQ(next.Entity().TotalWin, 3) << "each win is stored at once";
    next.IncrementWinCount();
    EXPECT_TRUE(next.ShouldShowPopUp());
}

TEST(StoreReviewManagerTest, LaterWaitsForFourNewWinsWhileReviewedStopsForGood) {
    TempFolder folder;
    PreferenceStore store(folder.Path());
    UserPreferences preferences(store);
    StoreReviewManager manager(&preferences);
    Wins(manager, 4);
    manager.ResetWinCount();
    Wins(manager, 3);
    EXPECT_FALSE(manager.ShouldShowPopUp());
    manager.IncrementWinCount();
    EXPECT_TRUE(manager.ShouldShowPopUp());

    manager.SetReviewed();
    Wins(manager, 10);
    EXPECT_FALSE(manager.ShouldShowPopUp());
    EXPECT_FALSE(StoreReviewManager(&preferences).ShouldShowPopUp()) << "the refusal is stored";
}

class FakeReview : public Platform::Services::IStoreReviewService {
public:
    bool RequestReviewFlow() override {
        calls.push_back("request");
        return available;
    }
    void LaunchReviewFlow() override { calls.push_back("launch"); }
    bool available = true;
    std::vector<std::string> calls;
};

struct PromptCase {
    const char* name;
    int button;  // 0 review, 1 no thanks, 2 later
    bool reviewAvailable;
    Shell::StoreReviewEntity after;
    std::vector<std::string> calls;
};

class StoreReviewPromptTest : public ::testing::TestWithParam<PromptCase> {};

TEST_P(StoreReviewPromptTest, EachButtonStoresItsChoiceAndHides) {
    const auto& param = GetParam();
    Platform::Engine::Testing::HeadlessApp app;
    auto* popUp = &app.App().Scenes().Current()->AddRoot<UI::PopUpCanvas>();
    app.Frames();
    PreferenceStore store(app.Folder() / "review");
    UserPreferences preferences(store);
    StoreReviewManager manager(&preferences);
    Wins(manager, 4);
    FakeReview review;
    review.available = param.reviewAvailable;
    StoreReviewPrompt::Show(*popUp, manager, review, [](const std::string& key) { return key; });
    ASSERT_TRUE(popUp->IsShown());
    EXPECT_EQ(popUp->TitleText().GetText(), StoreReviewPrompt::TitleTerm);
    EXPECT_EQ(popUp->BodyText().GetText(), StoreReviewPrompt::BodyTerm);

    auto& button = param.button == 0 ? popUp->RightButton()
                                     : (param.button == 1 ? popUp->LeftButton1() : popUp->LeftButton2());
    button.Clicked.Invoke();
    EXPECT_FALSE(popUp->IsShown());
    EXPECT_EQ(preferences.GetStoreReview(), param.after);
    EXPECT_EQ(review.calls, param.calls);
}

INSTANTIATE_TEST_SUITE_P(Buttons, StoreReviewPromptTest,
                         ::testing::Values(PromptCase{"Review", 0, true, {4, true}, {"request", "launch"}},
                                           PromptCase{"ReviewUnavailable", 0, false, {4, true}, {"request"}},
                                           PromptCase{"NoThanks", 1, true, {4, true}, {}},
                                           PromptCase{"Later", 2, true, {0, false}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Whitmoor::Scripts::Common::StoreReview
