#include "Server/Game/MatchGrouping.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>

namespace Whitmoor::Server::Game {

namespace {

using Candidate = MatchGrouping::Candidate;

// The ungrouped candidates by rating, those of one rating in waiting order, so that the closest
// few to a rating are found without looking at everyone waiting.
class ByRating {
public:
    explicit ByRating(const std::vector<Candidate>& candidates) : _candidates(candidates) {
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            _buckets[candidates[i].Rating].insert(i);
        }
        _count = candidates.size();
    }

    std::size_t Count() const { return _count; }

    void Remove(std::size_t index) {
        const auto bucket = _buckets.find(_candidates[index].Rating);
        if (bucket != _buckets.end() && bucket->second.erase(index) > 0) {
            --_count;
            if (bucket->second.empty()) {
                _buckets.erase(bucket);
            }
        }
    }

    // Up to k others closest in rating to the anchor's, closest first; among equally close ones
    // the one waiting longest (lower index).
    std::vector<std::size_t> Closest(std::size_t anchor, std::size_t k) const {
        const long long rating = _candidates[anchor].Rating;
        std::vector<std::size_t> closest;
        auto up = _buckets.lower_bound(_candidates[anchor].Rating);  // this rating and above
        auto down = up;                                              // below: the buckets before it
        while (closest.size() < k && (up != _buckets.end() || down != _buckets.begin())) {
            const long long upDistance = up != _buckets.end() ? up->first - rating : -1;
            const long long downDistance = down != _buckets.begin() ? rating - std::prev(down)->first : -1;
            const bool takeUp = upDistance >= 0 && (downDistance < 0 || upDistance <= downDistance);
            const bool takeDown = downDistance >= 0 && (upDistance < 0 || downDistance <= upDistance);
            // The candidates at the next distance, in waiting order; no more than could be taken
            // (one more than needed, in case the anchor is among them).
            const std::size_t wanted = k - closest.size() + 1;
            std::vector<std::size_t> ring;
            auto takeFrom = [&](const std::set<std::size_t>& bucket) {
                std::size_t taken = 0;
                for (auto it = bucket.begin(); it != bucket.end() && taken < wanted; ++it, ++taken) {
                    ring.push_back(*it);
                }
            };
            if (takeUp) {
                takeFrom(up->second);
                ++up;
            }
            if (takeDown) {
                --down;
                takeFrom(down->second);
            }
            std::sort(ring.begin(), ring.end());
            for (auto index : ring) {
                if (index != anchor && closest.size() < k) {
                    closest.push_back(index);
                }
            }
        }
        return closest;
    }

private:
    const std::vector<Candidate>& _candidates;
    std::map<int, std::set<std::size_t>> _buckets;
    std::size_t _count = 0;
};

long long Distance(const Candidate& a, const Candidate& b) {
    return std::llabs(static_cast<long long>(a.Rating) - b.Rating);
}

}  // namespace

std::vector<std::vector<std::size_t>> MatchGrouping::Group(const std::vector<Candidate>& candidates,
                                                           const Rules& rules, std::size_t maxGroups) {
    constexpr std::size_t Full = 6;
    std::vector<std::vector<std::size_t>> groups;
    std::vector<bool> used(candidates.size(), false);
    ByRating waiting(candidates);
    auto take = [&](std::size_t anchor, const std::vector<std::size_t>& others) {
        std::vector<std::size_t> group{anchor};
        group.insert(group.end(), others.begin(), others.end());
        for (auto index : group) {
            used[index] = true;
            waiting.Remove(index);
        }
        groups.push_back(std::move(group));
    };

    // Full matches of players within each other's window first: the window is the preference.
    for (std::size_t anchor = 0; anchor < candidates.size() && groups.size() < maxGroups; ++anchor) {
        if (used[anchor] || waiting.Count() < Full) {
            continue;
        }
        const auto& a = candidates[anchor];
        const auto waitedSeconds = std::chrono::duration_cast<std::chrono::seconds>(a.Waited).count();
        const long long window = rules.WindowBase + static_cast<long long>(rules.WindowPerSecond) *
                                                        std::max<long long>(0, waitedSeconds);
        const auto closest = waiting.Closest(anchor, Full - 1);
        if (closest.size() == Full - 1 && Distance(candidates[closest.back()], a) <= window) {
            take(anchor, closest);
        }
    }
    // Then whoever is left, six at a time, each group around the longest waiting: ratings far
    // apart still make a match rather than wait for the window to widen.
    std::size_t oldest = 0;
    while (waiting.Count() >= Full && groups.size() < maxGroups) {
        while (used[oldest]) {
            ++oldest;
        }
        take(oldest, waiting.Closest(oldest, Full - 1));
    }
    // Fewer than six: a smaller match once the longest waiting has waited long enough for it.
    if (waiting.Count() >= 4 && groups.size() < maxGroups) {
        while (used[oldest]) {
            ++oldest;
        }
        const auto& a = candidates[oldest];
        const bool five = waiting.Count() == 5 && a.Waited >= rules.FivePlayersAfter;
        const bool four = a.Waited >= rules.FourPlayersAfter;
        if (five || four) {
            take(oldest, waiting.Closest(oldest, five ? 4 : 3));
        }
    }
    return groups;
}

}  // namespace Whitmoor::Server::Game
