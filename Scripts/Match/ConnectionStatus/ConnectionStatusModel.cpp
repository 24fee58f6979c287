/*
 * Reports a player as alive by writing a fresh timestamp and the current match phase into that
 * player's entry of the match's document.
 */
#include "Scripts/Match/ConnectionStatus/ConnectionStatusModel.h"

#include "Scripts/Common/FirebaseWrappers/FirebaseFirestoreClient.h"

namespace Whitmoor::Scripts::Match::ConnectionStatus {

using Scripts::Common::FirebaseWrappers::FieldUpdates;
using Scripts::Common::FirebaseWrappers::FieldValue;
using Scripts::Common::FirebaseWrappers::FirebaseFirestoreClient;

Platform::Rx::Observable<bool> ConnectionStatusModel::UpdateIsAlive(const std::string& matchId,
                                                                    const std::string& playerId,
                                                                    const std::string& matchPhase) const {
    // In a Firestore update a dotted path names a nested field, so id "p1" gives
    // "players.p1.updatedAt" and the other players' entries are left alone.
    const std::string entry = "players." + playerId;
    // Firestore fills in the server timestamp itself, so a wrong device clock does not affect it.
    return FirebaseFirestoreClient::Update(CollectionName, matchId,
                                           FieldUpdates{{entry + ".updatedAt", FieldValue::ServerTimestamp()},
                                                        {entry + ".matchPhase", matchPhase}});
}

}  // namespace Whitmoor::Scripts::Match::ConnectionStatus
