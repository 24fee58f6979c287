#include "Server/Game/MatchGrouping.h"

#include <algorithm>
#include <cstdlib>

namespace Whitmoor::Server::Game {

std::vector<std::vector<std::size_t>> MatchGrouping::Group(const std::vector<Candidate>& candidates,
                                                           const Rules& rules, std::size_t maxGroups) {
    std::vector<std::vector<std::size_t>> groups;
    std::vector<bool> used(candidates.size(), false);
    for (std::size_t anchor = 0; anchor < candidates.size() && groups.size() < maxGroups; ++anchor) {
        if (used[anchor]) {
            continue;
        }
        const auto& a = candidates[anchor];
        const auto waitedSeconds = std::chrono::duration_cast<std::chrono::seconds>(a.Waited).count();
        const long long window = rules.WindowBase + static_cast<long long>(rules.WindowPerSecond) *
                                                        std::max<long long>(0, waitedSeconds);
        std::vector<std::size_t> near;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (i != anchor && !used[i] &&
                std::llabs(static_cast<long long>(candidates[i].Rating) - a.Rating) <= window) {
                near.push_back(i);
            }
        }
        // Closest rating first; among equals the one waiting longest (lower index).
        std::stable_sort(near.begin(), near.end(), [&](std::size_t x, std::size_t y) {
            return std::llabs(static_cast<long long>(candidates[x].Rating) - a.Rating) <
                   std::llabs(static_cast<long long>(candidates[y].Rating) - a.Rating);
        });
        const std::size_t available = near.size() + 1;
        std::size_t size = 0;
        if (available >= 6) {
            size = 6;
        } else if (available >= 5 && a.Waited >= rules.FivePlayersAfter) {
            size = 5;
        } else if (available >= 4 && a.Waited >= rules.FourPlayersAfter) {
            size = 4;
        }
        if (size == 0) {
            continue;
        }
        std::vector<std::size_t> group{anchor};
        group.insert(group.end(), near.begin(), near.begin() + static_cast<std::ptrdiff_t>(size - 1));
        for (auto index : group) {
            used[index] = true;
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

}  // namespace Whitmoor::Server::Game
