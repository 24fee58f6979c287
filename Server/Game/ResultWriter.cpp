/*
 * Ends a match by reading everything the result depends on, computing it and committing the writes
 * together. Finish reads the match, the players' records and, for rank matches, both ranking
 * boards, and passes the match and standings to ResultCalculator. It then queues the changed
 * documents with the versions they were read at. If one of them changed meanwhile, the commit
 * fails and the whole pass starts over from fresh reads.
 */
#include "Server/Game/ResultWriter.h"

#include <map>
#include <vector>

#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Match/Entities/MatchEntityJson.h"
#include "Server/Core/ApiError.h"
#include "Server/Game/GamePaths.h"
#include "Server/Game/RankingBoard.h"
#include "Server/Game/RecordBook.h"
#include "Server/Game/ResultCalculator.h"

namespace Whitmoor::Server::Game {

using Scripts::Common::Constants;
using Scripts::Common::Extensions::GetDescription;
using Store::StoreError;
using Store::StoreErrorCode;
using Store::WriteOp;

namespace {
// Bounds the lost races one call tolerates; after the sixteenth, Finish throws Unavailable and has
// written nothing.
constexpr int MaxAttempts = 16;
}

bool ResultWriter::Finish(const std::string& matchId, const std::set<std::string>& disconnected) const {
    auto& store = _context.Store();
    const std::string rankType = GetDescription(Constants::MatchType::Rank);
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        // Read anew on each attempt, because the versions and values of a failed attempt are
        // stale.
        const auto stored = store.Get(GamePaths::Match(matchId));
        if (!stored.Exists) {
            return false;
        }
        const auto match = Scripts::Match::Entities::MatchFromDocument(stored.Data);
        // This check also ends the retries when another call got there first: the next pass finds
        // the match out of its final vote and returns false, so no record is counted twice.
        if (match.Phase != GetDescription(Constants::MatchPhase::FinalVote) || match.IsEnded ||
            match.IsInvalid) {
            return false;
        }
        const bool rankMatch = match.Type == rankType;
        const std::string now = _context.NowText();

        std::map<std::string, LadderStanding> standings;
        std::map<std::string, StoredRecord> records;
        for (const auto& [id, seat] : match.Players) {
            // The "Rank" record is read for other match types too, since the result shows the
            // ladder standing there as well. In a rank match the same read becomes the record to
            // update, so standings must be filled before it is moved from.
            auto rankRecord = RecordBook::Read(store, match.Season, rankType, id, seat.PlayerName);
            standings[id] = LadderStanding::FromRecord(rankRecord.Record);
            records[id] = rankMatch ? std::move(rankRecord)
                                    : RecordBook::Read(store, match.Season, match.Type, id, seat.PlayerName);
        }
        const auto outcome = ResultCalculator::Compute(match, standings, rankMatch, now);

        std::vector<WriteOp> ops;
        for (const auto& player : outcome.Players) {
            const auto& before = records[player.PlayerId];
            // A copy, so the counts start from the stored values and before.Version still belongs
            // to what was read.
            RecordEntity record = before.Record;
            ResultCalculator::ApplyToRecord(record, player, rankMatch,
                                            disconnected.count(player.PlayerId) != 0);
            record.UpdatedAt = now;
            if (record.CreatedAt.is_null()) {
                record.CreatedAt = now;
            }
            ops.push_back(WriteOp{WriteOp::Kind::Set,
                                  GamePaths::Record(match.Season, match.Type, player.PlayerId),
                                  record.ToJson(), before.Version});
        }
        // Declared outside the branch so the lock lasts through the commit. It is released at the
        // end of each attempt, which lets other threads in before a retry.
        std::unique_lock<std::mutex> boards;
        if (rankMatch) {
            boards = std::unique_lock(_boardsMutex);
            for (const auto side : {RankingBoard::Side::Detective, RankingBoard::Side::Jack}) {
                const bool detective = side == RankingBoard::Side::Detective;
                const auto path = GamePaths::Ranking(RankingBoard::BoardId(match.Season, side));
                const auto boardDocument = store.Get(path);
                auto board = boardDocument.Exists
                                 ? RankingBoard::FromJson(boardDocument.Data, match.Season, side)
                                 : RankingBoard::Empty(match.Season, side);
                bool changed = false;
                for (const auto& player : outcome.Players) {
                    // A player appears on the board of the side played, so one match can touch
                    // both boards with different players.
                    if (player.IsDetectiveSide != detective) {
                        continue;
                    }
                    board.Update(RankingPlayerEntity{player.PlayerId, player.PlayerName,
                                                     player.Change.UpdatedRankPoint,
                                                     std::to_string(player.Change.UpdatedRank), false},
                                 _context.Settings().RankingSize);
                    changed = true;
                }
                // A board that gained no player from this match is left out of the commit, so it
                // cannot cause a conflict.
                if (changed) {
                    ops.push_back(WriteOp{WriteOp::Kind::Set, path, board.ToJson(), boardDocument.Version});
                }
            }
        }
        // The match's version guards the votes the result was computed from. The live entry below
        // is deleted without a version condition.
        ops.push_back(WriteOp{WriteOp::Kind::Set, GamePaths::Match(matchId),
                              Scripts::Match::Entities::ToDocument(outcome.Result), stored.Version});
        ops.push_back(WriteOp{WriteOp::Kind::Delete, GamePaths::Live(matchId), nullptr, std::nullopt});
        try {
            store.Commit(ops);
            return true;
        } catch (const StoreError& e) {
            // A vote, a record or a board changed since it was read: compute again.
            if (e.Code != StoreErrorCode::FailedPrecondition && e.Code != StoreErrorCode::AlreadyExists) {
                throw;
            }
        }
    }
    throw Core::ApiError(Core::ErrorStatus::Unavailable,
                         "The result of match " + matchId + " could not be written");
}

}  // namespace Whitmoor::Server::Game
