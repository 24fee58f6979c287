/*
 * Listens on one TCP port and hands each accepted socket to an HTTP session, plain or TLS, while
 * holding the number of open sockets to a cap. Start binds the port, queues the accept and trim
 * loops on one io_context, then starts the threads that run it. Listener and sessions share their
 * counters and worker pools through NetworkState. The calls go Start, WaitForStopRequest, which
 * blocks until a signal or RequestStop, then Stop, which winds down the I/O threads before the
 * worker pools.
 */
#include "Server/Api/BeastPch.h"
// The precompiled header above comes first on purpose.
#include "Server/Api/HttpServer.h"

#include <spdlog/spdlog.h>
#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Server/Api/HttpSession.h"
#include "Server/Api/NetworkState.h"
#include "Server/Core/FreedMemory.h"

namespace Whitmoor::Server::Api {

namespace {

// How long Stop lets the I/O threads run out of work by themselves before it halts the io_context.
constexpr auto StopDeadline = std::chrono::seconds(10);
// How often freed memory is looked at, and how much of it is worth handing back.
constexpr auto TrimInterval = std::chrono::seconds(2);
constexpr std::size_t TrimAtLeast = 16 * 1024 * 1024;
// File descriptors kept for what is not a client socket: the store's connections and files,
// storage reads, logs.
constexpr rlim_t FdsForTheRest = 256;

// Raises the process's file-descriptor limit as far as it may go, and returns how many client
// sockets (served and reserved together) fit below it.
int SocketsBelowFdLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        // Limit unknown: a number so large that the configured maximum decides, yet one that still
        // fits an int.
        return 1 << 30;
    }
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        // An unlimited hard limit is not asked for as such: the soft limit goes to 1048576, or
        // stays where it is if already higher.
        raised.rlim_cur =
            limit.rlim_max == RLIM_INFINITY ? std::max<rlim_t>(limit.rlim_cur, 1 << 20) : limit.rlim_max;
        // If the raise is refused, limit keeps the old values, so the count below rests on what is
        // really in force.
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    if (limit.rlim_cur == RLIM_INFINITY) {
        return 1 << 30;
    }
    // A limit of 1024 leaves 768 sockets. At 512 or less, taking off 256 would leave too few or
    // none, so half is used: 400 gives 200.
    return limit.rlim_cur > FdsForTheRest * 2 ? static_cast<int>(limit.rlim_cur - FdsForTheRest)
                                              : static_cast<int>(limit.rlim_cur / 2);
}

}  // namespace

// The listener: accepts on its strand, counts each socket against the cap, and starts its session.
struct HttpServer::Impl {
    Impl(HttpServerOptions options, ApiRouter& router, ListenHub& hub, DocumentService& documents)
        : Options(std::move(options)),
          State(Options, router, hub, documents),
          AcceptStrand(asio::make_strand(Io)),
          Acceptor(AcceptStrand),
          Signals(Io),
          TrimTimer(Io) {}

    // Hands freed memory back to the system now and then, on an operator thread (the trim takes
    // the allocator's locks); stopped by cancelling the timer.
    asio::awaitable<void> TrimLoop() {
        while (true) {
            TrimTimer.expires_after(TrimInterval);
            beast::error_code ec;
            co_await TrimTimer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            // Cancelled by Stop. The loop has to end, since a pending timer wait would keep the
            // io_context from running out of work.
            if (ec) {
                break;
            }
            asio::post(State.AdminPool, [] { Core::FreedMemory::Return(TrimAtLeast); });
        }
    }

    asio::awaitable<void> AcceptLoop() {
        const int reserve = std::max(0, Options.Limits.ReservedConnections);
        auto lastRefusalLog = std::chrono::steady_clock::time_point();
        while (true) {
            // A strand per socket: several threads run Io, but handlers on one socket's executor
            // never run at the same time.
            tcp::socket socket(asio::make_strand(Io));
            beast::error_code ec;
            co_await Acceptor.async_accept(socket, asio::redirect_error(asio::use_awaitable, ec));
            if (ec) {
                // The acceptor was closed by Stop, so the loop ends; any other error is logged and
                // accepting goes on after a short pause.
                if (!Acceptor.is_open() || ec == asio::error::operation_aborted) {
                    break;
                }
                spdlog::warn("Accept failed: {}", ec.message());
                asio::steady_timer pause(Io, std::chrono::milliseconds(50));  // e.g. out of file descriptors
                co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
                continue;
            }
            // The count includes the newcomer. With a maximum of 100 and 8 reserved, and no idle
            // session to evict, sockets 101 to 108 are served as reserved and the 109th is closed.
            int open = ++State.OpenSockets;
            // At the cap: the session idle longest goes, and the newcomer takes its place.
            if (open > State.MaxConnections && State.Idle.EvictOldest()) {
                // Only the local figure changes, so the newcomer counts as an ordinary connection,
                // not a reserved one.
                open = State.MaxConnections;
            }
            if (open > State.MaxConnections + reserve) {
                // Closed at once, so the file descriptor is back before the next accept.
                --State.OpenSockets;
                socket.close(ec);
                auto now = std::chrono::steady_clock::now();
                // At most one warning in 10 seconds, however many sockets are turned away.
                if (now - lastRefusalLog > std::chrono::seconds(10)) {
                    lastRefusalLog = now;
                    spdlog::warn("At the connection limit ({} and {} reserved): closing new sockets",
                                 State.MaxConnections, reserve);
                }
                continue;
            }
            SocketSlot slot(State);
            const bool reserved = open > State.MaxConnections;
            socket.set_option(tcp::no_delay(true), ec);
            // Taken before the socket is moved into the session, because the session's coroutine
            // must be spawned on the socket's own strand.
            auto executor = socket.get_executor();
            if (Tls) {
                auto session = std::make_shared<HttpSession<TlsStream>>(
                    TlsStream(beast::tcp_stream(std::move(socket)), *Tls), State, std::move(slot), reserved);
                asio::co_spawn(executor, HttpSession<TlsStream>::Run(std::move(session)), asio::detached);
            } else {
                auto session = std::make_shared<HttpSession<PlainStream>>(
                    beast::tcp_stream(std::move(socket)), State, std::move(slot), reserved);
                asio::co_spawn(executor, HttpSession<PlainStream>::Run(std::move(session)), asio::detached);
            }
        }
    }

