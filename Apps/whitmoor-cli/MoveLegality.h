#pragma once
// Says whether a move is legal on a record right now. The rules themselves trust their caller;
// a command-line operator gets a clear refusal instead of a corrupt record.
#include <optional>
#include <string>

#include "Scripts/Match/Entities/MatchEntity.h"
#include "Scripts/Match/Entities/PositionEntity.h"

namespace Whitmoor::Apps::Cli {

class MoveLegality {
public:
    // Each returns why the move is illegal now, or nothing when it may be applied.
    static std::optional<std::string> CheckPlace(const Scripts::Match::Entities::MatchEntity& match,
                                                 const Scripts::Match::Entities::PositionEntity& position);
    static std::optional<std::string> CheckCrime(const Scripts::Match::Entities::MatchEntity& match,
                                                 const Scripts::Match::Entities::PositionEntity& position);
    static std::optional<std::string> CheckSkip(const Scripts::Match::Entities::MatchEntity& match);
    static std::optional<std::string> CheckForceSkip(const Scripts::Match::Entities::MatchEntity& match);
    static std::optional<std::string> CheckProvisionalVote(const Scripts::Match::Entities::MatchEntity& match,
                                                           const std::string& votedId);
};

}  // namespace Whitmoor::Apps::Cli
