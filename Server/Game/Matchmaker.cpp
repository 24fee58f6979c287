/*
 * Turns waiting tickets into stored matches, one pool after another. For a pool, the tickets are
 * read oldest first, grouped by their indexes in that list, planned as one batch of writes per
 * group and committed in parallel; a pool with nobody waiting is considered for removal instead.
 * Nothing is kept in memory between passes: the stored documents carry the state, and the version
 * read with a ticket or pool guards the later write to it. A committed match moves its tickets
 * from the waiting query to the one ExpireMatchedTickets sweeps.
 */
#include "Server/Game/Matchmaker.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

#include "Scripts/Match/Entities/MatchEntityJson.h"
#include "Server/Core/SecureRandom.h"
#include "Server/Game/GamePaths.h"
#include "Server/Game/GameTime.h"
#include "Server/Game/MatchFactory.h"
#include "Server/Game/MatchGrouping.h"
#include "Server/Game/ParallelPass.h"

namespace Whitmoor::Server::Game {

using Store::StoreError;
using Store::StoreErrorCode;
using Store::WriteOp;

namespace {

// A missing key or a value that is not a whole number, such as 12.5, reads as 0 instead of
// throwing, so a malformed rank or season does not stop the pool.
int IntField(const Json& data, const char* key) {
    const auto it = data.find(key);
    return it != data.end() && it->is_number_integer() ? it->get<int>() : 0;
}

}  // namespace

std::size_t Matchmaker::Run(std::chrono::milliseconds spread) {
    auto& store = _context.Store();
    std::size_t made = 0;
    std::size_t budget = _context.Settings().MatchesPerPass;
    for (const auto& pool : store.RunQuery(Store::Query{GamePaths::TicketPools, {}, {}, std::nullopt})) {
        const std::string poolId = pool.Data.value("poolId", "");
        if (poolId.empty()) {
            continue;
        }
        // The budget is shared by the pools of a pass. Once it is spent the remaining pools are
        // not visited, so their idle check waits for a later pass too.
        if (budget == 0) {
            break;
        }
        // A failure in one pool is logged and the loop goes on with the next. Budget that RunPool
        // had already taken stays spent.
        try {
            made += RunPool(pool, budget, spread);
        } catch (const std::exception& e) {
            spdlog::warn("Matchmaking in pool {} failed: {}", poolId, e.what());
        }
    }
    return made;
}

std::size_t Matchmaker::RunPool(const Store::StoredDocument& pool, std::size_t& budget,
                                std::chrono::milliseconds spread) {
    const std::string poolId = pool.Data.value("poolId", "");
    const TimePoint now = _context.Now();
    const auto waiting = ReadWaiting(poolId, now);
    if (waiting.empty()) {
        RemoveIfIdle(pool, now);
        return 0;
    }
    const auto groups = GroupWaiting(waiting, now, budget);
    // Groups are charged before their commits, so a match that fails to go in still counts.
    // GroupWaiting must return at most budget groups, or this unsigned count would wrap round.
    budget -= groups.size();
    std::vector<std::vector<WriteOp>> batches;
    batches.reserve(groups.size());
    for (const auto& group : groups) {
        batches.push_back(PlanMatch(waiting, group, now));
    }
    return CommitMatches(poolId, batches, spread);
}

std::vector<Matchmaker::Waiting> Matchmaker::ReadWaiting(const std::string& poolId, TimePoint now) const {
    std::vector<Waiting> waiting;
    for (auto& document : _context.Store().RunQuery(
             Store::Query{GamePaths::Tickets(poolId), {{"doneMatchMaking", false}}, {}, std::nullopt})) {
        Waiting entry;
        // A ticket without a readable creation time counts as created now: it has waited zero time
        // and sorts behind the older ones.
        entry.CreatedAt = GameTime::Parse(document.Data.value("createdAt", Json())).value_or(now);
        entry.Rating =
            IntField(document.Data, "detectiveRankPoint") + IntField(document.Data, "jackRankPoint");
        entry.Document = std::move(document);
        waiting.push_back(std::move(entry));
    }
    // The order is final from here on, since groups hold indexes into this vector and PlanMatch
    // looks tickets up by them. Tickets with equal times keep the order the query gave.
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const Waiting& a, const Waiting& b) { return a.CreatedAt < b.CreatedAt; });
    return waiting;
}

