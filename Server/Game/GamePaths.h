#pragma once
// The document paths the game reads and writes. Collections whose names start with "_" are the
// server's own bookkeeping, never reachable by clients.
#include <string>

namespace Whitmoor::Server::Game {

struct GamePaths {
    static constexpr const char* Matches = "matches";
    static constexpr const char* ConnectionStatus = "connectionStatus";
    static constexpr const char* ClientStatus = "clientStatus";
    static constexpr const char* EmotionChats = "emotionChats";
    static constexpr const char* Players = "players";
    static constexpr const char* News = "news";
    static constexpr const char* Rankings = "rankings";
    // One document per match that is not over yet: what the background loops supervise.
    static constexpr const char* LiveMatches = "_gameLiveMatches";
    // One document per open room, keyed by the room id, so room ids stay unique among open rooms.
    static constexpr const char* Rooms = "_gameRooms";
    // The open rooms each player has made, oldest first, so a player keeps only a few.
    static constexpr const char* RoomOwners = "_gameRoomOwners";
    // One document per room closed before its match started, keyed by the match id, with the time
    // it closed: the match's documents are deleted once the grace after that has passed.
    static constexpr const char* ClosedRooms = "_gameClosedRooms";
    // One document per ticket pool in use: made by its first ticket, removed by the matchmaker once
    // the pool has been empty for a while (it marks the time it first saw it empty, in
    // PoolEmptySince; a ticket arriving meanwhile takes the mark off).
    static constexpr const char* TicketPools = "_gameTicketPools";
    static constexpr const char* PoolEmptySince = "emptySince";
    // Where each player's current ticket is, so a new ticket replaces it in any pool.
    static constexpr const char* TicketOwners = "_gameTicketOwners";

    static std::string Match(const std::string& id) { return std::string(Matches) + "/" + id; }
    static std::string Connection(const std::string& id) { return std::string(ConnectionStatus) + "/" + id; }
    static std::string Client(const std::string& id) { return std::string(ClientStatus) + "/" + id; }
    static std::string Emotions(const std::string& id) { return std::string(EmotionChats) + "/" + id; }
    static std::string Player(const std::string& id) { return std::string(Players) + "/" + id; }
    static std::string Live(const std::string& id) { return std::string(LiveMatches) + "/" + id; }
    static std::string Room(const std::string& roomId) { return std::string(Rooms) + "/" + roomId; }
    static std::string RoomOwner(const std::string& playerId) {
        return std::string(RoomOwners) + "/" + playerId;
    }
    static std::string ClosedRoom(const std::string& matchId) {
        return std::string(ClosedRooms) + "/" + matchId;
    }
    static std::string Pool(const std::string& poolId) { return std::string(TicketPools) + "/" + poolId; }
    static std::string TicketOwner(const std::string& playerId) {
        return std::string(TicketOwners) + "/" + playerId;
    }
    static std::string Tickets(const std::string& poolId) {
        return "matchTicketPools/" + poolId + "/matchTickets";
    }
    static std::string Ticket(const std::string& poolId, const std::string& playerId) {
        return Tickets(poolId) + "/" + playerId;
    }
    static std::string Records(int season, const std::string& type) {
        return "recordSeasons/" + std::to_string(season) + "/recordTypes/" + type + "/records";
    }
    static std::string Record(int season, const std::string& type, const std::string& playerId) {
        return Records(season, type) + "/" + playerId;
    }
    static std::string Ranking(const std::string& id) { return std::string(Rankings) + "/" + id; }
};

}  // namespace Whitmoor::Server::Game
