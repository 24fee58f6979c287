#include "Server/Api/BeastPch.h"
// The precompiled header above comes first on purpose.
#include "Server/Api/HttpServer.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "Server/Api/ApiRouter.h"
#include "Server/Api/IListenPort.h"
#include "Server/Api/ListenConnection.h"
#include "Server/Api/ListenHub.h"
#include "Server/Core/Limits.h"

namespace Whitmoor::Server::Api {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

constexpr auto IdleTimeout = std::chrono::seconds(60);
constexpr auto HandshakeTimeout = std::chrono::seconds(30);
constexpr auto StopDeadline = std::chrono::seconds(10);
constexpr auto CloseGrace = std::chrono::seconds(1);
constexpr std::size_t MaxClientMessageBytes = 64 * 1024;

// Runs fn on the worker pool and resumes the awaiting coroutine on its own executor. The
// coroutine's executor counts as busy meanwhile, so its io_context does not run out of work.
// Not itself a coroutine, and callers pass named functions: GCC 12 destroys some temporaries of
// a co_await expression twice.
template <typename Function>
asio::awaitable<std::invoke_result_t<Function>> RunBlocking(asio::thread_pool& pool, Function fn) {
    using Result = std::invoke_result_t<Function>;
    auto initiate = [&pool, fn = std::move(fn)](auto handler) mutable {
        auto resumeOn =
            asio::prefer(asio::get_associated_executor(handler), asio::execution::outstanding_work.tracked);
        asio::post(pool, [handler = std::move(handler), fn = std::move(fn), resumeOn]() mutable {
            std::exception_ptr error;
            std::optional<Result> result;
            try {
                result.emplace(fn());
            } catch (...) {
                error = std::current_exception();
            }
            asio::post(resumeOn, [handler = std::move(handler), error, result = std::move(result)]() mutable {
                handler(error, result ? std::move(*result) : Result{});
            });
        });
    };
    return asio::async_initiate<decltype(asio::use_awaitable), void(std::exception_ptr, Result)>(
        std::move(initiate), asio::use_awaitable);
}

// Every live session, so a stop can reach them all.
class SessionRegistry {
public:
    std::uint64_t Add(std::function<void()> stop) {
        std::unique_lock lock(_mutex);
        if (_stopping) {
            lock.unlock();
            stop();
            return 0;
        }
        std::uint64_t id = ++_next;
        _stops.emplace(id, std::move(stop));
        return id;
    }
    void Remove(std::uint64_t id) {
        std::lock_guard lock(_mutex);
        _stops.erase(id);
    }
    void StopAll() {
        std::vector<std::function<void()>> stops;
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
            for (auto& [id, stop] : _stops) {
                stops.push_back(stop);
            }
        }
        for (auto& stop : stops) {
            stop();
        }
    }

private:
    std::mutex _mutex;
    bool _stopping = false;
    std::uint64_t _next = 0;
    std::unordered_map<std::uint64_t, std::function<void()>> _stops;
};

struct ServerState {
    ServerState(const HttpServerOptions& options, ApiRouter& router, ListenHub& hub,
                DocumentService& documents)
        : Options(options),
          Router(router),
          Hub(hub),
          Documents(documents),
          Pool(static_cast<std::size_t>(std::max(1, options.WorkerThreads))) {}
    const HttpServerOptions& Options;
    ApiRouter& Router;
    ListenHub& Hub;
    DocumentService& Documents;
    asio::thread_pool Pool;
    SessionRegistry Sessions;
};

template <class Stream>
constexpr bool IsTls = !std::is_same_v<Stream, beast::tcp_stream>;

// A parse failure of the request itself (not a closed or timed-out connection).
bool IsMalformedRequest(const beast::error_code& ec) {
    return ec && ec.category() == http::make_error_code(http::error::bad_target).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message;
}

std::string PathOf(boost::beast::string_view target) {
    auto q = target.find('?');
    return std::string(target.substr(0, q));
}

http::response<http::string_body> MakeResponse(const HttpResponse& answer, unsigned version, bool keepAlive) {
    http::response<http::string_body> response{static_cast<http::status>(answer.Status), version};
    response.set(http::field::server, "whitmoor-server");
    response.set(http::field::content_type, answer.ContentType);
    for (const auto& [name, value] : answer.Headers) {
        response.set(name, value);
    }
    response.keep_alive(keepAlive);
    response.body() = answer.Body;
    response.prepare_payload();
    return response;
}

