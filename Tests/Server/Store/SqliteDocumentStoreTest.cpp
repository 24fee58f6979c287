// What the SQLite store adds to the shared behaviour: one file that keeps everything across
// restarts, its schema migrations, and versions kept until every store on the file has read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Server/Store/SqliteConnection.h"
#include "Server/Store/SqliteDocumentStore.h"
#include "Server/Store/SqliteSchema.h"
#include "Server/Store/StoreMigration.h"
#include "Server/Store/Timestamp.h"
#include "Tests/Server/Store/StoreTestSupport.h"

namespace Whitmoor::Server::Store::Testing {
namespace {

// Reads through a connection of its own, so it sees what is in the file and not what a store
// remembers. Rowid order is the order in which the rows were inserted.
std::vector<std::string> RecordedMigrations(const std::filesystem::path& file) {
    SqliteConnection db(file.string());
    auto& select = db.Statement("SELECT name FROM schema_migrations ORDER BY rowid");
    std::vector<std::string> names;
    while (select.Step()) {
        names.push_back(select.Text(0));
    }
    select.Reset();
    return names;
}

// Keeps the order given, so the result can be compared directly with RecordedMigrations.
std::vector<std::string> NamesOf(const std::vector<StoreMigration>& migrations) {
    std::vector<std::string> names;
    for (const auto& migration : migrations) {
        names.push_back(migration.Name);
    }
    return names;
}

// The inner block destroys the first store before the second opens, so the later checks rest on
// the file alone.
TEST(SqliteDocumentStore, KeepsEverythingAcrossAReopen) {
    SqliteGroupCommitEnvironment environment;
    StoredDocument kept;
    std::string deletedTime;
    {
        auto store = environment.Open();
        // The keys are out of alphabetical order and the checks compare dumped text, so a change
        // in key order across the restart would fail as well as a changed value.
        store->Write(SetOp("matches/m", Json::parse(R"({"b":1,"a":{"d":2,"c":3}})")));
        // One set and 69 updates bring the document to version 70.
        for (int i = 0; i < 69; ++i) {
            store->Write(UpdateOp("matches/m", Json{{"a.n", i}}));
        }
        store->Write(SetOp("matches/gone", Json::object()));
        // The set was version 1 and the delete is version 2. The deleted document keeps its count,
        // so the set after the restart must get 3.
        deletedTime = store->Write(DeleteOp("matches/gone")).UpdateTime;
        kept = store->Get("matches/m");
    }
    auto store = environment.Open();
    const auto read = store->Get("matches/m");
    EXPECT_EQ(read.Version, 70);
    EXPECT_EQ(read.Data.dump(), kept.Data.dump());
    EXPECT_EQ(read.UpdateTime, kept.UpdateTime);
    // The second argument is the version to start after: 70 - 6 leaves versions 7 to 70, which is
    // 64 entries.
    const auto history = store->History("matches/m", 6);
    ASSERT_TRUE(history.has_value());
    EXPECT_EQ(history->size(), 64u);
    EXPECT_EQ(history->back().Data.dump(), kept.Data.dump());

    const auto gone = store->Get("matches/gone");
    EXPECT_FALSE(gone.Exists);
    EXPECT_EQ(gone.Version, 2);
    const auto again = store->Write(SetOp("matches/gone", Json::object()));
    EXPECT_EQ(again.Version, 3) << "versions go on counting after a restart";
    // The times are compared as text, which works because the format has a fixed width with the
    // largest unit first.
    EXPECT_GT(again.UpdateTime, deletedTime) << "commit times keep growing after a restart";
    EXPECT_EQ(RecordedMigrations(environment.File()), NamesOf(SqliteSchema::Migrations()));
}

// The log is copied back off the commit path; under a steady stream of writes it must still start
// over now and then rather than grow with every write, and lose nothing doing so.
TEST(SqliteDocumentStore, KeepsTheWriteAheadLogBoundedUnderSteadyWrites) {
    SqliteStoreOptions options;
    // Small limits make the log reach its bound many times within 600 commits.
    options.CheckpointPages = 8;
    options.CheckpointMaxPages = 64;
    SqliteEnvironment environment(options);
    const std::string filler(6000, 'x');
    // SQLite keeps the write-ahead log beside the database under the same name with this suffix.
    const auto wal = environment.File().string() + "-wal";
    // Holds the largest size seen after any commit. The bound checked below is 192 frames, each a
    // 4096-byte page with a 24-byte header, plus the 32-byte file header: 791,072 bytes.
    std::uintmax_t largest = 0;
    {
        auto store = environment.Open();
        for (int i = 0; i < 600; ++i) {
            // The update relies on the set before it in the same commit, so operations of one
            // batch must apply in order.
            store->Commit({SetOp("matches/m" + std::to_string(i % 40), Json{{"n", i}, {"filler", filler}}),
                           UpdateOp("matches/m" + std::to_string(i % 40), Json{{"k", i}})});
            largest = std::max(largest, std::filesystem::file_size(wal));
        }
    }
    // Twice the bound, what one commit adds, and the log's own headers.
    EXPECT_LT(largest, (2 * 64 + 64) * (4096 + 24) + 32) << "the log grew past its bound";
    auto store = environment.Open();
    // The last 40 commits touched each of the 40 documents once, so they hold the final values: i
    // = 560 wrote matches/m0 and i = 599 wrote matches/m39.
    for (int i = 560; i < 600; ++i) {
        const auto read = store->Get("matches/m" + std::to_string(i % 40));
        EXPECT_EQ(read.Data["n"], i);
        EXPECT_EQ(read.Data["k"], i);
    }
}

TEST(SqliteDocumentStore, MigrationsAreTimestampedAndApplyInOrder) {
    const auto names = NamesOf(SqliteSchema::Migrations());
    ASSERT_FALSE(names.empty());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // Fourteen digits, an underscore and at least one more character. The assertion also
        // guards the indexing below.
        ASSERT_GT(names[i].size(), 15u);
        EXPECT_TRUE(
            std::all_of(names[i].begin(), names[i].begin() + 14, [](char c) { return std::isdigit(c); }));
        EXPECT_EQ(names[i][14], '_');
        if (i > 0) {
            // Strictly less rules out duplicates too. Text order equals time order because the
            // digits have a fixed width.
            EXPECT_LT(names[i - 1], names[i]);
        }
    }
}

TEST(SqliteDocumentStore, RefusesADatabaseMigratedByANewerServer) {
    SqliteGroupCommitEnvironment environment;
    // Opens and closes a store once so that the file exists with its schema and the known
    // migrations recorded.
    environment.Open().reset();
    {
        SqliteConnection db(environment.File().string());
        // A recorded name that the migration list does not contain is what marks the file as
        // newer. Opening must fail before the store works with a schema it does not know.
        db.Execute("INSERT INTO schema_migrations (name, applied_at) VALUES ('29990101000000_future', 'x')");
    }
    try {
        environment.Open();
        FAIL() << "opened a database from a newer server";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.Code, StoreErrorCode::Unavailable);
    }
}

