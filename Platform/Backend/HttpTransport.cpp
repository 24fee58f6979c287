/*
 * Sends HTTP/1.1 requests over plain or TLS connections and keeps a few connections per server for
 * reuse. Send may be called from other threads: it posts to the network thread, which registers
 * the request in InFlight and starts the Run coroutine for it. Run takes an idle connection or
 * opens one, writes, reads, parks the connection again and reports through Finish. Shutdown ends
 * the requests still in flight from the same thread, so Run looks at Finished each time it resumes
 * from network work. Whichever side calls Finish first delivers the outcome, and the other call
 * does nothing.
 */
#include "Platform/Backend/HttpTransport.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <exception>
#include <future>
#include <unordered_map>

#include <spdlog/spdlog.h>

#include "Platform/Backend/BeastPch.h"
#include "Platform/Backend/NetworkThread.h"
#include "Platform/Backend/TlsClientContext.h"

namespace Whitmoor::Platform::Backend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t MaxIdlePerServer = 4;
// The server drops idle connections after a minute; ours are retired well before that.
constexpr auto IdleLifetime = std::chrono::seconds(20);
// 32 MiB, or 33554432 bytes. A longer body makes the read fail, and the request ends with an
// "answer" error.
constexpr std::uint64_t MaxResponseBytes = 32ull * 1024 * 1024;

// Decides whether Run may send a request a second time after a kept connection fails. POST is not
// in the list, so a POST is sent once at most.
bool IsIdempotent(const std::string& method) {
    return method == "GET" || method == "PUT" || method == "DELETE" || method == "PATCH";
}

// One connection to one server, plain or TLS, with its read buffer.
struct Connection {
    // Connect fills one of these two, depending on the server's scheme. Until the name is resolved
    // both are null, so Lowest gives null and Cancel does nothing.
    std::unique_ptr<beast::tcp_stream> Plain;
    std::unique_ptr<beast::ssl_stream<beast::tcp_stream>> Secure;
    // Stays with the connection between requests, because a read may take in more bytes than the
    // response it parses.
    beast::flat_buffer Buffer;
    std::chrono::steady_clock::time_point IdleSince;

    beast::tcp_stream* Lowest() {
        if (Secure) {
            return &beast::get_lowest_layer(*Secure);
        }
        return Plain.get();
    }
    void Cancel() {
        if (auto* lowest = Lowest()) {
            lowest->close();
        }
    }
};

