/*
 * Runs one WebSocket connection as coroutines on the network thread. Open builds a plain or a TLS
 * channel and starts Run, which connects, reports Opened, reads until the connection fails or
 * closes, and then reports Closed. Send only fills a queue; a separate Drain coroutine writes it
 * out, one message at a time. The flags have no lock, so they rely on every call being made on the
 * network thread. Each coroutine holds a shared_ptr to the channel, so it lives until the last one
 * ends.
 */
#include "Platform/Backend/WebSocketChannel.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <deque>
#include <exception>

#include <spdlog/spdlog.h>

#include "Platform/Backend/BeastPch.h"
#include "Platform/Backend/NetworkThread.h"
#include "Platform/Backend/TlsClientContext.h"

namespace Whitmoor::Platform::Backend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Passed to the stream as its limit for one incoming message; a larger one fails the read and so
// ends the channel.
constexpr std::size_t MaxMessageBytes = 32 * 1024 * 1024;
// Pings after half of this without traffic, and gives up on a silent server after all of it.
constexpr auto IdleTimeout = std::chrono::seconds(30);

// Makes an awaited operation put its failure into ec instead of throwing out of co_await.
auto Redirect(beast::error_code& ec) {
    return asio::redirect_error(asio::use_awaitable, ec);
}

// Next is the layer under the WebSocket: a TCP stream, or a TLS stream over one.
template <class Next>
class Channel : public WebSocketChannel, public std::enable_shared_from_this<Channel<Next>> {
public:
    // The trailing arguments go to the stream's constructor: the I/O context and, for TLS, the TLS
    // context as well.
    template <class... A>
    Channel(std::shared_ptr<NetworkThread> network, const BackendSettings& settings, ServerAddress server,
            std::string target, std::string authorization, Events events, A&&... streamArgs)
        : _network(std::move(network)),
          _timeout(settings.RequestTimeout),
          _server(std::move(server)),
          _target(std::move(target)),
          _authorization(std::move(authorization)),
          _events(std::move(events)),
          _ws(std::forward<A>(streamArgs)...) {}

    // Separate from the constructor because shared_from_this works only once a shared_ptr owns the
    // channel.
    void Start() { asio::co_spawn(_network->Context(), Run(this->shared_from_this()), asio::detached); }

    void Send(std::string text) override {
        if (_ended) {
            return;
        }
        _queue.push_back(std::move(text));
        // Before the channel is open, Run starts the writing later; while a Drain is at work, its
        // loop picks up the new message by itself.
        if (_open && !_writing) {
            asio::co_spawn(_network->Context(), Drain(this->shared_from_this()), asio::detached);
        }
    }

    void Close() override {
        if (_ended || _closing) {
            return;
        }
        _closing = true;
        // No close frame can be sent before the WebSocket handshake is done, so the connection is
        // cut instead.
        if (!_open) {
            Abort();
            return;
        }
        // The handler's copy of self keeps the stream alive until the close has finished.
        _ws.async_close(websocket::close_code::normal, [self = this->shared_from_this()](beast::error_code) {
            // The read loop sees the close and ends the channel.
        });
    }

    void Abort() override {
        if (_ended) {
            return;
        }
        _aborted = true;
        // Makes the pending connect, handshake or read complete with an error, which brings Run to
        // its end and to the Closed event.
        beast::get_lowest_layer(_ws).close();
    }

private:
    asio::awaitable<void> Run(std::shared_ptr<Channel> self) {
        ChannelClosed closed;
        closed.Reason = co_await Connect();
        if (closed.Reason.empty()) {
            _open = true;
            closed.WasOpen = true;
            Notify([this] {
                if (_events.Opened) {
                    _events.Opened();
                }
            });
            if (!_queue.empty() && !_writing) {
                asio::co_spawn(_network->Context(), Drain(self), asio::detached);
            }
            closed.Reason = co_await ReadLoop();
        } else {
            closed.Unauthorized = _unauthorized;
        }
        // The flags change before Closed is reported, so a Send, Close or Abort made inside that
        // handler does nothing.
        _open = false;
        _ended = true;
        _queue.clear();
        if (_aborted && closed.Reason.empty()) {
            closed.Reason = "connection cut";
        }
        Notify([this, &closed] {
            if (_events.Closed) {
                _events.Closed(closed);
            }
        });
        // Lets go of whatever the handlers captured. A handler holding a shared_ptr to this
        // channel would otherwise keep it alive for good.
        _events = {};
    }

