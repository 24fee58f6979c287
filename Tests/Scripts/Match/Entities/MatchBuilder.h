#pragma once
// Builds small, well-formed match records for the rules tests without the local generator, so a
// fault in generation cannot hide one in the rules.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Scripts/Match/Entities/MatchEntity.h"

namespace Whitmoor::Scripts::Match::Entities {

// Readable positions in failure messages.
inline void PrintTo(const PositionEntity& position, std::ostream* os) {
    *os << "(" << position.X << ", " << position.Z << ")";
}

}  // namespace Whitmoor::Scripts::Match::Entities

namespace Whitmoor::Tests {

using Scripts::Match::Entities::MatchEntity;
using Scripts::Match::Entities::MatchPlayerEntity;
using Scripts::Match::Entities::PositionEntity;
using Scripts::Match::Entities::TileEntity;
using Scripts::Match::Entities::TokenEntity;

// Board "4A" in board order.
inline std::vector<PositionEntity> Board4A() {
    return {{0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 1}};
}

// Seat ids are "p0", "p1", ... by order; the seat with jackOrder is Jack.
inline std::string Seat(int order) {
    return "p" + std::to_string(order);
}

inline MatchEntity MakeMatch(int numPlayers, int jackOrder = 1, std::string type = "Rank",
                             std::vector<PositionEntity> board = Board4A()) {
    MatchEntity match;
    match.Id = "m1";
    match.Type = std::move(type);
    match.NumPlayers = numPlayers;
    match.Day = 1;
    match.Phase = "Midday";
    match.TurnPlayerId = Seat(0);
    for (int order = 0; order < numPlayers; ++order) {
        MatchPlayerEntity player;
        player.PlayerId = Seat(order);
        player.PlayerName = "Name " + player.PlayerId;
        player.Order = order;
        player.IsJoined = true;
        player.Identity = order == jackOrder ? "Jack" : "Detective";
        match.Players.insert_or_assign(player.PlayerId, player);
        match.Tokens.insert_or_assign(player.PlayerId,
                                      TokenEntity{player.PlayerId, {-1, 3}, player.Identity});
    }
    for (const auto& position : board) {
        match.Tiles.push_back(TileEntity{position, false});
    }
    match.MakeNewInvestigationHistory(1);
    return match;
}

inline std::vector<PositionEntity> Positions(const std::vector<TileEntity>& tiles) {
    std::vector<PositionEntity> positions;
    for (const auto& tile : tiles) {
        positions.push_back(tile.Position);
    }
    return positions;
}

inline void MarkCrime(MatchEntity& match, PositionEntity position) {
    for (auto& tile : match.Tiles) {
        if (tile.Position == position) {
            tile.IsCrime = true;
        }
    }
}

}  // namespace Whitmoor::Tests
