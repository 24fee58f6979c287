#pragma once
// The reply of v1RoomJoin: the room's match, empty when no open room has that number.

#include <string>
#include <tuple>

#include "Scripts/Common/FirebaseWrappers/DocumentKey.h"

namespace Whitmoor::Scripts::Title::Room {

struct JoinRoomResponseEntity {
    std::string MatchId;

    static constexpr auto DocumentKeys() {
        return std::tuple{
            Scripts::Common::FirebaseWrappers::Key("matchId", &JoinRoomResponseEntity::MatchId)};
    }
};

}  // namespace Whitmoor::Scripts::Title::Room
