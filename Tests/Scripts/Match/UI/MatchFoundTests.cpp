/*
 * Publishes a MatchFoundMessage on a local broker and checks what the match-found view shows once
 * its animation has run out. The controller links the two: it is given the view, the broker, the
 * app's scheduler and the animation queue, so the test itself just reads the view. The nodes are
 * built and run for one frame before the message goes out, and app time then moves on as the test
 * steps it.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Rx/MainThreadScheduler.h"
#include "Platform/Rx/MessageBroker.h"
#include "Scripts/Common/UI/PlayerIconView.h"
#include "Scripts/Common/Util/AnimationQueue.h"
#include "Scripts/Match/MatchFound/MatchFoundController.h"
#include "Scripts/Match/MatchFound/MatchFoundView.h"
#include "Scripts/Match/UI/IdentityCardView.h"
#include "Tests/Scripts/Match/UI/MatchUITestSupport.h"

namespace Whitmoor::Scripts::Match::MatchFound {
namespace {

using Platform::Engine::Testing::HeadlessApp;
using Platform::Localization::TermTable;
using UI::Testing::ExpectTextsFit;
using UI::Testing::LanguageScope;
using UI::Testing::MakePlayers;
using UI::Testing::Save;

struct FoundCase {
    // Becomes both the gtest case name and part of the picture's file name, so it keeps to
    // letters, digits and underscores and differs from case to case.
    const char* name;
    // At most 6, as MakePlayers has six names to give out and the view six slots; myId has to be
    // one of the ids made for this count.
    int players;
    const char* myId;
    const char* language;
    glm::ivec2 size;
};

class MatchFoundScreens : public ::testing::TestWithParam<FoundCase> {};

// The message queues one sequence: the local player in slot 1, the others after them in the map's
// order, unused slots hidden, then the identity card and its description.
TEST_P(MatchFoundScreens, ShowsThePlayersThenTheLocalIdentity) {
    const auto& param = GetParam();
    LanguageScope language(param.language);
    HeadlessApp app(param.size);
    app.App().SetDrawFrames(false);
    Platform::Rx::MessageBroker broker;
    Common::Util::AnimationQueue queue;
    auto& view = app.Root().AddChild<MatchFoundView>();
    app.Root().AddChild<MatchFoundController>(view, &broker, app.App().Context().scheduler, &queue);
    app.Frames(1);

    MatchFoundMessage message{Common::Constants::MatchType::Rank, MakePlayers(param.players), param.myId};
    broker.Publish(message);
    app.Frames(2);
    EXPECT_TRUE(queue.IsPlayingQueue()) << "the screen plays through the animation queue";
    // 420 steps of 1/60 s make 7 s of app time, by which the queue must have run dry.
    for (int i = 0; i < 60 * 7; ++i) {
        app.App().Step(1.0 / 60.0);
    }
    EXPECT_FALSE(queue.IsPlayingQueue());

    const auto& slots = view.Slots();
    ASSERT_EQ(slots.size(), 6u);
    EXPECT_EQ(slots[0].playerId, param.myId) << "the local player comes first";
    // The order is worked out apart from the view: with four players and p2 as the local one it
    // becomes p2, p0, p1, p3.
    std::vector<std::string> expected{param.myId};
    for (const auto& [id, player] : message.Players) {
        if (id != param.myId) {
            expected.push_back(id);
        }
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // With four players, slots 0 to 3 are used and 4 and 5 must be inactive; expected has no
        // entry for those, so it is read for used slots alone.
        const bool used = i < static_cast<std::size_t>(param.players);
        EXPECT_EQ(slots[i].root->IsActiveSelf(), used) << "slot " << i + 1;
        if (used) {
            EXPECT_EQ(slots[i].playerId, expected[i]) << "slot " << i + 1;
            EXPECT_EQ(slots[i].name->GetText(), message.Players.at(expected[i]).PlayerName);
            EXPECT_NEAR(slots[i].icon->Scale().x, 1.0f, 1e-3);
        }
    }
    const auto& me = message.Players.at(param.myId);
    EXPECT_EQ(view.DescriptionText().GetText(),
              TermTable::Instance().Get(MatchFoundView::DescriptionTerm(me.Identity)));
    EXPECT_NEAR(view.DescriptionText().Alpha(), 1.0f, 1e-3);
    EXPECT_EQ(view.Card().IdentityNameText().GetText(),
              TermTable::Instance().Get(UI::IdentityCardView::IdentityNameTerm(me.Identity)));
    ExpectTextsFit(view, param.name);
    Save(app, std::string("match_found_") + param.name);
}

// The local ids are picked so that each identity is met once: MakePlayers makes p2 of four a
// Detective, p1 of five Jack and p3 of six the Maniac.
INSTANTIATE_TEST_SUITE_P(Table, MatchFoundScreens,
                         ::testing::Values(FoundCase{"four_english_720", 4, "p2", "English", {1280, 720}},
                                           FoundCase{"five_japanese_1080", 5, "p1", "Japanese", {1920, 1080}},
                                           FoundCase{"six_japanese_720", 6, "p3", "Japanese", {1280, 720}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Whitmoor::Scripts::Match::MatchFound