// Large data is packed in both tables; short data, and every row of older files, stays text and
// reads as before. A damaged packed row fails its reads rather than the server.
TEST(SqliteDocumentStore, PacksLargeDataAndStillReadsTextRows) {
    SqliteGroupCommitEnvironment environment;
    auto store = environment.Open();
    // Two hundred similar fields make this document large enough to be packed, while the one-field
    // document stays below that size.
    Json large = Json::object();
    for (int i = 0; i < 200; ++i) {
        large["field" + std::to_string(i)] = {{"isJoined", false}, {"order", i}};
    }
    large["owner"] = "packed";
    store->Commit({SetOp("matches/packed", large), SetOp("matches/small", Json{{"owner", "small"}})});

    SqliteConnection db(environment.File().string());
    // Asks SQLite for the storage class of the column. A table name cannot be a bound parameter,
    // so it is joined into the text; the path is bound.
    const auto typeOf = [&](const std::string& table, const std::string& path) {
        auto& select = db.Statement("SELECT typeof(data) FROM " + table + " WHERE path = ?1");
        select.Bind(1, path);
        const std::string type = select.Step() ? select.Text(0) : "missing";
        // After a single step the statement still stands on its row. Resetting ends that read, so
        // it does not pin an old view of the file.
        select.Reset();
        return type;
    };
    EXPECT_EQ(typeOf("documents", "matches/packed"), "blob");
    EXPECT_EQ(typeOf("document_versions", "matches/packed"), "blob");
    EXPECT_EQ(typeOf("documents", "matches/small"), "text");
    EXPECT_EQ(typeOf("document_versions", "matches/small"), "text");

    // As a server before packing wrote it.
    auto asText = large;
    // The text row is as large as the packed one, so reading has to go by how the row is stored
    // and not by its size.
    asText["owner"] = "text";
    // Changes the row behind the store's back. The reads below must see it, so they have to come
    // from the table.
    db.Statement("UPDATE documents SET data = ?1 WHERE path = 'matches/small'").Bind(1, asText.dump()).Run();
    EXPECT_EQ(store->Get("matches/small").Data.dump(), asText.dump());
    // The filter looks inside the data, so the query must be able to read text and packed rows in
    // the same collection.
    const auto owners = [&](const char* owner) {
        return store->RunQuery({"matches", {{"owner", owner}}, {}, std::nullopt}).size();
    };
    EXPECT_EQ(owners("text"), 1u);
    EXPECT_EQ(owners("packed"), 1u);
    EXPECT_EQ(store->Get("matches/packed").Data.dump(), large.dump());

    // Puts a blob in place of the text that cannot be unpacked.
    db.Statement("UPDATE documents SET data = x'28b52ffd0000' WHERE path = 'matches/small'").Run();
    // The query for "packed" has to fail too, although its match is intact: the damaged row lies
    // in the same collection and must be read to be compared.
    for (const auto& read : std::vector<std::function<void()>>{[&] { store->Get("matches/small"); },
                                                               [&] { owners("packed"); }}) {
        try {
            read();
            ADD_FAILURE() << "read a damaged row";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.Code, StoreErrorCode::Internal);
        }
    }
    // The damage stays with its own row; a direct read of a neighbour still works.
    EXPECT_EQ(store->Get("matches/packed").Data.dump(), large.dump());
}

