#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "Scripts/Match/Models/OnlineMatchModel.h"
#include "Tests/Scripts/Match/Models/MatchScript.h"
#include "Tests/Scripts/Match/Models/OnlineMatchTestSupport.h"

namespace Whitmoor::Tests {
namespace {

using Scripts::Match::Entities::MatchEntity;
using Scripts::Match::Models::OnlineMatchModel;

// Each test plays a match of its own, made by the server's matchmaker for four signed-in players.
class OnlineMatchModelTest : public ::testing::Test {
protected:
    void SetUp() override { _model = std::make_unique<OnlineMatchModel>(&Env().MainThread()); }

    static WrapperTestEnvironment& Env() { return WrapperTestEnvironment::Get(); }

    void StartMatch(bool joined) {
        _matchId = _players.QueueIntoRankMatch();
        if (joined) {
            _players.JoinAll(_matchId);
        }
    }

    // Listens as the player and waits for the current document.
    void Listen(const OnlinePlayer& player) {
        _players.ActAs(player);
        _listening =
            _model->ListenMatch(_matchId).Subscribe([this](const MatchEntity& m) { _heard.push_back(m); });
        ASSERT_TRUE(Env().WaitUntil([&] { return !_heard.empty(); })) << "the match was never heard";
    }

    // The turn player's client writes the next record; waits until this model has heard it.
    void MoveAndHear(const MatchEntity& next) {
        _players.ActAs(_players.ById(_heard.back().TurnPlayerId));
        bool failed = false;
        auto write = _model->UpdateMatch(next).Subscribe([](const MatchEntity&) {},
                                                         [&](std::exception_ptr) { failed = true; });
        ASSERT_TRUE(Env().WaitUntil([&] { return failed || _heard.back() == next; }));
        ASSERT_FALSE(failed) << "the whole-document move in " << _heard.back().Phase << " was refused";
    }

    bool Succeeds(const Platform::Rx::Observable<bool>& write) { return Await(write).value_or(false); }

    // Declared first: the players' clients outlive the model's listener on them.
    OnlinePlayers _players{4};
    std::string _matchId;
    std::unique_ptr<OnlineMatchModel> _model;
    std::vector<MatchEntity> _heard;
    Platform::Rx::Disposable _listening;
};

TEST_F(OnlineMatchModelTest, MovesWriteTheWholeDocumentAndEveryListenerHearsThem) {
    StartMatch(true);
    Listen(_players[0]);
    const auto start = _heard.back();
    // A second client listening from the current state.
    OnlineMatchModel other(&Env().MainThread());
    std::vector<MatchEntity> otherHeard;
    _players.ActAs(_players[1]);
    auto otherListening =
        other.ListenMatch(_matchId).Subscribe([&](const MatchEntity& m) { otherHeard.push_back(m); });
    ASSERT_TRUE(Env().WaitUntil([&] { return !otherHeard.empty(); }));
    EXPECT_EQ(otherHeard.front(), start) << "the first record is the current document";

    const auto moved = MatchScript::Step(start);
    MoveAndHear(moved);
    ASSERT_TRUE(Env().WaitUntil([&] { return otherHeard.back() == moved; }));
    EXPECT_EQ(otherHeard.size(), 2u);

    // A player out of turn: the write fails through its sequence and nobody hears a change.
    _players.ActAs(_players.ById(MatchScript::FirstOtherThan(moved, moved.TurnPlayerId)));
    EXPECT_FALSE(Await(_model->UpdateMatch(MatchScript::Step(moved))).has_value())
        << "only the turn player moves";

    other.Dispose();
    MoveAndHear(MatchScript::Step(moved));
    EXPECT_EQ(otherHeard.size(), 2u) << "a disposed model hears nothing more";
    EXPECT_EQ(_heard.size(), 3u);
}

TEST_F(OnlineMatchModelTest, SimultaneousFinalVotesBothSurviveAndTouchOnlyTheirKeys) {
    StartMatch(true);
    Listen(_players[0]);
    for (int moves = 0; _heard.back().Phase != "FinalVote"; ++moves) {
        ASSERT_LT(moves, 100) << "the match never reached its final vote";
        MoveAndHear(MatchScript::Step(_heard.back()));
        ASSERT_FALSE(HasFatalFailure());
    }
    const auto before = _heard.back();
    const std::string me = _players[0].Id();
    const std::string other = _players[1].Id();

    // The other client writes its vote the same way at the same moment: both leave before either
    // answer arrives.
    _players.ActAs(_players[0]);
    auto otherAnswered = std::make_shared<std::atomic<bool>>(false);
    _players[1].Client()->UpdateDocument(
        "matches/" + _matchId, {{"finalVotes." + other, {{"voterId", other}, {"votedId", me}}}},
        [otherAnswered](Platform::Backend::BackendResult<Platform::Backend::WriteAck>) {
            *otherAnswered = true;
            Env().Waiter().Notify();
        });
    std::optional<bool> mine;
    auto vote = _model->FinalVote(_matchId, me, other).Subscribe([&](const bool& ok) { mine = ok; });
    ASSERT_TRUE(Env().WaitUntil([&] {
        return mine && *otherAnswered && _heard.back().FinalVotes.size() == 2;
    })) << "both votes must survive";
    auto expected = before.Clone();
    expected.FinalVotes.insert_or_assign(me, {me, other});
    expected.FinalVotes.insert_or_assign(other, {other, me});
    auto actual = _heard.back();
    // Key order in the map follows write order, which the race decides.
    EXPECT_EQ(actual.FinalVotes.at(me), expected.FinalVotes.at(me));
    EXPECT_EQ(actual.FinalVotes.at(other), expected.FinalVotes.at(other));
    actual.FinalVotes = expected.FinalVotes;
    EXPECT_EQ(actual, expected) << "a final vote changes nothing but its own key";

    const std::string third = _players[2].Id();
    ASSERT_TRUE(Succeeds(_model->FinalVote(_matchId, me, third)));
    ASSERT_TRUE(Env().WaitUntil([&] { return _heard.back().FinalVotes.at(me).VotedId == third; }))
        << "a second vote by the same voter replaces the first";
    EXPECT_EQ(_heard.back().FinalVotes.size(), 2u);
}

TEST_F(OnlineMatchModelTest, JoinAndInvalidateSetOnlyTheirFields) {
    StartMatch(false);
    Listen(_players[0]);
    const auto start = _heard.back();
    const auto seat = _players[0].Id();
    ASSERT_TRUE(Succeeds(_model->JoinMatch(_matchId, seat)));
    ASSERT_TRUE(Env().WaitUntil([&] { return _heard.back().Players.at(seat).IsJoined; }));
    auto expected = start.Clone();
    expected.Players.at(seat).IsJoined = true;
    EXPECT_EQ(_heard.back(), expected);

    // The others never came: matchmaking gives the match up.
    ASSERT_TRUE(Succeeds(_model->InvalidateMatch(_matchId)));
    ASSERT_TRUE(Env().WaitUntil([&] { return _heard.back().IsInvalid; }));
    expected.IsInvalid = true;
    expected.IsEnded = true;
    EXPECT_EQ(_heard.back(), expected);
}

TEST_F(OnlineMatchModelTest, FinalVoteOnAMissingMatchFails) {
    EXPECT_FALSE(Succeeds(_model->FinalVote("no-such-match", _players[0].Id(), _players[1].Id())));
}

}  // namespace
}  // namespace Whitmoor::Tests
