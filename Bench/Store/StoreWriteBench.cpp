// Durable write throughput with many concurrent writers, side by side: SQLite with
// synchronous=FULL and group commit, SQLite with synchronous=NORMAL and one commit per write,
// SQLite with a second store open on the file (another process), and PostgreSQL (with and without
// NOTIFY) when a connection string is given.
#include <fmt/format.h>
#include <CLI/CLI.hpp>
#include <pqxx/pqxx>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Server/Store/PostgresDocumentStore.h"
#include "Server/Store/SqliteDocumentStore.h"

namespace {

using namespace Whitmoor::Server::Store;
using Clock = std::chrono::steady_clock;

// MeasureFeedLatency leaves WritesPerSecond at 0, as it sends one write at a time and has no rate
// to report.
struct Figures {
    double WritesPerSecond = 0;
    double P50Millis = 0;
    double P99Millis = 0;
};

// Each writer sets its own document again and again (a match record of a few hundred bytes), so
// writers never conflict and the figure is the store's commit rate.
Figures Measure(const std::vector<IDocumentStore*>& stores, int writers, std::chrono::milliseconds duration) {
    Json record = Json::parse(R"({"phase":"Midday","day":1,"turn":0,"players":{}})");
    for (int p = 0; p < 6; ++p) {
        record["players"]["p" + std::to_string(p)] = {{"name", "player"}, {"isJoined", true}, {"order", p}};
    }
    std::atomic<bool> stop{false};
    // One list per writer, so samples are stored without a lock that would disturb the timing. The
    // outer vector gets its full size before the threads start and isn't resized, so their
    // references stay valid.
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(writers));
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int w = 0; w < writers; ++w) {
        // w is copied because the loop goes on changing it; the rest is captured by reference,
        // which holds since the threads are joined before the function returns.
        threads.emplace_back([&, w] {
            // A copy per thread, because each writer changes "turn" in its own record.
            auto data = record;
            auto& mine = latencies[static_cast<std::size_t>(w)];
            const std::string path = "matches/bench" + std::to_string(w);
            // Spreads writers evenly over the instances: with 64 writers and 2 stores, the even
            // ones use the first and the odd ones the second.
            IDocumentStore& store = *stores[static_cast<std::size_t>(w) % stores.size()];
            // stop is looked at between writes only, so a write under way is finished and counted.
            for (int i = 0; !stop; ++i) {
                data["turn"] = i;
                const auto begin = Clock::now();
                store.Write({WriteOp::Kind::Set, path, data, std::nullopt});
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
            }
        });
    }
    std::this_thread::sleep_for(duration);
    stop = true;
    for (auto& thread : threads) {
        thread.join();
    }
    // Read after the joins, so the time of those last writes is included along with the writes
    // themselves.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto& mine : latencies) {
        all.insert(all.end(), mine.begin(), mine.end());
    }
    std::sort(all.begin(), all.end());
    Figures figures;
    // Without samples the figures stay 0; the index arithmetic below would wrap around on an empty
    // list.
    if (!all.empty()) {
        figures.WritesPerSecond = static_cast<double>(all.size()) / seconds;
        // With 250 samples, p50 is index 125 and p99 is index 250 * 99 / 100 = 247.
        figures.P50Millis = all[all.size() / 2];
        figures.P99Millis = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    return figures;
}

// Time from a write returning on one instance to its change arriving at another, one write at
// a time: what NOTIFY buys over polling alone, and how soon a SQLite store sees another's write.
Figures MeasureFeedLatency(IDocumentStore& writer, IDocumentStore& reader, int writes) {
    // The callback uses these three by reference. They are declared before the subscription, so
    // they are destroyed after it.
    std::mutex mutex;
    std::condition_variable arrived;
    std::int64_t seenVersion = 0;
    auto subscription = reader.SubscribeChanges([&](const ChangeEvent& event) {
        // The feed may also carry changes to other documents, whose versions say nothing about
        // this one.
        if (event.Path == "matches/latency") {
            std::lock_guard lock(mutex);
            seenVersion = event.Version;
            arrived.notify_all();
        }
    });
    std::vector<double> all;
    for (int i = 0; i < writes; ++i) {
        const auto result =
            writer.Write({WriteOp::Kind::Set, "matches/latency", Json{{"i", i}}, std::nullopt});
        // The clock starts after Write returns, so the commit itself isn't part of the figure.
        const auto written = Clock::now();
        std::unique_lock lock(mutex);
        // The callback may run before this wait begins. Comparing the stored version, instead of
        // relying on the wake-up alone, lets the wait end at once in that case, and the sample is
        // then close to 0.
        arrived.wait(lock, [&] { return seenVersion >= result.Version; });
        all.push_back(std::chrono::duration<double, std::milli>(Clock::now() - written).count());
    }
    std::sort(all.begin(), all.end());
    Figures figures;
    figures.P50Millis = all[all.size() / 2];
    figures.P99Millis = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    return figures;
}

