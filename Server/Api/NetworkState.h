#pragma once
// What every session of the network front shares (after the Beast examples' shared state): the
// options, the router, hub and documents, the worker pools, the session registry and the
// counters behind the server's limits. Built by HttpServer; Beast types, so only the network
// front's .cpp files include it.
#include "Server/Api/BeastPch.h"
// The precompiled header above comes first on purpose.
#include <algorithm>
#include <atomic>
#include <cstddef>

#include "Server/Api/HttpServer.h"
#include "Server/Api/IdleSessions.h"
#include "Server/Api/SessionRegistry.h"

namespace Whitmoor::Server::Api {

class ApiRouter;
class DocumentService;
class ListenHub;

// The network front's own names for the libraries it is built on.
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

using PlainStream = boost::beast::tcp_stream;
using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

struct NetworkState {
    NetworkState(const HttpServerOptions& options, ApiRouter& router, ListenHub& hub,
                 DocumentService& documents)
        : Options(options),
          Router(router),
          Hub(hub),
          Documents(documents),
          Pool(static_cast<std::size_t>(std::max(1, options.WorkerThreads))),
          AdminPool(2),
          MaxConnections(options.Limits.MaxConnections) {}

    const HttpServerOptions& Options;
    ApiRouter& Router;
    ListenHub& Hub;
    DocumentService& Documents;
    // Requests that may block on the store.
    boost::asio::thread_pool Pool;
    // Operator requests, so they are answered while the workers are all busy.
    boost::asio::thread_pool AdminPool;
    SessionRegistry Sessions;
    IdleSessions Idle;
    // Sockets open now (HTTP and WebSocket), and how many may be served: the configured cap,
    // lowered at start below the file-descriptor limit.
    std::atomic<int> OpenSockets{0};
    int MaxConnections;
    // Listener data queued and not yet written, over every connection.
    std::atomic<std::size_t> QueuedListenBytes{0};
    // Declared lengths of the large request bodies being read or handled now.
    std::atomic<std::size_t> BodyBytes{0};
};

// A large request body's place in the body budget, taken without waiting (on an I/O thread) and
// held until its request is answered. One body larger than the whole budget is let in alone.
class BodyShare {
public:
    BodyShare() = default;
    BodyShare(const BodyShare&) = delete;
    BodyShare& operator=(const BodyShare&) = delete;
    ~BodyShare() { Release(); }

    bool TryTake(NetworkState& state, std::size_t bytes) {
        Release();
        const std::size_t budget = state.Options.Limits.BodyBudgetBytes;
        bytes = std::min(bytes, budget);
        std::size_t used = state.BodyBytes.load();
        do {
            if (used + bytes > budget) {
                return false;
            }
        } while (!state.BodyBytes.compare_exchange_weak(used, used + bytes));
        _state = &state;
        _bytes = bytes;
        return true;
    }
    void Release() {
        if (_state != nullptr) {
            _state->BodyBytes -= _bytes;
            _state = nullptr;
        }
    }

private:
    NetworkState* _state = nullptr;
    std::size_t _bytes = 0;
};

// One open socket, counted while it lives (moved from the HTTP session to the WebSocket one).
class SocketSlot {
public:
    explicit SocketSlot(NetworkState& state) : _state(&state) {}
    SocketSlot(SocketSlot&& other) noexcept : _state(std::exchange(other._state, nullptr)) {}
    SocketSlot& operator=(SocketSlot&&) = delete;
    ~SocketSlot() {
        if (_state != nullptr) {
            --_state->OpenSockets;
        }
    }

private:
    NetworkState* _state;
};

}  // namespace Whitmoor::Server::Api
