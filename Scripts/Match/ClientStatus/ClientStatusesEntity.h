#pragma once
// The client-status document "clientStatus"/{match id}, written by the backend from the
// heartbeats: for each player whether the connection is unstable or lost, and which client is the
// master client (the one that acts for lost players). Plain records; players keep the document's
// order.
#include <string>
#include <tuple>

#include "Scripts/Common/FirebaseWrappers/DocumentConverter.h"
#include "Scripts/Common/OrderedMap.h"

namespace Whitmoor::Scripts::Match::ClientStatus {

struct ClientStatusEntity {
    std::string PlayerId;
    // This player's client acts for disconnected players.
    bool IsMasterClient = false;
    // The player's heartbeats are late.
    bool IsUnstable = false;
    // The player counts as gone.
    bool IsDisconnected = false;
    // The backend's time of the last change; null while pending.
    Scripts::Common::FirebaseWrappers::Json UpdatedAt;

    static constexpr auto DocumentKeys() {
        using Scripts::Common::FirebaseWrappers::Key;
        return std::tuple{Key("playerId", &ClientStatusEntity::PlayerId),
                          Key("isMasterClient", &ClientStatusEntity::IsMasterClient),
                          Key("isUnstable", &ClientStatusEntity::IsUnstable),
                          Key("isDisconnected", &ClientStatusEntity::IsDisconnected),
                          Key("updatedAt", &ClientStatusEntity::UpdatedAt)};
    }
};

struct ClientStatusesEntity {
    std::string MatchId;
    Scripts::Common::OrderedMap<std::string, ClientStatusEntity> Players;

    static constexpr auto DocumentKeys() {
        using Scripts::Common::FirebaseWrappers::Key;
        return std::tuple{Key("matchId", &ClientStatusesEntity::MatchId),
                          Key("players", &ClientStatusesEntity::Players)};
    }
};

}  // namespace Whitmoor::Scripts::Match::ClientStatus
