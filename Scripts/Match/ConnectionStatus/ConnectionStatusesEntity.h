#pragma once
// The heartbeat document "connectionStatus"/{match id}: one entry per player, written by each
// player's client (its own two fields) and read by the backend only. Plain records.
#include <string>
#include <tuple>

#include "Scripts/Common/FirebaseWrappers/DocumentConverter.h"
#include "Scripts/Common/OrderedMap.h"

namespace Whitmoor::Scripts::Match::ConnectionStatus {

// One player's heartbeat entry (the record's name is spelled so in the stored schema).
struct CnnectionStatusEntity {
    std::string PlayerId;
    bool IsMasterClient = false;
    // The phase text the player's client showed at its last heartbeat.
    std::string MatchPhase;
    // The backend's time of the last heartbeat; null while the server timestamp is pending.
    Scripts::Common::FirebaseWrappers::Json UpdatedAt;

    static constexpr auto DocumentKeys() {
        using Scripts::Common::FirebaseWrappers::Key;
        return std::tuple{Key("playerId", &CnnectionStatusEntity::PlayerId),
                          Key("isMasterClient", &CnnectionStatusEntity::IsMasterClient),
                          Key("matchPhase", &CnnectionStatusEntity::MatchPhase),
                          Key("updatedAt", &CnnectionStatusEntity::UpdatedAt)};
    }
};

struct ConnectionStatusesEntity {
    std::string MatchId;
    Scripts::Common::OrderedMap<std::string, CnnectionStatusEntity> Players;

    static constexpr auto DocumentKeys() {
        using Scripts::Common::FirebaseWrappers::Key;
        return std::tuple{Key("matchId", &ConnectionStatusesEntity::MatchId),
                          Key("players", &ConnectionStatusesEntity::Players)};
    }
};

}  // namespace Whitmoor::Scripts::Match::ConnectionStatus
