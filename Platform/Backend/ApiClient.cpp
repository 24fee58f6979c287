/*
 * Turns a Call into an HttpRequest, hands it to the transport and reduces the outcome to one
 * BackendResult. Send picks the server and adds the token; once the transport reports back,
 * Interpret decides between value and error, with StatusForHttp filling in for answers that name
 * no status. A 401 goes to the AuthSession before the caller's completion runs. Two counters frame
 * each request handed to the transport: one rises before it, the other after its completion
 * returns.
 */
#include "Platform/Backend/ApiClient.h"

#include <exception>

#include "Platform/Backend/BackendError.h"
#include "Platform/Backend/NetworkThread.h"

namespace Whitmoor::Platform::Backend {

namespace {

// Fallback used by Interpret when the answer carries no status name of its own. Codes without a
// case split at 500: 502 gives INTERNAL, 418 gives UNKNOWN.
std::string StatusForHttp(int status) {
    switch (status) {
        case 400:
            return "INVALID_ARGUMENT";
        case 401:
            return "UNAUTHENTICATED";
        case 403:
            return "PERMISSION_DENIED";
        case 404:
            return "NOT_FOUND";
        case 409:
            return "ALREADY_EXISTS";
        case 412:
            return "FAILED_PRECONDITION";
        case 413:
            return "PAYLOAD_TOO_LARGE";
        case 429:
            return "RESOURCE_EXHAUSTED";
        case 503:
            return "UNAVAILABLE";
        default:
            return status >= 500 ? "INTERNAL" : "UNKNOWN";
    }
}

// Cancellation is tested first, so a request cut short is not reported as a transport failure.
BackendResult<Json> Interpret(const HttpOutcome& outcome) {
    if (outcome.Cancelled) {
        return BackendResult<Json>::Failure(BackendError::Cancelled());
    }
    if (!outcome.Answered()) {
        return BackendResult<Json>::Failure(BackendError::Transport(outcome.Failure));
    }
    // An empty body leaves this null and counts as parsed, so a bare 204 succeeds with a null
    // value. The `false` argument makes parse return a discarded value instead of throwing.
    Json body;
    bool parsed = true;
    if (!outcome.Body.empty()) {
        body = Json::parse(outcome.Body, nullptr, false);
        parsed = !body.is_discarded();
    }
    if (outcome.Status >= 200 && outcome.Status < 300) {
        if (!parsed) {
            return BackendResult<Json>::Failure(BackendError::Transport("The server's answer is not JSON"));
        }
        return BackendResult<Json>::Success(std::move(body));
    }
    // Each field falls back on its own: a 409 with {"error":{"message":"taken"}} becomes
    // ALREADY_EXISTS, "taken", 409. Other bodies, such as an HTML page from a proxy, take the
    // generic return below.
    if (parsed && body.is_object() && body.contains("error") && body["error"].is_object()) {
        const Json& error = body["error"];
        const std::string status = error.contains("status") && error["status"].is_string()
                                       ? error["status"].get<std::string>()
                                       : StatusForHttp(outcome.Status);
        const std::string message = error.contains("message") && error["message"].is_string()
                                        ? error["message"].get<std::string>()
                                        : "HTTP " + std::to_string(outcome.Status);
        return BackendResult<Json>::Failure(BackendError::Service(status, message, outcome.Status));
    }
    return BackendResult<Json>::Failure(BackendError::Service(
        StatusForHttp(outcome.Status), "HTTP " + std::to_string(outcome.Status), outcome.Status));
}

}  // namespace

ApiClient::ApiClient(std::shared_ptr<NetworkThread> network, HttpTransport& transport, ServerAddress server,
                     AuthSession& auth)
    : _network(std::move(network)), _transport(transport), _server(std::move(server)), _auth(auth) {}

void ApiClient::Send(Call call, Completion<Json> done) {
    HttpRequest request;
    request.Method = call.Method;
    const ServerAddress& server = call.Server ? *call.Server : _server;
    request.Target = server.Target(call.Path);
    // A missing Body sends none, while a Body holding JSON null is sent as the text "null".
    if (call.Body) {
        request.Body = call.Body->dump();
    }
    if (call.Authorized) {
        auto authorization = _auth.Authorization();
        if (!authorization) {
            // Posted so that this early refusal also completes on the network thread. It returns
            // before `_sent` rises, so it counts as neither sent nor answered.
            _network->Post([done = std::move(done)] {
                done(BackendResult<Json>::Failure(BackendError::Service(
                    "UNAUTHENTICATED", "Not signed in: sign in anonymously first", 401)));
            });
            return;
        }
        request.Authorization = *authorization;
    }
    ++_sent;
    // Only the server that issued the token can refuse it; another one (the functions emulator)
    // not knowing it says nothing about the sign-in.
    std::string authorization = call.Server ? std::string() : request.Authorization;
    _transport.Send(
        server, std::move(request),
        [this, authorization = std::move(authorization), done = std::move(done)](HttpOutcome outcome) {
            // The header value sent with this request is compared, not the session's present one,
            // which may have changed since. It is empty for unauthorized calls, so their 401
            // leaves the session alone.
            if (outcome.Answered() && outcome.Status == 401 && !authorization.empty()) {
                _auth.Rejected(authorization);
            }
            done(Interpret(outcome));
            ++_answered;
        });
}

}  // namespace Whitmoor::Platform::Backend
