#pragma once
// The player's matchmaking ticket on the backend: asks v1CreateTicket for one, listens to it until
// the backend writes a match id into it, and deletes it. Replies and snapshots arrive on backend
// threads; callers observe them on their main thread.

#include <memory>
#include <optional>
#include <string>

#include "Platform/Rx/Observable.h"
#include "Scripts/Title/MatchMaking/MatchTicketCreationResponseEntity.h"
#include "Scripts/Title/MatchMaking/MatchTicketEntity.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {
class FirebaseFirestoreListener;
}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers

namespace Whitmoor::Scripts::Title::MatchMaking {

class MatchTicketModel {
public:
    static constexpr const char* CreateTicketFunction = "v1CreateTicket";

    MatchTicketModel();
    ~MatchTicketModel();
    MatchTicketModel(const MatchTicketModel&) = delete;
    MatchTicketModel& operator=(const MatchTicketModel&) = delete;

    // "matchTicketPools/" + pool + "/matchTickets".
    static std::string TicketsPath(const std::string& poolId);

    // Called once per subscription, without retry.
    Platform::Rx::Observable<MatchTicketCreationResponseEntity> CreateTicket(const std::string& version,
                                                                             int season,
                                                                             bool isUsedJackTicket);
    // A new listener on the player's ticket (replacing any earlier one): nothing while it is absent.
    Platform::Rx::Observable<std::optional<MatchTicketEntity>> Listen(const std::string& poolId,
                                                                      const std::string& playerId);
    void StopListen();
    Platform::Rx::Observable<bool> DeleteTicket(const std::string& playerId, const std::string& poolId);

private:
    std::unique_ptr<Scripts::Common::FirebaseWrappers::FirebaseFirestoreListener> _listener;
};

}  // namespace Whitmoor::Scripts::Title::MatchMaking
