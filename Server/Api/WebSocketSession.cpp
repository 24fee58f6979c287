/*
 * Carries one WebSocket from the upgrade handshake to the closed socket and sends what its
 * ListenConnection hands it. Run accepts, starts WriteLoop as a second coroutine and stays in
 * ReadLoop until reading fails. Send only queues text, which WriteLoop writes in order. The _wake
 * timer serves as a signal: cancelling it makes a waiting writer look again at the queue and at
 * _closing. The queue is used without a lock, so Send, Drop and BeginClose have to run on the
 * stream's executor.
 */
#include "Server/Api/BeastPch.h"
// The precompiled header above comes first on purpose.
#include "Server/Api/WebSocketSession.h"

#include <spdlog/spdlog.h>

#include <chrono>

#include "Server/Api/ListenConnection.h"
#include "Server/Api/ListenHub.h"

namespace Whitmoor::Server::Api {

namespace {
constexpr auto HandshakeTimeout = std::chrono::seconds(30);
constexpr auto CloseGrace = std::chrono::seconds(1);
// 65536 bytes; a longer message makes the read fail, which ends the session.
constexpr std::size_t MaxClientMessageBytes = 64 * 1024;
}  // namespace

template <class Stream>
WebSocketSession<Stream>::WebSocketSession(Stream&& stream, NetworkState& state, std::string userId,
                                           SocketSlot slot)
    : _ws(std::move(stream)),
      _state(state),
      _userId(std::move(userId)),
      _slot(std::move(slot)),
      _wake(_ws.get_executor()),
      _closeDeadline(_ws.get_executor()) {}

template <class Stream>
asio::awaitable<void> WebSocketSession<Stream>::Run(http::request<http::string_body> request) {
    auto self = this->shared_from_this();
    // The WebSocket stream keeps its own timeouts, set below; a deadline still running on the TCP
    // stream would cut a healthy connection.
    beast::get_lowest_layer(_ws).expires_never();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = HandshakeTimeout;
    // Beast pings after half of this without traffic and closes after all of it.
    timeouts.idle_timeout = std::chrono::seconds(40);
    timeouts.keep_alive_pings = true;
    _ws.set_option(timeouts);
    _ws.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(http::field::server, "whitmoor-server"); }));
    _ws.read_message_max(MaxClientMessageBytes);
    beast::error_code ec;
    co_await _ws.async_accept(request, asio::redirect_error(asio::use_awaitable, ec));
    if (!ec) {
        _ws.text(true);
        _connection = std::make_shared<ListenConnection>(_userId, _state.Hub, _state.Documents);
        _connection->Attach(self);
        // Weak, so the registry does not keep an ended session alive. The stop is posted because
        // StopAll may be called from another thread.
        std::weak_ptr<WebSocketSession> weak = self;
        auto registration = _state.Sessions.Add([weak] {
            if (auto session = weak.lock()) {
                asio::post(session->_ws.get_executor(), [session] { session->BeginClose(); });
            }
        });
        // The writer holds its own reference, since it can still be finishing a write after Run
        // has returned.
        asio::co_spawn(_ws.get_executor(), WriteLoop(self), asio::detached);
        // Whatever ends the loop, the clean-up below runs: a session left half-alive would keep
        // its socket open unserved and hold up the server's stop.
        co_await ReadLoop();
        // Set before Detach, so Send refuses anything that still comes. The writer, once woken,
        // sees it and ends.
        _closing = true;
        _connection->Detach();
        _wake.cancel();
        // The pending wait holds a reference to the session, which would otherwise live on until
        // the grace time is over.
        _closeDeadline.cancel();
        _state.Sessions.Remove(registration);
    }
    _closing = true;
    Unqueue(_queuedBytes);
    _queue.clear();
    // Reached after a failed handshake too, so the user's place in the hub is given back either
    // way.
    _state.Hub.ReleaseSocket(_userId);
    beast::error_code ignored;
    beast::get_lowest_layer(_ws).socket().close(ignored);
}

template <class Stream>
asio::awaitable<void> WebSocketSession<Stream>::ReadLoop() {
    try {
        beast::error_code ec;
        beast::flat_buffer buffer;
        while (true) {
            co_await _ws.async_read(buffer, asio::redirect_error(asio::use_awaitable, ec));
            if (ec) {
                break;
            }
            // Binary messages are read and dropped without an answer.
            if (_ws.got_text()) {
                _connection->OnClientText(beast::buffers_to_string(buffer.data()));
            }
            // The buffer is reused: without this the next message would be appended to the one
            // just handled.
            buffer.consume(buffer.size());
        }
    } catch (const std::exception& e) {
        spdlog::error("Listen session failed: {}", e.what());
    }
}

