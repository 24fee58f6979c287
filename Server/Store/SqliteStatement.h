#pragma once
// One prepared SQLite statement: bind by position (from 1), step, read columns. Used by the one
// thread that holds its connection.
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace Whitmoor::Server::Store {

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Makes the statement ready to bind and run again.
    SqliteStatement& Reset();

    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& Bind(int index, double value);
    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& BindBlob(int index, std::string_view bytes);
    SqliteStatement& BindNull(int index);

    // True while there is a row; false when done. Throws StoreError on failure.
    bool Step();
    // Runs to the end.
    void Run();

    bool IsNull(int column) const;
    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsBlob(int column) const;
    // The column's bytes, valid until the next step or reset.
    std::string_view Blob(int column) const;

    // Throws the StoreError for a failed SQLite call: Unavailable for trouble that can pass (busy,
    // full disk, I/O), Internal otherwise.
    [[noreturn]] static void Throw(sqlite3* db, int code, std::string_view what);

private:
    sqlite3* _db;
    sqlite3_stmt* _statement = nullptr;
};

}  // namespace Whitmoor::Server::Store
