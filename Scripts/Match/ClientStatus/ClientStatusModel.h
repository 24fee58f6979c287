#pragma once
// Listens to "clientStatus"/{match id}; snapshots are handed on on the scene's main-thread
// scheduler. One listener at a time: listening again replaces the previous one. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "Platform/Rx/IScheduler.h"
#include "Platform/Rx/Observable.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseFirestoreListener.h"
#include "Scripts/Match/ClientStatus/ClientStatusesEntity.h"

namespace Whitmoor::Scripts::Match::ClientStatus {

class ClientStatusModel {
public:
    static inline const std::string CollectionName = "clientStatus";

    // mainThread must outlive the model.
    explicit ClientStatusModel(Platform::Rx::IScheduler& mainThread);
    ~ClientStatusModel();
    ClientStatusModel(const ClientStatusModel&) = delete;
    ClientStatusModel& operator=(const ClientStatusModel&) = delete;

    // Every snapshot of the document, nothing while it does not exist; never completes or fails.
    Platform::Rx::Observable<std::optional<ClientStatusesEntity>> Listen(const std::string& matchId);
    // Stops the listener.
    void Dispose();

private:
    Platform::Rx::IScheduler& _mainThread;
    std::unique_ptr<Scripts::Common::FirebaseWrappers::FirebaseFirestoreListener> _listener;
};

}  // namespace Whitmoor::Scripts::Match::ClientStatus
