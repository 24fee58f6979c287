#include <string_view>

#include "Server/Store/IDocumentStore.h"
#include "Server/Store/PostgresDocumentStore.h"
#include "Server/Store/SqliteDocumentStore.h"

namespace Whitmoor::Server::Store {

std::unique_ptr<IDocumentStore> OpenDocumentStore(const std::string& url) {
    constexpr std::string_view SqlitePrefix = "sqlite:";
    if (url.rfind(SqlitePrefix, 0) == 0) {
        const std::string file = url.substr(SqlitePrefix.size());
        if (file.empty()) {
            throw StoreError(StoreErrorCode::InvalidArgument, "the sqlite: store URL names no file");
        }
        return std::make_unique<SqliteDocumentStore>(file);
    }
    const bool postgresUri = url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
    const bool keywordForm = url.find('=') != std::string::npos;
    if (postgresUri || keywordForm) {
        return std::make_unique<PostgresDocumentStore>(url);
    }
    // The URL may hold a password: never echo it.
    throw StoreError(StoreErrorCode::InvalidArgument,
                     "the store URL is neither sqlite:PATH nor a PostgreSQL connection string");
}

}  // namespace Whitmoor::Server::Store
