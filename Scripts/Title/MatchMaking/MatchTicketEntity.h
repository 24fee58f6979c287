#pragma once
// A matchmaking ticket, "matchTicketPools"/{pool}/"matchTickets"/{player id}: the backend creates
// and fills it; the client only listens to it (for MatchId) and deletes it.

#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "Scripts/Common/FirebaseWrappers/DocumentKey.h"

namespace Whitmoor::Scripts::Title::MatchMaking {

struct MatchTicketEntity {
    std::string PlayerId;
    std::string PlayerName;
    int Season = 0;
    std::string Type;
    // Empty while waiting; the backend writes the id of the match made for this ticket.
    std::string MatchId;
    bool DoneMatchMaking = false;
    std::string Version;
    std::string PoolId;
    bool IsShinyName = false;
    bool IsUsedJackTicket = false;
    int DetectiveRankPoint = 0;
    std::string DetectiveRankId;
    int JackRankPoint = 0;
    std::string JackRankId;
    nlohmann::ordered_json UpdatedAt;
    nlohmann::ordered_json CreatedAt;

    static constexpr auto DocumentKeys() {
        using Scripts::Common::FirebaseWrappers::Key;
        using E = MatchTicketEntity;
        return std::tuple{Key("playerId", &E::PlayerId),
                          Key("playerName", &E::PlayerName),
                          Key("season", &E::Season),
                          Key("type", &E::Type),
                          Key("matchId", &E::MatchId),
                          Key("doneMatchMaking", &E::DoneMatchMaking),
                          Key("version", &E::Version),
                          Key("poolId", &E::PoolId),
                          Key("isShinyName", &E::IsShinyName),
                          Key("isUsedJackTicket", &E::IsUsedJackTicket),
                          Key("detectiveRankPoint", &E::DetectiveRankPoint),
                          Key("detectiveRankId", &E::DetectiveRankId),
                          Key("jackRankPoint", &E::JackRankPoint),
                          Key("jackRankId", &E::JackRankId),
                          Key("updatedAt", &E::UpdatedAt),
                          Key("createdAt", &E::CreatedAt)};
    }
};

}  // namespace Whitmoor::Scripts::Title::MatchMaking
