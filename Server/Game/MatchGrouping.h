#pragma once
// Which waiting players of one pool make a match now. Oldest first, each player in turn anchors a
// group of the waiting players whose rating is closest to theirs, within a window that widens
// the longer the anchor waits: six players as soon as six fit, five once the anchor has waited
// long enough, four after longer. Pure.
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
    // Stops after maxGroups groups, the ones of the longest-waiting anchors.
    static std::vector<std::vector<std::size_t>> Group(
        const std::vector<Candidate>& candidates, const Rules& rules,
        std::size_t maxGroups = std::numeric_limits<std::size_t>::max());
};

}  // namespace Whitmoor::Server::Game
