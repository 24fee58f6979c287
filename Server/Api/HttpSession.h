#pragma once
// One HTTP/1.1 connection: reads requests with bounded headers and body and answers each
// through the router: health at once on its I/O thread, operator requests on the admin threads,
// the rest on a worker thread. Hands a /v1/listen upgrade to a WebSocketSession. A session
// accepted past the connection cap (Reserved) serves only health and admin requests. Runs on
// its connection's strand; built for the plain and the TLS stream (HttpSession.cpp).
#include "Server/Api/BeastPch.h"
// The precompiled header above comes first on purpose.
#include <cstdint>
#include <memory>

#include "Server/Api/HttpExchange.h"
#include "Server/Api/NetworkState.h"

namespace Whitmoor::Server::Api {

template <class Stream>
class HttpSession : public std::enable_shared_from_this<HttpSession<Stream>> {
public:
    HttpSession(Stream stream, NetworkState& state, SocketSlot slot, bool reserved);

    // Takes its owner by value, so the session lives as long as the coroutine.
    static boost::asio::awaitable<void> Run(std::shared_ptr<HttpSession> self);

private:
    boost::asio::awaitable<void> Serve();
    boost::asio::awaitable<HttpResponse> Answer(HttpRequest exchange);
    boost::asio::awaitable<bool> WriteAnswer(const HttpResponse& answer, unsigned version, bool keepAlive,
                                             bool headOnly = false);
    // Reads and drops what the client is still sending, for a bounded time and amount, so that
    // it can finish writing its oversized request and read the answer instead of a reset.
    boost::asio::awaitable<void> DrainUnreadBody();
    boost::asio::awaitable<void> Upgrade(
        boost::beast::http::request<boost::beast::http::string_body> request);
    void Close();

    Stream _stream;
    NetworkState& _state;
    SocketSlot _slot;
    const bool _reserved;
    std::uint64_t _registration = 0;
    bool _busy = false;
    bool _stopping = false;
    bool _upgraded = false;
};

extern template class HttpSession<PlainStream>;
extern template class HttpSession<TlsStream>;

}  // namespace Whitmoor::Server::Api
