/*
 * Exercises a match model that runs a solo game locally: records given to it reach its listener at
 * once, and a final vote is turned into a result and stored in the background. Scripted matches
 * are played up to the final vote, then judged either directly through ResultSoloProcess or
 * through FinalSoloVote on a model with a listener. Storing is tested twice, once with a scripted
 * store that fails on demand and answers late, and once against the test server. The result must
 * reach the listener before the store answers, and disposing the model must not stop the store's
 * retries.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Platform/Backend/AuthSession.h"
#include "Platform/Rx/MainThreadScheduler.h"
#include "Platform/Rx/ManualClock.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseFirestoreClient.h"
#include "Scripts/Common/FirebaseWrappers/MatchDocumentConverter.h"
#include "Scripts/Match/Models/SoloMatchModel.h"
#include "Tests/Scripts/Common/FirebaseWrappers/WrapperTestEnvironment.h"
#include "Tests/Scripts/Match/Models/MatchScript.h"

namespace Whitmoor::Tests {
namespace {

using Scripts::Match::Entities::MatchEntity;
using Scripts::Match::Models::SoloMatchModel;

// Collects what a model delivers. The callback holds a pointer to this object, so it must stay in
// place and outlive the subscription; the tests declare it first for that reason.
struct Heard {
    std::vector<MatchEntity> Records;
    Platform::Rx::Disposable Listen(SoloMatchModel& model) {
        return model.ListenMatch("ignored").Subscribe([this](const MatchEntity& m) { Records.push_back(m); });
    }
};

// Gives the first seat in the map's order with that identity, or an empty id when nobody has it.
std::string SeatWith(const MatchEntity& match, const std::string& identity) {
    for (const auto& [id, player] : match.Players) {
        if (player.Identity == identity) {
            return id;
        }
    }
    return {};
}

TEST(SoloMatchModel, ListenDeliversTheStartAndUpdatesDeliverCopies) {
    SoloMatchModel model(MatchScript::Start("Solo", 4));
    Heard heard;
    auto subscription = heard.Listen(model);
    ASSERT_EQ(heard.Records.size(), 1u);
    EXPECT_EQ(heard.Records[0].Phase, "Midday");
    EXPECT_EQ(heard.Records[0].Day, 1);

    auto moved = MatchScript::Step(heard.Records[0]);
    // Set by both the value and the completion callback, so one check covers either signal.
    bool updateEmitted = false;
    auto update = model.UpdateMatch(moved).Subscribe([&](const MatchEntity&) { updateEmitted = true; },
                                                     [&] { updateEmitted = true; });
    ASSERT_EQ(heard.Records.size(), 2u) << "the update is delivered before the call returns";
    EXPECT_FALSE(updateEmitted) << "the update's own sequence neither emits nor completes";
    const auto delivered = heard.Records[1];
    moved.Tokens.begin()->second.Position = {9, 9};
    moved.Players.begin()->second.PlayerName = "changed";
    EXPECT_EQ(heard.Records[1], delivered) << "changing the record passed in must not reach the listener";

    // After disposal nothing is delivered.
    model.Dispose();
    // Updating a disposed model must not throw either, since an exception here would fail the
    // test.
    model.UpdateMatch(moved).Subscribe([](const MatchEntity&) {});
    EXPECT_EQ(heard.Records.size(), 2u);
}

// One accusation and its outcome: the identity of the accused seat, the side that must win, and
// the win flag expected in the voter's result detail.
struct VoteCase {
    const char* Name;
    const char* AccusedIdentity;
    const char* Winner;
    bool IsWin;
};

class SoloResult : public ::testing::TestWithParam<VoteCase> {};

TEST_P(SoloResult, FinalVoteDecidesTheWinner) {
    const auto& c = GetParam();
    // Six seats so that a Maniac can exist; seeds are searched for one that has the wanted seat.
    std::optional<MatchEntity> start;
    std::string accused;
    // Stops at the first seed that fits. Both the accused id and the start record come from that
    // same seed, so they belong together.
    for (std::uint64_t seed = 1; seed < 200 && !start; ++seed) {
        auto candidate = MatchScript::Start("Solo", 6, "me", seed);
        for (const auto& [id, player] : candidate.Players) {
            // The local seat is passed over, so the voter never accuses itself.
            if (id != "me" && player.Identity == c.AccusedIdentity) {
                accused = id;
                start = candidate;
                break;
            }
        }
    }
    ASSERT_TRUE(start) << "no seed gives a seat with identity " << c.AccusedIdentity;
    auto states = MatchScript::PlayToFinalVote(*start);
    const auto& finalVote = states.back();

    // Called without a model or a store, so only the judging is tested. It works on a clone, and
    // the last check makes sure that finalVote did not change with it.
    auto result = SoloMatchModel::ResultSoloProcess(finalVote.Clone(), "me", accused);
    EXPECT_EQ(result.Phase, "Result");
    EXPECT_EQ(result.Winner, c.Winner);
    ASSERT_TRUE(result.MostVotedPlayer);
    EXPECT_EQ(result.MostVotedPlayer->PlayerId, accused);
    ASSERT_TRUE(result.Players.at("me").ResultDetail);
    // Across the three cases only the win flag differs; the other values stay at zero or false.
    EXPECT_EQ(*result.Players.at("me").ResultDetail,
              (Scripts::Match::Entities::MatchResultDetailEntity{0, 0, 0, false, 0, c.IsWin, 0}));
    for (const auto& [id, player] : result.Players) {
        if (id != "me") {
            EXPECT_FALSE(player.ResultDetail) << id << " must get no result detail";
        }
    }
    // Six seats, but one vote: the other seats cast none in a solo match.
    ASSERT_EQ(result.FinalVotes.size(), 1u);
    EXPECT_EQ(result.FinalVotes.at("me"), (Scripts::Match::Entities::VoteEntity{"me", accused}));
    // A solo result reaches the Result phase without being marked as ended, unlike the ended rank
    // record in MatchScript.
    EXPECT_FALSE(result.IsEnded);
    EXPECT_FALSE(finalVote.Players.at("me").ResultDetail) << "the source record must stay unchanged";
}

// The first value is only the test's name, which must be unique and without spaces; the second is
// the identity searched for, hence Maniac beside Maniacs.
INSTANTIATE_TEST_SUITE_P(Votes, SoloResult,
                         ::testing::Values(VoteCase{"Jack", "Jack", "Detective", true},
                                           VoteCase{"Maniac", "Maniacs", "Jack", false},
                                           VoteCase{"Detective", "Detective", "Jack", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SoloMatchModel, ResultForAnIdThatIsNoSeatThrows) {
    auto match = MatchScript::Start("Solo", 4);
    EXPECT_ANY_THROW(SoloMatchModel::ResultSoloProcess(match, "me", "nobody"));
}

// The view-model disposes the model right after the result has gone out; the store's attempts,
// answered later as the backend's are, must go on without it.
TEST(SoloMatchModel, TheEndedRecordsStoreOutlivesTheModel) {
    // Failures is how many attempts are refused from the first on, Attempts the total expected.
    // With 2 failures the third attempt stores the record; with 9 every attempt is refused, and
    // the model must give up after 5.
    struct Case {
        const char* Name;
        int Failures;
        int Attempts;
        bool Stored;
    };
    const auto states = MatchScript::PlayToFinalVote(MatchScript::Start("Solo", 4, "me"));
    for (const Case& c :
         {Case{"fails twice, then stored", 2, 3, true}, Case{"fails every time", 9, 5, false}}) {
        // These live outside the model's scope because the store's queued answers still use them
        // once the model is gone.
        Platform::Rx::ManualClock clock;
        Platform::Rx::MainThreadScheduler backend(clock);
        int attempts = 0;
        std::optional<MatchEntity> stored;
        {
            SoloMatchModel model(states.front(), [&](const MatchEntity& match) {
                return Platform::Rx::Observable<MatchEntity>(
                    [&, match](const Platform::Rx::Subscriber<MatchEntity>& down) {
                        // Runs once per subscription, so each retry counts. With Failures at 2,
                        // attempts 1 and 2 fail and attempt 3 does not.
                        const bool fails = ++attempts <= c.Failures;
                        // The answer is queued instead of given here, so it comes only when the
                        // scheduler is run below. The record, the subscriber and the verdict are
                        // captured by value because this call has returned by then.
                        backend.Schedule([&stored, down, match, fails] {
                            if (fails) {
                                down.OnError(Platform::Rx::MakeError("store refused"));
                                return;
                            }
                            stored = match;
                            down.OnNext(match);
                            down.OnCompleted();
                        });
                        // Like the backend's: ending the subscription does not withdraw the request.
                        return Platform::Rx::Disposable();
                    });
            });
            Heard heard;
            auto subscription = heard.Listen(model);
            model.FinalSoloVote(states.back(), "me", MatchScript::FirstOtherThan(states.back(), "me"));
            // The start and the result, both heard before the store has answered anything.
            ASSERT_EQ(heard.Records.size(), 2u);
            model.Dispose();
        }
        // Ten passes leave room for more than the five attempts expected, so a retry too many
        // would show in the count. The clock is never moved, so the retries must not depend on it
        // advancing.
        for (int i = 0; i < 10; ++i) {
            backend.RunDue();
        }
        EXPECT_EQ(attempts, c.Attempts) << c.Name;
        EXPECT_EQ(stored.has_value(), c.Stored) << c.Name;
        if (stored) {
            EXPECT_EQ(stored->Phase, "Result") << c.Name;
        }
    }
}

TEST(SoloMatchModel, FinalVoteDeliversAtOnceAndStoresTheEndedRecord) {
    auto& environment = WrapperTestEnvironment::Get();
    // The ended-match store admits only a record in which the caller sits.
    const auto myId = environment.Client()->Auth().CurrentUser()->UserId;
    auto states = MatchScript::PlayToFinalVote(MatchScript::Start("Solo", 4, myId));
    SoloMatchModel model(states.front());
    Heard heard;
    auto subscription = heard.Listen(model);
    // Accuse Jack, or a detective when the local player is Jack.
    auto accused = SeatWith(states.back(), "Jack");
    if (accused == myId) {
        accused = SeatWith(states.back(), "Detective");
    }
    // A vote for Jack wins the match for the detectives; a vote for a detective gives it to Jack.
    const std::string winner =
        accused == myId ? "" : (states.back().Players.at(accused).Identity == "Jack" ? "Detective" : "Jack");

    model.FinalSoloVote(states.back(), myId, accused);
    ASSERT_EQ(heard.Records.size(), 2u) << "the result arrives without waiting for the store";
    EXPECT_EQ(heard.Records[1].Phase, "Result");
    EXPECT_EQ(heard.Records[1].Winner, winner);

    // The write is not awaited, so a read may come first: read again until the record shows.
    std::optional<MatchEntity> stored;
    // Keeps a single read under way while the condition is checked over and over. An error or a
    // reply without a record clears it, and the next check reads again. It is set before
    // subscribing, so an immediate answer is not overwritten.
    bool pending = false;
    Platform::Rx::Disposable read;
    ASSERT_TRUE(environment.WaitUntil([&] {
        if (!stored && !pending) {
            pending = true;
            read = Scripts::Common::FirebaseWrappers::FirebaseFirestoreClient::GetOne<MatchEntity>(
                       SoloMatchModel::EndedMatchesCollectionName, states.front().Id)
                       .Subscribe(
                           [&](const std::optional<MatchEntity>& m) {
                               pending = false;
                               stored = m;
                           },
                           [&](std::exception_ptr) { pending = false; });
        }
        return stored.has_value();
    })) << "the ended record was never stored";
    EXPECT_EQ(stored->Phase, "Result");
    EXPECT_EQ(stored->FinalVotes.size(), 1u);
    EXPECT_FALSE(stored->IsEnded);
    EXPECT_EQ(stored->Winner, winner);
    // The whole record must survive the trip through the store, not just the fields checked above.
    EXPECT_EQ(*stored, heard.Records[1]);
}

}  // namespace
}  // namespace Whitmoor::Tests
