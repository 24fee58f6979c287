#pragma once
// Test environments for the stores: a fresh SQLite file or a fresh PostgreSQL schema per test,
// and a collector that waits for change events without sleeping.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Server/Store/IDocumentStore.h"
#include "Server/Store/PostgresStoreOptions.h"
#include "Server/Store/SqliteStoreOptions.h"

namespace Whitmoor::Server::Store::Testing {

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

// Runs an action when it goes out of scope.
class ScopedAction {
public:
    explicit ScopedAction(std::function<void()> action) : _action(std::move(action)) {}
    ~ScopedAction() {
        if (_action) {
            _action();
        }
    }
    ScopedAction(const ScopedAction&) = delete;
    ScopedAction& operator=(const ScopedAction&) = delete;

private:
    std::function<void()> _action;
};

// One database (file or schema) that several store objects can open in turn.
class StoreEnvironment {
public:
    virtual ~StoreEnvironment() = default;

    // Empty when the environment can run; otherwise why it is skipped.
    virtual std::string SkipReason() const { return {}; }

    // A new store object on this database.
    virtual std::unique_ptr<IDocumentStore> Open() = 0;

    // Holds the database's write lock from outside until the result is dropped, so the store's
    // writer waits and batches queue up behind it.
    virtual std::unique_ptr<ScopedAction> BlockWriters() = 0;
};

class SqliteEnvironment : public StoreEnvironment {
public:
    explicit SqliteEnvironment(SqliteStoreOptions options = {}) : _options(options) {}
    std::unique_ptr<IDocumentStore> Open() override;
    std::unique_ptr<ScopedAction> BlockWriters() override;
    std::filesystem::path File() const { return _folder.Path() / "documents.db"; }

private:
    TempFolder _folder;
    SqliteStoreOptions _options;
};

struct SqliteGroupCommitEnvironment : SqliteEnvironment {
    static constexpr const char* Name = "SqliteGroupCommit";
    SqliteGroupCommitEnvironment() : SqliteEnvironment(SqliteStoreOptions()) {}
};

struct SqliteNormalPerWriteEnvironment : SqliteEnvironment {
    static constexpr const char* Name = "SqliteNormalPerWrite";
    SqliteNormalPerWriteEnvironment() : SqliteEnvironment(Options()) {}
    static SqliteStoreOptions Options() {
        SqliteStoreOptions options;
        options.Synchronous = SqliteStoreOptions::SyncMode::Normal;
        options.GroupCommit = false;
        return options;
    }
};

// A schema of its own in the database named by WHITMOOR_TEST_POSTGRES, dropped afterwards.
class PostgresEnvironment : public StoreEnvironment {
public:
    static constexpr const char* Name = "Postgres";
    PostgresEnvironment();
    ~PostgresEnvironment() override;
    std::string SkipReason() const override;
    std::unique_ptr<IDocumentStore> Open() override;
    std::unique_ptr<IDocumentStore> Open(PostgresStoreOptions options);
    std::unique_ptr<ScopedAction> BlockWriters() override;
    // The connection string that puts the store in this schema.
    std::string Connection() const;
    const std::string& Schema() const { return _schema; }

private:
    std::string _base;
    std::string _schema;
};

// Collects a store's change events; waits for them on a condition variable.
class ChangeCollector {
public:
    explicit ChangeCollector(IDocumentStore& store);
    ~ChangeCollector();

    // Waits until done(events) holds or a generous deadline passes; returns the events so far.
    std::vector<ChangeEvent> WaitFor(const std::function<bool(const std::vector<ChangeEvent>&)>& done);
    std::vector<ChangeEvent> WaitForCount(std::size_t count);
    std::vector<ChangeEvent> Events();
    void Stop();

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<ChangeEvent> _events;
    std::unique_ptr<IChangeSubscription> _subscription;
};

WriteOp SetOp(const std::string& path, Json data, std::optional<std::int64_t> expected = std::nullopt);
WriteOp CreateOp(const std::string& path, Json data);
WriteOp UpdateOp(const std::string& path, Json updates, std::optional<std::int64_t> expected = std::nullopt);
WriteOp DeleteOp(const std::string& path, std::optional<std::int64_t> expected = std::nullopt);

}  // namespace Whitmoor::Server::Store::Testing
