#pragma once
// HTTP/1.1 requests on the network thread, with kept-alive connections reused per server
// (TLS for https). Any thread may send; the completion runs on the network thread exactly once:
// answered (any status), failed (no answer), or cancelled by Shutdown.

#include <functional>
#include <memory>
#include <string>

#include "Platform/Backend/BackendSettings.h"
#include "Platform/Backend/ServerAddress.h"

namespace Whitmoor::Platform::Backend {

class NetworkThread;

struct HttpRequest {
    std::string Method;         // "GET", "POST", "PUT", "PATCH", "DELETE"
    std::string Target;         // "/v1/documents/matches/abc", with the address's base path
    std::string Body;           // JSON; empty: none
    std::string Authorization;  // the whole header value; empty: none
};

struct HttpOutcome {
    bool Cancelled = false;
    std::string Failure;  // why no answer came; empty when answered
    int Status = 0;
    std::string Body;

    bool Answered() const { return !Cancelled && Failure.empty(); }
};

class HttpTransport {
public:
    HttpTransport(std::shared_ptr<NetworkThread> network, const BackendSettings& settings);
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    void Send(const ServerAddress& server, HttpRequest request, std::function<void(HttpOutcome)> done);
    // Cancels every request in flight (their completions run, cancelled) and closes the kept
    // connections; later requests are cancelled at once. Blocks until done; not from the network
    // thread.
    void Shutdown();

private:
    struct Impl;
    std::shared_ptr<Impl> _impl;
};

}  // namespace Whitmoor::Platform::Backend
