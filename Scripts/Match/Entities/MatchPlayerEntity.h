#pragma once
// One seat of a match.
#include <string>

#include "Scripts/Match/Entities/MatchResultDetailEntity.h"
#include "Scripts/Match/Entities/SharedRecord.h"

namespace Whitmoor::Scripts::Match::Entities {

struct MatchPlayerEntity {
    std::string PlayerId;
    std::string PlayerName;
    int Order = 0;
    bool IsJoined = false;
    bool IsShinyName = false;
    std::string Identity;
    int PreviousRankPoint = 0;
    int UpdatedRankPoint = 0;
    int PreviousBorderRankPoint = 0;
    int NextBorderRankPoint = 0;
    int AfterNextBorderRankPoint = 0;
    std::string PreviousRankId;
    std::string UpdatedRankId;
    std::string NextRankId;
    std::string AfterNextRankId;
    bool IsRankUp = false;
    // Shared by clones on purpose: a clone that assigns a new detail leaves the source alone,
    // a change inside the shared detail is seen by both. Null until the result.
    SharedRecord<MatchResultDetailEntity> ResultDetail;
    bool IsUsedJackTicket = false;

    // Every scalar copied; ResultDetail shared.
    MatchPlayerEntity Clone() const { return *this; }
    // Value equality: ResultDetail compares by content, not by which record it is.
    friend bool operator==(const MatchPlayerEntity&, const MatchPlayerEntity&) = default;
};

}  // namespace Whitmoor::Scripts::Match::Entities
