#pragma once
// The reply of v2RoomCreate: the five-digit number to share and the room's match document.

#include <string>
#include <tuple>

#include "Scripts/Common/FirebaseWrappers/DocumentKey.h"

namespace Whitmoor::Scripts::Title::Room {

struct CreateRoomResponseEntity {
    std::string RoomId;
    std::string MatchId;

    static constexpr auto DocumentKeys() {
        using Scripts::Common::FirebaseWrappers::Key;
        return std::tuple{Key("roomId", &CreateRoomResponseEntity::RoomId),
                          Key("matchId", &CreateRoomResponseEntity::MatchId)};
    }
};

}  // namespace Whitmoor::Scripts::Title::Room
