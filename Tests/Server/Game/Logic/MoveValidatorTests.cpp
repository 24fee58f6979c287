/*
 * Checks the validator that compares a whole match document sent by a client with the stored
 * match. Check returns nothing when the document equals one of the states a single legal move
 * leads to, and otherwise a text with the reason. The tests come at it from both sides: each state
 * from LegalNextStates must pass, while claims without their consequences and tampered copies of
 * legal results must be refused. Test matches are moved forward with PlayUntil and StepFirst, so a
 * change to the game rules shows up here as well.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "Scripts/Match/Entities/MatchEntityJson.h"
#include "Tests/Scripts/Match/Entities/MoveCases.h"
#include "Tests/Server/Game/Support/MatchTestData.h"

namespace Whitmoor::Tests::Game {
namespace {

using Scripts::Match::Entities::ToDocument;
using Server::Game::MoveValidator;
using Json = nlohmann::ordered_json;

// Plays to the first night, skips the crime by choice (no tile, not forced) and plays on to the
// next night, where a second voluntary skip is no longer allowed.
MatchEntity NightAfterVoluntarySkip() {
    auto match = PlayUntil(MakeTestMatch(4), "Night");
    match.CommitCrime(std::nullopt, false);
    return PlayUntil(match, "Night");
}

// Walks one match from its start to the final vote and checks all legal next states at each step,
// following the last one.
TEST(MoveValidator, AcceptsEveryLegalMoveOfEveryPhase) {
    auto match = MakeTestMatch(5, "Rank", 3);
    int checked = 0;
    while (match.Phase != "FinalVote") {
        const auto states = MoveValidator::LegalNextStates(match);
        // Must end the test if it fails, because back() on an empty vector below is undefined.
        ASSERT_FALSE(states.empty()) << match.Phase;
        for (const auto& next : states) {
            EXPECT_EQ(MoveValidator::Check(match, ToDocument(next)), std::nullopt) << match.Phase;
            ++checked;
        }
        match = states.back();
    }
    EXPECT_TRUE(MoveValidator::LegalNextStates(match).empty()) << "the final vote is written field by field";
    // Guards against a walk that passes because it checked next to nothing.
    EXPECT_GT(checked, 20);
}

TEST(MoveValidator, OffersOnlyTheMovesTheRulesAllow) {
    const auto fresh = MakeTestMatch(4);
    EXPECT_EQ(MoveValidator::LegalNextStates(fresh).size(), 8u) << "every tile of a new board is free";
    const auto night = PlayUntil(fresh, "Night");
    EXPECT_EQ(MoveValidator::LegalNextStates(night).size(), night.FindCrimableTiles().size() + 1)
        << "crimes and one skip";
    // With crimes possible, only those are offered; with none, the one state left is the forced
    // skip. So 3 tiles give 3 states and 0 tiles give 1. The helper runs twice and must build the
    // same match both times.
    EXPECT_EQ(MoveValidator::LegalNextStates(NightAfterVoluntarySkip()).size(),
              std::max<std::size_t>(NightAfterVoluntarySkip().FindCrimableTiles().size(), 1))
        << "no second voluntary skip";
    const auto vote = PlayUntil(fresh, "ProvisionalVote");
    EXPECT_EQ(MoveValidator::LegalNextStates(vote).size(), 3u) << "a vote for each other player";
}

// What a client that skips the rules would write for a move: only the fields that claim the move
// (the turn player's token, tonight's crime, the newest vote), none of its consequences.
Json ClaimedDocument(const MatchEntity& match, const Tests::RuleMove& move) {
    auto next = match.Clone();
    // Days count from 1 and histories from 0, so day 1 is entry 0; at() throws if today's entry
    // does not exist.
    const auto today = static_cast<std::size_t>(match.Day - 1);
    switch (move.MoveKind) {
        case Tests::RuleMove::Kind::Place:
            next.Tokens.at(match.TurnPlayerId).Position = move.Position;
            break;
        case Tests::RuleMove::Kind::Crime:
            next.InvestigationHistories.at(today).CrimeTile =
                Scripts::Match::Entities::TileEntity{move.Position};
            break;
        case Tests::RuleMove::Kind::Skip:
        case Tests::RuleMove::Kind::ForceSkip:
            // Both skips write the same field and leave CrimeTile alone: true marks a forced skip,
            // false a voluntary one.
            next.InvestigationHistories.at(today).IsForceSkipCrime =
                move.MoveKind == Tests::RuleMove::Kind::ForceSkip;
            break;
        case Tests::RuleMove::Kind::Vote:
            next.ProvisionalVotes.push_back({match.TurnPlayerId, move.VotedId});
            break;
    }
    return ToDocument(next);
}

// The rules' own table of moves, as whole-match writes: the rule's result is accepted, an illegal
// claim is refused with the rule's reason, and a legal claim without its consequences is refused too.
class ValidatedMove : public ::testing::TestWithParam<Tests::MoveCase> {};

TEST_P(ValidatedMove, AcceptsTheRulesResultOrRefusesWithTheirReason) {
    const auto& c = GetParam();
    const MatchEntity current = c.Record();
    const auto claimed = MoveValidator::Check(current, ClaimedDocument(current, c.Move));
    // An assertion, not an expectation, because reading an empty optional below would be
    // undefined.
    ASSERT_NE(claimed, std::nullopt) << "a claim without the move's consequences must be refused";
    EXPECT_THAT(*claimed, ::testing::StartsWith("The new match is not one legal move from the stored one: "));
    // A case with a reason is an illegal move. It has no rightful result, so the test ends after
    // comparing the reason.
    if (!c.Reason.empty()) {
        EXPECT_THAT(*claimed, ::testing::HasSubstr(c.Reason));
        return;
    }
    EXPECT_THAT(*claimed, ::testing::HasSubstr("changes more than the move does"));
    // TryMove changes the match it is given, so it works on a copy and leaves current as the
    // stored state to compare with.
    MatchEntity next = current.Clone();
    ASSERT_TRUE(Tests::TryMove(next, c.Move).IsLegal());
    EXPECT_EQ(MoveValidator::Check(current, ToDocument(next)), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Moves, ValidatedMove, ::testing::ValuesIn(Tests::MoveCases()), Tests::MoveCaseName);

// Current builds the stored match, and Submitted derives from it the document the client sends.
struct RefusedCase {
    const char* Name;
    std::function<MatchEntity()> Current;
    std::function<Json(const MatchEntity&)> Submitted;
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, IsNotOneLegalMove) {
    const auto current = GetParam().Current();
    // Any refusal passes; the reason is not compared, so each case has to be wrong in just the way
    // its name says.
    EXPECT_NE(MoveValidator::Check(current, GetParam().Submitted(current)), std::nullopt);
}

MatchEntity Fresh() {
    return MakeTestMatch(4);
}
MatchEntity AtFinalVote() {
    return PlayUntil(MakeTestMatch(4), "FinalVote");
}

// The result of one legal move, which Check would accept as it stands. Cases that alter it are
// therefore refused for the alteration alone.
Json FirstLegal(const MatchEntity& match) {
    return ToDocument(StepFirst(match));
}

// Fields the match entity knows are changed on the entity before conversion. Extra keys and wrong
// types cannot be expressed there, so those cases edit the JSON afterwards. TwoMovesAtOnce steps
// once itself and again inside FirstLegal, which puts the document two moves ahead of the stored
// match.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(RefusedCase{"NoChangeAtAll", Fresh, [](const MatchEntity& m) { return ToDocument(m); }},
                      RefusedCase{"TwoMovesAtOnce", Fresh,
                                  [](const MatchEntity& m) { return FirstLegal(StepFirst(m)); }},
                      RefusedCase{"LegalMoveWithARankFieldChanged", Fresh,
                                  [](const MatchEntity& m) {
                                      auto next = StepFirst(m);
                                      next.Players.begin()->second.UpdatedRankPoint = 999;
                                      return ToDocument(next);
                                  }},
                      RefusedCase{"LegalMoveThatEndsTheMatch", Fresh,
                                  [](const MatchEntity& m) {
                                      auto next = StepFirst(m);
                                      next.Winner = "Detective";
                                      next.IsEnded = true;
                                      return ToDocument(next);
                                  }},
                      RefusedCase{"LegalMoveWithLongerTimeLimits", Fresh,
                                  [](const MatchEntity& m) {
                                      auto next = StepFirst(m);
                                      next.TimeLimitInvestigation = 600;
                                      return ToDocument(next);
                                  }},
                      RefusedCase{"LegalMoveWithAnExtraKey", Fresh,
                                  [](const MatchEntity& m) {
                                      auto doc = FirstLegal(m);
                                      // Reading the document into an entity could lose this key
                                      // unnoticed, so the comparison has to cover the submitted
                                      // JSON itself.
                                      doc["cheat"] = true;
                                      return doc;
                                  }},
                      RefusedCase{"LegalMoveWithAnExtraKeyInASeat", Fresh,
                                  [](const MatchEntity& m) {
                                      auto doc = FirstLegal(m);
                                      // The same check one level down: comparing only the
                                      // top-level keys would miss it.
                                      doc["players"].begin().value()["isAdmin"] = true;
                                      return doc;
                                  }},
                      RefusedCase{"LegalMoveWithAServerTimestamp", Fresh,
                                  [](const MatchEntity& m) {
                                      auto doc = FirstLegal(m);
                                      // An object asking the store to fill in its own time, put
                                      // where the legal result has a plain value.
                                      doc["endedAt"] = Json{{"$serverTimestamp", true}};
                                      return doc;
                                  }},
                      RefusedCase{"WrongTypeOfField", Fresh,
                                  [](const MatchEntity& m) {
                                      auto doc = FirstLegal(m);
                                      // Text instead of a number must lead to a refusal, not to an
                                      // exception that escapes from Check.
                                      doc["day"] = "1";
                                      return doc;
                                  }},
                      RefusedCase{"WholeWriteDuringTheFinalVote", AtFinalVote,
                                  [](const MatchEntity& m) {
                                      auto next = m.Clone();
                                      // The vote is added to a copy of the stored match. No
                                      // whole-match write is legal in this phase, as
                                      // LegalNextStates is empty there.
                                      next.FinalVotes.insert_or_assign("p0", {"p0", "p1"});
                                      return ToDocument(next);
                                  }}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace Whitmoor::Tests::Game
