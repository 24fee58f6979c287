#pragma once
// Writes the own client's heartbeat into "connectionStatus"/{match id}: only the two fields
// "players.{id}.updatedAt" (the server's time) and "players.{id}.matchPhase". Stateless; any
// thread may build the request, which is delivered on the wrappers' main thread.
#include <string>

#include "Platform/Rx/Observable.h"

namespace Whitmoor::Scripts::Match::ConnectionStatus {

class ConnectionStatusModel {
public:
    static inline const std::string CollectionName = "connectionStatus";

    virtual ~ConnectionStatusModel() = default;

    // One heartbeat: a cold request sent on each subscription (so Retry re-sends it); true on
    // success, the backend's error otherwise (the document is made by the backend with the match).
    virtual Platform::Rx::Observable<bool> UpdateIsAlive(const std::string& matchId,
                                                         const std::string& playerId,
                                                         const std::string& matchPhase) const;
};

}  // namespace Whitmoor::Scripts::Match::ConnectionStatus