std::vector<Matchmaker::Group> Matchmaker::GroupWaiting(const std::vector<Waiting>& waiting, TimePoint now,
                                                        std::size_t budget) const {
    const auto& settings = _context.Settings();
    std::vector<MatchGrouping::Candidate> candidates;
    candidates.reserve(waiting.size());
    for (const auto& entry : waiting) {
        candidates.push_back(MatchGrouping::Candidate{entry.Rating, now - entry.CreatedAt});
    }
    const MatchGrouping::Rules rules{settings.FivePlayersAfter, settings.FourPlayersAfter,
                                     settings.RatingWindowBase, settings.RatingWindowPerSecond};
    return MatchGrouping::Group(candidates, rules, budget);
}

std::vector<WriteOp> Matchmaker::PlanMatch(const std::vector<Waiting>& waiting, const Group& group,
                                           TimePoint now) const {
    const auto& settings = _context.Settings();
    std::vector<SeatRequest> seats;
    int season = 0;
    for (auto index : group) {
        const Json& ticket = waiting[index].Document.Data;
        seats.push_back(SeatRequest{ticket.value("playerId", ""), ticket.value("playerName", ""),
                                    ticket.value("isUsedJackTicket", false), false});
        season = IntField(ticket, "season");
    }
    const std::string nowText = GameTime::Format(now);
    MatchPlan plan;
    plan.Id = Core::SecureRandom::Hex(16);
    plan.Type = "Rank";
    plan.Season = season;
    plan.Limits = MatchTimeLimits{settings.TimeLimitInvestigation, settings.TimeLimitCrime,
                                  settings.TimeLimitProvisionalVote, settings.TimeLimitFinalVote};
    plan.Now = nowText;
    auto random = _context.MakeRandom();
    const auto match = MatchFactory::MakeMatch(plan, seats, *random);

    // The creates go into the same commit as the ticket updates below, so a ticket never names a
    // match that was not stored.
    std::vector<WriteOp> ops{
        WriteOp{WriteOp::Kind::Create, GamePaths::Match(match.Id),
                Scripts::Match::Entities::ToDocument(match), std::nullopt},
        WriteOp{WriteOp::Kind::Create, GamePaths::Connection(match.Id),
                MatchFactory::MakeConnectionStatus(match), std::nullopt},
        WriteOp{WriteOp::Kind::Create, GamePaths::Client(match.Id),
                MatchFactory::MakeClientStatus(match, nowText), std::nullopt},
        WriteOp{WriteOp::Kind::Create, GamePaths::Emotions(match.Id),
                MatchFactory::MakeEmotionChat(match, nowText), std::nullopt},
        WriteOp{WriteOp::Kind::Create, GamePaths::Live(match.Id),
                Json{{"matchId", match.Id}, {"type", match.Type}, {"roomId", ""}, {"createdAt", nowText}},
                std::nullopt}};
    for (auto index : group) {
        const auto& ticket = waiting[index].Document;
        // The version is the guard: if the ticket was changed or matched since it was read, the
        // whole batch fails and none of the match's documents are written. updatedAt also starts
        // the lifetime that ExpireMatchedTickets measures.
        ops.push_back(WriteOp{WriteOp::Kind::Update, ticket.Path,
                              Json{{"matchId", match.Id}, {"doneMatchMaking", true}, {"updatedAt", nowText}},
                              ticket.Version});
    }
    return ops;
}

std::size_t Matchmaker::CommitMatches(const std::string& poolId,
                                      const std::vector<std::vector<WriteOp>>& batches,
                                      std::chrono::milliseconds spread) const {
    auto& store = _context.Store();
    // The groups share no ticket, so their commits may go at once.
    std::atomic<std::size_t> made{0};
    const auto start = std::chrono::steady_clock::now();
    // The task refers to made and start, so Run must not return before the last batch is done.
    // Exceptions are caught inside the task so that one failed commit does not stop the others.
    ParallelPass::Run(batches.size(), _context.Settings().LoopThreads, [&](std::size_t i) {
        ParallelPass::Pace(start, spread, i, batches.size());
        try {
            store.Commit(batches[i]);
            ++made;
        } catch (const StoreError& e) {
            // A ticket changed or went away since it was read: the next pass groups afresh.
            if (e.Code != StoreErrorCode::FailedPrecondition && e.Code != StoreErrorCode::NotFound &&
                e.Code != StoreErrorCode::AlreadyExists) {
                spdlog::warn("Making a match in pool {} failed: {}", poolId, e.what());
            }
        } catch (const std::exception& e) {
            spdlog::warn("Making a match in pool {} failed: {}", poolId, e.what());
        }
    });
    return made;
}

