#pragma once
// The matchmaking loop's work: groups the waiting tickets of every pool into "Rank" matches and
// writes each match complete, with its presence and chat documents, in the same commit that puts
// the match id into its tickets. Every commit is conditional on the tickets as read, so a retry,
// or another instance doing the same, never matches a ticket twice. Pools left empty are removed.
// Run by the loop thread.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "Server/Game/GameContext.h"

namespace Whitmoor::Server::Game {

class Matchmaker {
public:
    explicit Matchmaker(const GameContext& context) : _context(context) {}

    // One pass over every pool, making at most the settings' matches per pass, their commits kept
    // to an even pace over spread (real time) so their players' joins do not all come at once;
    // returns the number made.
    std::size_t Run(std::chrono::milliseconds spread = std::chrono::milliseconds(0));
    // Deletes matched tickets their players left behind.
    void ExpireMatchedTickets();

private:
    struct Waiting {
        Store::StoredDocument Document;
        TimePoint CreatedAt;
        int Rating = 0;
    };
    using Group = std::vector<std::size_t>;  // indexes into the pool's waiting tickets

    // Read, group, plan, commit; or, with nobody waiting, remove the pool when it is idle. Groups
    // beyond budget wait for the next pass; budget is lowered by the matches tried.
    std::size_t RunPool(const Store::StoredDocument& pool, std::size_t& budget,
                        std::chrono::milliseconds spread);
    // The pool's waiting tickets, oldest first.
    std::vector<Waiting> ReadWaiting(const std::string& poolId, TimePoint now) const;
    // Which of them make matches now: at most budget groups.
    std::vector<Group> GroupWaiting(const std::vector<Waiting>& waiting, TimePoint now,
                                    std::size_t budget) const;
    // One group's commit: the complete match with its presence, chat and live documents, and the
    // match id in each of its tickets, conditional on the tickets as read.
    std::vector<Store::WriteOp> PlanMatch(const std::vector<Waiting>& waiting, const Group& group,
                                          TimePoint now) const;
    // The planned commits, at once on a few threads and paced over spread; the number that went in.
    std::size_t CommitMatches(const std::string& poolId,
                              const std::vector<std::vector<Store::WriteOp>>& batches,
                              std::chrono::milliseconds spread) const;

    // A pool with no ticket at all is marked the first time a pass sees it so, and removed once it
    // has stayed so for the settings' idle time (its players may be queueing again). Every write is
    // conditional on the pool as read.
    void RemoveIfIdle(const Store::StoredDocument& pool, TimePoint now) const;

    const GameContext& _context;
};

}  // namespace Whitmoor::Server::Game
