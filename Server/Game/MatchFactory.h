#pragma once
// Builds the online matches the server creates: a complete match in its starting state (seat
// orders shuffled, Jack and maybe a Maniac drawn, a board of the player count), the skeleton of a
// room that fills seat by seat, and the per-match presence and chat documents.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scripts/Common/Random/IRandomSource.h"
#include "Scripts/Match/Entities/MatchEntity.h"

namespace Whitmoor::Server::Game {

struct SeatRequest {
    std::string PlayerId;
    std::string PlayerName;
    bool IsUsedJackTicket = false;
    bool IsJoined = false;
};

struct MatchTimeLimits {
    int Investigation = 30;
    int Crime = 30;
    int ProvisionalVote = 15;
    int FinalVote = 30;
};

struct MatchPlan {
    std::string Id;
    std::string Type;  // "Rank" or "Room"
    int Season = 0;
    std::string MapType;  // empty: drawn among the maps for the player count
    MatchTimeLimits Limits;
    std::string RoomId;
    std::string Now;  // creation and start time
};

class MatchFactory {
public:
    using Match = Scripts::Match::Entities::MatchEntity;
    using IRandomSource = Scripts::Common::Random::IRandomSource;

    // Draws, in this order: Jack (among the seats that asked to be Jack when any did), the Maniac
    // coin and the Maniac (five or more seats), the seat orders, then the map when none is given.
    static Match MakeMatch(const MatchPlan& plan, const std::vector<SeatRequest>& seats,
                           IRandomSource& random);

    // A room holding its creator, not joined; numPlayers seats to fill. Every seat is a Detective
    // and seats are in joining order until the room completes.
    static Match MakeRoomMatch(const MatchPlan& plan, int numPlayers, const SeatRequest& creator);
    // Adds a joined seat at the end.
    static void AddRoomSeat(Match& room, const SeatRequest& seat);
    // Once the last seat is filled: seat orders and identities drawn as in MakeMatch, joined flags
    // kept, the starting state made afresh and the start time set.
    static void CompleteRoomMatch(Match& room, const std::string& now, IRandomSource& random);

    static nlohmann::ordered_json MakeConnectionStatus(const Match& match);
    static nlohmann::ordered_json MakeClientStatus(const Match& match, const std::string& now);
    static nlohmann::ordered_json MakeEmotionChat(const Match& match, const std::string& now);
};

}  // namespace Whitmoor::Server::Game
