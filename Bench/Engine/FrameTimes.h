#pragma once
// Single-frame times of a benchmark loop, reported as the median and the 99th percentile in
// milliseconds (the benchmark's own mean hides the slow frames a player sees).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace Whitmoor::Bench {

class FrameTimes {
public:
    FrameTimes() { _frames.reserve(100000); }

    // Runs `frame` once and keeps how long it took.
    template <class F>
    void Time(F&& frame) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        _frames.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }

    void Report(benchmark::State& state) {
        std::sort(_frames.begin(), _frames.end());
        if (!_frames.empty()) {
            state.counters["median_ms"] = _frames[_frames.size() / 2];
            state.counters["p99_ms"] = _frames[std::min(_frames.size() - 1, _frames.size() * 99 / 100)];
        }
    }

private:
    std::vector<double> _frames;
};

}  // namespace Whitmoor::Bench
