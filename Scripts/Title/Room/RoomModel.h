#pragma once
// The room functions: each call is sent once per subscription, without retry; replies arrive on a
// worker thread.

#include <string>

#include "Platform/Rx/Observable.h"
#include "Scripts/Title/Room/CreateRoomResponseEntity.h"
#include "Scripts/Title/Room/JoinRoomResponseEntity.h"
#include "Scripts/Title/Room/RoomRuleEntity.h"

namespace Whitmoor::Scripts::Title::Room {

class RoomModel {
public:
    static constexpr const char* CreateRoomFunction = "v2RoomCreate";
    static constexpr const char* JoinRoomFunction = "v1RoomJoin";

    Platform::Rx::Observable<CreateRoomResponseEntity> CreateRoom(int season,
                                                                  const RoomRuleEntity& rule) const;
    Platform::Rx::Observable<JoinRoomResponseEntity> JoinRoom(int season, const std::string& roomId) const;
};

}  // namespace Whitmoor::Scripts::Title::Room