// A version past the history depth goes once every other open store has read it; History shows
// the depth either way. The other store is a row in feed_readers here, so it never reads on.
TEST(SqliteDocumentStore, PrunesVersionsPastTheDepthOnceEveryStoreHasReadThem) {
    struct Case {
        const char* Name;
        std::optional<std::chrono::seconds> OtherSeenAgo;  // nullopt: no other store
        // Rows left after 100 writes. 65 means versions 36 to 100: the 64 that History shows and
        // the one before them.
        std::int64_t KeptWhileItIsThere;
    };
    // The cases differ in the other store alone: absent, seen just now, or last seen a minute ago.
    const Case cases[] = {
        {"alone, each goes as it falls out of the depth", std::nullopt, 65},
        {"another store that has read none of them holds them", std::chrono::seconds(0), 100},
        {"another store silent past the timeout holds nothing", std::chrono::seconds(60), 65},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SqliteGroupCommitEnvironment environment;
        auto store = environment.Open();
        SqliteConnection db(environment.File().string());
        if (c.OtherSeenAgo) {
            const auto ago = std::chrono::duration_cast<std::chrono::microseconds>(*c.OtherSeenAgo).count();
            // A read position of 0 says that this store has read none of the changes, so while it
            // counts as alive nothing may be pruned.
            db.Statement("INSERT INTO feed_readers (read_seq, seen_micros) VALUES (0, ?1)")
                .Bind(1, SystemNowMicros() - ago)
                .Run();
        }
        // Counts the rows in the table directly, because History gives the same answer in all
        // three cases and would not show what was kept.
        const auto kept = [&] {
            auto& count = db.Statement("SELECT count(*) FROM document_versions WHERE path = 'matches/m'");
            const std::int64_t n = count.Step() ? count.Int(0) : -1;
            count.Reset();
            return n;
        };
        for (int i = 1; i <= 100; ++i) {
            store->Write(SetOp("matches/m", Json{{"n", i}}));
        }
        EXPECT_EQ(kept(), c.KeptWhileItIsThere);
        const auto history = store->History("matches/m", 36);
        ASSERT_TRUE(history.has_value());
        EXPECT_EQ(history->size(), 64u);
        // Starting after 35 would need versions 36 to 100, 65 entries and one past the depth. The
        // answer is empty even where all 100 rows are still there.
        EXPECT_FALSE(store->History("matches/m", 35).has_value());

        // Once it is gone, what it held back goes with the next commit.
        db.Execute("DELETE FROM feed_readers WHERE read_seq = 0");
        // The pruning happens in a commit, so one more write is needed. In the second case it
        // clears the whole backlog at once, leaving versions 37 to 101.
        store->Write(SetOp("matches/m", Json{{"n", 101}}));
        EXPECT_EQ(kept(), 65);
        EXPECT_EQ(store->History("matches/m", 37)->size(), 64u);
        EXPECT_FALSE(store->History("matches/m", 36).has_value());
    }
}

