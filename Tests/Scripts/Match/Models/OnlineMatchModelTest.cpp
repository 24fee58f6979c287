#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Scripts/Match/Models/OnlineMatchModel.h"
#include "Tests/Scripts/Match/Models/MatchScript.h"
#include "Tests/Scripts/Match/Models/OnlineMatchTestSupport.h"

namespace Whitmoor::Tests {
namespace {

using Scripts::Match::Entities::MatchEntity;
using Scripts::Match::Models::OnlineMatchModel;

class OnlineMatchModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenMatchesRule::Install();
        std::random_device device;
        // Each test plays its own match document.
        _start = MatchScript::Start("Rank", 4, "me", device());
        _start.Id = "online-" + std::to_string(device());
        _model = std::make_unique<OnlineMatchModel>(&Env().MainThread());
    }

    static WrapperTestEnvironment& Env() { return WrapperTestEnvironment::Get(); }

    // Writes the record and waits until this model's listener has heard it.
    void WriteAndHear(const MatchEntity& match) {
        bool failed = false;
        auto write = _model->UpdateMatch(match).Subscribe([](const MatchEntity&) {},
                                                          [&](std::exception_ptr) { failed = true; });
        ASSERT_TRUE(Env().WaitUntil([&] { return failed || (!_heard.empty() && _heard.back() == match); }));
        ASSERT_FALSE(failed) << "the whole-document write failed";
    }

    void Listen() {
        _listening =
            _model->ListenMatch(_start.Id).Subscribe([this](const MatchEntity& m) { _heard.push_back(m); });
    }

    bool Succeeds(const Platform::Rx::Observable<bool>& write) {
        std::optional<bool> outcome;
        auto subscription = write.Subscribe([&](const bool& ok) { outcome = ok; },
                                            [&](std::exception_ptr) { outcome = false; });
        return Env().WaitUntil([&] { return outcome.has_value(); }) && *outcome;
    }

    MatchEntity _start;
    std::unique_ptr<OnlineMatchModel> _model;
    std::vector<MatchEntity> _heard;
    Platform::Rx::Disposable _listening;
};

TEST_F(OnlineMatchModelTest, MovesWriteTheWholeDocumentAndEveryListenerHearsThem) {
    Listen();
    WriteAndHear(_start);
    // A second client listening from the current state.
    OnlineMatchModel other(&Env().MainThread());
    std::vector<MatchEntity> otherHeard;
    auto otherListening =
        other.ListenMatch(_start.Id).Subscribe([&](const MatchEntity& m) { otherHeard.push_back(m); });
    ASSERT_TRUE(Env().WaitUntil([&] { return !otherHeard.empty(); }));
    EXPECT_EQ(otherHeard.front(), _start) << "the first record is the current document";

    auto moved = MatchScript::Step(_start);
    WriteAndHear(moved);
    ASSERT_TRUE(Env().WaitUntil([&] { return otherHeard.back() == moved; }));
    EXPECT_EQ(otherHeard.size(), 2u);

    other.Dispose();
    WriteAndHear(MatchScript::Step(moved));
    EXPECT_EQ(otherHeard.size(), 2u) << "a disposed model hears nothing more";
}

TEST_F(OnlineMatchModelTest, SimultaneousFinalVotesBothSurviveAndTouchOnlyTheirKeys) {
    Listen();
    auto states = MatchScript::PlayToFinalVote(_start);
    WriteAndHear(states.back());
    const auto before = states.back();
    const auto ids =
        std::vector<std::string>{before.Players.begin()->first, std::next(before.Players.begin())->first};

    // Both sent before either answer arrives.
    std::optional<bool> first;
    std::optional<bool> second;
    auto a = _model->FinalVote(before.Id, ids[0], ids[1]).Subscribe([&](const bool& ok) { first = ok; });
    auto b = _model->FinalVote(before.Id, ids[1], ids[0]).Subscribe([&](const bool& ok) { second = ok; });
    ASSERT_TRUE(Env().WaitUntil([&] { return first && second && _heard.back().FinalVotes.size() == 2; }))
        << "both votes must survive";
    auto expected = before.Clone();
    expected.FinalVotes.insert_or_assign(ids[0], {ids[0], ids[1]});
    expected.FinalVotes.insert_or_assign(ids[1], {ids[1], ids[0]});
    auto actual = _heard.back();
    // Key order in the map follows write order, which the race decides.
    EXPECT_EQ(actual.FinalVotes.at(ids[0]), expected.FinalVotes.at(ids[0]));
    EXPECT_EQ(actual.FinalVotes.at(ids[1]), expected.FinalVotes.at(ids[1]));
    actual.FinalVotes = expected.FinalVotes;
    EXPECT_EQ(actual, expected) << "a final vote changes nothing but its own key";

    ASSERT_TRUE(Succeeds(_model->FinalVote(before.Id, ids[0], ids[0])));
    ASSERT_TRUE(Env().WaitUntil([&] { return _heard.back().FinalVotes.at(ids[0]).VotedId == ids[0]; }))
        << "a second vote by the same voter replaces the first";
    EXPECT_EQ(_heard.back().FinalVotes.size(), 2u);
}

TEST_F(OnlineMatchModelTest, JoinAndInvalidateSetOnlyTheirFields) {
    Listen();
    WriteAndHear(_start);
    const auto seat = _start.Players.begin()->first;
    ASSERT_TRUE(Succeeds(_model->JoinMatch(_start.Id, seat)));
    ASSERT_TRUE(Env().WaitUntil([&] { return _heard.back().Players.at(seat).IsJoined; }));
    auto expected = _start.Clone();
    expected.Players.at(seat).IsJoined = true;
    EXPECT_EQ(_heard.back(), expected);

    ASSERT_TRUE(Succeeds(_model->InvalidateMatch(_start.Id)));
    ASSERT_TRUE(Env().WaitUntil([&] { return _heard.back().IsInvalid; }));
    expected.IsInvalid = true;
    expected.IsEnded = true;
    EXPECT_EQ(_heard.back(), expected);
}

TEST_F(OnlineMatchModelTest, FinalVoteOnAMissingMatchFails) {
    EXPECT_FALSE(Succeeds(_model->FinalVote("no-such-match-" + _start.Id, "a", "b")));
}

}  // namespace
}  // namespace Whitmoor::Tests
