#pragma once
// JSON requests to the server's API: adds the bearer token, turns {"error":{"status","message"}}
// answers into service errors and unanswered requests into transport errors, and signs the
// session out when the server refuses its token. Any thread may call; completions run on the
// network thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Backend/AuthSession.h"
#include "Platform/Backend/BackendResult.h"
#include "Platform/Backend/HttpTransport.h"
#include "Platform/Backend/Json.h"
#include "Platform/Backend/ServerAddress.h"

namespace Whitmoor::Platform::Backend {

class NetworkThread;

class ApiClient {
public:
    ApiClient(std::shared_ptr<NetworkThread> network, HttpTransport& transport, ServerAddress server,
              AuthSession& auth);

    struct Call {
        std::string Method;
        std::string Path;  // below the base path: "/v1/health"
        std::optional<Json> Body;
        bool Authorized = true;
        std::optional<ServerAddress> Server;  // another server than the default (the functions emulator)
    };

    // The answer body (null when empty) of a 2xx answer, else the error.
    void Send(Call call, Completion<Json> done);

    const ServerAddress& Server() const { return _server; }
    // Requests handed to the transport so far (diagnostics and tests).
    std::uint64_t RequestsSent() const { return _sent; }
    // Requests whose completion has run.
    std::uint64_t RequestsAnswered() const { return _answered; }

private:
    std::shared_ptr<NetworkThread> _network;
    HttpTransport& _transport;
    ServerAddress _server;
    AuthSession& _auth;
    std::atomic<std::uint64_t> _sent{0};
    std::atomic<std::uint64_t> _answered{0};
};

}  // namespace Whitmoor::Platform::Backend
