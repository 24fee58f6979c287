/*
 * Supplies the client and the absent-parameter error for FetchParam in the header, which asks for
 * the client at each subscription.
 */
#include "Scripts/Common/FirebaseWrappers/FirebaseRemoteConfigClient.h"

#include <mutex>
#include <stdexcept>

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

std::shared_ptr<Platform::Backend::BackendClient> FirebaseRemoteConfigClient::Service() {
    static std::mutex mutex;
    static std::shared_ptr<Platform::Backend::BackendClient> service;
    std::lock_guard lock(mutex);
    // A null result is not kept: until a client exists, every call looks again, under the lock.
    if (!service) {
        // Taken once: later calls keep using the first client found.
        service = Platform::Backend::BackendClient::Default();
    }
    return service;
}

std::exception_ptr FirebaseRemoteConfigClient::Missing(const std::string& key) {
    return FailureHandling::Operation(
        std::make_exception_ptr(std::runtime_error("The remote parameter \"" + key + "\" does not exist")));
}

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
