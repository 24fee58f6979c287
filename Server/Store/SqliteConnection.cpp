#include "Server/Store/SqliteConnection.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <mutex>

#include "Server/Store/IDocumentStore.h"
#include "Server/Store/PackedText.h"

namespace Whitmoor::Server::Store {

namespace {
// SQLite's allocation statistics take one process-wide mutex on every allocation of every
// connection, which under many concurrent reads costs more than the work itself. Nothing here
// reads them. Only possible before SQLite initializes; later it is refused and changes nothing.
void DisableMemoryStatistics() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}
}  // namespace

SqliteConnection::SqliteConnection(const std::string& file) {
    DisableMemoryStatistics();
    const int code = sqlite3_open_v2(
        file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        const std::string message = _db != nullptr ? sqlite3_errmsg(_db) : sqlite3_errstr(code);
        sqlite3_close(_db);
        _db = nullptr;
        throw StoreError(StoreErrorCode::Unavailable, fmt::format("cannot open SQLite file: {}", message));
    }
    sqlite3_extended_result_codes(_db, 1);
    // Another process (or a checkpoint) may hold the file briefly; wait rather than fail.
    sqlite3_busy_timeout(_db, 10000);
    try {
        PackedText::RegisterSqlFunction(_db);
    } catch (...) {
        sqlite3_close(_db);
        _db = nullptr;
        throw;
    }
}

SqliteConnection::~SqliteConnection() {
    _statements.clear();
    sqlite3_close(_db);
}

void SqliteConnection::Execute(std::string_view sql) {
    const std::string text(sql);
    const int code = sqlite3_exec(_db, text.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        SqliteStatement::Throw(_db, code, "execute");
    }
}

SqliteStatement& SqliteConnection::Statement(const std::string& sql) {
    auto found = _statements.find(sql);
    if (found == _statements.end()) {
        found = _statements.emplace(sql, std::make_unique<SqliteStatement>(_db, sql)).first;
    }
    return found->second->Reset();
}

}  // namespace Whitmoor::Server::Store
