#pragma once
// The network front: a TCP listener on Boost.Beast, HTTP/1.1 sessions that hand each request to
// the ApiRouter on a worker thread, and WebSocket sessions for /v1/listen. TLS when a
// certificate and key are given. Owns its I/O threads and worker threads; any thread may call
// its members.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace Whitmoor::Server::Api {

class ApiRouter;
class DocumentService;
class ListenHub;

struct HttpServerOptions {
    std::string Bind = "127.0.0.1";
    std::uint16_t Port = 8787;  // 0: an ephemeral port
    int IoThreads = 4;
    int WorkerThreads = 256;
    std::size_t ListenBufferBytes = 8 * 1024 * 1024;
    std::filesystem::path TlsCertificate;
    std::filesystem::path TlsPrivateKey;
};

class HttpServer {
public:
    HttpServer(HttpServerOptions options, ApiRouter& router, ListenHub& hub, DocumentService& documents);
    ~HttpServer();

    // Binds and starts serving. Throws std::runtime_error when the address cannot be bound.
    void Start();
    std::uint16_t Port() const;
    bool Tls() const;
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