void Report(const std::string& name, const Figures& figures) {
    fmt::print("{:<44} {:>10.0f} writes/s   p50 {:>7.2f} ms   p99 {:>7.2f} ms\n", name,
               figures.WritesPerSecond, figures.P50Millis, figures.P99Millis);
}

// Eight hex digits with leading zeros, so 255 gives 000000ff. It keeps the folder and schema names
// of different runs apart.
std::string RandomSuffix() {
    std::random_device device;
    return fmt::format("{:08x}", device());
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Durable write throughput of the document stores under concurrent writers"};
    int writers = 64;
    int millis = 3000;
    std::string folder = std::filesystem::temp_directory_path().string();
    std::string postgres;
    // Read before the options are parsed, so it serves as the default and --postgres replaces it.
    if (const char* fromEnvironment = std::getenv("WHITMOOR_TEST_POSTGRES")) {
        postgres = fromEnvironment;
    }
    app.add_option("--writers", writers, "concurrent writer threads")->check(CLI::PositiveNumber);
    app.add_option("--millis", millis, "length of each run in milliseconds")->check(CLI::PositiveNumber);
    app.add_option("--dir", folder, "folder for the SQLite files (use a real disk: fsync on tmpfs is free)");
    app.add_option(
        "--postgres", postgres,
        "libpq connection string (default WHITMOOR_TEST_POSTGRES); PostgreSQL is skipped without one");
    CLI11_PARSE(app, argc, argv);
    const auto duration = std::chrono::milliseconds(millis);

    // A folder of its own inside the chosen one, so the removal at the end can't touch anything
    // else kept there.
    const auto runFolder = std::filesystem::path(folder) / ("whitmoor-bench-store-" + RandomSuffix());
    std::filesystem::create_directories(runFolder);
    fmt::print("{} writers, {} ms per run, SQLite files in {}\n", writers, millis, runFolder.string());

    // Each call uses a new database file and closes its store on return, so the runs neither share
    // data nor compete with each other. The name becomes the file name and has to differ between
    // calls.
    auto sqlite = [&](const std::string& name, SqliteStoreOptions::SyncMode sync, bool group) {
        SqliteStoreOptions options;
        options.Synchronous = sync;
        options.GroupCommit = group;
        SqliteDocumentStore store((runFolder / (name + ".db")).string(), options);
        return Measure({&store}, writers, duration);
    };
    const auto fullGroup = sqlite("full-group", SqliteStoreOptions::SyncMode::Full, true);
    Report("sqlite synchronous=FULL, group commit", fullGroup);
    const auto normalEach = sqlite("normal-each", SqliteStoreOptions::SyncMode::Normal, false);
    Report("sqlite synchronous=NORMAL, commit per write", normalEach);
    const auto fullEach = sqlite("full-each", SqliteStoreOptions::SyncMode::Full, false);
    Report("sqlite synchronous=FULL, commit per write", fullEach);
    // Above 1 means that full durability with group commit beats the cheaper mode with single
    // commits: 12000 against 8000 writes per second prints 1.50.
    fmt::print("FULL+group / NORMAL+per-write: {:.2f}\n",
               normalEach.WritesPerSecond > 0 ? fullGroup.WritesPerSecond / normalEach.WritesPerSecond : 0.0);
    {
        // Old versions then wait until the other store has read them, and are swept later.
        const auto file = (runFolder / "two-stores.db").string();
        SqliteDocumentStore store(file);
        // Takes no writes during Measure; it is only open on the same file. Afterwards it is the
        // reader for the feed latency, when the writers have stopped.
        SqliteDocumentStore other(file);
        Report("sqlite FULL, group commit, 2nd store open", Measure({&store}, writers, duration));
        const auto latency = MeasureFeedLatency(store, other, 100);
        fmt::print(
            "  the other store sees a write after         p50 {:>7.2f} ms   p99 {:>7.2f} ms (polling every "
            "{} ms)\n",
            latency.P50Millis, latency.P99Millis, SqliteStoreOptions().ChangePollInterval.count());
    }
    // Comes after the stores' scopes have ended, so no store has files open in the folder.
    std::filesystem::remove_all(runFolder);

    // A missing connection string isn't an error: the SQLite figures are already printed.
    if (postgres.empty()) {
        fmt::print("PostgreSQL skipped: no connection string\n");
        return 0;
    }
    // Each run gets a fresh schema, so no run inherits another's table bloat; the order of the
    // NOTIFY and no-NOTIFY runs alternates between instance counts.
    pqxx::connection admin(postgres);
    // Does one run in a schema of its own and returns the figures for the comparison below. The
    // admin connection only creates and drops the schema; the stores connect by themselves.
    auto postgresRun = [&](int instances, bool notify) {
        const std::string schema = "whitmoor_bench_" + RandomSuffix();
        // nontransaction runs the statement without an enclosing transaction, so the schema is
        // visible to the stores' connections right away.
        pqxx::nontransaction(admin).exec("CREATE SCHEMA " + admin.quote_name(schema));
        PostgresStoreOptions options;
        options.Notify = notify;
        std::vector<std::unique_ptr<PostgresDocumentStore>> stores;
        std::vector<IDocumentStore*> views;
        for (int i = 0; i < instances; ++i) {
            // search_path makes unqualified table names resolve to this run's schema. The suffix
            // is lower-case hex, so the unquoted name here matches the quoted one in CREATE
            // SCHEMA. Appending the option relies on the connection string being in libpq's
            // key=value form.
            stores.push_back(std::make_unique<PostgresDocumentStore>(
                postgres + " options='-c search_path=" + schema + "'", options));
            // The pointers stay valid when the vector grows, because only the unique_ptrs move,
            // not the stores.
            views.push_back(stores.back().get());
        }
        const auto figures = Measure(views, writers, duration);
        Report(fmt::format("postgresql {} instance{}, {}", instances, instances > 1 ? "s" : "",
                           notify ? "NOTIFY" : "no NOTIFY"),
               figures);
        // Feed latency needs a second instance to receive the change.
        if (instances > 1) {
            const auto latency = MeasureFeedLatency(*views[0], *views[1], 200);
            fmt::print("  another instance sees a write after       p50 {:>7.2f} ms   p99 {:>7.2f} ms ({})\n",
                       latency.P50Millis, latency.P99Millis,
                       notify ? "NOTIFY" : fmt::format("polling every {} ms", options.PollInterval.count()));
        }
        // The stores go before their schema, so none is still using the tables when they are
        // dropped. CASCADE is needed because PostgreSQL refuses to drop a schema that still holds
        // objects.
        stores.clear();
        pqxx::nontransaction(admin).exec("DROP SCHEMA " + admin.quote_name(schema) + " CASCADE");
        return figures;
    };
    for (const int instances : {1, 2}) {
        // One instance runs with NOTIFY first, two run without it first, so an effect of running
        // second doesn't always fall on the same setting. The references below put the results
        // back under their names.
        const bool notifyFirst = instances % 2 == 1;
        const auto first = postgresRun(instances, notifyFirst);
        const auto second = postgresRun(instances, !notifyFirst);
        const auto& withNotify = notifyFirst ? first : second;
        const auto& withoutNotify = notifyFirst ? second : first;
        // The sign is always printed: 950 writes per second with NOTIFY against 1000 without gives
        // -5.0%. A zero rate without NOTIFY prints +0.0% instead of dividing by zero.
        fmt::print("  NOTIFY changes the write rate by {:+.1f}%\n",
                   withoutNotify.WritesPerSecond > 0
                       ? 100.0 * (withNotify.WritesPerSecond / withoutNotify.WritesPerSecond - 1.0)
                       : 0.0);
    }
    return 0;
}
