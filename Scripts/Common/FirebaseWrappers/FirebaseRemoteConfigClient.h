#pragma once
// Remote parameters holding JSON. FetchParam<T>, when subscribed: fetches with a cache lifetime
// of zero (always fresh), activates the fetched values, reads the parameter as text and parses it
// into T (members matched without regard to case), then emits it; the sequence does not complete
// after the value. Each step completes on a worker thread; a failed step ends the sequence with
// its error (logged) and skips the rest. The service handle is taken once, on first use.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Backend/BackendClient.h"
#include "Platform/Backend/RemoteConfigService.h"
#include "Platform/Rx/Observable.h"
#include "Scripts/Common/FirebaseWrappers/DocumentConverter.h"
#include "Scripts/Common/FirebaseWrappers/FailureHandling.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseThreads.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

class FirebaseRemoteConfigClient {
public:
    template <class T>
    static Platform::Rx::Observable<T> FetchParam(const std::string& key);

private:
    // The client whose remote configuration this process uses; null when none is set up.
    static std::shared_ptr<Platform::Backend::BackendClient> Service();
    static std::exception_ptr Missing(const std::string& key);
};

template <class T>
Platform::Rx::Observable<T> FirebaseRemoteConfigClient::FetchParam(const std::string& key) {
    using Platform::Backend::BackendResult;
    return Platform::Rx::Observable<T>([key](const Platform::Rx::Subscriber<T>& down) {
        auto service = Service();
        if (!service) {
            FirebaseThreads::Worker().Schedule([down] {
                down.OnError(FailureHandling::Operation(std::make_exception_ptr(
                    std::runtime_error("No backend client is set up for remote parameters"))));
            });
            return Platform::Rx::Disposable();
        }
        service->RemoteConfig().Fetch(
            std::chrono::seconds(0), [down, service, key](BackendResult<bool> fetched) {
                FirebaseThreads::Worker().Schedule([down, service, key, fetched] {
                    if (!fetched.Ok()) {
                        down.OnError(FailureHandling::Operation(fetched.Error()));
                        return;
                    }
                    service->RemoteConfig().Activate([down, service, key](BackendResult<bool> activated) {
                        FirebaseThreads::Worker().Schedule([down, service, key, activated] {
                            if (!activated.Ok()) {
                                down.OnError(FailureHandling::Operation(activated.Error()));
                                return;
                            }
                            const auto text = service->RemoteConfig().GetString(key);
                            if (!text) {
                                down.OnError(Missing(key));
                                return;
                            }
                            std::optional<T> value;
                            try {
                                value.emplace(ParseReply<T>(*text));
                            } catch (...) {
                                down.OnError(FailureHandling::Logged(std::current_exception()));
                                return;
                            }
                            down.OnNext(*value);
                        });
                    });
                });
            });
        return Platform::Rx::Disposable();
    });
}

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
