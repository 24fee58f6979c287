#pragma once
// The marker of a rank match under way, as stored (JSON members named like the fields).
#include <string>

namespace Whitmoor::Scripts::Common::MatchInProgress {

struct MatchInProgressEntity {
    std::string MatchId;
    // The match's investigation time limit at the start, in seconds.
    float TimeLeft = 0;
    // The phase text at the start.
    std::string MatchPhase;
    int Day = 0;

    friend bool operator==(const MatchInProgressEntity&, const MatchInProgressEntity&) = default;
};

}  // namespace Whitmoor::Scripts::Common::MatchInProgress
