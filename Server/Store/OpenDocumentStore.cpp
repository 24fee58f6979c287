/*
 * Picks the storage backend from the form of the store URL and hands the history bound to that
 * backend's options; a URL of neither form is refused with InvalidArgument.
 */
#include <string_view>

#include "Server/Store/IDocumentStore.h"
#include "Server/Store/PostgresDocumentStore.h"
#include "Server/Store/SqliteDocumentStore.h"

namespace Whitmoor::Server::Store {

std::unique_ptr<IDocumentStore> OpenDocumentStore(const std::string& url) {
    // The SQLite default thus applies to PostgreSQL stores too, whatever PostgresStoreOptions
    // itself starts with.
    return OpenDocumentStore(url, SqliteStoreOptions{}.HistoryBytes);
}

std::unique_ptr<IDocumentStore> OpenDocumentStore(const std::string& url, std::size_t historyBytes) {
    constexpr std::string_view SqlitePrefix = "sqlite:";
    if (url.rfind(SqlitePrefix, 0) == 0) {
        const std::string file = url.substr(SqlitePrefix.size());
        if (file.empty()) {
            throw StoreError(StoreErrorCode::InvalidArgument, "the sqlite: store URL names no file");
        }
        SqliteStoreOptions options;
        options.HistoryBytes = historyBytes;
        return std::make_unique<SqliteDocumentStore>(file, options);
    }
    const bool postgresUri = url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
    // One '=' anywhere is enough, as in "host=db dbname=x". A file such as "sqlite:a=b.db" does
    // not get this far, because the prefix test above has already returned.
    const bool keywordForm = url.find('=') != std::string::npos;
    if (postgresUri || keywordForm) {
        PostgresStoreOptions options;
        options.HistoryBytes = historyBytes;
        return std::make_unique<PostgresDocumentStore>(url, options);
    }
    // The URL may hold a password: never echo it.
    throw StoreError(StoreErrorCode::InvalidArgument,
                     "the store URL is neither sqlite:PATH nor a PostgreSQL connection string");
}

}  // namespace Whitmoor::Server::Store
