#pragma once
// The SQLite store's schema: its migrations and the step that brings a database up to date.
#include <vector>

#include "Server/Store/SqliteConnection.h"
#include "Server/Store/StoreMigration.h"

namespace Whitmoor::Server::Store {

struct SqliteSchema {
    static const std::vector<StoreMigration>& Migrations();

    // Applies the pending migrations in one transaction and records them in schema_migrations.
    // Throws StoreError(Unavailable) when the database holds migrations this build does not know
    // (it was written by a newer server).
    static void Migrate(SqliteConnection& db);
};

}  // namespace Whitmoor::Server::Store
