#pragma once
// One open SQLite connection with its cache of prepared statements. Used by one thread at a time.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Server/Store/SqliteStatement.h"

struct sqlite3;

namespace Whitmoor::Server::Store {

class SqliteConnection {
public:
    // Opens (creating when missing) the file. Throws StoreError(Unavailable).
    explicit SqliteConnection(const std::string& file);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs statements that take no parameters.
    void Execute(std::string_view sql);

    // The cached statement for sql, reset and with no bindings.
    SqliteStatement& Statement(const std::string& sql);

    sqlite3* Handle() const { return _db; }

private:
    sqlite3* _db = nullptr;
    std::map<std::string, std::unique_ptr<SqliteStatement>, std::less<>> _statements;
};

}  // namespace Whitmoor::Server::Store
