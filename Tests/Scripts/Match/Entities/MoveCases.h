#pragma once
// One table of legal and illegal moves with the reason each refusal must give. The rules tests,
// the command line's tests and the server's move check all run it, so the three cannot disagree.
// Every record is a 4-player match on board 4A with Jack in seat 1.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Scripts/Match/Entities/MatchEntity.h"
#include "Tests/Scripts/Match/Entities/MatchBuilder.h"

namespace Whitmoor::Tests {

struct RuleMove {
    enum class Kind { Place, Crime, Skip, ForceSkip, Vote };
    Kind MoveKind = Kind::Place;
    PositionEntity Position;
    std::string VotedId;

    static RuleMove Place(PositionEntity at) { return {Kind::Place, at, {}}; }
    static RuleMove Crime(PositionEntity at) { return {Kind::Crime, at, {}}; }
    static RuleMove Skip() { return {Kind::Skip, {}, {}}; }
    static RuleMove ForceSkip() { return {Kind::ForceSkip, {}, {}}; }
    static RuleMove Vote(std::string votedId) { return {Kind::Vote, {}, std::move(votedId)}; }
};

// The checked rule a player's move goes through.
inline Scripts::Match::Entities::MoveResult TryMove(MatchEntity& match, const RuleMove& move) {
    switch (move.MoveKind) {
        case RuleMove::Kind::Place:
            return match.TryPlaceToken(move.Position);
        case RuleMove::Kind::Crime:
            return match.TryCommitCrime(TileEntity{move.Position, false}, false);
        case RuleMove::Kind::Skip:
            return match.TryCommitCrime(std::nullopt, false);
        case RuleMove::Kind::ForceSkip:
            return match.TryCommitCrime(std::nullopt, true);
        case RuleMove::Kind::Vote:
            return match.TryUpdateProvisionalVote(move.VotedId);
    }
    return Scripts::Match::Entities::MoveResult::Illegal("unknown move");
}

// Places the turn player's token on each position in turn.
inline MatchEntity PlaceAll(MatchEntity match, const std::vector<PositionEntity>& positions) {
    for (const auto& at : positions) {
        match.PlaceToken(at);
    }
    return match;
}

namespace MoveRecords {

inline MatchEntity Midday() {
    return MakeMatch(4);
}
inline MatchEntity AfterOnePlacement() {
    return PlaceAll(Midday(), {{1, 1}});
}
// Jack stands at (0, 1): (1, 0) and (1, 2) are free next to him, (2, 1) and (3, 1) free further off.
inline MatchEntity Night() {
    return PlaceAll(Midday(), {{1, 1}, {0, 1}, {2, 0}, {2, 2}});
}
// Day 2 after a crime on (1, 0); seat 3 plays first.
inline MatchEntity DayAfterACrime() {
    auto match = Night();
    match.CommitCrime(TileEntity{{1, 0}, false}, false);
    return match;
}
// Jack skipped by choice on night 1 and stands at (1, 2) with (0, 1), (1, 1) and (2, 2) free around.
inline MatchEntity NightAfterAVoluntarySkip() {
    auto match = Night();
    match.CommitCrime(std::nullopt, false);
    return PlaceAll(match, {{3, 1}, {2, 1}, {1, 2}, {1, 0}});
}
// Jack at (0, 1) with every neighbour taken by a token, on the first night (a skip is allowed).
inline MatchEntity BoxedInNight() {
    return PlaceAll(Midday(), {{1, 0}, {0, 1}, {1, 1}, {1, 2}});
}
// After two crimes; seat 0 votes first.
inline MatchEntity ProvisionalVote() {
    auto match = PlaceAll(DayAfterACrime(), {{3, 1}, {2, 1}, {1, 2}, {2, 0}});
    match.CommitCrime(TileEntity{{1, 1}, false}, false);
    return match;
}

}  // namespace MoveRecords

struct MoveCase {
    const char* Name;
    MatchEntity (*Record)();
    RuleMove Move;
    // Part of the refusal's reason; empty when the move is legal.
    std::string Reason;
};

inline const std::vector<MoveCase>& MoveCases() {
    namespace R = MoveRecords;
    static const std::vector<MoveCase> cases{
        {"PlaceOnAFreeTile", R::Midday, RuleMove::Place({1, 1}), ""},
        {"PlaceOffTheBoard", R::Midday, RuleMove::Place({9, 9}), "(9, 9) is not a free tile"},
        {"PlaceOnTheStartPosition", R::Midday, RuleMove::Place({-1, 3}), "(-1, 3) is not a free tile"},
        {"PlaceOnATakenTile", R::AfterOnePlacement, RuleMove::Place({1, 1}), "(1, 1) is not a free tile"},
        {"PlaceOnACrimeTile", R::DayAfterACrime, RuleMove::Place({1, 0}), "(1, 0) is not a free tile"},
        {"PlaceAtNight", R::Night, RuleMove::Place({2, 1}),
         "Placing a token is only allowed in the Midday phase; the match is in Night"},
        {"CrimeNextToJack", R::Night, RuleMove::Crime({1, 0}), ""},
        {"CrimeFarFromJack", R::Night, RuleMove::Crime({3, 1}),
         "(3, 1) is not a free tile next to Jack's token"},
        {"CrimeOnATakenTile", R::Night, RuleMove::Crime({1, 1}),
         "(1, 1) is not a free tile next to Jack's token"},
        {"CrimeAtMidday", R::Midday, RuleMove::Crime({1, 1}), "A crime is only allowed in the Night phase"},
        {"SkipOnTheFirstNight", R::Night, RuleMove::Skip(), ""},
        {"SkipTwiceInARow", R::NightAfterAVoluntarySkip, RuleMove::Skip(), "may not skip again tonight"},
        {"CrimeAfterAVoluntarySkip", R::NightAfterAVoluntarySkip, RuleMove::Crime({0, 1}), ""},
        {"ForceSkipWithTilesFree", R::Night, RuleMove::ForceSkip(), "2 tile(s) can take a crime"},
        {"ForceSkipWhenBoxedIn", R::BoxedInNight, RuleMove::ForceSkip(), ""},
        // Jack may skip tonight, but with nothing to strike the night is a forced skip, which keeps
        // his skip of the next night.
        {"VoluntarySkipWhenBoxedIn", R::BoxedInNight, RuleMove::Skip(), "the night ends in a forced skip"},
        {"CrimeWhenBoxedIn", R::BoxedInNight, RuleMove::Crime({2, 1}),
         "is not a free tile next to Jack's token"},
        {"VoteForAnotherPlayer", R::ProvisionalVote, RuleMove::Vote("p1"), ""},
        {"VoteForOneself", R::ProvisionalVote, RuleMove::Vote("p0"), "p0 may not vote for themselves"},
        {"VoteForAStranger", R::ProvisionalVote, RuleMove::Vote("ghost"),
         "ghost is not a player of this match"},
        {"VoteAtMidday", R::Midday, RuleMove::Vote("p1"),
         "A provisional vote is only allowed in the ProvisionalVote phase"},
    };
    return cases;
}

inline std::string MoveCaseName(const ::testing::TestParamInfo<MoveCase>& info) {
    return info.param.Name;
}

}  // namespace Whitmoor::Tests