template <class Stream>
bool WebSocketSession<Stream>::Send(std::string text) {
    if (_closing) {
        return false;
    }
    // Counted by what the text holds, not its length, so the budgets bound the memory.
    const std::size_t bytes = text.capacity();
    // With a limit of 1000 and 900 counted, a text of 100 still fits, while one of 101 drops the
    // connection.
    if (_queuedBytes + bytes > _state.Options.ListenBufferBytes) {
        Drop("send queue full");
        return false;
    }
    // The budget of all connections: a connection that is behind when it is spent goes, so the
    // ones that keep up are not held to it.
    if (!_queue.empty() &&
        _state.QueuedListenBytes.load() + bytes > _state.Options.Limits.ListenBufferTotalBytes) {
        Drop("the server's listen buffer budget is spent");
        return false;
    }
    _queuedBytes += bytes;
    _state.QueuedListenBytes += bytes;
    _queue.push_back(std::move(text));
    // Does nothing while a write is under way; the writer then finds the text on its next round.
    _wake.cancel();
    return true;
}

template <class Stream>
void WebSocketSession<Stream>::Unqueue(std::size_t bytes) {
    // Drop and Run give back the whole count, including a message still being written. With 300
    // counted and 100 of them in a write, they return 300, and the writer's later 100 is cut to 0,
    // so the shared total is not lowered twice.
    bytes = std::min(bytes, _queuedBytes);
    _queuedBytes -= bytes;
    _state.QueuedListenBytes -= bytes;
}

template <class Stream>
void WebSocketSession<Stream>::Drop(const std::string& reason) {
    if (_dropped) {
        return;
    }
    _dropped = true;
    _closing = true;
    spdlog::warn("Dropping a listen connection that does not keep up: {}", reason);
    _state.Hub.CountSlowReaderDrop();
    Unqueue(_queuedBytes);
    _queue.clear();
    beast::error_code ignored;
    // Closed without a close frame, which would have to wait behind a client that is not reading.
    // The pending read fails, so ReadLoop ends and Run cleans up.
    beast::get_lowest_layer(_ws).socket().close(ignored);
    _wake.cancel();
}

template <class Stream>
void WebSocketSession<Stream>::Dispatch(std::function<void()> fn) {
    asio::post(_ws.get_executor(), std::move(fn));
}

template <class Stream>
void WebSocketSession<Stream>::RunBlocking(std::function<void()> work) {
    // The work runs on a pool thread, so it has to come back through Dispatch before it touches
    // the session.
    asio::post(_state.Pool, std::move(work));
}

template <class Stream>
void WebSocketSession<Stream>::BeginClose() {
    // Tells WriteLoop to send a close frame. Texts already queued are written first, as far as the
    // grace time allows.
    _stopping = true;
    _closing = true;
    _wake.cancel();
    _closeDeadline.expires_after(CloseGrace);
    _closeDeadline.async_wait([self = this->shared_from_this()](const beast::error_code& ec) {
        if (!ec) {
            beast::error_code ignored;
            beast::get_lowest_layer(self->_ws).socket().close(ignored);
        }
    });
}

template <class Stream>
asio::awaitable<void> WebSocketSession<Stream>::WriteLoop(std::shared_ptr<WebSocketSession> self) {
    beast::error_code ec;
    while (true) {
        if (_queue.empty()) {
            if (_closing) {
                break;
            }
            // A time that never comes, so the wait ends by a cancel. Nothing suspends between the
            // checks above and the wait, so no wake-up on the executor is missed.
            _wake.expires_at(asio::steady_timer::time_point::max());
            co_await _wake.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            // The cancel arrives as an error; if kept, it would pass for a failed write below and
            // the close frame would be skipped.
            ec = {};
            continue;
        }
        std::string message = std::move(_queue.front());
        _queue.pop_front();
        co_await _ws.async_write(asio::buffer(message), asio::redirect_error(asio::use_awaitable, ec));
        // Given back only after the write, so a message on its way out still counts against the
        // budgets.
        Unqueue(message.capacity());
        if (ec) {
            _closing = true;
            break;
        }
    }
    if (_stopping && !_dropped && !ec && _ws.is_open()) {
        co_await _ws.async_close(websocket::close_code::going_away,
                                 asio::redirect_error(asio::use_awaitable, ec));
    }
    (void)self;
}

// The member bodies are in this .cpp, so the stream types in use must be instantiated here.
template class WebSocketSession<PlainStream>;
template class WebSocketSession<TlsStream>;

}  // namespace Whitmoor::Server::Api
