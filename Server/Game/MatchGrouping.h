#pragma once
// Which waiting players of one pool make a match now. Six waiting players always make a match: the
// rating window is a preference, not a gate. First, oldest first, each player in turn anchors a
// group of the five others closest in rating when all five lie within the anchor's window, which
// widens the longer the anchor waits; then whoever is left, six at a time around the longest
// waiting; then, with fewer than six left, five once the longest waiting has waited long enough,
// four after longer. Pure; each call is O(n log n) in the waiting players.
#include <chrono>
#include <cstddef>
#include <limits>
#include <vector>

namespace Whitmoor::Server::Game {

class MatchGrouping {
public:
    struct Candidate {
        int Rating = 0;
        std::chrono::system_clock::duration Waited{};
    };
    struct Rules {
        std::chrono::system_clock::duration FivePlayersAfter;
        std::chrono::system_clock::duration FourPlayersAfter;
        int WindowBase = 200;
        int WindowPerSecond = 20;
    };

    // candidates oldest first; each group lists indexes into it, anchor first, then by closeness.
    // Stops after maxGroups groups, in the order above (close groups of the longest-waiting
    // anchors first).
    static std::vector<std::vector<std::size_t>> Group(
        const std::vector<Candidate>& candidates, const Rules& rules,
        std::size_t maxGroups = std::numeric_limits<std::size_t>::max());
};

}  // namespace Whitmoor::Server::Game