// One WebSocket on /v1/listen: a read loop handing client text to its ListenConnection, and a
// write loop draining a bounded queue. Both run on the connection's strand.
template <class Stream>
class WebSocketSession : public IListenPort, public std::enable_shared_from_this<WebSocketSession<Stream>> {
public:
    WebSocketSession(Stream&& stream, ServerState& state, std::string userId)
        : _ws(std::move(stream)),
          _state(state),
          _userId(std::move(userId)),
          _wake(_ws.get_executor()),
          _closeDeadline(_ws.get_executor()) {}

    asio::awaitable<void> Run(http::request<http::string_body> request) {
        auto self = this->shared_from_this();
        beast::get_lowest_layer(_ws).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = HandshakeTimeout;
        // Beast pings after half of this without traffic and closes after all of it.
        timeouts.idle_timeout = std::chrono::seconds(40);
        timeouts.keep_alive_pings = true;
        _ws.set_option(timeouts);
        _ws.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
            response.set(http::field::server, "whitmoor-server");
        }));
        _ws.read_message_max(MaxClientMessageBytes);
        beast::error_code ec;
        co_await _ws.async_accept(request, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            co_return;
        }
        _ws.text(true);
        _connection = std::make_shared<ListenConnection>(_userId, _state.Hub, _state.Documents);
        _connection->Attach(self);
        std::weak_ptr<WebSocketSession> weak = self;
        auto registration = _state.Sessions.Add([weak] {
            if (auto session = weak.lock()) {
                asio::post(session->_ws.get_executor(), [session] { session->BeginClose(); });
            }
        });
        asio::co_spawn(_ws.get_executor(), WriteLoop(self), asio::detached);
        // Whatever ends the loop, the clean-up below runs: a session left half-alive would keep
        // its socket open unserved and hold up the server's stop.
        try {
            beast::flat_buffer buffer;
            while (true) {
                co_await _ws.async_read(buffer, asio::redirect_error(asio::use_awaitable, ec));
                if (ec) {
                    break;
                }
                if (_ws.got_text()) {
                    _connection->OnClientText(beast::buffers_to_string(buffer.data()));
                }
                buffer.consume(buffer.size());
            }
        } catch (const std::exception& e) {
            spdlog::error("Listen session failed: {}", e.what());
        }
        _closing = true;
        _connection->Detach();
        _wake.cancel();
        _closeDeadline.cancel();
        _state.Sessions.Remove(registration);
        beast::error_code ignored;
        beast::get_lowest_layer(_ws).socket().close(ignored);
    }

    bool Send(std::string text) override {
        if (_closing) {
            return false;
        }
        if (_queuedBytes + text.size() > _state.Options.ListenBufferBytes) {
            Drop("send queue full");
            return false;
        }
        _queuedBytes += text.size();
        _queue.push_back(std::move(text));
        _wake.cancel();
        return true;
    }

    std::size_t QueuedBytes() const override { return _queuedBytes; }
    std::size_t BufferLimit() const override { return _state.Options.ListenBufferBytes; }

    void Drop(const std::string& reason) override {
        if (_dropped) {
            return;
        }
        _dropped = true;
        _closing = true;
        spdlog::warn("Dropping a listen connection that does not keep up: {}", reason);
        _state.Hub.CountSlowReaderDrop();
        _queue.clear();
        beast::error_code ignored;
        beast::get_lowest_layer(_ws).socket().close(ignored);
        _wake.cancel();
    }

    void Dispatch(std::function<void()> fn) override { asio::post(_ws.get_executor(), std::move(fn)); }
    void RunBlocking(std::function<void()> work) override { asio::post(_state.Pool, std::move(work)); }

