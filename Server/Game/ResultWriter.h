#pragma once
// Writes an online match's result once: the players' records of the season and match type, the
// season's two ranking boards after a rank match, and the match itself in its "Result" phase, all
// in one commit conditional on every document as it was read. A lost race is computed again from
// the new state, so concurrent or repeated attempts write the result exactly once. Thread-safe.
#include <mutex>
#include <set>
#include <string>

#include "Server/Game/GameContext.h"

namespace Whitmoor::Server::Game {

class ResultWriter {
public:
    explicit ResultWriter(const GameContext& context) : _context(context) {}

    // Ends the match when it is still in its final vote. disconnected: players who had dropped
    // out by the end (counted in their records). Returns true when this call wrote the result.
    bool Finish(const std::string& matchId, const std::set<std::string>& disconnected) const;

private:
    const GameContext& _context;
    // Every rank result rewrites the same two boards: results written from several threads of one
    // instance take turns from reading the boards to the commit instead of losing the race.
    mutable std::mutex _boardsMutex;
};

}  // namespace Whitmoor::Server::Game
