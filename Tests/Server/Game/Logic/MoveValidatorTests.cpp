#include <gtest/gtest.h>

#include <functional>

#include "Scripts/Match/Entities/MatchEntityJson.h"
#include "Tests/Server/Game/Support/MatchTestData.h"

namespace Whitmoor::Tests::Game {
namespace {

using Scripts::Match::Entities::PositionEntity;
using Scripts::Match::Entities::ToDocument;
using Server::Game::MoveValidator;
using Json = nlohmann::ordered_json;

MatchEntity NightAfterVoluntarySkip() {
    auto match = PlayUntil(MakeTestMatch(4), "Night");
    match.CommitCrime(std::nullopt, false);
    return PlayUntil(match, "Night");
}

TEST(MoveValidator, AcceptsEveryLegalMoveOfEveryPhase) {
    auto match = MakeTestMatch(5, "Rank", 3);
    int checked = 0;
    while (match.Phase != "FinalVote") {
        const auto states = MoveValidator::LegalNextStates(match);
        ASSERT_FALSE(states.empty()) << match.Phase;
        for (const auto& next : states) {
            EXPECT_EQ(MoveValidator::Check(match, ToDocument(next)), std::nullopt) << match.Phase;
            ++checked;
        }
        match = states.back();
    }
    EXPECT_TRUE(MoveValidator::LegalNextStates(match).empty()) << "the final vote is written field by field";
    EXPECT_GT(checked, 20);
}

TEST(MoveValidator, OffersOnlyTheMovesTheRulesAllow) {
    const auto fresh = MakeTestMatch(4);
    EXPECT_EQ(MoveValidator::LegalNextStates(fresh).size(), 8u) << "every tile of a new board is free";
    const auto night = PlayUntil(fresh, "Night");
    EXPECT_EQ(MoveValidator::LegalNextStates(night).size(), night.FindCrimableTiles().size() + 1)
        << "crimes and one skip";
    EXPECT_EQ(MoveValidator::LegalNextStates(NightAfterVoluntarySkip()).size(),
              std::max<std::size_t>(NightAfterVoluntarySkip().FindCrimableTiles().size(), 1))
        << "no second voluntary skip";
    const auto vote = PlayUntil(fresh, "ProvisionalVote");
    EXPECT_EQ(MoveValidator::LegalNextStates(vote).size(), 3u) << "a vote for each other player";
}

struct RefusedCase {
    const char* Name;
    std::function<MatchEntity()> Current;
    std::function<Json(const MatchEntity&)> Submitted;
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, IsNotOneLegalMove) {
    const auto current = GetParam().Current();
    EXPECT_NE(MoveValidator::Check(current, GetParam().Submitted(current)), std::nullopt);
}

MatchEntity Fresh() {
    return MakeTestMatch(4);
}
MatchEntity AtNight() {
    return PlayUntil(MakeTestMatch(4), "Night");
}
MatchEntity AtProvisionalVote() {
    return PlayUntil(MakeTestMatch(4), "ProvisionalVote");
}
MatchEntity AtFinalVote() {
    return PlayUntil(MakeTestMatch(4), "FinalVote");
}

Json Placed(const MatchEntity& match, PositionEntity at) {
    auto next = match.Clone();
    next.PlaceToken(at);
    return ToDocument(next);
}

Json FirstLegal(const MatchEntity& match) {
    return ToDocument(StepFirst(match));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(
        RefusedCase{"NoChangeAtAll", Fresh, [](const MatchEntity& m) { return ToDocument(m); }},
        RefusedCase{"TwoMovesAtOnce", Fresh, [](const MatchEntity& m) { return FirstLegal(StepFirst(m)); }},
        RefusedCase{"PlacementOffTheBoard", Fresh,
                    [](const MatchEntity& m) {
                        return Placed(m, {9, 9});
                    }},
        RefusedCase{"PlacementOnAnOccupiedTile", [] { return StepFirst(Fresh()); },
                    [](const MatchEntity& m) { return Placed(m, m.Tokens.begin()->second.Position); }},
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
                        doc["cheat"] = true;
                        return doc;
                    }},
        RefusedCase{"LegalMoveWithAnExtraKeyInASeat", Fresh,
                    [](const MatchEntity& m) {
                        auto doc = FirstLegal(m);
                        doc["players"].begin().value()["isAdmin"] = true;
                        return doc;
                    }},
        RefusedCase{"LegalMoveWithAServerTimestamp", Fresh,
                    [](const MatchEntity& m) {
                        auto doc = FirstLegal(m);
                        doc["endedAt"] = Json{{"$serverTimestamp", true}};
                        return doc;
                    }},
        RefusedCase{"WrongTypeOfField", Fresh,
                    [](const MatchEntity& m) {
                        auto doc = FirstLegal(m);
                        doc["day"] = "1";
                        return doc;
                    }},
        RefusedCase{"ForcedSkipWhileTilesAreFree", AtNight,
                    [](const MatchEntity& m) {
                        auto next = m.Clone();
                        next.CommitCrime(std::nullopt, true);
                        return ToDocument(next);
                    }},
        RefusedCase{"SecondVoluntarySkipInARow", NightAfterVoluntarySkip,
                    [](const MatchEntity& m) {
                        auto next = m.Clone();
                        next.CommitCrime(std::nullopt, false);
                        return ToDocument(next);
                    }},
        RefusedCase{"CrimeFarFromJack", AtNight,
                    [](const MatchEntity& m) {
                        const auto jack = m.Tokens.at(m.FindJackPlayerId()).Position;
                        for (const auto& tile : m.FindMovableTiles()) {
                            if (!tile.Position.IsAdjacentPosition(jack)) {
                                auto next = m.Clone();
                                next.CommitCrime(tile, false);
                                return ToDocument(next);
                            }
                        }
                        ADD_FAILURE() << "the board has no free tile away from Jack";
                        return ToDocument(m);
                    }},
        RefusedCase{"ProvisionalVoteForOneself", AtProvisionalVote,
                    [](const MatchEntity& m) {
                        auto next = m.Clone();
                        next.UpdateProvisionalVote(m.TurnPlayerId);
                        return ToDocument(next);
                    }},
        RefusedCase{"ProvisionalVoteForAStranger", AtProvisionalVote,
                    [](const MatchEntity& m) {
                        auto next = m.Clone();
                        next.UpdateProvisionalVote("nobody");
                        return ToDocument(next);
                    }},
        RefusedCase{"WholeWriteDuringTheFinalVote", AtFinalVote,
                    [](const MatchEntity& m) {
                        auto next = m.Clone();
                        next.FinalVotes.insert_or_assign("p0", {"p0", "p1"});
                        return ToDocument(next);
                    }}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace Whitmoor::Tests::Game
