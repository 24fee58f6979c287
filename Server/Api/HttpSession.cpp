/*
 * Carries one connection from the TLS handshake, where there is one, to its close. Run wraps
 * Serve, which loops: read a header, claim body budget for a large body, read the body, answer
 * through the router, then loop or close. A listen upgrade leaves the loop and moves the stream
 * and its socket slot into a WebSocketSession. The busy, stopping and upgraded flags belong to the
 * stream's executor, so the stop and evict callbacks, which may fire on another thread, post there
 * before they look at them. A busy session is left to finish its answer.
 */
#include "Server/Api/BeastPch.h"
// The precompiled header above comes first on purpose.
#include "Server/Api/HttpSession.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <vector>

#include "Server/Api/ApiRouter.h"
#include "Server/Api/ListenHub.h"
#include "Server/Api/RunBlocking.h"
#include "Server/Api/WebSocketSession.h"
#include "Server/Core/Limits.h"

namespace Whitmoor::Server::Api {

namespace {

// One deadline for a whole request, header and body together, and again for writing an answer; it
// is not renewed by each byte that arrives.
constexpr auto IdleTimeout = std::chrono::seconds(60);
constexpr auto ReservedIdleTimeout = std::chrono::seconds(5);
constexpr auto HandshakeTimeout = std::chrono::seconds(30);

template <class Stream>
constexpr bool IsTls = !std::is_same_v<Stream, PlainStream>;

// A parse failure of the request itself (not a closed or timed-out connection).
bool IsMalformedRequest(const beast::error_code& ec) {
    // Parse errors share one category, so comparing categories catches them all, an overlong
    // header included. The two excluded codes share it too but mean that the client hung up. A
    // timeout has another category.
    return ec && ec.category() == http::make_error_code(http::error::bad_target).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message;
}

// Without a '?' find gives npos and the whole target is kept; "/v1/listen?x=1" gives "/v1/listen".
std::string PathOf(beast::string_view target) {
    auto q = target.find('?');
    return std::string(target.substr(0, q));
}

bool IsHealth(const HttpRequest& request) {
    return (request.Method == "GET" || request.Method == "HEAD") && PathOf(request.Target) == "/v1/health";
}

// A prefix test on the raw target: "/v1/admin/x" matches, "/v1/admin" without the last slash does
// not.
bool IsAdmin(const HttpRequest& request) {
    return request.Target.rfind("/v1/admin/", 0) == 0;
}

http::response<http::string_body> MakeResponse(const HttpResponse& answer, unsigned version, bool keepAlive) {
    http::response<http::string_body> response{static_cast<http::status>(answer.Status), version};
    response.set(http::field::server, "whitmoor-server");
    response.set(http::field::content_type, answer.ContentType);
    // set replaces a field of the same name, so a handler's header wins over the two above, and
    // the last of two duplicates wins.
    for (const auto& [name, value] : answer.Headers) {
        response.set(name, value);
    }
    response.keep_alive(keepAlive);
    response.body() = answer.Body;
    // Must follow the body assignment: it derives Content-Length from the body as it is now.
    response.prepare_payload();
    return response;
}

HttpResponse Busy(const std::string& message) {
    auto answer = ApiRouter::Error(Core::ErrorStatus::Unavailable, message);
    answer.Headers.emplace_back("Retry-After", "1");
    return answer;
}

}  // namespace

template <class Stream>
HttpSession<Stream>::HttpSession(Stream stream, NetworkState& state, SocketSlot slot, bool reserved)
    : _stream(std::move(stream)), _state(state), _slot(std::move(slot)), _reserved(reserved) {}

// An exception ends this session alone. The registration is taken back on both ways out, so the
// stop list keeps no entry for a finished session.
template <class Stream>
asio::awaitable<void> HttpSession<Stream>::Run(std::shared_ptr<HttpSession> self) {
    try {
        co_await self->Serve();
    } catch (const std::exception& e) {
        spdlog::error("HTTP session failed: {}", e.what());
    }
    self->_state.Sessions.Remove(self->_registration);
}

template <class Stream>
asio::awaitable<void> HttpSession<Stream>::Serve() {
    auto self = this->shared_from_this();
    // Weak, so that neither the stop list nor the idle list keeps a finished session alive.
    std::weak_ptr<HttpSession> weak = self;
    _registration = _state.Sessions.Add([weak] {
        if (auto session = weak.lock()) {
            asio::post(session->_stream.get_executor(), [session] {
                session->_stopping = true;
                // Only a session waiting for input is cancelled. A busy one writes its answer,
                // then sees _stopping and leaves the loop.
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
    std::string clientAddress;
    bool loopback = false;
    // If the client is already gone the address stays empty and loopback stays false; the next
    // read then overwrites ec.
    if (auto remote = beast::get_lowest_layer(_stream).socket().remote_endpoint(ec); !ec) {
        clientAddress = remote.address().to_string();
        loopback = remote.address().is_loopback();
    }
    while (!_stopping) {
        // A parser serves one message, so each round makes a new one. The buffer outlives it,
        // since it may already hold the start of the next request.
        http::request_parser<http::string_body> parser;
        parser.header_limit(16 * 1024);
        parser.body_limit(Core::Limits::MaxBodyBytes);
        // A socket let in past the cap may not sit idle on a reserved place.
        beast::get_lowest_layer(_stream).expires_after(_reserved ? ReservedIdleTimeout : IdleTimeout);
        _busy = false;
        // While it waits for a request, the listener may close it to make room for a newcomer
        // (not one let in past the cap: that one holds no served place).
        const auto idle = _reserved ? 0 : _state.Idle.Add([weak] {
            if (auto session = weak.lock()) {
                asio::post(session->_stream.get_executor(), [session] {
                    // Checked again on the strand: the request may have come in completely between
                    // the eviction and this call, and then it is answered, not cut off. Until its
                    // body is read, a session still counts as idle.
                    if (!session->_busy && !session->_upgraded) {
                        beast::get_lowest_layer(session->_stream).cancel();
                    }
                });
            }
        });
        co_await http::async_read_header(_stream, buffer, parser,
                                         asio::redirect_error(asio::use_awaitable, ec));
        // A large body takes its place in the body budget before it is read, so bodies sent
        // slowly on many sockets cannot hold buffers past it; refused, it is never read.
        BodyShare body;
        // A request without a body is done after its header and takes no share of the budget.
        if (!ec && !parser.is_done()) {
            const auto length = parser.content_length();
            // A chunked body tells no length beforehand, so it is charged the maximum: even ten
            // chunked bytes count as MaxBodyBytes.
            const std::size_t declared =
                length ? static_cast<std::size_t>(*length) : Core::Limits::MaxBodyBytes;  // chunked
            if (declared > Core::Limits::SmallBodyBytes && !body.TryTake(_state, declared)) {
                _state.Idle.Remove(idle);
                _busy = true;
                // Closes afterwards, because the unread body would otherwise be parsed as the next
                // request.
                co_await WriteAnswer(Busy("The server is receiving too many large requests; try again"),
                                     parser.get().version(), false);
                co_await DrainUnreadBody();
                break;
            }
            co_await http::async_read(_stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
        }
        _state.Idle.Remove(idle);
        _busy = true;
        // Tested before IsMalformedRequest, which would match this code as well and answer with
        // the wrong status. The 11 is Beast's number for HTTP/1.1.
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
        HttpRequest exchange;
        exchange.Method = std::string(request.method_string());
        exchange.Target = std::string(request.target());
        exchange.Authorization = std::string(request[http::field::authorization]);
        exchange.AdminKey = std::string(request["X-Whitmoor-Admin-Key"]);
        exchange.ClientAddress = clientAddress;
        exchange.Loopback = loopback;
        // Runs before the upgrade test, so a reserved socket cannot turn into a long-lived listen
        // connection.
        if (_reserved && !IsHealth(exchange) && !IsAdmin(exchange)) {
            // Past the connection cap: this socket is let in for health and operators only.
            co_await WriteAnswer(Busy("The server is at its connection limit; try again"), request.version(),
                                 false);
            break;
        }
        if (websocket::is_upgrade(request)) {
            // Upgrade has either closed the stream or moved it away, so control must not reach
            // Close below.
            co_await Upgrade(std::move(request));
            co_return;
        }
        // Moved last; the rest of request is still needed for the log line, the version and the
        // keep-alive choice.
        exchange.Body = std::move(request.body());
        auto started = std::chrono::steady_clock::now();
        HttpResponse answer = co_await Answer(std::move(exchange));
        // Given back before the answer is written, so a client that reads slowly does not hold
        // budget for a body already handled.
        body.Release();
        // A socket kept alive between requests holds no read buffer of the last one's size.
        if (buffer.size() == 0) {
            buffer.shrink_to_fit();
        }
        auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
                .count();
        spdlog::debug("{} {} {} {}us", std::string(request.method_string()), PathOf(request.target()),
                      answer.Status, micros);
        // A reserved socket gets one answer and is closed, which frees its place for the next
        // operator or health probe.
        bool keepAlive = request.keep_alive() && !_stopping && !_reserved;
        bool written =
            co_await WriteAnswer(answer, request.version(), keepAlive, request.method() == http::verb::head);
        if (!written || !keepAlive) {
            break;
        }
    }
    Close();
}

template <class Stream>
asio::awaitable<HttpResponse> HttpSession<Stream>::Answer(HttpRequest exchange) {
    // Health blocks on nothing: answered here, it stays quick however busy the workers are.
    if (IsHealth(exchange)) {
        co_return _state.Router.Handle(exchange);
    }
    const bool admin = IsAdmin(exchange);
    // The request is moved into the closure because it runs on another thread. A throwing handler
    // is logged in full, while the client sees only a general error.
    auto handle = [&router = _state.Router, exchange = std::move(exchange)] {
        try {
            return router.Handle(exchange);
        } catch (const std::exception& e) {
            spdlog::error("Request failed: {}", e.what());
            return ApiRouter::Error(Core::ErrorStatus::Internal, "Internal error");
        }
    };
    // Operators have their own pool, so their requests do not queue behind player requests.
    co_return co_await RunBlocking(admin ? _state.AdminPool : _state.Pool, std::move(handle));
}

template <class Stream>
asio::awaitable<bool> HttpSession<Stream>::WriteAnswer(const HttpResponse& answer, unsigned version,
                                                       bool keepAlive, bool headOnly) {
    // Lives in the coroutine frame, as the asynchronous write refers to it until it completes.
    auto response = MakeResponse(answer, version, keepAlive);
    beast::error_code ec;
    // A fresh deadline: the one set before the read may have run out while a worker prepared the
    // answer.
    beast::get_lowest_layer(_stream).expires_after(IdleTimeout);
    if (headOnly) {
        // The answer to HEAD: the header a GET would get, Content-Length included, no body.
        http::response_serializer<http::string_body> serializer(response);
        co_await http::async_write_header(_stream, serializer, asio::redirect_error(asio::use_awaitable, ec));
    } else {
        co_await http::async_write(_stream, response, asio::redirect_error(asio::use_awaitable, ec));
    }
    co_return !ec;
}

template <class Stream>
asio::awaitable<void> HttpSession<Stream>::DrainUnreadBody() {
    // Small: many refused requests may be draining at once.
    std::vector<char> scratch(8 * 1024);
    std::size_t total = 0;
    beast::error_code ec;
    beast::get_lowest_layer(_stream).expires_after(std::chrono::seconds(2));
    // Ends at an error, the two-second deadline or four times the body limit, whichever comes
    // first. With the 2 MiB the refusal names, that is 8 MiB, or 1024 full reads.
    while (total < 4 * Core::Limits::MaxBodyBytes) {
        std::size_t n = co_await _stream.async_read_some(asio::buffer(scratch),
                                                         asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            break;
        }
        total += n;
    }
}

template <class Stream>
asio::awaitable<void> HttpSession<Stream>::Upgrade(http::request<http::string_body> request) {
    if (PathOf(request.target()) != "/v1/listen") {
        auto answer = ApiRouter::Error(Core::ErrorStatus::NotFound, "WebSocket is served on /v1/listen");
        co_await WriteAnswer(answer, request.version(), false);
        Close();
        co_return;
    }
    std::string authorization(request[http::field::authorization]);
    // The closure owns a copy of the header text, since it runs on a worker thread; checking the
    // token there keeps the I/O thread free.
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
    // Comes after authentication because places are counted per player. No refusal may follow it
    // here, as nothing below gives the place back except the WebSocket session.
    if (!_state.Hub.ReserveSocket(*user, _state.Options.Limits.MaxListenSocketsPerPlayer)) {
        auto answer = ApiRouter::Error(Core::ErrorStatus::ResourceExhausted,
                                       "Too many listen connections for this player");
        answer.Headers.emplace_back("Retry-After", "5");
        co_await WriteAnswer(answer, request.version(), false);
        Close();
        co_return;
    }
    spdlog::debug("GET /v1/listen 101");
    _upgraded = true;
    // Taken off the list before the stream is moved, since the stop callback acts on this
    // session's stream.
    _state.Sessions.Remove(_registration);
    // The session gives the player's place back, however it ends.
    auto session =
        std::make_shared<WebSocketSession<Stream>>(std::move(_stream), _state, *user, std::move(_slot));
    co_await session->Run(std::move(request));
}

template <class Stream>
void HttpSession<Stream>::Close() {
    // Errors are ignored, as the client may have closed first.
    beast::error_code ignored;
    beast::get_lowest_layer(_stream).socket().shutdown(tcp::socket::shutdown_send, ignored);
    beast::get_lowest_layer(_stream).close();
}

// The members are defined in this source file, so a further stream type needs its own line here
// and in the header to link.
template class HttpSession<PlainStream>;
template class HttpSession<TlsStream>;

}  // namespace Whitmoor::Server::Api
