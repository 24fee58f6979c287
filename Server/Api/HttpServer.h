#pragma once
// The network front: a TCP listener on Boost.Beast, HTTP/1.1 sessions that hand each request to
// the ApiRouter on a worker thread (health on the I/O thread, admin on threads of its own), and
// WebSocket sessions for /v1/listen. TLS when a certificate and key are given. Owns its I/O
// threads and worker threads; any thread may call its members. The listener lives here; the
// sessions and their shared state in HttpSession, WebSocketSession and NetworkState.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "Server/Core/ServerDefaults.h"
#include "Server/Core/ServerLimits.h"

namespace Whitmoor::Server::Api {

class ApiRouter;
class DocumentService;
class ListenHub;

struct HttpServerOptions {
    std::string Bind = Core::ServerDefaults::Bind;
    std::uint16_t Port = Core::ServerDefaults::Port;  // 0: an ephemeral port
    int IoThreads = Core::ServerDefaults::IoThreads;
    int WorkerThreads = Core::ServerDefaults::WorkerThreads;
    std::size_t ListenBufferBytes = Core::ServerDefaults::ListenBufferBytes;
    std::filesystem::path TlsCertificate;
    std::filesystem::path TlsPrivateKey;
    Core::ServerLimits Limits;
};

class HttpServer {
public:
    HttpServer(HttpServerOptions options, ApiRouter& router, ListenHub& hub, DocumentService& documents);
    ~HttpServer();

    // Binds and starts serving. Throws std::runtime_error when the address cannot be bound.
    void Start();
    std::uint16_t Port() const;
    bool Tls() const;
    // Client sockets open now, listener data queued on them, and the large request bodies held
    // to the body budget (for load reports and tests).
    int OpenSockets() const;
    std::size_t QueuedListenBytes() const;
    std::size_t BodyBytes() const;
    // Blocks until SIGINT or SIGTERM arrives or RequestStop is called.
    void WaitForStopRequest();
    void RequestStop();
    // Stops accepting, lets requests in flight finish (their store writes and answers), closes
    // listen sockets, then joins every thread. Idempotent.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace Whitmoor::Server::Api
