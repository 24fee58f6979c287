// Costs of the rules the server pays per move: clone and apply, the check of a submitted record,
// the document round trip of a full record, and a whole simulated match.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Apps/whitmoor-cli/MatchSimulator.h"
#include "Scripts/Common/Random/IRandomSource.h"
#include "Scripts/Match/Entities/MatchEntity.h"
#include "Scripts/Match/Entities/MatchEntityJson.h"

namespace {

using Whitmoor::Apps::Cli::MatchSimulator;
using Whitmoor::Scripts::Match::Entities::MatchEntity;
using Whitmoor::Scripts::Match::Entities::MatchPlayerEntity;
using Whitmoor::Scripts::Title::Common::Rules;

// A 6-player record at Midday of day 3, with two days of history and one crime tile.
MatchEntity MidMatchRecord() {
    auto random = Whitmoor::Scripts::Common::Random::MakeSeededRandom(2024);
    MatchSimulator simulator(*random);
    for (;;) {
        MatchEntity match = simulator.NewSoloMatch(Rules::MapType::Map6A);
        while (match.Day < 3 || match.Phase != "Midday" ||
               match.InvestigationHistories.at(2).Tokens.size() < 2) {
            if (match.Phase == "Result") {
                break;
            }
            simulator.Step(match, MatchSimulator::LocalPlayerId);
        }
        if (match.Phase == "Midday") {
            return match;
        }
    }
}

bool SamePlayer(const MatchPlayerEntity& a, const MatchPlayerEntity& b) {
    const bool sameDetail = (a.ResultDetail == nullptr) == (b.ResultDetail == nullptr) &&
                            (a.ResultDetail == nullptr || *a.ResultDetail == *b.ResultDetail);
    return sameDetail && a.PlayerId == b.PlayerId && a.PlayerName == b.PlayerName && a.Order == b.Order &&
           a.IsJoined == b.IsJoined && a.IsShinyName == b.IsShinyName && a.Identity == b.Identity &&
           a.PreviousRankPoint == b.PreviousRankPoint && a.UpdatedRankPoint == b.UpdatedRankPoint &&
           a.PreviousBorderRankPoint == b.PreviousBorderRankPoint &&
           a.NextBorderRankPoint == b.NextBorderRankPoint &&
           a.AfterNextBorderRankPoint == b.AfterNextBorderRankPoint && a.PreviousRankId == b.PreviousRankId &&
           a.UpdatedRankId == b.UpdatedRankId && a.NextRankId == b.NextRankId &&
           a.AfterNextRankId == b.AfterNextRankId && a.IsRankUp == b.IsRankUp &&
           a.IsUsedJackTicket == b.IsUsedJackTicket;
}

// Field by field, as a server compares a submitted record with the one it computed.
bool SameRecord(const MatchEntity& a, const MatchEntity& b) {
    if (a.Players.size() != b.Players.size()) {
        return false;
    }
    auto pa = a.Players.begin();
    for (auto pb = b.Players.begin(); pb != b.Players.end(); ++pa, ++pb) {
        if (pa->first != pb->first || !SamePlayer(pa->second, pb->second)) {
            return false;
        }
    }
    const bool sameMostVoted =
        (a.MostVotedPlayer == nullptr) == (b.MostVotedPlayer == nullptr) &&
        (a.MostVotedPlayer == nullptr || SamePlayer(*a.MostVotedPlayer, *b.MostVotedPlayer));
    return sameMostVoted && a.Id == b.Id && a.Season == b.Season && a.Type == b.Type &&
           a.NumPlayers == b.NumPlayers && a.MapType == b.MapType && a.Difficulty == b.Difficulty &&
           a.Day == b.Day && a.Phase == b.Phase && a.IsReverseOrder == b.IsReverseOrder &&
           a.TurnPlayerId == b.TurnPlayerId && a.Tiles == b.Tiles && a.Tokens == b.Tokens &&
           a.ProvisionalVotes == b.ProvisionalVotes && a.FinalVotes == b.FinalVotes &&
           a.InvestigationHistories == b.InvestigationHistories && a.Winner == b.Winner &&
           a.TimeLimitInvestigation == b.TimeLimitInvestigation && a.TimeLimitCrime == b.TimeLimitCrime &&
           a.TimeLimitProvisionalVote == b.TimeLimitProvisionalVote &&
           a.TimeLimitFinalVote == b.TimeLimitFinalVote && a.IsEnded == b.IsEnded && a.RoomId == b.RoomId &&
           a.IsInvalid == b.IsInvalid && a.CreatedAt == b.CreatedAt && a.StartedAt == b.StartedAt &&
           a.EndedAt == b.EndedAt;
}

void CloneAndPlace(benchmark::State& state) {
    const MatchEntity latest = MidMatchRecord();
    const auto target = latest.FindMovableTiles().front().Position;
    for (auto _ : state) {
        MatchEntity next = latest.Clone();
        next.PlaceToken(target);
        benchmark::DoNotOptimize(next);
    }
}
BENCHMARK(CloneAndPlace);

// What the server does with each whole-match write: is the submitted record a legal next state?
void CloneApplyCompare(benchmark::State& state) {
    const MatchEntity latest = MidMatchRecord();
    const auto target = latest.FindMovableTiles().front().Position;
    MatchEntity submitted = latest.Clone();
    submitted.PlaceToken(target);
    for (auto _ : state) {
        const auto movable = latest.FindMovableTiles();
        bool legal = false;
        for (const auto& tile : movable) {
            legal = legal || tile.Position == target;
        }
        MatchEntity next = latest.Clone();
        next.PlaceToken(target);
        legal = legal && SameRecord(next, submitted);
        if (!legal) {
            state.SkipWithError("the submitted record did not match");
        }
        benchmark::DoNotOptimize(legal);
    }
}
BENCHMARK(CloneApplyCompare);

void DocumentRoundTrip(benchmark::State& state) {
    const MatchEntity match = MidMatchRecord();
    for (auto _ : state) {
        MatchEntity back = Whitmoor::Scripts::Match::Entities::MatchFromDocument(
            Whitmoor::Scripts::Match::Entities::ToDocument(match));
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(DocumentRoundTrip);

// The same through JSON text, as a record travels over the wire.
void DocumentTextRoundTrip(benchmark::State& state) {
    const MatchEntity match = MidMatchRecord();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = Whitmoor::Scripts::Match::Entities::ToDocument(match).dump();
        bytes = text.size();
        MatchEntity back =
            Whitmoor::Scripts::Match::Entities::MatchFromDocument(nlohmann::ordered_json::parse(text));
        benchmark::DoNotOptimize(back);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(DocumentTextRoundTrip);

void SimulatedMatch(benchmark::State& state, Rules::MapType map) {
    auto random = Whitmoor::Scripts::Common::Random::MakeSeededRandom(7);
    MatchSimulator simulator(*random);
    for (auto _ : state) {
        MatchEntity match = simulator.NewSoloMatch(map);
        simulator.PlayToEnd(match, MatchSimulator::LocalPlayerId);
        benchmark::DoNotOptimize(match);
    }
}
BENCHMARK_CAPTURE(SimulatedMatch, 4A, Rules::MapType::Map4A);
BENCHMARK_CAPTURE(SimulatedMatch, 6A, Rules::MapType::Map6A);

}  // namespace