void Matchmaker::RemoveIfIdle(const Store::StoredDocument& pool, TimePoint now) const {
    auto& store = _context.Store();
    const std::string poolId = pool.Data.value("poolId", "");
    // This asks for any ticket, not just waiting ones, so matched tickets still lying in the pool
    // keep it from being marked. One result is enough to know.
    const bool empty = store.RunQuery(Store::Query{GamePaths::Tickets(poolId), {}, {}, 1}).empty();
    const bool marked = pool.Data.contains(GamePaths::PoolEmptySince);
    // A mark that is present but unreadable leaves emptySince without a value, so an empty pool is
    // marked afresh instead of being removed.
    const auto emptySince = GameTime::Parse(pool.Data.value(GamePaths::PoolEmptySince, Json()));
    const Json unmarked{{"poolId", poolId}, {"season", IntField(pool.Data, "season")}};
    std::optional<WriteOp> op;
    if (!empty) {
        // A ticket came in after the pool was marked, from a call that had read it unmarked.
        if (marked) {
            op = WriteOp{WriteOp::Kind::Set, pool.Path, unmarked, pool.Version};
        }
    } else if (!emptySince) {
        Json mark = unmarked;
        mark[GamePaths::PoolEmptySince] = GameTime::Format(now);
        op = WriteOp{WriteOp::Kind::Set, pool.Path, std::move(mark), pool.Version};
    } else if (now - *emptySince >= _context.Settings().PoolIdleAfter) {
        // A ticket call that read the pool marked writes it in its own commit, so one of the two
        // fails its precondition. Only a call that read the pool before it was marked and took
        // longer than the whole idle time to commit could leave its ticket in a removed pool.
        op = WriteOp{WriteOp::Kind::Delete, pool.Path, nullptr, pool.Version};
    }
    // Nothing is due when an unmarked pool has tickets or a mark is too young. With an idle time
    // of ten minutes, a pool marked at 12:00 is left alone at 12:09 and deleted at 12:10.
    if (!op) {
        return;
    }
    try {
        store.Write(*op);
    } catch (const StoreError& e) {
        // A ticket wrote the pool meanwhile: the next pass looks again.
        if (e.Code != StoreErrorCode::FailedPrecondition) {
            throw;
        }
    }
}

void Matchmaker::ExpireMatchedTickets() {
    auto& store = _context.Store();
    const TimePoint now = _context.Now();
    for (const auto& pool : store.RunQuery(Store::Query{GamePaths::TicketPools, {}, {}, std::nullopt})) {
        const std::string poolId = pool.Data.value("poolId", "");
        if (poolId.empty()) {
            continue;
        }
        for (const auto& ticket : store.RunQuery(
                 Store::Query{GamePaths::Tickets(poolId), {{"doneMatchMaking", true}}, {}, std::nullopt})) {
            const auto matchedAt = GameTime::Parse(ticket.Data.value("updatedAt", Json()));
            // A ticket with an unreadable time is deleted at once. With a lifetime of five
            // minutes, one matched at 12:00 is kept at 12:04 and deleted from 12:05.
            if (matchedAt && now - *matchedAt < _context.Settings().MatchedTicketLifetime) {
                continue;
            }
            try {
                // A ticket written again since it was read fails the version check and is left for
                // a later pass. Other store errors end the whole sweep.
                store.Write(WriteOp{WriteOp::Kind::Delete, ticket.Path, nullptr, ticket.Version});
            } catch (const StoreError& e) {
                if (e.Code != StoreErrorCode::FailedPrecondition) {
                    throw;
                }
            }
        }
    }
}

}  // namespace Whitmoor::Server::Game