    // Empty on success, else why it failed.
    asio::awaitable<std::string> Connect() {
        beast::error_code ec;
        tcp::resolver resolver(_network->Context());
        auto endpoints =
            co_await resolver.async_resolve(_server.Host(), std::to_string(_server.Port()), Redirect(ec));
        // During the lookup there is no open socket for Abort to close, so the flag has to stop
        // the connection here.
        if (ec || _aborted) {
            co_return "Could not resolve " + _server.Host() + ": " + (ec ? ec.message() : "aborted");
        }
        auto& lowest = beast::get_lowest_layer(_ws);
        // One deadline for the TCP connect and the TLS handshake together, not one for each.
        lowest.expires_after(_timeout);
        co_await lowest.async_connect(endpoints, Redirect(ec));
        if (ec) {
            co_return "Could not connect to " + _server.Url() + ": " + ec.message();
        }
        beast::error_code ignored;
        lowest.socket().set_option(tcp::no_delay(true), ignored);
        // Compiled only into the TLS channel; a plain one goes straight on to the WebSocket
        // handshake.
        if constexpr (std::is_same_v<Next, beast::ssl_stream<beast::tcp_stream>>) {
            auto& tls = _ws.next_layer();
            // The name travels in the first TLS message, so it has to be set before the handshake.
            // A server with several certificates picks one by it.
            if (SSL_set_tlsext_host_name(tls.native_handle(), _server.Host().c_str()) != 1) {
                co_return "Could not set the TLS server name";
            }
            // A valid certificate chain is not enough; the certificate must also be issued for
            // this host.
            tls.set_verify_callback(asio::ssl::host_name_verification(_server.Host()));
            co_await tls.async_handshake(asio::ssl::stream_base::client, Redirect(ec));
            if (ec) {
                co_return "The TLS handshake with " + _server.Url() + " failed: " + ec.message();
            }
        }
        // The WebSocket keeps its own timers from here on.
        lowest.expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = _timeout;
        timeouts.idle_timeout = IdleTimeout;
        timeouts.keep_alive_pings = true;
        _ws.set_option(timeouts);
        // Changes the HTTP upgrade request just before it is sent, so it must be set before
        // async_handshake.
        _ws.set_option(websocket::stream_base::decorator(
            [authorization = _authorization](websocket::request_type& request) {
                request.set(http::field::user_agent, "whitmoor-client");
                request.set(http::field::authorization, authorization);
            }));
        _ws.read_message_max(MaxMessageBytes);
        _ws.text(true);
        websocket::response_type response;
        co_await _ws.async_handshake(response, _server.HostHeader(), _target, Redirect(ec));
        if (ec) {
            _unauthorized = response.result() == http::status::unauthorized;
            co_return "The listen handshake with " + _server.Url() + " failed: " +
                (response.result_int() != 0 ? std::to_string(response.result_int()) : ec.message());
        }
        co_return std::string();
    }

    // Returns only when a read fails, with the reason as text. Pings and close frames are handled
    // inside async_read, so this pending read is also what notices the other side closing.
    asio::awaitable<std::string> ReadLoop() {
        beast::flat_buffer buffer;
        for (;;) {
            beast::error_code ec;
            co_await _ws.async_read(buffer, Redirect(ec));
            if (ec) {
                if (ec == websocket::error::closed) {
                    const auto& reason = _ws.reason();
                    // Code 1000 with the reason "bye" reads "closed by the server (1000, bye)";
                    // without a reason only the code is shown.
                    co_return "closed by the server (" + std::to_string(reason.code) +
                        (reason.reason.empty() ? "" : ", " + std::string(reason.reason.c_str())) + ")";
                }
                co_return ec.message();
            }
            // Copied out first, because consume empties the buffer for the next message.
            std::string text = beast::buffers_to_string(buffer.data());
            buffer.consume(buffer.size());
            Notify([this, &text] {
                if (_events.Text) {
                    _events.Text(text);
                }
            });
        }
    }

