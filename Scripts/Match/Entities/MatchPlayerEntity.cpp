/*
 * Decides whether two player records hold the same values, taking the result detail first and then
 * the plain fields.
 */
#include "Scripts/Match/Entities/MatchPlayerEntity.h"

namespace Whitmoor::Scripts::Match::Entities {

bool operator==(const MatchPlayerEntity& a, const MatchPlayerEntity& b) {
    // Two missing details match, a missing one never matches a present one, and separate details
    // match when their contents do. Clones that share a detail therefore stay equal in this part
    // even after it is changed through one of them.
    const bool sameDetail = a.ResultDetail == b.ResultDetail ||
                            (a.ResultDetail && b.ResultDetail && *a.ResultDetail == *b.ResultDetail);
    return sameDetail && a.PlayerId == b.PlayerId && a.PlayerName == b.PlayerName && a.Order == b.Order &&
           a.IsJoined == b.IsJoined && a.IsShinyName == b.IsShinyName && a.Identity == b.Identity &&
           a.PreviousRankPoint == b.PreviousRankPoint && a.UpdatedRankPoint == b.UpdatedRankPoint &&
           a.PreviousBorderRankPoint == b.PreviousBorderRankPoint &&
           a.NextBorderRankPoint == b.NextBorderRankPoint &&
           a.AfterNextBorderRankPoint == b.AfterNextBorderRankPoint && a.PreviousRankId == b.PreviousRankId &&
           a.UpdatedRankId == b.UpdatedRankId && a.NextRankId == b.NextRankId &&
           a.AfterNextRankId == b.AfterNextRankId && a.IsRankUp == b.IsRankUp &&
           a.IsUsedJackTicket == b.IsUsedJackTicket;
}

}  // namespace Whitmoor::Scripts::Match::Entities
