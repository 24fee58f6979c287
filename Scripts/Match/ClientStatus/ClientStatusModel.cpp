/*
 * Feeds a document's snapshots to the main thread through a listener it owns, which Listen,
 * Dispose and the destructor all release the same way.
 */
#include "Scripts/Match/ClientStatus/ClientStatusModel.h"

namespace Whitmoor::Scripts::Match::ClientStatus {

using Scripts::Common::FirebaseWrappers::FirebaseFirestoreListener;

ClientStatusModel::ClientStatusModel(Platform::Rx::IScheduler& mainThread) : _mainThread(mainThread) {}

ClientStatusModel::~ClientStatusModel() {
    Dispose();
}

Platform::Rx::Observable<std::optional<ClientStatusesEntity>> ClientStatusModel::Listen(
    const std::string& matchId) {
    Dispose();
    _listener = std::make_unique<FirebaseFirestoreListener>();
    // Snapshots arrive on the network thread.
    return _listener->Connect<ClientStatusesEntity>(CollectionName, matchId).ObserveOn(_mainThread);
}

void ClientStatusModel::Dispose() {
    // The check lets Dispose run before any Listen, and again from the destructor after an
    // explicit call.
    if (_listener) {
        _listener->Dispose();
        _listener.reset();
    }
}

}  // namespace Whitmoor::Scripts::Match::ClientStatus