    HttpServerOptions Options;
    asio::io_context Io;
    // Declared after Options, which its constructor is given; members are initialised in
    // declaration order.
    NetworkState State;
    // The accept loop and the close in Stop run on this strand, never at once on two threads.
    asio::strand<asio::io_context::executor_type> AcceptStrand;
    tcp::acceptor Acceptor;
    asio::signal_set Signals;
    asio::steady_timer TrimTimer;
    // Set in Start when a certificate is configured; the accept loop picks the session type by it.
    std::optional<ssl::context> Tls;
    std::vector<std::thread> Threads;
    // Guards the flags and RunningThreads below; Changed is notified when they change.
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

// Throws if the certificate, the address or the listening fails. That happens before any thread
// starts and before Started is set, so a later Stop returns at once.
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
    // Health and admin must find a descriptor even when every served socket is taken.
    const int fit = SocketsBelowFdLimit() - std::max(0, impl.Options.Limits.ReservedConnections);
    if (fit < impl.State.MaxConnections) {
        impl.State.MaxConnections = std::max(1, fit);
        spdlog::info("Serving at most {} sockets at once: the file-descriptor limit allows no more",
                     impl.State.MaxConnections);
    }
    beast::error_code ec;
    auto address = asio::ip::make_address(impl.Options.Bind, ec);
    if (ec) {
        throw std::runtime_error("Invalid bind address " + impl.Options.Bind);
    }
    tcp::endpoint endpoint(address, impl.Options.Port);
    // Each step runs only if the one before it succeeded, so ec still holds the first failure for
    // the message. The address reuse option must be set before bind to have effect.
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
    // Read back from the socket, since a configured port of 0 lets the system choose one.
    impl.Port = impl.Acceptor.local_endpoint().port();
    Core::FreedMemory::Configure();
    // Both loops are queued before the threads start: run() returns as soon as it has no work, so
    // a thread started earlier could end at once.
    asio::co_spawn(impl.AcceptStrand, impl.AcceptLoop(), asio::detached);
    asio::co_spawn(impl.Io, impl.TrimLoop(), asio::detached);
    std::lock_guard lock(impl.Mutex);
    impl.Started = true;
    int threads = std::max(1, impl.Options.IoThreads);
    impl.RunningThreads = threads;
    for (int i = 0; i < threads; ++i) {
        impl.Threads.emplace_back([&impl] {
            impl.Io.run();
            std::lock_guard lock(impl.Mutex);
            // Counted so that Stop can wait with a deadline, which joining a thread does not
            // offer.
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

int HttpServer::OpenSockets() const {
    return _impl->State.OpenSockets.load();
}

std::size_t HttpServer::QueuedListenBytes() const {
    return _impl->State.QueuedListenBytes.load();
}

std::size_t HttpServer::BodyBytes() const {
    return _impl->State.BodyBytes.load();
}

// Returns when a stop is requested but does not stop anything itself; the caller does that. A
// request made before this call is not lost, as the flag is checked before waiting.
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

// Only raises the flag. The signal handler calls this on an I/O thread, which could not run Stop
// because Stop joins that very thread.
void HttpServer::RequestStop() {
    std::lock_guard lock(_impl->Mutex);
    _impl->StopRequested = true;
    _impl->Changed.notify_all();
}

void HttpServer::Stop() {
    auto& impl = *_impl;
    {
        std::lock_guard lock(impl.Mutex);
        // Nothing to wind down, or another call already took that on; a repeated call returns
        // without waiting for the first to finish.
        if (impl.Stopped || !impl.Started) {
            impl.Stopped = true;
            return;
        }
        impl.Stopped = true;
        impl.StopRequested = true;
        impl.Changed.notify_all();
    }
    // Closing completes the pending accept with an error, which ends AcceptLoop.
    asio::post(impl.AcceptStrand, [&impl] {
        beast::error_code ignored;
        impl.Acceptor.close(ignored);
    });
    asio::post(impl.Io, [&impl] {
        beast::error_code ignored;
        impl.Signals.cancel(ignored);
        impl.TrimTimer.cancel();
        impl.State.Sessions.StopAll();
    });
    {
        std::unique_lock lock(impl.Mutex);
        // The wait releases the mutex, which each thread needs to count itself out.
        if (!impl.Changed.wait_for(lock, StopDeadline, [&impl] { return impl.RunningThreads == 0; })) {
            spdlog::warn("Connections did not close in time; stopping anyway");
            // Makes run() return without handling the work still queued, so the joins below can
            // finish.
            impl.Io.stop();
        }
    }
    // Joined without holding the mutex, since a thread takes it on its way out.
    for (auto& thread : impl.Threads) {
        thread.join();
    }
    impl.Threads.clear();
    // Requests already handed to workers finish their store writes before the store goes away.
    impl.State.Pool.join();
    impl.State.AdminPool.join();
}

}  // namespace Whitmoor::Server::Api
