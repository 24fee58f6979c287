/*
 * Wraps a prepared SQLite statement so that failures arrive as StoreError instead of result codes.
 * A caller binds values, steps through the rows and reads columns of the current row, then calls
 * Reset before binding again. The binders return the statement itself so calls can be chained, and
 * copy their data, so the caller's buffers may go away before the step.
 */
#include "Server/Store/SqliteStatement.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Store {

namespace {

void Check(sqlite3* db, int code, std::string_view what) {
    if (code != SQLITE_OK) {
        SqliteStatement::Throw(db, code, what);
    }
}

}  // namespace

// If preparing fails the constructor throws and the destructor does not run; nothing leaks, since
// SQLite leaves the handle null on error. PERSISTENT tells SQLite that the statement will be kept
// and reused.
SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : _db(db) {
    Check(db,
          sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                             &_statement, nullptr),
          "prepare");
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(_statement);
}

// sqlite3_reset keeps the old bindings, hence the separate clear: a parameter not bound again is
// NULL rather than the last run's value. The code reset returns only repeats a failure that Step
// has already thrown.
SqliteStatement& SqliteStatement::Reset() {
    sqlite3_reset(_statement);
    sqlite3_clear_bindings(_statement);
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    Check(_db, sqlite3_bind_int64(_statement, index, value), "bind");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, double value) {
    Check(_db, sqlite3_bind_double(_statement, index, value), "bind");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
    Check(_db,
          sqlite3_bind_text64(_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
          "bind");
    return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, std::string_view bytes) {
    Check(_db, sqlite3_bind_blob64(_statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT), "bind");
    return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
    Check(_db, sqlite3_bind_null(_statement, index), "bind");
    return *this;
}

bool SqliteStatement::Step() {
    const int code = sqlite3_step(_statement);
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    Throw(_db, code, "step");
}

void SqliteStatement::Run() {
    while (Step()) {
    }
}

bool SqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(_statement, column) == SQLITE_NULL;
}

std::int64_t SqliteStatement::Int(int column) const {
    return sqlite3_column_int64(_statement, column);
}

std::string SqliteStatement::Text(int column) const {
    // Text must be fetched before its length: the fetch may convert the value to UTF-8, and the
    // byte count then refers to the converted form. NULL reads as an empty string, so IsNull is
    // needed to tell the two apart.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_statement, column));
    return text == nullptr
               ? std::string()
               : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(_statement, column)));
}

bool SqliteStatement::IsBlob(int column) const {
    return sqlite3_column_type(_statement, column) == SQLITE_BLOB;
}

std::string_view SqliteStatement::Blob(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(_statement, column));
    // SQLite gives a null pointer for a zero-length blob as well as for NULL; both become an empty
    // view.
    return bytes == nullptr
               ? std::string_view()
               : std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(_statement, column)));
}

void SqliteStatement::Throw(sqlite3* db, int code, std::string_view what) {
    // Extended codes carry the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and
    // 517 & 0xff is 5, SQLITE_BUSY, so it counts as transient.
    const int primary = code & 0xff;
    const bool transient = primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_FULL ||
                           primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN ||
                           primary == SQLITE_READONLY;
    throw StoreError(transient ? StoreErrorCode::Unavailable : StoreErrorCode::Internal,
                     fmt::format("SQLite {}: {}", what, sqlite3_errmsg(db)));
}

}  // namespace Whitmoor::Server::Store