TEST(SqliteDocumentStore, CommitsAfterTheLatestTimeAnyConnectionHandedOut) {
    SqliteGroupCommitEnvironment environment;
    auto store = environment.Open();
    store->Write(SetOp("matches/m", Json::object()));
    // Another process, its clock an hour ahead, committed since this store opened.
    const TimestampMicros ahead = SystemNowMicros() + TimestampMicros{3'600'000'000};
    // The temporary connection closes at the end of this statement, before the store writes again.
    SqliteConnection(environment.File().string())
        .Statement("UPDATE commit_clock SET last_micros = ?1")
        .Bind(1, ahead)
        .Run();
    // The store handed out an earlier time itself, so it passes only by taking account of the
    // clock row in the file when it commits.
    EXPECT_GT(store->Write(SetOp("matches/m", Json::object())).UpdateTime, FormatTimestamp(ahead));
}

TEST(SqliteDocumentStore, UpgradesAFileOfTheEarlierSchemaAndFeedsItsChanges) {
    SqliteGroupCommitEnvironment environment;
    // Its last commit time lies ahead of the wall clock: later commits must still come after it.
    const TimestampMicros ahead = SystemNowMicros() + TimestampMicros{3'600'000'000};
    {
        SqliteConnection db(environment.File().string());
        db.Execute("CREATE TABLE schema_migrations (name TEXT PRIMARY KEY, applied_at TEXT NOT NULL)");
        // Builds the file as an earlier server would have left it, by running just the migrations
        // before the cut-off.
        for (const auto& migration : SqliteSchema::Migrations()) {
            // Names begin with a fixed-width timestamp, so comparing them as text compares their
            // times.
            if (migration.Name < "20261223113000") {
                db.Execute(migration.Sql);
                // Recording each one keeps the later opening from running it a second time.
                db.Statement("INSERT INTO schema_migrations (name, applied_at) VALUES (?1, 'x')")
                    .Bind(1, migration.Name)
                    .Run();
            }
        }
        db.Execute(
            "INSERT INTO documents (path, collection, id, version, present, data, update_time) "
            "VALUES ('matches/m', 'matches', 'm', 2, 1, '{\"n\":0}', '" +
            FormatTimestamp(ahead) + "')");
        // Version 1 gets the time ahead - 1 and version 2 gets ahead, matching the current row and
        // the clock.
        for (int version = 1; version <= 2; ++version) {
            db.Statement(
                  "INSERT INTO document_versions (path, version, present, data, update_time) "
                  "VALUES ('matches/m', ?1, 1, '{\"n\":0}', ?2)")
                .Bind(1, std::int64_t{version})
                .Bind(2, FormatTimestamp(ahead - 2 + version))
                .Run();
        }
        db.Statement("UPDATE commit_clock SET last_micros = ?1").Bind(1, ahead).Run();
    }
    // The first opening brings the file up to date; the second finds that done.
    auto first = environment.Open();
    auto second = environment.Open();
    ChangeCollector collector(*first);
    // The write goes through one store and the collector listens on the other, so the event has to
    // travel through the upgraded file. The version goes on from the 2 stored before.
    EXPECT_EQ(second->Write(SetOp("matches/m", Json{{"n", 3}})).Version, 3);
    const auto events = collector.WaitForCount(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Version, 3);
    EXPECT_EQ(events[0].Data, (Json{{"n", 3}}));
    EXPECT_GT(events[0].UpdateTime, FormatTimestamp(ahead));
    // Starting after 0 asks for the full history: two versions from before the upgrade and the new
    // one.
    const auto history = first->History("matches/m", 0);
    ASSERT_TRUE(history.has_value()) << "the versions written before the upgrade are kept";
    ASSERT_EQ(history->size(), 3u);
    EXPECT_EQ(history->front().UpdateTime, FormatTimestamp(ahead - 1));
}

TEST(OpenDocumentStore, ChoosesTheStoreByItsUrl) {
    TempFolder folder;
    // The folder "nested" does not exist yet, so opening the store has to create it.
    const auto file = folder.Path() / "nested" / "documents.db";
    auto store = OpenDocumentStore("sqlite:" + file.string());
    EXPECT_EQ(store->Kind(), "sqlite");
    store->Write(SetOp("a/b", Json::object()));
    EXPECT_TRUE(std::filesystem::exists(file));

    // A scheme with no path, an unsupported scheme and no scheme at all are mistakes of the
    // caller, so the code differs from that of a server that cannot be reached.
    for (const char* url : {"sqlite:", "mysql://host/db", "just-a-name"}) {
        SCOPED_TRACE(url);
        try {
            OpenDocumentStore(url);
            // Records the failure without leaving the loop, so the other URLs are still tried.
            ADD_FAILURE() << "opened a store";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.Code, StoreErrorCode::InvalidArgument);
        }
    }
}

}  // namespace
}  // namespace Whitmoor::Server::Store::Testing
