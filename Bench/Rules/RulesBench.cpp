// Costs of the rules the server pays per move: clone and apply, the check of a submitted record,
// the document round trip of a full record, and a whole simulated match.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Scripts/Common/Random/IRandomSource.h"
#include "Scripts/Match/Entities/MatchEntity.h"
#include "Scripts/Match/Entities/MatchEntityJson.h"
#include "Scripts/Match/Simulation/MatchSimulator.h"

namespace {

using Whitmoor::Scripts::Match::Entities::MatchEntity;
using Whitmoor::Scripts::Match::Simulation::MatchSimulator;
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

// What the server does with each whole-match write: apply the claimed move through the checked
// rule and compare the result with the submitted record.
void CloneApplyCompare(benchmark::State& state) {
    const MatchEntity latest = MidMatchRecord();
    const auto target = latest.FindMovableTiles().front().Position;
    MatchEntity submitted = latest.Clone();
    submitted.PlaceToken(target);
    for (auto _ : state) {
        MatchEntity next = latest.Clone();
        const bool legal = next.TryPlaceToken(target) && next == submitted;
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
