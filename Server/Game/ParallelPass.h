#pragma once
// Runs the independent pieces of one loop pass on a few threads, so one slow commit does not hold
// up every other match. Each piece runs exactly once; the call returns when all have run.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace Whitmoor::Server::Game {

class ParallelPass {
public:
    // work(i) for every i below count, on at most threads threads (this one among them).
    static void Run(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& work) {
        std::atomic<std::size_t> next{0};
        auto drain = [&] {
            for (std::size_t i = next++; i < count; i = next++) {
                work(i);
            }
        };
        std::vector<std::thread> helpers;
        for (std::size_t t = 1; t < std::min(threads, count); ++t) {
            helpers.emplace_back(drain);
        }
        drain();
        for (auto& helper : helpers) {
            helper.join();
        }
    }

    // Waits until piece i of count is due when the pieces keep an even pace over spread from
    // start; a zero spread never waits.
    static void Pace(std::chrono::steady_clock::time_point start, std::chrono::milliseconds spread,
                     std::size_t i, std::size_t count) {
        if (spread.count() > 0 && count > 0) {
            std::this_thread::sleep_until(start + spread * static_cast<std::int64_t>(i) /
                                                      static_cast<std::int64_t>(count));
        }
    }
};

}  // namespace Whitmoor::Server::Game
