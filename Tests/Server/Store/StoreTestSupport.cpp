/*
 * Gives store tests a throw-away database, a way to hold its write lock, and a record of the
 * changes a store reports. An environment creates its folder or schema when built and removes it
 * when destroyed, and the stores it opens in between share that one database. The collector
 * receives events through a subscription callback and wakes waiting tests through a condition
 * variable, with one mutex guarding the list. The small functions at the end build the write
 * operations that tests pass to a store.
 */
#include "Tests/Server/Store/StoreTestSupport.h"

#include <pqxx/pqxx>

#include <cstdlib>
#include <random>
#include <stdexcept>

#include "Server/Store/PostgresDocumentStore.h"
#include "Server/Store/SqliteConnection.h"
#include "Server/Store/SqliteDocumentStore.h"

namespace Whitmoor::Server::Store::Testing {

namespace {

// A wait ends as soon as its condition holds, so the long limit costs time only when events do not
// arrive.
constexpr auto WaitLimit = std::chrono::seconds(60);

std::string RandomHex(std::size_t length) {
    std::random_device device;
    std::string text;
    while (text.size() < length) {
        text += "0123456789abcdef"[device() % 16];
    }
    return text;
}

}  // namespace

TempFolder::TempFolder() {
    // mkdtemp writes the chosen name over the X characters in place, so it needs a string that can
    // be changed.
    auto pattern = (std::filesystem::temp_directory_path() / "whitmoor-store-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    _path = pattern;
}

// The overload with an error code reports failure without throwing, which matters in a destructor.
TempFolder::~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(_path, error);
}

std::unique_ptr<IDocumentStore> SqliteEnvironment::Open() {
    return std::make_unique<SqliteDocumentStore>(File().string(), _options);
}

std::unique_ptr<ScopedAction> SqliteEnvironment::BlockWriters() {
    auto connection = std::make_shared<SqliteConnection>(File().string());
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait until the first write.
    connection->Execute("BEGIN IMMEDIATE");
    // The action shares ownership of the connection, since std::function needs something it can
    // copy. The lock lasts until the action commits.
    return std::make_unique<ScopedAction>([connection] { connection->Execute("COMMIT"); });
}

PostgresEnvironment::PostgresEnvironment() {
    const char* base = std::getenv("WHITMOOR_TEST_POSTGRES");
    if (base == nullptr || *base == '\0') {
        // Both strings stay empty, which SkipReason and the destructor take as "no database".
        return;
    }
    _base = base;
    _schema = "whitmoor_test_" + RandomHex(16);
    pqxx::connection connection(_base);
    // Outside a transaction the statement takes effect at once, with no commit needed.
    pqxx::nontransaction query(connection);
    query.exec("CREATE SCHEMA " + query.quote_name(_schema));
}

PostgresEnvironment::~PostgresEnvironment() {
    if (_schema.empty()) {
        return;
    }
    try {
        pqxx::connection connection(_base);
        pqxx::nontransaction query(connection);
        query.exec("DROP SCHEMA " + query.quote_name(_schema) + " CASCADE");
    } catch (const std::exception&) {
        // A schema left behind in a throw-away cluster harms nothing.
    }
}

std::string PostgresEnvironment::SkipReason() const {
    return _base.empty() ? "WHITMOOR_TEST_POSTGRES is not set" : "";
}

std::string PostgresEnvironment::Connection() const {
    // Sets the search path as each session starts, so unqualified table names resolve to this
    // schema on every connection made with the string. The base must be in keyword=value form for
    // this to be appended.
    return _base + " options='-c search_path=" + _schema + "'";
}

std::unique_ptr<IDocumentStore> PostgresEnvironment::Open() {
    return Open(PostgresStoreOptions());
}

std::unique_ptr<IDocumentStore> PostgresEnvironment::Open(PostgresStoreOptions options) {
    return std::make_unique<PostgresDocumentStore>(Connection(), options);
}

std::unique_ptr<ScopedAction> PostgresEnvironment::BlockWriters() {
    // The order of members matters: the transaction needs a live connection, so it is built second
    // and destroyed first.
    struct Lock {
        pqxx::connection Connection;
        pqxx::work Transaction;
        explicit Lock(const std::string& connection) : Connection(connection), Transaction(Connection) {}
    };
    auto lock = std::make_shared<Lock>(Connection());
    // The row lock lasts until the transaction ends, so a writer that needs this row has to wait.
    lock->Transaction.exec("SELECT 1 FROM change_sequence WHERE id = 1 FOR UPDATE");
    return std::make_unique<ScopedAction>([lock] { lock->Transaction.commit(); });
}

ChangeCollector::ChangeCollector(IDocumentStore& store) {
    _subscription = store.SubscribeChanges([this](const ChangeEvent& event) {
        std::lock_guard lock(_mutex);
        _events.push_back(event);
        _changed.notify_all();
    });
}

ChangeCollector::~ChangeCollector() {
    // Ends the subscription first, as its callback uses the mutex and the list of this object.
    Stop();
}

void ChangeCollector::Stop() {
    _subscription.reset();
}

std::vector<ChangeEvent> ChangeCollector::WaitFor(
    const std::function<bool(const std::vector<ChangeEvent>&)>& done) {
    std::unique_lock lock(_mutex);
    // The condition is tested before sleeping, so events that came earlier count. After the
    // deadline the copy returned may not satisfy it, and callers must check.
    _changed.wait_for(lock, WaitLimit, [&] { return done(_events); });
    return _events;
}

std::vector<ChangeEvent> ChangeCollector::WaitForCount(std::size_t count) {
    return WaitFor([count](const auto& events) { return events.size() >= count; });
}

std::vector<ChangeEvent> ChangeCollector::Events() {
    std::lock_guard lock(_mutex);
    return _events;
}

WriteOp SetOp(const std::string& path, Json data, std::optional<std::int64_t> expected) {
    return {WriteOp::Kind::Set, path, std::move(data), expected};
}

WriteOp CreateOp(const std::string& path, Json data) {
    return {WriteOp::Kind::Create, path, std::move(data), std::nullopt};
}

WriteOp UpdateOp(const std::string& path, Json updates, std::optional<std::int64_t> expected) {
    return {WriteOp::Kind::Update, path, std::move(updates), expected};
}

WriteOp DeleteOp(const std::string& path, std::optional<std::int64_t> expected) {
    // A delete carries no data, so the field is JSON null.
    return {WriteOp::Kind::Delete, path, nullptr, expected};
}

}  // namespace Whitmoor::Server::Store::Testing
