// whitmoor-bench-server: opens many WebSocket listeners and HTTP writers on loopback against a
// server in this process and reports write-to-snapshot latency (p50, p99) and writes per second,
// for the SQLite store and, when a PostgreSQL connection is given, for that store too.
#include <utility>
// <utility> before Asio: Boost 1.74 forgets it.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "Server/Access/ICollectionRule.h"
#include "Server/Api/WhitmoorServer.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

namespace {

// Lets the driver write and listen to "bench" documents freely.
class OpenRule : public Whitmoor::Server::Access::ICollectionRule {
public:
    using Decision = Whitmoor::Server::Access::AccessDecision;
    Decision CanRead(const Whitmoor::Server::Access::ReadRequest&) const override {
        return Decision::Allow();
    }
    Decision CanWrite(const Whitmoor::Server::Access::WriteRequest&) const override {
        return Decision::Allow();
    }
};

// Only differences between two readings mean anything, since a steady clock has no calendar date.
// Writer stores a reading in the document and Listener subtracts it from its own; that works
// because both run in this process, and changes to the system's wall clock don't disturb it.
std::int64_t NowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Passed by value to Writer and Listener, so each coroutine frame holds its own copy.
// WritesPerDocument also tells a listener which version is the last one to wait for.
struct Scenario {
    std::string Name;
    int Documents = 1;
    int ListenersPerDocument = 6;
    int WritesPerDocument = 500;
    double RatePerDocument = 0;  // writes per second per document; 0: as fast as each writer can
};

// Collected by every listener; read once all have finished.
struct Results {
    std::mutex Mutex;
    std::vector<double> LatencyMs;
    // Counts jumps, not missed versions: going from 3 to 6 adds one.
    std::atomic<std::int64_t> Gaps{0};
    std::atomic<int> ListenersDone{0};
    void Add(double ms) {
        std::lock_guard lock(Mutex);
        LatencyMs.push_back(ms);
    }
};

// Sends its writes one after another over one connection, waiting for each answer before the next
// request, so a document never has two writes in flight. The strings are taken by value because
// the coroutine outlives the expression that spawned it. An exception ends the coroutine and
// reaches the completion handler given to co_spawn.
asio::awaitable<void> Writer(tcp::endpoint endpoint, std::string token, std::string path, Scenario scenario) {
    auto executor = co_await asio::this_coro::executor;
    beast::tcp_stream stream(executor);
    co_await stream.async_connect(endpoint, asio::use_awaitable);
    // Without this, small requests could be held back by Nagle's algorithm and the delay would
    // show up as latency.
    stream.socket().set_option(tcp::no_delay(true));
    beast::flat_buffer buffer;
    asio::steady_timer pace(executor);
    auto start = Clock::now();
    for (int n = 1; n <= scenario.WritesPerDocument; ++n) {
        if (scenario.RatePerDocument > 0) {
            // Each deadline is counted from start, not from the previous write, so a slow write
            // doesn't shift the later ones. At 20 writes per second, n = 3 is due 150000
            // microseconds after start. A deadline already past completes at once, so a late
            // writer catches up.
            pace.expires_at(start + std::chrono::microseconds(
                                        static_cast<std::int64_t>(n * 1e6 / scenario.RatePerDocument)));
            co_await pace.async_wait(asio::use_awaitable);
        }
        http::request<http::string_body> request{http::verb::put, "/v1/documents/" + path, 11};
        request.set(http::field::host, "127.0.0.1");
        request.set(http::field::authorization, "Bearer " + token);
        // sentAt is read after the pacing wait and before the request is sent, so the latency
        // covers the request's way to the server, the write and the delivery to the listener, but
        // not a late start.
        request.body() =
            Json{{"data", {{"n", n}, {"sentAt", NowNanos()}, {"pad", std::string(200, 'x')}}}}.dump();
        // Sets the length header from the body, so it has to come after the body is filled in.
        request.prepare_payload();
        co_await http::async_write(stream, request, asio::use_awaitable);
        http::response<http::string_body> response;
        co_await http::async_read(stream, buffer, response, asio::use_awaitable);
        if (response.result_int() != 200) {
            throw std::runtime_error("write failed: " + response.body());
        }
    }
}

// Follows one document until it has seen the version of the last write. This counts on the path
// being new, with versions going up by one per write: with 100 writes, the loop ends at version
// 100. The first snapshot only marks the listener as ready; the later ones give a latency sample
// each.
asio::awaitable<void> Listener(tcp::endpoint endpoint, std::string token, std::string path, Scenario scenario,
                               Results& results, std::shared_ptr<std::atomic<int>> ready) {
    auto executor = co_await asio::this_coro::executor;
    websocket::stream<beast::tcp_stream> ws(executor);
    co_await beast::get_lowest_layer(ws).async_connect(endpoint, asio::use_awaitable);
    beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true));
    // The decorator adds the header to the upgrade request, so it must be set before the
    // handshake. It keeps its own copy of the token.
    ws.set_option(websocket::stream_base::decorator([token](websocket::request_type& request) {
        request.set(http::field::authorization, "Bearer " + token);
    }));
    co_await ws.async_handshake("127.0.0.1", "/v1/listen", asio::use_awaitable);
    std::string listen = Json{{"op", "listen"}, {"id", 1}, {"path", path}}.dump();
    co_await ws.async_write(asio::buffer(listen), asio::use_awaitable);
    beast::flat_buffer buffer;
    // Below zero means no snapshot has come yet.
    std::int64_t last = -1;
    while (last < scenario.WritesPerDocument) {
        // async_read appends to the buffer; without the clear, the parser would get the old
        // message and the new one joined together.
        buffer.clear();
        co_await ws.async_read(buffer, asio::use_awaitable);
        // Taken before parsing, so the driver's own JSON work isn't counted as latency.
        std::int64_t received = NowNanos();
        Json message = Json::parse(beast::buffers_to_string(buffer.data()));
        if (message.value("op", "") == "error") {
            throw std::runtime_error("listen refused: " + message.dump());
        }
        if (message.value("op", "") != "snapshot") {
            continue;
        }
        std::int64_t version = message["version"].get<std::int64_t>();
        if (last < 0) {
            // This snapshot shows the state before the writes, so its data isn't read and it gives
            // no sample.
            ++*ready;  // the first snapshot: this listener is in place
        } else {
            if (version != last + 1) {
                ++results.Gaps;
            }
            // Nanoseconds to milliseconds: a difference of 2500000 becomes 2.5.
            results.Add(static_cast<double>(received - message["data"]["sentAt"].get<std::int64_t>()) / 1e6);
        }
        last = version;
    }
    ++results.ListenersDone;
    beast::get_lowest_layer(ws).close();
}

