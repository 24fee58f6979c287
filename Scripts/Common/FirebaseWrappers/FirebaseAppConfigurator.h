#pragma once
// Makes the backend usable before anything touches it: checks its dependencies (the settings are
// complete and the server answers its health check) and then holds the document-database handle
// for the life of the process. One process-wide instance; Reset may be subscribed from any thread
// and answers on a worker thread.

#include <functional>
#include <memory>
#include <mutex>

#include "Platform/Backend/BackendClient.h"
#include "Platform/Rx/Observable.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

class FirebaseAppConfigurator {
public:
    using ClientSource = std::function<std::shared_ptr<Platform::Backend::BackendClient>()>;

    // The instance on the process's default client.
    static FirebaseAppConfigurator& Instance();
    // Tests: forgets the instance's configuration, so one process can configure against several
    // servers in turn.
    static void ResetInstanceForTests();

    explicit FirebaseAppConfigurator(ClientSource source);

    // True once the backend is usable (at once, without a check, when it already is); false when
    // the check fails, and then the sequence does not complete. Each subscription checks anew
    // until one succeeds.
    Platform::Rx::Observable<bool> Reset();

    // The document-database handle: empty until a Reset succeeds, then kept.
    std::shared_ptr<Platform::Backend::BackendClient> Firestore() const;

private:
    struct State;
    ClientSource _source;
    std::shared_ptr<State> _state;
};

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
