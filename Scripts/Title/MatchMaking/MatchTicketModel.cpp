/*
 * Wraps the backend calls for a player's ticket: a cloud function creates it, a document listener
 * follows it and a delete request removes it. The pool id in the creation reply is what callers
 * pass to Listen and DeleteTicket to find the document. The only state is the current listener,
 * and there is at most one.
 */
#include "Scripts/Title/MatchMaking/MatchTicketModel.h"

#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseCloudFunctionsClient.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseFirestoreClient.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseFirestoreListener.h"

namespace Whitmoor::Scripts::Title::MatchMaking {

using Platform::Rx::Observable;
using Scripts::Common::FirebaseWrappers::FirebaseCloudFunctionsClient;
using Scripts::Common::FirebaseWrappers::FirebaseFirestoreClient;
using Scripts::Common::FirebaseWrappers::FirebaseFirestoreListener;

// Defined here, where the listener type is complete; the header only declares it forward.
MatchTicketModel::MatchTicketModel() = default;

MatchTicketModel::~MatchTicketModel() {
    StopListen();
}

std::string MatchTicketModel::TicketsPath(const std::string& poolId) {
    return "matchTicketPools/" + poolId + "/matchTickets";
}

Observable<MatchTicketCreationResponseEntity> MatchTicketModel::CreateTicket(const std::string& version,
                                                                             int season,
                                                                             bool isUsedJackTicket) {
    return FirebaseCloudFunctionsClient::Request<MatchTicketCreationResponseEntity>(
        CreateTicketFunction,
        {{"type", Scripts::Common::Extensions::GetDescription(Scripts::Common::Constants::MatchType::Rank)},
         {"version", version},
         {"season", season},
         {"isUsedJackTicket", isUsedJackTicket}});
}

Observable<std::optional<MatchTicketEntity>> MatchTicketModel::Listen(const std::string& poolId,
                                                                      const std::string& playerId) {
    // Ends the earlier listener before its replacement exists, so two tickets are not followed at
    // once.
    StopListen();
    _listener = std::make_unique<FirebaseFirestoreListener>();
    return _listener->Connect<MatchTicketEntity>(TicketsPath(poolId), playerId);
}

// Does nothing without a listener, so it may be called repeatedly.
void MatchTicketModel::StopListen() {
    if (_listener) {
        _listener->Dispose();
        _listener.reset();
    }
}

// Takes the player id first, the reverse of Listen. Both are strings, so the compiler does not
// notice a swap.
Observable<bool> MatchTicketModel::DeleteTicket(const std::string& playerId, const std::string& poolId) {
    return FirebaseFirestoreClient::DeleteOne(TicketsPath(poolId), playerId);
}

}  // namespace Whitmoor::Scripts::Title::MatchMaking