private:
    // Stopping: drain the queue, send a close frame, and give the client a moment to answer it.
    void BeginClose() {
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

    asio::awaitable<void> WriteLoop(std::shared_ptr<WebSocketSession> self) {
        beast::error_code ec;
        while (true) {
            if (_queue.empty()) {
                if (_closing) {
                    break;
                }
                _wake.expires_at(asio::steady_timer::time_point::max());
                co_await _wake.async_wait(asio::redirect_error(asio::use_awaitable, ec));
                ec = {};
                continue;
            }
            std::string message = std::move(_queue.front());
            _queue.pop_front();
            co_await _ws.async_write(asio::buffer(message), asio::redirect_error(asio::use_awaitable, ec));
            _queuedBytes -= std::min(_queuedBytes, message.size());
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

    websocket::stream<Stream> _ws;
    ServerState& _state;
    std::string _userId;
    asio::steady_timer _wake;
    asio::steady_timer _closeDeadline;
    std::shared_ptr<ListenConnection> _connection;
    std::deque<std::string> _queue;
    std::size_t _queuedBytes = 0;
    bool _closing = false;
    bool _stopping = false;
    bool _dropped = false;
};

// One HTTP/1.1 connection: reads requests with bounded headers and body, answers each through
// the router on a worker thread, and hands a /v1/listen upgrade to a WebSocketSession.
template <class Stream>
class HttpSession : public std::enable_shared_from_this<HttpSession<Stream>> {
public:
    HttpSession(Stream stream, ServerState& state) : _stream(std::move(stream)), _state(state) {}

    // Takes its owner by value, so the session lives as long as the coroutine.
    static asio::awaitable<void> Run(std::shared_ptr<HttpSession> self) {
        try {
            co_await self->Serve();
        } catch (const std::exception& e) {
            spdlog::error("HTTP session failed: {}", e.what());
        }
        self->_state.Sessions.Remove(self->_registration);
    }

private:
    asio::awaitable<void> Serve() {
        auto self = this->shared_from_this();
        std::weak_ptr<HttpSession> weak = self;
        _registration = _state.Sessions.Add([weak] {
            if (auto session = weak.lock()) {
                asio::post(session->_stream.get_executor(), [session] {
                    session->_stopping = true;
                    if (!session->_busy && !session->_upgraded) {
                        beast::get_lowest_layer(session->_stream).cancel();
                    }
                });
            }
        });
        beast::error_code ec;
        beast::flat_buffer buffer;
        if constexpr (IsTls<Stream>) {
            beast::get_lowest_layer(_stream).expires_after(HandshakeTimeout);
            co_await _stream.async_handshake(ssl::stream_base::server,
                                             asio::redirect_error(asio::use_awaitable, ec));
            if (ec) {
                co_return;
            }
        }
        while (!_stopping) {
            http::request_parser<http::string_body> parser;
            parser.header_limit(16 * 1024);
            parser.body_limit(Core::Limits::MaxBodyBytes);
            beast::get_lowest_layer(_stream).expires_after(IdleTimeout);
            _busy = false;
            co_await http::async_read(_stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
            _busy = true;
            if (ec == http::error::body_limit) {
                auto answer =
                    ApiRouter::Error(Core::ErrorStatus::PayloadTooLarge, "The request body exceeds 2 MiB");
                co_await WriteAnswer(answer, 11, false);
                co_await DrainUnreadBody();
                break;
            }
            if (IsMalformedRequest(ec)) {
                auto answer = ApiRouter::Error(Core::ErrorStatus::InvalidArgument, "Malformed HTTP request");
                co_await WriteAnswer(answer, 11, false);
                break;
            }
            if (ec) {
                break;
            }
            auto request = parser.release();
            if (websocket::is_upgrade(request)) {
                co_await Upgrade(std::move(request));
                co_return;
            }
            HttpRequest exchange;
            exchange.Method = std::string(request.method_string());
            exchange.Target = std::string(request.target());
            exchange.Authorization = std::string(request[http::field::authorization]);
            exchange.AdminKey = std::string(request["X-Whitmoor-Admin-Key"]);
            exchange.Body = std::move(request.body());
            auto started = std::chrono::steady_clock::now();
            auto handle = [&router = _state.Router, exchange = std::move(exchange)] {
                try {
                    return router.Handle(exchange);
                } catch (const std::exception& e) {
                    spdlog::error("Request failed: {}", e.what());
                    return ApiRouter::Error(Core::ErrorStatus::Internal, "Internal error");
                }
            };
            HttpResponse answer = co_await RunBlocking(_state.Pool, std::move(handle));
            auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - started)
                              .count();
            spdlog::debug("{} {} {} {}us", std::string(request.method_string()), PathOf(request.target()),
                          answer.Status, micros);
            bool keepAlive = request.keep_alive() && !_stopping;
            bool written = co_await WriteAnswer(answer, request.version(), keepAlive,
                                                request.method() == http::verb::head);
            if (!written || !keepAlive) {
                break;
            }
        }
        Close();
    }

    asio::awaitable<bool> WriteAnswer(const HttpResponse& answer, unsigned version, bool keepAlive,
                                      bool headOnly = false) {
        auto response = MakeResponse(answer, version, keepAlive);
        beast::error_code ec;
        beast::get_lowest_layer(_stream).expires_after(IdleTimeout);
        if (headOnly) {
            // The answer to HEAD: the header a GET would get, Content-Length included, no body.
            http::response_serializer<http::string_body> serializer(response);
            co_await http::async_write_header(_stream, serializer,
                                              asio::redirect_error(asio::use_awaitable, ec));
        } else {
            co_await http::async_write(_stream, response, asio::redirect_error(asio::use_awaitable, ec));
        }
        co_return !ec;
    }

    // Reads and drops what the client is still sending, for a bounded time and amount, so that it
    // can finish writing its oversized request and read the answer instead of a reset.
    asio::awaitable<void> DrainUnreadBody() {
        std::vector<char> scratch(64 * 1024);
        std::size_t total = 0;
        beast::error_code ec;
        beast::get_lowest_layer(_stream).expires_after(std::chrono::seconds(2));
        while (total < 4 * Core::Limits::MaxBodyBytes) {
            std::size_t n = co_await _stream.async_read_some(asio::buffer(scratch),
                                                             asio::redirect_error(asio::use_awaitable, ec));
            if (ec) {
                break;
            }
            total += n;
        }
    }

    asio::awaitable<void> Upgrade(http::request<http::string_body> request) {
        if (PathOf(request.target()) != "/v1/listen") {
            auto answer = ApiRouter::Error(Core::ErrorStatus::NotFound, "WebSocket is served on /v1/listen");
            co_await WriteAnswer(answer, request.version(), false);
            Close();
            co_return;
        }
        std::string authorization(request[http::field::authorization]);
        auto authenticate = [&router = _state.Router, authorization] {
            return router.Authenticate(authorization);
        };
        auto user = co_await RunBlocking(_state.Pool, std::move(authenticate));
        if (!user) {
            auto answer = ApiRouter::Error(Core::ErrorStatus::Unauthenticated,
                                           "Sign in first: send Authorization: Bearer TOKEN");
            co_await WriteAnswer(answer, request.version(), false);
            Close();
            co_return;
        }
        spdlog::debug("GET /v1/listen 101");
        _upgraded = true;
        _state.Sessions.Remove(_registration);
        auto session = std::make_shared<WebSocketSession<Stream>>(std::move(_stream), _state, *user);
        co_await session->Run(std::move(request));
    }

    void Close() {
        beast::error_code ignored;
        beast::get_lowest_layer(_stream).socket().shutdown(tcp::socket::shutdown_send, ignored);
        beast::get_lowest_layer(_stream).close();
    }

    Stream _stream;
    ServerState& _state;
    std::uint64_t _registration = 0;
    bool _busy = false;
    bool _stopping = false;
    bool _upgraded = false;
};

}  // namespace

struct HttpServer::Impl {
    Impl(HttpServerOptions options, ApiRouter& router, ListenHub& hub, DocumentService& documents)
        : Options(std::move(options)),
          State(Options, router, hub, documents),
          AcceptStrand(asio::make_strand(Io)),
          Acceptor(AcceptStrand),
          Signals(Io) {}

    asio::awaitable<void> AcceptLoop() {
        while (true) {
            tcp::socket socket(asio::make_strand(Io));
            beast::error_code ec;
            co_await Acceptor.async_accept(socket, asio::redirect_error(asio::use_awaitable, ec));
            if (ec) {
                if (!Acceptor.is_open() || ec == asio::error::operation_aborted) {
                    break;
                }
                spdlog::warn("Accept failed: {}", ec.message());
                asio::steady_timer pause(Io, std::chrono::milliseconds(50));  // e.g. out of file descriptors
                co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
                continue;
            }
            socket.set_option(tcp::no_delay(true), ec);
            auto executor = socket.get_executor();
            if (Tls) {
                using TlsStream = beast::ssl_stream<beast::tcp_stream>;
                auto session = std::make_shared<HttpSession<TlsStream>>(
                    TlsStream(beast::tcp_stream(std::move(socket)), *Tls), State);
                asio::co_spawn(executor, HttpSession<TlsStream>::Run(std::move(session)), asio::detached);
            } else {
                auto session = std::make_shared<HttpSession<beast::tcp_stream>>(
                    beast::tcp_stream(std::move(socket)), State);
                asio::co_spawn(executor, HttpSession<beast::tcp_stream>::Run(std::move(session)),
                               asio::detached);
            }
        }
    }

    HttpServerOptions Options;
    asio::io_context Io;
    ServerState State;
    // The accept loop and the close in Stop run on this strand, never at once on two threads.
    asio::strand<asio::io_context::executor_type> AcceptStrand;
    tcp::acceptor Acceptor;
    asio::signal_set Signals;
    std::optional<ssl::context> Tls;
    std::vector<std::thread> Threads;
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Started = false;
    bool StopRequested = false;
    bool Stopped = false;
    int RunningThreads = 0;
    std::uint16_t Port = 0;
};

HttpServer::HttpServer(HttpServerOptions options, ApiRouter& router, ListenHub& hub,
                       DocumentService& documents)
    : _impl(std::make_unique<Impl>(std::move(options), router, hub, documents)) {}

HttpServer::~HttpServer() {
    Stop();
}

void HttpServer::Start() {
    auto& impl = *_impl;
    if (!impl.Options.TlsCertificate.empty()) {
        impl.Tls.emplace(ssl::context::tls_server);
        impl.Tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                              ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
        try {
            impl.Tls->use_certificate_chain_file(impl.Options.TlsCertificate.string());
            impl.Tls->use_private_key_file(impl.Options.TlsPrivateKey.string(), ssl::context::pem);
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string("Cannot load the TLS certificate or key: ") + e.what());
        }
    }
    beast::error_code ec;
    auto address = asio::ip::make_address(impl.Options.Bind, ec);
    if (ec) {
        throw std::runtime_error("Invalid bind address " + impl.Options.Bind);
    }
    tcp::endpoint endpoint(address, impl.Options.Port);
    impl.Acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        impl.Acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        impl.Acceptor.bind(endpoint, ec);
    if (!ec)
        impl.Acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        throw std::runtime_error("Cannot listen on " + impl.Options.Bind + ":" +
                                 std::to_string(impl.Options.Port) + ": " + ec.message());
    }
    impl.Port = impl.Acceptor.local_endpoint().port();
    asio::co_spawn(impl.AcceptStrand, impl.AcceptLoop(), asio::detached);
    std::lock_guard lock(impl.Mutex);
    impl.Started = true;
    int threads = std::max(1, impl.Options.IoThreads);
    impl.RunningThreads = threads;
    for (int i = 0; i < threads; ++i) {
        impl.Threads.emplace_back([&impl] {
            impl.Io.run();
            std::lock_guard lock(impl.Mutex);
            --impl.RunningThreads;
            impl.Changed.notify_all();
        });
    }
}

