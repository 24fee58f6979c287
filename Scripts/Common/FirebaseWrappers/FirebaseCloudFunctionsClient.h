#pragma once
// Callable functions with a JSON reply. The task form yields the reply as a text; Request<T> is a
// cold sequence that calls on each subscription, parses the reply into T (members matched
// without regard to case), emits it and completes. Replies and errors are delivered on a worker
// thread; an error from the function service carries the service's message. The settings
// _useEmulator and EmulatedHost (from the backend settings) send every call to a local emulator.

#include <exception>
#include <future>
#include <optional>
#include <string>

#include "Platform/Backend/BackendResult.h"
#include "Platform/Rx/Observable.h"
#include "Scripts/Common/FirebaseWrappers/DocumentConverter.h"
#include "Scripts/Common/FirebaseWrappers/FailureHandling.h"
#include "Scripts/Common/FirebaseWrappers/FieldValue.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseThreads.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

class FirebaseCloudFunctionsClient {
public:
    // The task form: the function's reply data as a text. The future fails with a
    // FirebaseException carrying the service's message.
    static std::future<std::string> Request(const std::string& path, const FunctionParameters& parameters);

    template <class T>
    static Platform::Rx::Observable<T> Request(const std::string& path, const FunctionParameters& parameters);

    static bool UseEmulator();
    static std::string EmulatedHost();

private:
    // `done` runs on the network thread with the reply text or the logged, shaped error.
    static void Call(const std::string& path, const FunctionParameters& parameters,
                     std::function<void(Platform::Backend::BackendResult<std::string>)> done);
};

template <class T>
Platform::Rx::Observable<T> FirebaseCloudFunctionsClient::Request(const std::string& path,
                                                                  const FunctionParameters& parameters) {
    return Platform::Rx::Observable<T>([path, parameters](const Platform::Rx::Subscriber<T>& down) {
        Call(path, parameters, [down](Platform::Backend::BackendResult<std::string> result) {
            FirebaseThreads::Worker().Schedule([down, result] {
                if (!result.Ok()) {
                    down.OnError(result.Error());
                    return;
                }
                std::optional<T> reply;
                try {
                    reply.emplace(ParseReply<T>(result.Value()));
                } catch (...) {
                    down.OnError(FailureHandling::Logged(std::current_exception()));
                    return;
                }
                down.OnNext(*reply);
                down.OnCompleted();
            });
        });
        return Platform::Rx::Disposable();
    });
}

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
