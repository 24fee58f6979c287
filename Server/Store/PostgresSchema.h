#pragma once
// The PostgreSQL store's schema: its migrations and the step that brings a schema up to date.
#include <vector>

#include "Server/Store/PostgresConnection.h"
#include "Server/Store/StoreMigration.h"

namespace Whitmoor::Server::Store {

struct PostgresSchema {
    static const std::vector<StoreMigration>& Migrations();

    // Applies the pending migrations in one transaction under an advisory lock (several servers
    // may start at once) and records them in schema_migrations. Throws StoreError(Unavailable)
    // when the schema holds migrations this build does not know.
    static void Migrate(PostgresConnection& connection);
};

}  // namespace Whitmoor::Server::Store