std::uint16_t HttpServer::Port() const {
    return _impl->Port;
}

bool HttpServer::Tls() const {
    return _impl->Tls.has_value();
}

void HttpServer::WaitForStopRequest() {
    auto& impl = *_impl;
    asio::post(impl.Io, [this, &impl] {
        impl.Signals.add(SIGINT);
        impl.Signals.add(SIGTERM);
        impl.Signals.async_wait([this](const beast::error_code& ec, int signal) {
            if (!ec) {
                spdlog::info("Signal {} received: stopping", signal);
                RequestStop();
            }
        });
    });
    std::unique_lock lock(impl.Mutex);
    impl.Changed.wait(lock, [&impl] { return impl.StopRequested; });
}

void HttpServer::RequestStop() {
    std::lock_guard lock(_impl->Mutex);
    _impl->StopRequested = true;
    _impl->Changed.notify_all();
}

void HttpServer::Stop() {
    auto& impl = *_impl;
    {
        std::lock_guard lock(impl.Mutex);
        if (impl.Stopped || !impl.Started) {
            impl.Stopped = true;
            return;
        }
        impl.Stopped = true;
        impl.StopRequested = true;
        impl.Changed.notify_all();
    }
    asio::post(impl.AcceptStrand, [&impl] {
        beast::error_code ignored;
        impl.Acceptor.close(ignored);
    });
    asio::post(impl.Io, [&impl] {
        beast::error_code ignored;
        impl.Signals.cancel(ignored);
        impl.State.Sessions.StopAll();
    });
    {
        std::unique_lock lock(impl.Mutex);
        if (!impl.Changed.wait_for(lock, StopDeadline, [&impl] { return impl.RunningThreads == 0; })) {
            spdlog::warn("Connections did not close in time; stopping anyway");
            impl.Io.stop();
        }
    }
    for (auto& thread : impl.Threads) {
        thread.join();
    }
    impl.Threads.clear();
    // Requests already handed to workers finish their store writes before the store goes away.
    impl.State.Pool.join();
}

}  // namespace Whitmoor::Server::Api
