#pragma once
// The matchmaking loop's work: groups the waiting tickets of every pool into "Rank" matches and
// writes each match complete, with its presence and chat documents, in the same commit that puts
// the match id into its tickets. Every commit is conditional on the tickets as read, so a retry,
// or another instance doing the same, never matches a ticket twice. Run by the loop thread.
#include <chrono>
#include <cstddef>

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
    // Groups beyond budget wait for the next pass; budget is lowered by the matches tried.
    std::size_t RunPool(const std::string& poolId, std::size_t& budget, std::chrono::milliseconds spread);
    const GameContext& _context;
};

}  // namespace Whitmoor::Server::Game
