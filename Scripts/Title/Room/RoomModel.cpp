/*
 * Builds the two cloud-function calls for rooms, with the argument names sent to the backend and
 * the entity type each reply is read into. It keeps nothing between calls. The season goes with
 * both, so the caller has to supply it for a join as well as for a new room.
 */
#include "Scripts/Title/Room/RoomModel.h"

#include "Scripts/Common/FirebaseWrappers/FirebaseCloudFunctionsClient.h"

namespace Whitmoor::Scripts::Title::Room {

using Platform::Rx::Observable;
using Scripts::Common::FirebaseWrappers::FirebaseCloudFunctionsClient;

Observable<CreateRoomResponseEntity> RoomModel::CreateRoom(int season, const RoomRuleEntity& rule) const {
    return FirebaseCloudFunctionsClient::Request<CreateRoomResponseEntity>(
        CreateRoomFunction, {{"numPlayers", rule.NumPlayer},
                             {"mapType", rule.MapType},
                             {"timeLimitProvisionalVote", rule.TimeLimitProvisionalVote},
                             {"season", season}});
}

Observable<JoinRoomResponseEntity> RoomModel::JoinRoom(int season, const std::string& roomId) const {
    return FirebaseCloudFunctionsClient::Request<JoinRoomResponseEntity>(
        JoinRoomFunction, {{"roomId", roomId}, {"season", season}});
}

}  // namespace Whitmoor::Scripts::Title::Room
