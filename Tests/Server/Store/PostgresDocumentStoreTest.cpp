// What the PostgreSQL store adds to the shared behaviour: several instances on one database that
// see each other's writes, and migrations that several servers may start at once.
#include <gtest/gtest.h>
#include <pqxx/pqxx>

#include <map>
#include <thread>

#include "Server/Store/PostgresDocumentStore.h"
#include "Server/Store/PostgresSchema.h"
#include "Tests/Server/Store/StoreTestSupport.h"

namespace Whitmoor::Server::Store::Testing {
namespace {

// GoogleTest builds a new fixture for each test and parameter value, so each run gets a schema of
// its own.
class PostgresDocumentStoreTest : public testing::TestWithParam<bool> {
protected:
    // Skipping here keeps the test body from running, so no store is opened with an empty base
    // connection string.
    void SetUp() override {
        if (const auto reason = _environment.SkipReason(); !reason.empty()) {
            GTEST_SKIP() << reason;
        }
    }
    PostgresEnvironment _environment;
};

// The parameter says whether commits NOTIFY; without it instances find changes by polling.
TEST_P(PostgresDocumentStoreTest, InstancesSeeEachOthersWritesInOneOrder) {
    PostgresStoreOptions options;
    options.Notify = GetParam();
    // With NOTIFY on, a one-second poll is too slow to hide notifications that don't arrive
    // promptly. Without it the poll is the sole way to learn of changes, hence 20 ms.
    options.PollInterval = std::chrono::milliseconds(GetParam() ? 1000 : 20);
    auto first = _environment.Open(options);
    auto second = _environment.Open(options);
    // Both collectors subscribe before the first write, because the three creating writes are part
    // of the expected total.
    ChangeCollector seenByFirst(*first);
    ChangeCollector seenBySecond(*second);

    constexpr int WritersPerInstance = 4;
    constexpr int WritesEach = 25;
    // Updates need the documents to exist.
    for (int m = 0; m < 3; ++m) {
        first->Write(SetOp("matches/m" + std::to_string(m), Json{{"players", Json::object()}}));
    }
    std::vector<std::thread> threads;
    for (int w = 0; w < 2 * WritersPerInstance; ++w) {
        // Even writers use the first instance and odd ones the second, four threads on each.
        IDocumentStore& store = w % 2 == 0 ? *first : *second;
        threads.emplace_back([&store, w] {
            for (int i = 0; i < WritesEach; ++i) {
                // Every thread sets a field of its own, so no update overwrites another's, yet all
                // eight compete for the same three documents and their version numbers.
                store.Write(UpdateOp("matches/m" + std::to_string(i % 3),
                                     Json{{"players.w" + std::to_string(w), i}}));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // 3 creating writes plus 2 * 4 * 25 updates make 203 events.
    const std::size_t total = 3 + 2 * WritersPerInstance * WritesEach;
    const auto a = seenByFirst.WaitForCount(total);
    const auto b = seenBySecond.WaitForCount(total);
    // A wait that runs out of time returns what it has, so the sizes must be asserted before the
    // loop indexes both lists.
    ASSERT_EQ(a.size(), total);
    ASSERT_EQ(b.size(), total);
    std::map<std::string, std::int64_t> lastVersion;
    std::map<std::string, std::string> lastData;
    for (std::size_t i = 0; i < total; ++i) {
        EXPECT_EQ(a[i].Path, b[i].Path) << "both instances see one order";
        EXPECT_EQ(a[i].Version, b[i].Version);
        EXPECT_EQ(a[i].Data.dump(), b[i].Data.dump());
        // A path not met before reads as 0 from the map, so its first event must be version 1 and
        // each later one exactly one more. For matches/m0 that runs to 73: one set, then nine
        // updates from each of eight threads.
        EXPECT_EQ(a[i].Version, lastVersion[a[i].Path] + 1)
            << a[i].Path << ": skipped, repeated or out of order";
        lastVersion[a[i].Path] = a[i].Version;
        lastData[a[i].Path] = a[i].Data.dump();
    }
    // The last event of a document must agree with what both instances now read, so the feed ends
    // at the stored state.
    for (const auto& [path, version] : lastVersion) {
        EXPECT_EQ(first->Get(path).Version, version);
        EXPECT_EQ(second->Get(path).Data.dump(), lastData[path]);
    }
}

INSTANTIATE_TEST_SUITE_P(Notify, PostgresDocumentStoreTest, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "WithNotify" : "PollingOnly"; });

// Four stores open at once on an empty schema, so they compete to run the same migrations.
TEST(PostgresDocumentStore, ServersStartingTogetherMigrateOnce) {
    PostgresEnvironment environment;
    if (const auto reason = environment.SkipReason(); !reason.empty()) {
        GTEST_SKIP() << reason;
    }
    std::vector<std::unique_ptr<IDocumentStore>> stores(4);
    std::vector<std::thread> threads;
    for (auto& store : stores) {
        // Each thread fills its own slot of a vector that is already at full size, so the slots
        // need no lock.
        threads.emplace_back([&] { store = environment.Open(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (auto& store : stores) {
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->Kind(), "postgresql");
    }
    pqxx::connection connection(environment.Connection());
    pqxx::nontransaction query(connection);
    std::vector<std::string> recorded;
    // Comparing the whole list catches a migration that is absent, recorded twice or applied out
    // of order. The name settles ties between equal times.
    for (const auto& row : query.exec("SELECT name FROM schema_migrations ORDER BY applied_at, name")) {
        recorded.push_back(row[0].as<std::string>());
    }
    std::vector<std::string> expected;
    for (const auto& migration : PostgresSchema::Migrations()) {
        expected.push_back(migration.Name);
    }
    EXPECT_EQ(recorded, expected);
}

TEST(PostgresDocumentStore, OpensByConnectionStringAndReportsAnUnreachableServer) {
    PostgresEnvironment environment;
    if (const auto reason = environment.SkipReason(); !reason.empty()) {
        GTEST_SKIP() << reason;
    }
    EXPECT_EQ(OpenDocumentStore(environment.Connection())->Kind(), "postgresql");
    try {
        // Nothing is expected to listen on this port, and the timeout keeps the attempt from
        // hanging the test.
        OpenDocumentStore("host=127.0.0.1 port=1 user=postgres dbname=postgres connect_timeout=5");
        FAIL() << "opened a store with no server";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.Code, StoreErrorCode::Unavailable);
    }
}

}  // namespace
}  // namespace Whitmoor::Server::Store::Testing
