/*
 * Checks the backend once per Reset subscription until a check succeeds, then keeps the client and
 * answers later subscriptions from it. The client comes from the source given at construction, and
 * its check result is handled on a worker thread. The kept client lives in State under a mutex,
 * which running checks share, so they do not depend on the configurator's lifetime.
 */
#include "Scripts/Common/FirebaseWrappers/FirebaseAppConfigurator.h"

#include <spdlog/spdlog.h>

#include "Platform/Backend/DependencyStatus.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseThreads.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

using Platform::Backend::BackendClient;
using Platform::Backend::BackendResult;
using Platform::Backend::DependencyStatus;

struct FirebaseAppConfigurator::State {
    mutable std::mutex Mutex;
    std::shared_ptr<BackendClient> Firestore;
};

namespace {
void LogUnavailable(const std::string& status) {
    spdlog::error("Could not resolve all Firebase dependencies: {}", status);
}
}  // namespace

FirebaseAppConfigurator& FirebaseAppConfigurator::Instance() {
    static FirebaseAppConfigurator instance([] { return BackendClient::Default(); });
    return instance;
}

void FirebaseAppConfigurator::ResetInstanceForTests() {
    auto& instance = Instance();
    std::lock_guard lock(instance._state->Mutex);
    // Clearing the handle is enough, as the next Reset then asks the source for a client again.
    instance._state->Firestore.reset();
}

FirebaseAppConfigurator::FirebaseAppConfigurator(ClientSource source)
    : _source(std::move(source)), _state(std::make_shared<State>()) {}

std::shared_ptr<BackendClient> FirebaseAppConfigurator::Firestore() const {
    std::lock_guard lock(_state->Mutex);
    return _state->Firestore;
}

Platform::Rx::Observable<bool> FirebaseAppConfigurator::Reset() {
    // Nothing runs until someone subscribes, and each subscription runs this body anew.
    return Platform::Rx::Observable<bool>([source = _source,
                                           state = _state](const Platform::Rx::Subscriber<bool>& down) {
        bool configured = false;
        {
            // The lock covers only the read, so a subscriber may call Firestore from OnNext
            // without blocking on the same mutex. This quick answer arrives on the subscribing
            // thread.
            std::lock_guard lock(state->Mutex);
            configured = state->Firestore != nullptr;
        }
        if (configured) {
            down.OnNext(true);
            down.OnCompleted();
            return Platform::Rx::Disposable();
        }
        auto client = source();
        if (!client) {
            // No client counts as incomplete settings. The answer is scheduled, so it comes from a
            // worker as a real check's does.
            FirebaseThreads::Worker().Schedule([down] {
                LogUnavailable(Platform::Backend::DependencyStatusName(DependencyStatus::SettingsIncomplete));
                down.OnNext(false);
            });
            return Platform::Rx::Disposable();
        }
        client->CheckDependencies([down, state, client](BackendResult<DependencyStatus> result) {
            FirebaseThreads::Worker().Schedule([down, state, client, result] {
                // A check that itself failed has no status to read and is treated as unreachable.
                const auto status = result.Ok() ? result.Value() : DependencyStatus::Unreachable;
                if (status != DependencyStatus::Available) {
                    LogUnavailable(Platform::Backend::DependencyStatusName(status));
                    down.OnNext(false);
                    return;
                }
                {
                    // The client keeps no local cache: every read goes to the backend.
                    std::lock_guard lock(state->Mutex);
                    // Two subscriptions may check at the same time; the first to succeed sets the
                    // handle and the second leaves it alone.
                    if (!state->Firestore) {
                        state->Firestore = client;
                    }
                }
                // Sent after the handle is stored, so a subscriber that sees true can fetch it at
                // once.
                down.OnNext(true);
                down.OnCompleted();
            });
        });
        return Platform::Rx::Disposable();
    });
}

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