    // `self` keeps the channel alive while the coroutine waits.
    asio::awaitable<void> Drain([[maybe_unused]] std::shared_ptr<Channel> self) {
        // Send and Run can each ask for a Drain before the first one has started. The second
        // leaves here, as the stream allows only one write at a time.
        if (_writing) {
            co_return;
        }
        _writing = true;
        while (_open && !_queue.empty()) {
            beast::error_code ec;
            // asio::buffer refers to the text without copying it, so the message is popped after
            // the write and not before.
            co_await _ws.async_write(asio::buffer(_queue.front()), Redirect(ec));
            if (ec) {
                break;  // the read loop reports the end
            }
            if (!_queue.empty()) {
                _queue.pop_front();
            }
        }
        _writing = false;
    }

    // Keeps a handler's exception out of the coroutines. Without it, a throwing Text handler would
    // end Run before Closed is reported.
    template <class F>
    static void Notify(F&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            spdlog::error("A listen channel handler failed: {}", e.what());
        }
    }

    std::shared_ptr<NetworkThread> _network;
    std::chrono::milliseconds _timeout;
    ServerAddress _server;
    std::string _target;
    std::string _authorization;
    Events _events;
    websocket::stream<Next> _ws;
    std::deque<std::string> _queue;
    bool _open = false;
    // True while a Drain is running, so there is only one writer.
    bool _writing = false;
    bool _closing = false;
    bool _aborted = false;
    // Set once, at the end of Run; from then on Send, Close and Abort return at once.
    bool _ended = false;
    bool _unauthorized = false;
};

// One TLS context for every secure channel of the process's clients with the same CA file would
// be cheaper; channels are few, so each carries its own.
struct SecureChannel {
    asio::ssl::context Context{asio::ssl::context::tls_client};
};

// The order of the bases matters: they are built from left to right, so the TLS context exists and
// is configured before the stream is made from it.
class TlsChannel : private SecureChannel, public Channel<beast::ssl_stream<beast::tcp_stream>> {
public:
    // network is passed on as a copy, since a move could empty it before network->Context() in the
    // same argument list is evaluated.
    TlsChannel(std::shared_ptr<NetworkThread> network, const BackendSettings& settings, ServerAddress server,
               std::string target, std::string authorization, Events events)
        : SecureChannel(Configure(settings)),
          Channel(network, settings, std::move(server), std::move(target), std::move(authorization),
                  std::move(events), network->Context(), SecureChannel::Context) {}

private:
    static SecureChannel Configure(const BackendSettings& settings) {
        // Configured before any stream exists, because a TLS stream takes over the context's
        // settings when it is created.
        SecureChannel secure;
        ConfigureClientTls(secure.Context, settings.TlsCaFile);
        return secure;
    }
};

}  // namespace

// Returns while the connection is still being made. The outcome arrives through the events, so a
// channel that could not connect reports Closed without Opened.
std::shared_ptr<WebSocketChannel> WebSocketChannel::Open(std::shared_ptr<NetworkThread> network,
                                                         const BackendSettings& settings,
                                                         const ServerAddress& server,
                                                         const std::string& target,
                                                         const std::string& authorization, Events events) {
    if (server.Tls()) {
        auto channel = std::make_shared<TlsChannel>(network, settings, server, server.Target(target),
                                                    authorization, std::move(events));
        channel->Start();
        return channel;
    }
    auto channel =
        std::make_shared<Channel<beast::tcp_stream>>(network, settings, server, server.Target(target),
                                                     authorization, std::move(events), network->Context());
    channel->Start();
    return channel;
}

}  // namespace Whitmoor::Platform::Backend
