// Rooms among four players on the game test server: the creator joins last and hands over, the
// joiners hand over when the creator's seat turns joined, and an unknown number is an error.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Title/Room/RoomViewModel.h"
#include "Tests/Scripts/Title/MatchMaking/OnlineSearchTestSupport.h"

namespace Whitmoor::Tests {
namespace {

using Scripts::Match::Entities::MatchEntity;
using Scripts::Title::Room::RoomRuleEntity;
using Scripts::Title::Room::RoomViewModel;

// What one player's view-model published.
struct Heard {
    std::vector<std::string> RoomIds;
    std::vector<MatchEntity> Searching;
    std::vector<MatchEntity> Enabled;
    std::vector<std::string> Errors;
    std::vector<Platform::Rx::Disposable> Subscriptions;

    void Listen(RoomViewModel& viewModel) {
        Subscriptions.push_back(
            viewModel.RoomId.Subscribe([this](const std::string& id) { RoomIds.push_back(id); }));
        Subscriptions.push_back(
            viewModel.SearchingMatch.Subscribe([this](const MatchEntity& m) { Searching.push_back(m); }));
        Subscriptions.push_back(
            viewModel.EnabledMatch.Subscribe([this](const MatchEntity& m) { Enabled.push_back(m); }));
        Subscriptions.push_back(
            viewModel.ErrorMessage.Subscribe([this](const std::string& e) { Errors.push_back(e); }));
    }
};

class RoomTest : public ::testing::Test {
protected:
    OnlinePlayers _players{4};
    SearchMainThread _main;
};

TEST_F(RoomTest, TheCreatorJoinsLastAndEveryoneHandsOverTheCompleteMatch) {
    std::vector<std::unique_ptr<RoomViewModel>> viewModels;
    std::vector<Heard> heard(_players.Size());
    for (std::size_t i = 0; i < _players.Size(); ++i) {
        viewModels.push_back(std::make_unique<RoomViewModel>(_main.SettingsFor(_players[i])));
        heard[i].Listen(*viewModels[i]);
    }
    _players.ActAs(_players[0]);
    viewModels[0]->CreateRoom(RoomRuleEntity{4, "4A", 15});
    ASSERT_TRUE(_main.WaitUntil([&] { return !heard[0].RoomIds.empty() && !heard[0].Searching.empty(); }));
    const std::string roomId = heard[0].RoomIds.front();
    ASSERT_EQ(roomId.size(), 5U);
    const std::string matchId = heard[0].Searching.back().Id;
    EXPECT_FALSE(heard[0].Searching.back().Players.at(_players[0].Id()).IsJoined) << "the creator joins last";

    // Each joiner's call goes out as that player; everything after is heard as the creator, who
    // writes its own seat when the room is full.
    for (std::size_t i = 1; i < _players.Size(); ++i) {
        _players.ActAs(_players[i]);
        viewModels[i]->Join(roomId);
        _players.ActAs(_players[0]);
        if (i + 1 < _players.Size()) {
            ASSERT_TRUE(_main.WaitUntil([&] { return !heard[i].Searching.empty(); })) << "joiner " << i;
            EXPECT_TRUE(heard[0].Enabled.empty()) << "the room is not full yet";
        }
    }
    ASSERT_TRUE(_main.WaitUntil([&] {
        for (const auto& player : heard) {
            if (player.Enabled.empty()) {
                return false;
            }
        }
        return true;
    })) << "not everyone handed the match over";

    EXPECT_EQ(heard[0].Enabled.front().Id, matchId);
    EXPECT_EQ(heard[0].Enabled.front().NumPlayers, 4);
    for (std::size_t i = 1; i < _players.Size(); ++i) {
        const auto& match = heard[i].Enabled.front();
        EXPECT_EQ(match.Id, matchId);
        // A joiner hands over on the record in which the creator's seat turned joined.
        EXPECT_TRUE(match.Players.at(_players[0].Id()).IsJoined) << "joiner " << i;
        for (const auto& seen : heard[i].Searching) {
            EXPECT_FALSE(seen.Players.at(_players[0].Id()).IsJoined) << "joiner " << i;
        }
        EXPECT_TRUE(heard[i].Errors.empty());
    }
    EXPECT_TRUE(heard[0].Errors.empty());
    EXPECT_TRUE(_players.ReadMatch(_players[0], matchId).Players.at(_players[0].Id()).IsJoined);
}

TEST_F(RoomTest, AnUnknownRoomNumberGivesTheRoomDoesNotExistMessage) {
    RoomViewModel viewModel(_main.SettingsFor(_players[1]));
    Heard heard;
    heard.Listen(viewModel);
    _players.ActAs(_players[1]);
    // Room numbers have five digits; this one is never handed out while the test runs.
    viewModel.Join("00000");
    ASSERT_TRUE(_main.WaitUntil([&] { return !heard.Errors.empty(); }));
    EXPECT_EQ(heard.Errors.front(), "T:Title/RoomSearchingErrorRoomDoesNotExist");
    EXPECT_TRUE(heard.Searching.empty());
    EXPECT_TRUE(heard.Enabled.empty());
}

}  // namespace
}  // namespace Whitmoor::Tests
