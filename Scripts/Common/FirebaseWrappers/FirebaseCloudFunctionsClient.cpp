/*
 * Sends function calls through the default backend client and boils each reply down to one text or
 * one error. Call is the shared path: the future form of Request settles a promise from it, and
 * the header's sequence form parses the same text on a worker. The client is looked up afresh each
 * time, and nothing is kept between calls.
 */
#include "Scripts/Common/FirebaseWrappers/FirebaseCloudFunctionsClient.h"

#include <memory>

#include "Platform/Backend/BackendClient.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseException.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

using Platform::Backend::BackendClient;
using Platform::Backend::BackendResult;

bool FirebaseCloudFunctionsClient::UseEmulator() {
    auto client = BackendClient::Default();
    return client && client->Settings().UseFunctionsEmulator;
}

std::string FirebaseCloudFunctionsClient::EmulatedHost() {
    auto client = BackendClient::Default();
    return client ? client->Settings().FunctionsEmulatorHost : std::string();
}

void FirebaseCloudFunctionsClient::Call(const std::string& path, const FunctionParameters& parameters,
                                        std::function<void(BackendResult<std::string>)> done) {
    auto client = BackendClient::Default();
    // Here done runs on the caller's own thread before Call returns, so the future from Request
    // has already failed when it is handed back.
    if (!client) {
        const std::string message = "No backend client is set up to call " + path;
        FailureHandling::LogError(message);
        done(BackendResult<std::string>::Failure(
            std::make_exception_ptr(FirebaseException(message, nullptr))));
        return;
    }
    client->CallFunction(
        path, ToJsonObject(parameters), [done = std::move(done)](BackendResult<Json> result) {
            if (!result.Ok()) {
                done(BackendResult<std::string>::Failure(FailureHandling::Function(result.Error())));
                return;
            }
            // A function that answers with a text hands over that text; any other reply is its JSON.
            const Json& reply = result.Value();
            // The JSON string "ok" arrives as ok without its quotes, which dump would have kept;
            // the number 5 arrives as the text 5.
            done(BackendResult<std::string>::Success(reply.is_string() ? reply.get<std::string>()
                                                                       : reply.dump()));
        });
}

std::future<std::string> FirebaseCloudFunctionsClient::Request(const std::string& path,
                                                               const FunctionParameters& parameters) {
    // Shared because std::function needs a copyable callable and a promise can only be moved; the
    // callback's copy also keeps it alive after this method returns.
    auto promise = std::make_shared<std::promise<std::string>>();
    auto future = promise->get_future();
    Call(path, parameters, [promise](BackendResult<std::string> result) {
        if (result.Ok()) {
            promise->set_value(result.Value());
        } else {
            promise->set_exception(result.Error());
        }
    });
    return future;
}

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
