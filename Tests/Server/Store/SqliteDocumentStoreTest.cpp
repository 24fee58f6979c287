// What the SQLite store adds to the shared behaviour: one file that keeps everything across
// restarts, and its schema migrations.
#include <gtest/gtest.h>

#include "Server/Store/SqliteConnection.h"
#include "Server/Store/SqliteDocumentStore.h"
#include "Server/Store/SqliteSchema.h"
#include "Server/Store/StoreMigration.h"
#include "Tests/Server/Store/StoreTestSupport.h"

namespace Whitmoor::Server::Store::Testing {
namespace {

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

std::vector<std::string> NamesOf(const std::vector<StoreMigration>& migrations) {
    std::vector<std::string> names;
    for (const auto& migration : migrations) {
        names.push_back(migration.Name);
    }
    return names;
}

TEST(SqliteDocumentStore, KeepsEverythingAcrossAReopen) {
    SqliteGroupCommitEnvironment environment;
    StoredDocument kept;
    std::string deletedTime;
    {
        auto store = environment.Open();
        store->Write(SetOp("matches/m", Json::parse(R"({"b":1,"a":{"d":2,"c":3}})")));
        for (int i = 0; i < 69; ++i) {
            store->Write(UpdateOp("matches/m", Json{{"a.n", i}}));
        }
        store->Write(SetOp("matches/gone", Json::object()));
        deletedTime = store->Write(DeleteOp("matches/gone")).UpdateTime;
        kept = store->Get("matches/m");
    }
    auto store = environment.Open();
    const auto read = store->Get("matches/m");
    EXPECT_EQ(read.Version, 70);
    EXPECT_EQ(read.Data.dump(), kept.Data.dump());
    EXPECT_EQ(read.UpdateTime, kept.UpdateTime);
    const auto history = store->History("matches/m", 6);
    ASSERT_TRUE(history.has_value());
    EXPECT_EQ(history->size(), 64u);
    EXPECT_EQ(history->back().Data.dump(), kept.Data.dump());

    const auto gone = store->Get("matches/gone");
    EXPECT_FALSE(gone.Exists);
    EXPECT_EQ(gone.Version, 2);
    const auto again = store->Write(SetOp("matches/gone", Json::object()));
    EXPECT_EQ(again.Version, 3) << "versions go on counting after a restart";
    EXPECT_GT(again.UpdateTime, deletedTime) << "commit times keep growing after a restart";
    EXPECT_EQ(RecordedMigrations(environment.File()), NamesOf(SqliteSchema::Migrations()));
}

TEST(SqliteDocumentStore, MigrationsAreTimestampedAndApplyInOrder) {
    const auto names = NamesOf(SqliteSchema::Migrations());
    ASSERT_FALSE(names.empty());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_GT(names[i].size(), 15u);
        EXPECT_TRUE(
            std::all_of(names[i].begin(), names[i].begin() + 14, [](char c) { return std::isdigit(c); }));
        EXPECT_EQ(names[i][14], '_');
        if (i > 0) {
            EXPECT_LT(names[i - 1], names[i]);
        }
    }
}

TEST(SqliteDocumentStore, RefusesADatabaseMigratedByANewerServer) {
    SqliteGroupCommitEnvironment environment;
    environment.Open().reset();
    {
        SqliteConnection db(environment.File().string());
        db.Execute("INSERT INTO schema_migrations (name, applied_at) VALUES ('29990101000000_future', 'x')");
    }
    try {
        environment.Open();
        FAIL() << "opened a database from a newer server";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.Code, StoreErrorCode::Unavailable);
    }
}

TEST(OpenDocumentStore, ChoosesTheStoreByItsUrl) {
    TempFolder folder;
    const auto file = folder.Path() / "nested" / "documents.db";
    auto store = OpenDocumentStore("sqlite:" + file.string());
    EXPECT_EQ(store->Kind(), "sqlite");
    store->Write(SetOp("a/b", Json::object()));
    EXPECT_TRUE(std::filesystem::exists(file));

    for (const char* url : {"sqlite:", "mysql://host/db", "just-a-name"}) {
        SCOPED_TRACE(url);
        try {
            OpenDocumentStore(url);
            ADD_FAILURE() << "opened a store";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.Code, StoreErrorCode::InvalidArgument);
        }
    }
}

}  // namespace
}  // namespace Whitmoor::Server::Store::Testing
