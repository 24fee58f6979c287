#pragma once
// One WebSocket on /v1/listen: a read loop handing client text to its ListenConnection, and a
// write loop draining a bounded queue ("are we already writing?"). Both run on the connection's
// strand. Holds one of its player's listen-socket places (taken by the HTTP session before the
// upgrade) and gives it back however the session ends. Built for the plain and the TLS stream
// (instantiated in WebSocketSession.cpp).
#include "Server/Api/BeastPch.h"
// The precompiled header above comes first on purpose.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "Server/Api/IListenPort.h"
#include "Server/Api/NetworkState.h"

namespace Whitmoor::Server::Api {

class ListenConnection;

template <class Stream>
class WebSocketSession : public IListenPort, public std::enable_shared_from_this<WebSocketSession<Stream>> {
public:
    WebSocketSession(Stream&& stream, NetworkState& state, std::string userId, SocketSlot slot);

    // Accepts the upgrade and serves until the socket ends; never throws.
    boost::asio::awaitable<void> Run(boost::beast::http::request<boost::beast::http::string_body> request);

    bool Send(std::string text) override;
    std::size_t QueuedBytes() const override { return _queuedBytes; }
    std::size_t BufferLimit() const override { return _state.Options.ListenBufferBytes; }
    void Drop(const std::string& reason) override;
    void Dispatch(std::function<void()> fn) override;
    void RunBlocking(std::function<void()> work) override;

private:
    boost::asio::awaitable<void> ReadLoop();
    boost::asio::awaitable<void> WriteLoop(std::shared_ptr<WebSocketSession> self);
    // Stopping: drain the queue, send a close frame, and give the client a moment to answer it.
    void BeginClose();
    // Takes bytes off this connection's count and the server's.
    void Unqueue(std::size_t bytes);

    boost::beast::websocket::stream<Stream> _ws;
    NetworkState& _state;
    std::string _userId;
    SocketSlot _slot;
    boost::asio::steady_timer _wake;
    boost::asio::steady_timer _closeDeadline;
    std::shared_ptr<ListenConnection> _connection;
    std::deque<std::string> _queue;
    std::size_t _queuedBytes = 0;
    bool _closing = false;
    bool _stopping = false;
    bool _dropped = false;
};

extern template class WebSocketSession<PlainStream>;
extern template class WebSocketSession<TlsStream>;

}  // namespace Whitmoor::Server::Api