// Sorts the caller's vector in place and takes the element at the rounded-down rank, without
// interpolation. For 100 values, p = 0.99 gives 0.99 * 99 = 98.01, so index 98. An empty vector
// gives 0.
double Percentile(std::vector<double>& values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[index];
}

// Runs one scenario in a fixed order: listeners are spawned, the pool starts, every listener gets
// its first snapshot, the writers run, the listeners catch up, and the pool is stopped and joined
// before the figures are read.
void RunScenario(std::uint16_t port, const std::string& token, const std::string& storeName,
                 const Scenario& scenario, int threads) {
    asio::io_context io;
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    Results results;
    auto ready = std::make_shared<std::atomic<int>>(0);
    // The random number keeps paths apart between scenarios on the same server, so a listener
    // doesn't normally meet versions left by an earlier one. The "bench" part is the name RunStore
    // registers OpenRule under.
    std::string prefix = fmt::format("bench/run{}", std::random_device{}() % 1000000);
    std::vector<std::string> paths;
    for (int d = 0; d < scenario.Documents; ++d) {
        paths.push_back(fmt::format("{}-{}", prefix, d));
    }
    auto fail = [](std::exception_ptr error) {
        if (error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                spdlog::error("bench connection failed: {}", e.what());
                std::exit(1);  // figures from a half-failed run would mislead
            }
        }
    };
    for (const auto& path : paths) {
        for (int l = 0; l < scenario.ListenersPerDocument; ++l) {
            // This only queues the coroutine; it starts once a pool thread runs io. The strand
            // keeps one connection's handlers from running at the same time on two threads.
            asio::co_spawn(asio::make_strand(io), Listener(endpoint, token, path, scenario, results, ready),
                           fail);
        }
    }
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) {
        pool.emplace_back([&io] {
            // Keeps run() from returning when there is briefly nothing to do, so the threads leave
            // only after io.stop().
            auto guard = asio::make_work_guard(io);
            io.run();
        });
    }
    const int listeners = scenario.Documents * scenario.ListenersPerDocument;
    // Writers must not start earlier: a listener that joined in the middle would take a later
    // version as its first snapshot and lose samples. The count is over all documents, so 50
    // documents with 6 listeners wait for 300.
    while (*ready < listeners) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    auto started = Clock::now();
    std::atomic<int> writersDone{0};
    for (const auto& path : paths) {
        asio::co_spawn(asio::make_strand(io), Writer(endpoint, token, path, scenario),
                       [&](std::exception_ptr error) {
                           fail(error);
                           ++writersDone;
                       });
    }
    while (writersDone < scenario.Documents) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Taken before the wait for the listeners, so the write rate covers the writers alone,
    // including their connecting.
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    // A listener that misses the last version would otherwise hold up the run for good. After 30
    // seconds the rest are reported as unfinished.
    auto deadline = Clock::now() + std::chrono::seconds(30);
    while (results.ListenersDone < listeners && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    io.stop();
    for (auto& thread : pool) {
        thread.join();
    }
    std::vector<double> latencies;
    {
        std::lock_guard lock(results.Mutex);
        latencies = results.LatencyMs;
    }
    const double writes = static_cast<double>(scenario.Documents) * scenario.WritesPerDocument;
    fmt::print(
        "{:<11} {:<26} {:>5} docs x {:>2} listeners {:>8.0f} writes {:>9.0f} writes/s  p50 {:>7.2f} ms  p99 "
        "{:>7.2f} ms  gaps {}  unfinished listeners {}\n",
        storeName, scenario.Name, scenario.Documents, scenario.ListenersPerDocument, writes, writes / seconds,
        Percentile(latencies, 0.50), Percentile(latencies, 0.99), results.Gaps.load(),
        listeners - results.ListenersDone.load());
    std::fflush(stdout);
}

