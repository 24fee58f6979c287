/*
 * Assembles match documents from a plan, seats and a random source, holding no state of its own. A
 * full match passes through a shell of plan data, the draw of identities and orders, the choice of
 * map, and last the starting state, which is derived from seats and map and so must follow them. A
 * room uses the same shell with one undrawn seat, grows seat by seat, and goes through the draw
 * and the starting state on completion.
 */
#include "Server/Game/MatchFactory.h"

#include <algorithm>
#include <stdexcept>

#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Common/Extensions/StringToEnumExtensions.h"
#include "Scripts/Match/Common/LocalMatchGenerator.h"
#include "Scripts/Title/Common/Rules.h"

namespace Whitmoor::Server::Game {

namespace {

using Scripts::Common::Constants;
using Scripts::Common::Extensions::GetDescription;
using Scripts::Match::Common::LocalMatchGenerator;
using Scripts::Match::Entities::InvestigationHistoryEntity;
using Scripts::Match::Entities::MatchEntity;
using Scripts::Match::Entities::MatchPlayerEntity;
using Json = nlohmann::ordered_json;

MatchPlayerEntity MakeSeat(const SeatRequest& request, int order, const std::string& identity) {
    MatchPlayerEntity seat;
    seat.PlayerId = request.PlayerId;
    seat.PlayerName = request.PlayerName;
    seat.Order = order;
    seat.IsJoined = request.IsJoined;
    seat.Identity = identity;
    seat.IsUsedJackTicket = request.IsUsedJackTicket;
    return seat;
}

// Fills Players in seat order with drawn identities.
void DrawSeats(MatchEntity& match, const std::vector<SeatRequest>& seats,
               MatchFactory::IRandomSource& random) {
    const int count = static_cast<int>(seats.size());
    // Holds indexes into seats: the ticket holders when there are any, otherwise everyone. With
    // tickets on seats 1 and 4 the list is {1, 4}, and no other seat can become Jack.
    std::vector<int> jackCandidates;
    for (int i = 0; i < count; ++i) {
        if (seats[static_cast<std::size_t>(i)].IsUsedJackTicket) {
            jackCandidates.push_back(i);
        }
    }
    if (jackCandidates.empty()) {
        for (int i = 0; i < count; ++i) {
            jackCandidates.push_back(i);
        }
    }
    // Range excludes its upper bound, so the list size is the right limit. At least one seat is
    // needed, as an empty list has nothing to index.
    const int jack =
        jackCandidates[static_cast<std::size_t>(random.Range(0, static_cast<int>(jackCandidates.size())))];
    int maniac = -1;
    // With fewer than five seats the test stops before the coin, so that draw is not consumed; a
    // scripted random source has to allow for it.
    if (count >= 5 && random.Range(0, 2) == 1) {
        // Leaving Jack out keeps the two roles on different seats. With jack at 2 of five seats
        // the list is {0, 1, 3, 4}, and a draw of 2 picks seat 3.
        std::vector<int> others;
        for (int i = 0; i < count; ++i) {
            if (i != jack) {
                others.push_back(i);
            }
        }
        maniac = others[static_cast<std::size_t>(random.Range(0, static_cast<int>(others.size())))];
    }
    // Fisher-Yates: seatOfOrder[k] is the request that sits at order k.
    std::vector<int> seatOfOrder(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        seatOfOrder[static_cast<std::size_t>(i)] = i;
    }
    // The bound i + 1 lets an entry stay where it is, which a uniform shuffle needs; with i alone
    // every entry would be forced to move.
    for (int i = count - 1; i > 0; --i) {
        std::swap(seatOfOrder[static_cast<std::size_t>(i)],
                  seatOfOrder[static_cast<std::size_t>(random.Range(0, i + 1))]);
    }
    match.Players.clear();
    for (int order = 0; order < count; ++order) {
        const int index = seatOfOrder[static_cast<std::size_t>(order)];
        const auto identity = index == jack     ? Constants::IdentityType::Jack
                              : index == maniac ? Constants::IdentityType::Maniacs
                                                : Constants::IdentityType::Detective;
        const auto& request = seats[static_cast<std::size_t>(index)];
        // Keyed by player, so the ids must differ: a repeated id would overwrite its earlier seat
        // and leave an order without a player.
        match.Players.insert_or_assign(request.PlayerId, MakeSeat(request, order, GetDescription(identity)));
    }
}

// Day 1, Midday, the order-0 player's turn, tokens off the board, one empty history, no votes.
void ResetToStart(MatchEntity& match) {
    match.Day = 1;
    match.Phase = GetDescription(Constants::MatchPhase::Midday);
    match.IsReverseOrder = false;
    match.TurnPlayerId.clear();
    for (const auto& [id, seat] : match.Players) {
        if (seat.Order == 0) {
            match.TurnPlayerId = id;
        }
    }
    match.Tokens = LocalMatchGenerator::MakeTokens(match.Players);
    match.Tiles = LocalMatchGenerator::MakeTiles(Scripts::Common::Extensions::GetMapType(match.MapType));
    match.ProvisionalVotes.clear();
    match.FinalVotes.clear();
    match.InvestigationHistories.clear();
    match.MakeNewInvestigationHistory(1);
    match.Winner.clear();
    match.MostVotedPlayer.reset();
    match.IsEnded = false;
    match.IsInvalid = false;
    match.EndedAt = nullptr;
}

MatchEntity MakeShell(const MatchPlan& plan, int numPlayers) {
    MatchEntity match;
    match.Id = plan.Id;
    match.Season = plan.Season;
    match.Type = plan.Type;
    match.NumPlayers = numPlayers;
    match.MapType = plan.MapType;
    match.TimeLimitInvestigation = plan.Limits.Investigation;
    match.TimeLimitCrime = plan.Limits.Crime;
    match.TimeLimitProvisionalVote = plan.Limits.ProvisionalVote;
    match.TimeLimitFinalVote = plan.Limits.FinalVote;
    match.RoomId = plan.RoomId;
    match.CreatedAt = plan.Now;
    return match;
}

// Turns seated players back into requests. Identity and order are dropped because the draw assigns
// both anew, while the ticket and joined flags carry over.
std::vector<SeatRequest> SeatsOf(const MatchEntity& match) {
    std::vector<SeatRequest> seats;
    for (const auto& [id, seat] : match.Players) {
        seats.push_back(SeatRequest{id, seat.PlayerName, seat.IsUsedJackTicket, seat.IsJoined});
    }
    return seats;
}

}  // namespace

MatchEntity MatchFactory::MakeMatch(const MatchPlan& plan, const std::vector<SeatRequest>& seats,
                                    IRandomSource& random) {
    const int count = static_cast<int>(seats.size());
    const auto maps = Scripts::Title::Common::Rules::GetMapOptions(count);
    MatchEntity match = MakeShell(plan, count);
    DrawSeats(match, seats, random);
    // Settled after the seats to keep the order of the draws, and before the reset, which builds
    // the tiles from the map. An unsuitable map is therefore refused only after the seat draws
    // have been consumed.
    if (match.MapType.empty()) {
        match.MapType = maps[static_cast<std::size_t>(random.Range(0, static_cast<int>(maps.size())))];
    } else if (std::find(maps.begin(), maps.end(), match.MapType) == maps.end()) {
        throw std::invalid_argument("The map " + match.MapType + " is not a map for " +
                                    std::to_string(count) + " players");
    }
    ResetToStart(match);
    match.StartedAt = plan.Now;
    return match;
}

// The plan must name a map, since none is drawn here or on completion. StartedAt stays unset until
// the room completes.
MatchEntity MatchFactory::MakeRoomMatch(const MatchPlan& plan, int numPlayers, const SeatRequest& creator) {
    MatchEntity match = MakeShell(plan, numPlayers);
    match.Players.insert_or_assign(creator.PlayerId,
                                   MakeSeat(creator, 0, GetDescription(Constants::IdentityType::Detective)));
    ResetToStart(match);
    return match;
}

void MatchFactory::AddRoomSeat(MatchEntity& room, const SeatRequest& seat) {
    // Read before the insert, so the first player after the creator gets order 1. The player must
    // not hold a seat yet, or the insert would replace that entry and leave its old order vacant.
    const int order = static_cast<int>(room.Players.size());
    room.Players.insert_or_assign(seat.PlayerId,
                                  MakeSeat(seat, order, GetDescription(Constants::IdentityType::Detective)));
    room.Tokens = LocalMatchGenerator::MakeTokens(room.Players);
}

void MatchFactory::CompleteRoomMatch(MatchEntity& room, const std::string& now, IRandomSource& random) {
    // SeatsOf returns copies, which matters because DrawSeats clears room.Players before refilling
    // them.
    DrawSeats(room, SeatsOf(room), random);
    ResetToStart(room);
    room.StartedAt = now;
}

// The null time stands until a heartbeat is recorded; MatchSupervisor reads this member back
// through HeartbeatOf.
Json MatchFactory::MakeConnectionStatus(const MatchEntity& match) {
    Json players = Json::object();
    for (const auto& [id, seat] : match.Players) {
        players[id] = Json{{"playerId", id},
                           {"isMasterClient", seat.Order == 0},
                           {"matchPhase", ""},
                           {"updatedAt", nullptr}};
    }
    return Json{{"matchId", match.Id}, {"players", std::move(players)}};
}

Json MatchFactory::MakeClientStatus(const MatchEntity& match, const std::string& now) {
    Json players = Json::object();
    // The JSON object keeps insertion order, so walking the orders on the outside lists the
    // players by seat, however the map sorts them. Orders must run from 0 without gaps, or a
    // player is left out.
    for (int order = 0; order < static_cast<int>(match.Players.size()); ++order) {
        for (const auto& [id, seat] : match.Players) {
            if (seat.Order == order) {
                players[id] = Json{{"playerId", id},
                                   {"isMasterClient", order == 0},
                                   {"isUnstable", false},
                                   {"isDisconnected", false},
                                   {"updatedAt", now}};
            }
        }
    }
    return Json{{"matchId", match.Id}, {"players", std::move(players)}};
}

Json MatchFactory::MakeEmotionChat(const MatchEntity& match, const std::string& now) {
    Json messages = Json::object();
    for (const auto& [id, seat] : match.Players) {
        messages[id] = Json::array();
    }
    return Json{{"matchId", match.Id}, {"messages", std::move(messages)}, {"createdAt", now}};
}

}  // namespace Whitmoor::Server::Game