// A kept connection the server has closed (a restart, its idle timeout) shows an end of stream,
// or a TLS close alert, waiting to be read: such a connection is not reused. Looking costs one
// non-blocking peek and saves sending a request that is not safe to repeat into a dead socket.
bool LooksAlive(Connection& connection) {
    auto& socket = connection.Lowest()->socket();
    if (!socket.is_open()) {
        return false;
    }
    char byte = 0;
    // MSG_PEEK leaves the byte in place for the real reader, and MSG_DONTWAIT keeps the network
    // thread from blocking.
    const auto received = ::recv(socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // Only "nothing to read yet" counts as alive. A result of 0 is the end of the stream, and 1
    // means bytes are waiting although no request is outstanding.
    return received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// Makes an awaited operation store its error in ec instead of throwing. The token refers to ec,
// which must live until the operation ends.
auto Redirect(beast::error_code& ec) {
    return asio::redirect_error(asio::use_awaitable, ec);
}

std::string Describe(const ServerAddress& server, const char* stage, const beast::error_code& ec) {
    if (ec == beast::error::timeout) {
        return "The server at " + server.Url() + " did not answer in time (" + stage + ")";
    }
    return "Could not reach the server at " + server.Url() + " (" + stage + "): " + ec.message();
}

// The message is taken by reference and left intact, which lets Run send the same one again on its
// second attempt.
template <class Stream>
asio::awaitable<beast::error_code> Write(Stream& stream, http::request<http::string_body>& message) {
    beast::error_code ec;
    co_await http::async_write(stream, message, Redirect(ec));
    co_return ec;
}

template <class Stream>
asio::awaitable<beast::error_code> Read(Stream& stream, beast::flat_buffer& buffer,
                                        http::response_parser<http::string_body>& parser) {
    beast::error_code ec;
    co_await http::async_read(stream, buffer, parser, Redirect(ec));
    co_return ec;
}

}  // namespace

struct HttpTransport::Impl : std::enable_shared_from_this<Impl> {
    // Shared by Run and Shutdown, so it outlives the entry in InFlight.
    struct Pending {
        std::function<void(HttpOutcome)> Done;
        // Points at the connection Run owns, so that Shutdown can close it. Run must clear or
        // replace it before that connection is parked or destroyed and other work gets a turn.
        Connection* Active = nullptr;
        bool Finished = false;
    };

    Impl(std::shared_ptr<NetworkThread> network, const BackendSettings& settings)
        : Network(std::move(network)), Timeout(settings.RequestTimeout) {
        ConfigureClientTls(Tls, settings.TlsCaFile);
    }

    std::shared_ptr<NetworkThread> Network;
    std::chrono::milliseconds Timeout;
    asio::ssl::context Tls{asio::ssl::context::tls_client};
    // Read by Send on the caller's thread, hence atomic. Stopped is its counterpart for the
    // network thread.
    std::atomic<bool> ShutdownRequested{false};
    // Everything below belongs to the network thread.
    bool Stopped = false;
    // Keyed by the server's origin key; each list runs from the longest idle at the front to the
    // most recent at the back.
    std::unordered_map<std::string, std::deque<std::unique_ptr<Connection>>> Idle;
    std::unordered_map<std::uint64_t, std::shared_ptr<Pending>> InFlight;
    std::uint64_t NextId = 1;

    static void Finish(Pending& pending, HttpOutcome outcome) {
        if (pending.Finished) {
            return;
        }
        // Marked before the callback runs, so a second Finish for this request returns early even
        // if the callback itself leads to it.
        pending.Finished = true;
        auto done = std::move(pending.Done);
        // A callback that throws a standard exception must not end Shutdown's loop before the
        // other requests have had their answer.
        try {
            done(std::move(outcome));
        } catch (const std::exception& e) {
            spdlog::error("A request's completion failed: {}", e.what());
        }
    }

    std::unique_ptr<Connection> TakeIdle(const std::string& key) {
        auto it = Idle.find(key);
        if (it == Idle.end()) {
            return nullptr;
        }
        const auto now = std::chrono::steady_clock::now();
        auto& list = it->second;
        // Takes the most recently used first. Connections that are too old or closed are destroyed
        // on the way: if the newest has been idle for 25 seconds, the older ones behind it fail
        // the test too, and the list ends up empty.
        while (!list.empty()) {
            auto connection = std::move(list.back());
            list.pop_back();
            if (now - connection->IdleSince <= IdleLifetime && LooksAlive(*connection)) {
                return connection;
            }
        }
        return nullptr;
    }

    void PutIdle(const std::string& key, std::unique_ptr<Connection> connection) {
        auto& list = Idle[key];
        connection->IdleSince = std::chrono::steady_clock::now();
        list.push_back(std::move(connection));
        // The longest idle goes first: a fifth connection pushes out the one at the front.
        while (list.size() > MaxIdlePerServer) {
            list.pop_front();
        }
    }

    asio::awaitable<beast::error_code> Connect(const ServerAddress& server, Connection& connection) {
        beast::error_code ec;
        tcp::resolver resolver(Network->Context());
        auto endpoints =
            co_await resolver.async_resolve(server.Host(), std::to_string(server.Port()), Redirect(ec));
        if (ec) {
            co_return ec;
        }
        if (server.Tls()) {
            connection.Secure =
                std::make_unique<beast::ssl_stream<beast::tcp_stream>>(Network->Context(), Tls);
        } else {
            connection.Plain = std::make_unique<beast::tcp_stream>(Network->Context());
        }
        auto& lowest = *connection.Lowest();
        // One deadline covers both the TCP connect and the TLS handshake, as nothing resets it in
        // between.
        lowest.expires_after(Timeout);
        co_await lowest.async_connect(endpoints, Redirect(ec));
        if (ec) {
            co_return ec;
        }
        beast::error_code ignored;
        // Without it, requests that follow each other wait for delayed acknowledgements.
        lowest.socket().set_option(tcp::no_delay(true), ignored);
        if (server.Tls()) {
            // Names the host in the TLS handshake, so that a server with several certificates can
            // pick the right one. It has to be set before the handshake starts.
            if (SSL_set_tlsext_host_name(connection.Secure->native_handle(), server.Host().c_str()) != 1) {
                co_return beast::error_code(static_cast<int>(::ERR_get_error()),
                                            asio::error::get_ssl_category());
            }
            // Ties the certificate to the host asked for; a certificate issued for another name
            // does not match.
            connection.Secure->set_verify_callback(asio::ssl::host_name_verification(server.Host()));
            co_await connection.Secure->async_handshake(asio::ssl::stream_base::client, Redirect(ec));
        }
        co_return ec;
    }

    // Parameters are taken by value because the coroutine runs on after Send's posted handler has
    // returned.
    asio::awaitable<void> Run(ServerAddress server, HttpRequest request, std::shared_ptr<Pending> pending,
                              std::uint64_t id) {
        // Holds the Impl until the coroutine ends, even if the HttpTransport is destroyed while it
        // waits.
        auto self = shared_from_this();
        http::request<http::string_body> message;
        const auto verb = http::string_to_verb(request.Method);
        if (verb == http::verb::unknown) {
            InFlight.erase(id);
            Finish(*pending, HttpOutcome{false, "Unknown HTTP method " + request.Method, 0, {}});
            co_return;
        }
        message.method(verb);
        message.target(request.Target);
        message.version(11);
        message.set(http::field::host, server.HostHeader());
        message.set(http::field::user_agent, "whitmoor-client");
        message.set(http::field::accept, "application/json");
        if (!request.Authorization.empty()) {
            message.set(http::field::authorization, request.Authorization);
        }
        if (!request.Body.empty()) {
            message.set(http::field::content_type, "application/json");
            message.body() = std::move(request.Body);
        }
        message.keep_alive(true);
        // Sets the length header from the body, so it has to come after the body is in place.
        message.prepare_payload();

        const bool idempotent = IsIdempotent(request.Method);
        std::string failure;
        // The second round is only for a kept connection that turned out to be dead. Any other
        // failure leaves the loop at once.
        for (int attempt = 0; attempt < 2 && !pending->Finished; ++attempt) {
            // After a retry, Active still holds the old address. Nothing is awaited until it is
            // set again below, so Shutdown cannot see it in between.
            auto connection = TakeIdle(server.OriginKey());
            const bool reused = connection != nullptr;
            if (!connection) {
                connection = std::make_unique<Connection>();
                pending->Active = connection.get();
                auto ec = co_await Connect(server, *connection);
                // Shutdown may have run during the wait. It has already delivered the outcome, so
                // ec no longer matters.
                if (pending->Finished) {
                    break;
                }
                if (ec) {
                    failure = Describe(server, "connect", ec);
                    break;
                }
            }
            pending->Active = connection.get();
            // Starts a fresh deadline for this attempt, which the write and the read of the answer
            // share.
            connection->Lowest()->expires_after(Timeout);
            // Plain if/else: GCC 12 miscompiles co_await inside a conditional expression.
            beast::error_code ec;
            if (connection->Secure) {
                ec = co_await Write(*connection->Secure, message);
            } else {
                ec = co_await Write(*connection->Plain, message);
            }
            if (pending->Finished) {
                break;
            }
            if (ec) {
                if (reused && idempotent && attempt == 0) {
                    continue;  // the server had closed the kept connection
                }
                failure = Describe(server, "send", ec);
                break;
            }
            http::response_parser<http::string_body> parser;
            parser.body_limit(MaxResponseBytes);
            if (connection->Secure) {
                ec = co_await Read(*connection->Secure, connection->Buffer, parser);
            } else {
                ec = co_await Read(*connection->Plain, connection->Buffer, parser);
            }
            if (pending->Finished) {
                break;
            }
            if (ec) {
                // Repeated only if no byte of an answer arrived. Once part of one has been read,
                // the server has handled the request and the error is reported.
                if (reused && idempotent && attempt == 0 && !parser.got_some()) {
                    continue;
                }
                failure = Describe(server, "answer", ec);
                break;
            }
            pending->Active = nullptr;
            auto response = parser.release();
            HttpOutcome outcome;
            outcome.Status = static_cast<int>(response.result_int());
            outcome.Body = std::move(response.body());
            // A connection that is not parked closes when its owner goes out of scope.
            if (response.keep_alive() && !Stopped) {
                // Lifts this request's deadline before the connection is parked; the next request
                // sets its own.
                connection->Lowest()->expires_never();
                PutIdle(server.OriginKey(), std::move(connection));
            }
            InFlight.erase(id);
            Finish(*pending, std::move(outcome));
            co_return;
        }
        // Every break ends up here. After a Shutdown the id is already gone and Finish returns at
        // once, so the callback does not run twice.
        pending->Active = nullptr;
        InFlight.erase(id);
        Finish(*pending,
               HttpOutcome{false, failure.empty() ? "The request was not answered" : failure, 0, {}});
    }
};

// Run and the posted handlers share ownership of the Impl, so work under way does not depend on
// this object's lifetime.
HttpTransport::HttpTransport(std::shared_ptr<NetworkThread> network, const BackendSettings& settings)
    : _impl(std::make_shared<Impl>(std::move(network), settings)) {}

HttpTransport::~HttpTransport() = default;

void HttpTransport::Send(const ServerAddress& server, HttpRequest request,
                         std::function<void(HttpOutcome)> done) {
    if (_impl->ShutdownRequested) {
        // The callback runs on the caller's thread here; otherwise it runs on the network thread.
        done(HttpOutcome{true, {}, 0, {}});
        return;
    }
    _impl->Network->Post(
        [impl = _impl, server, request = std::move(request), done = std::move(done)]() mutable {
            // Catches a request that passed the first check before Shutdown began but reached the
            // network thread after it had stopped the transport.
            if (impl->Stopped) {
                done(HttpOutcome{true, {}, 0, {}});
                return;
            }
            auto pending = std::make_shared<Impl::Pending>();
            pending->Done = std::move(done);
            const auto id = impl->NextId++;
            // Registered before the coroutine starts, since Run erases the id when it ends.
            impl->InFlight.emplace(id, pending);
            asio::co_spawn(impl->Network->Context(), impl->Run(server, std::move(request), pending, id),
                           asio::detached);
        });
}

void HttpTransport::Shutdown() {
    _impl->ShutdownRequested = true;
    std::promise<void> done;
    auto finished = done.get_future();
    // The handler refers to the local promise, which stays valid only because this function waits
    // below until the handler has set it.
    _impl->Network->Post([impl = _impl, &done] {
        impl->Stopped = true;
        // Works on a moved copy, so a callback that leads back to InFlight cannot disturb the
        // loop.
        auto inFlight = std::move(impl->InFlight);
        impl->InFlight.clear();
        for (auto& [id, pending] : inFlight) {
            if (pending->Active != nullptr) {
                // Closing the socket makes the awaited operation fail, which wakes Run so that it
                // can see Finished and end.
                pending->Active->Cancel();
            }
            Impl::Finish(*pending, HttpOutcome{true, {}, 0, {}});
        }
        impl->Idle.clear();
        done.set_value();
    });
    finished.wait();
}

}  // namespace Whitmoor::Platform::Backend
