/*
 * Scores a match from its final votes and books the outcome in players' records. Compute filters
 * the votes, finds the most-voted seat, derives the winning side, then goes through the seats in
 * order, filling both a copy of the match and a list of PlayerOutcome. ApplyToRecord later takes
 * one of those outcomes and adds it to that player's record, so it depends on Compute having run
 * first. The two share no state beyond the identity names, which are looked up once.
 */
#include "Server/Game/ResultCalculator.h"

#include <algorithm>
#include <memory>
#include <tuple>

#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"

namespace Whitmoor::Server::Game {

namespace {

using Scripts::Common::Constants;
using Scripts::Common::Extensions::GetDescription;
using Scripts::Match::Entities::MatchEntity;
using Scripts::Match::Entities::MatchResultDetailEntity;

// The local static is built on first use, with initialization that C++ makes thread-safe, and the
// returned reference stays valid for the rest of the program.
const std::string& JackName() {
    static const std::string name = GetDescription(Constants::IdentityType::Jack);
    return name;
}
const std::string& DetectiveName() {
    static const std::string name = GetDescription(Constants::IdentityType::Detective);
    return name;
}
const std::string& ManiacsName() {
    static const std::string name = GetDescription(Constants::IdentityType::Maniacs);
    return name;
}

// Final votes that count: by a seat, for another seat.
std::vector<const Scripts::Match::Entities::VoteEntity*> CountedVotes(const MatchEntity& match) {
    std::vector<const Scripts::Match::Entities::VoteEntity*> votes;
    // The key must equal the voter's own id, so a vote filed under another id is dropped. The
    // pointers lead into match.FinalVotes, so the match must outlive the returned list and stay
    // unmodified meanwhile.
    for (const auto& [key, vote] : match.FinalVotes) {
        if (key == vote.VoterId && match.Players.contains(vote.VoterId) &&
            match.Players.contains(vote.VotedId) && vote.VoterId != vote.VotedId) {
            votes.push_back(&vote);
        }
    }
    return votes;
}

}  // namespace

LadderStanding LadderStanding::FromRecord(const RecordEntity& record) {
    LadderStanding standing;
    standing.DetectivePoint = record.DetectiveRankPoint;
    // A rank id that cannot be parsed counts as rank 0, while the points are kept as stored.
    standing.DetectiveRank = RankLadder::ParseRankId(record.DetectiveRankId).value_or(0);
    standing.JackPoint = record.JackRankPoint;
    standing.JackRank = RankLadder::ParseRankId(record.JackRankId).value_or(0);
    return standing;
}

std::string ResultCalculator::MostVotedPlayerId(const Match& match) {
    std::map<std::string, int> finalVotes;
    for (const auto* vote : CountedVotes(match)) {
        ++finalVotes[vote->VotedId];
    }
    std::map<std::string, int> provisionalVotes;
    // Provisional votes are counted without the seat checks made on final votes. They only break
    // ties: a seat with provisional votes but no final vote is skipped below.
    for (const auto& vote : match.ProvisionalVotes) {
        ++provisionalVotes[vote.VotedId];
    }
    std::string best;
    std::tuple<int, int, int> bestKey{0, 0, 0};
    for (const auto& [id, seat] : match.Players) {
        const int votes = finalVotes.count(id) != 0 ? finalVotes[id] : 0;
        if (votes == 0) {
            continue;
        }
        const int provisional = provisionalVotes.count(id) != 0 ? provisionalVotes[id] : 0;
        // Higher is better in every position: more votes, more provisional votes, lower order.
        const std::tuple<int, int, int> key{votes, provisional, -seat.Order};
        // Two seats with 2 final and 1 provisional vote each, at orders 1 and 3, give {2, 1, -1}
        // and {2, 1, -3}, so the first wins. On fully equal keys the strict comparison keeps the
        // seat met first.
        if (best.empty() || key > bestKey) {
            best = id;
            bestKey = key;
        }
    }
    return best;
}

MatchOutcome ResultCalculator::Compute(const Match& match,
                                       const std::map<std::string, LadderStanding>& standings,
                                       bool changesRanks, const std::string& endedAt) {
    MatchOutcome outcome;
    // Results go into a clone, so the input match keeps its values while the loop still reads
    // identities and votes from it.
    outcome.Result = match.Clone();
    Match& result = outcome.Result;

    const auto votes = CountedVotes(match);
    const std::string mostVoted = MostVotedPlayerId(match);
    // Without a counted vote there is no most-voted player and this is false, which gives Jack's
    // side the win.
    const bool detectivesWin = !mostVoted.empty() && match.Players.at(mostVoted).Identity == JackName();
    std::string jackId;
    for (const auto& [id, seat] : match.Players) {
        if (seat.Identity == JackName()) {
            jackId = id;
        }
    }

    std::vector<std::pair<int, std::string>> seatOrder;
    for (const auto& [id, seat] : match.Players) {
        seatOrder.emplace_back(seat.Order, id);
    }
    // Pairs compare by order first and then by id, so even equal orders give a repeatable
    // sequence.
    std::sort(seatOrder.begin(), seatOrder.end());

    for (const auto& [order, id] : seatOrder) {
        auto& seat = result.Players.at(id);
        const bool detectiveSide = seat.Identity == DetectiveName();
        const auto standingIt = standings.find(id);
        const LadderStanding standing = standingIt != standings.end() ? standingIt->second : LadderStanding{};
        // Jack and the Maniacs both use the Jack ladder; only the Detective identity uses the
        // other one.
        const int points = detectiveSide ? standing.DetectivePoint : standing.JackPoint;
        const int rank = detectiveSide ? standing.DetectiveRank : standing.JackRank;

        MatchResultDetailEntity detail;
        int fromDetectives = 0;
        bool correct = false;
        // One pass gathers both directions: votes this seat received, and whether its own vote hit
        // Jack.
        for (const auto* vote : votes) {
            if (vote->VotedId == id) {
                ++detail.NumVotes;
                if (match.Players.at(vote->VoterId).Identity == DetectiveName()) {
                    ++fromDetectives;
                }
            }
            if (vote->VoterId == id && detectiveSide && vote->VotedId == jackId) {
                correct = true;
            }
        }
        // The cost follows the rank held before the match, and is filled in for unranked matches
        // too.
        detail.EntryCost = RankLadder::EntryCost(rank);
        // Jack gains 10 with no votes and loses 3 per vote otherwise, so 2 votes give -6. A
        // Maniacs seat with 3 votes gains 15. A detective loses points only for votes cast by
        // detectives: 3 votes, one of them from Jack, cost 6.
        if (seat.Identity == JackName()) {
            detail.VotesPoint = detail.NumVotes == 0 ? 10 : -3 * detail.NumVotes;
        } else if (seat.Identity == ManiacsName()) {
            detail.VotesPoint = 5 * detail.NumVotes;
        } else {
            detail.VotesPoint = -3 * fromDetectives;
        }
        detail.IsCorrectVote = correct;
        detail.CorrectVotePoint = correct ? 10 : 0;
        // Equality covers both sides: when the detectives lose, both values are false for Jack and
        // the Maniacs, and they win.
        detail.IsWin = detectiveSide == detectivesWin;
        detail.ResultPoint = detail.IsWin ? 30 : -10;

        // GetResultTotal has nothing but the detail to work from, so the cost and points above
        // must be set before this call. In unranked matches Unchanged still supplies the borders
        // and ranks to show.
        const RankChange change = changesRanks ? RankLadder::Apply(points, rank, detail.GetResultTotal())
                                               : RankLadder::Unchanged(points, rank);
        seat.PreviousRankPoint = change.PreviousRankPoint;
        seat.UpdatedRankPoint = change.UpdatedRankPoint;
        seat.PreviousBorderRankPoint = change.PreviousBorderRankPoint;
        seat.NextBorderRankPoint = change.NextBorderRankPoint;
        seat.AfterNextBorderRankPoint = change.AfterNextBorderRankPoint;
        seat.PreviousRankId = RankLadder::RankId(change.PreviousRank);
        seat.UpdatedRankId = RankLadder::RankId(change.UpdatedRank);
        seat.NextRankId = RankLadder::RankId(change.NextRank);
        seat.AfterNextRankId = RankLadder::RankId(change.AfterNextRank);
        seat.IsRankUp = change.IsRankUp;
        seat.ResultDetail = std::make_shared<MatchResultDetailEntity>(detail);

        PlayerOutcome player;
        player.PlayerId = id;
        player.PlayerName = seat.PlayerName;
        player.Identity = seat.Identity;
        player.IsDetectiveSide = detectiveSide;
        player.IsWin = detail.IsWin;
        player.IsCorrectVote = correct;
        player.IsMostVoted = id == mostVoted;
        player.NumVotes = detail.NumVotes;
        player.Change = change;
        outcome.Players.push_back(std::move(player));
    }

    result.Phase = GetDescription(Constants::MatchPhase::Result);
    result.Winner =
        GetDescription(detectivesWin ? Constants::SideType::Detective : Constants::SideType::Jack);
    // Copied after the loop, so the most-voted player carries the finished rank fields and result
    // detail rather than the state before scoring.
    result.MostVotedPlayer =
        mostVoted.empty()
            ? nullptr
            : std::make_shared<Scripts::Match::Entities::MatchPlayerEntity>(result.Players.at(mostVoted));
    result.IsEnded = true;
    result.EndedAt = endedAt;
    return outcome;
}

// Changes the record in memory and is not idempotent: a second call with the same outcome counts
// the match twice. The caller must therefore start from a freshly read record whenever it computes
// again.
void ResultCalculator::ApplyToRecord(RecordEntity& record, const PlayerOutcome& outcome, bool changesRanks,
                                     bool disconnected) {
    record.PlayerName = outcome.PlayerName;
    ++record.Total;
    if (outcome.Identity == JackName()) {
        ++record.JackTotal;
        // The conditional yields a reference to one of the two counters, and that counter is
        // incremented.
        ++(outcome.IsWin ? record.JackWin : record.JackLose);
        // Won without drawing a single final vote.
        if (outcome.IsWin && outcome.NumVotes == 0) {
            ++record.JackPerfectCrime;
        }
    } else if (outcome.Identity == ManiacsName()) {
        ++record.ManiacsTotal;
        ++(outcome.IsWin ? record.ManiacsWin : record.ManiacsLose);
        if (outcome.IsMostVoted) {
            ++record.ManiacsMostVotes;
        }
    } else {
        ++record.DetectiveTotal;
        ++(outcome.IsWin ? record.DetectiveWin : record.DetectiveLose);
        if (outcome.IsCorrectVote) {
            ++record.DetectiveCorrectVote;
        }
    }
    // Only the ladder of the side played moves; the standing on the other ladder stays as it was
    // read.
    if (changesRanks) {
        if (outcome.IsDetectiveSide) {
            record.DetectiveRankPoint = outcome.Change.UpdatedRankPoint;
            record.DetectiveRankId = RankLadder::RankId(outcome.Change.UpdatedRank);
        } else {
            record.JackRankPoint = outcome.Change.UpdatedRankPoint;
            record.JackRankId = RankLadder::RankId(outcome.Change.UpdatedRank);
        }
    }
    if (disconnected) {
        ++record.Disconnected;
    }
}

}  // namespace Whitmoor::Server::Game