// Starts one server on the given store and runs the scenarios against it in turn. An empty
// storeUrl selects a SQLite file in a new temporary folder.
void RunStore(const std::string& storeName, const std::string& storeUrl,
              const std::vector<Scenario>& scenarios, int threads) {
    auto folder =
        std::filesystem::temp_directory_path() / fmt::format("whitmoor-bench-{}", std::random_device{}());
    Whitmoor::Server::Core::ServerConfig config;
    // Port 0 lets the system pick a free port; the one to connect to is what Start returns.
    config.Port = 0;
    config.DataFolder = folder;
    config.StoreUrl = storeUrl.empty() ? "sqlite:" + (folder / "bench.db").string() : storeUrl;
    config.IoThreads = 4;
    config.WorkerThreads = 64;
    config.ResolveDefaults();
    {
        // The inner block destroys the server before the folder with its files is removed.
        Whitmoor::Server::Api::WhitmoorServer server(config);
        server.Access().AddRule("bench", std::make_shared<OpenRule>());
        std::uint16_t port = server.Start();
        // Used for blocking calls only, so it is never run; RunScenario has its own context.
        asio::io_context io;
        // A token for the driver: one anonymous user, signed in over HTTP like any client.
        beast::tcp_stream stream(io);
        stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        http::request<http::string_body> request{http::verb::post, "/v1/auth/anonymous", 11};
        request.set(http::field::host, "127.0.0.1");
        request.prepare_payload();
        http::write(stream, request);
        beast::flat_buffer buffer;
        http::response<http::string_body> response;
        http::read(stream, buffer, response);
        std::string token = Json::parse(response.body())["token"].get<std::string>();
        for (const auto& scenario : scenarios) {
            RunScenario(port, token, storeName, scenario, threads);
        }
    }
    // With an error code, a failed removal leaves a temporary folder behind but doesn't throw.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "whitmoor-bench-server: listener latency and write throughput of whitmoor-server on loopback"};
    std::string postgres;
    int documents = 50;
    int writes = 200;
    int threads = 4;
    app.add_option("--postgres", postgres, "PostgreSQL connection string (default WHITMOOR_TEST_POSTGRES)");
    app.add_option("--documents", documents, "documents written at once in the load scenario");
    app.add_option("--writes", writes, "writes per document in the load scenario");
    app.add_option("--threads", threads, "driver threads");
    CLI11_PARSE(app, argc, argv);
    spdlog::set_level(spdlog::level::warn);
    // The option wins; the environment variable is read only when none was given.
    if (postgres.empty()) {
        if (const char* env = std::getenv("WHITMOOR_TEST_POSTGRES")) {
            postgres = env;
        }
    }
    // The fields are name, documents, listeners, writes and rate. The paced runs last about 100 /
    // 20 = 5 and 300 / 100 = 3 seconds. The last has no pacing, and with the defaults makes 50 *
    // 200 = 10000 writes.
    const std::vector<Scenario> scenarios = {
        {"idle, 20 writes/s", 1, 6, 100, 20},
        {"100 writes/s to one doc", 1, 6, 300, 100},
        {"load, concurrent writers", documents, 6, writes, 0},
    };
    RunStore("sqlite", "", scenarios, threads);
    if (!postgres.empty()) {
        RunStore("postgresql", postgres, scenarios, threads);
    } else {
        fmt::print("postgresql: skipped (no --postgres and no WHITMOOR_TEST_POSTGRES)\n");
    }
    return 0;
}
