/*
 * Holds the ordered list of SQL steps that build the store's tables and the routine that brings
 * one schema up to date with it. Migrate takes a lock, reads the names already recorded, runs the
 * steps not among them in list order, and commits the tables and their records together. A failure
 * at any point leaves the schema as it was.
 */
#include "Server/Store/PostgresSchema.h"

#include <fmt/format.h>

#include <set>
#include <string>

#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Store {

// The name is the key that tells whether a step has run, and the SQL text is never compared.
// Editing or renaming an entry therefore does not alter a schema that has it: an edit is skipped
// there, and a rename makes the old name unknown and runs the SQL again.
const std::vector<StoreMigration>& PostgresSchema::Migrations() {
    // Data stays text: jsonb would re-sort keys. "present" rather than "exists" (a keyword); a
    // deleted document keeps its row so its version goes on growing.
    static const std::vector<StoreMigration> migrations = {
        {"20250601090000_create_documents", R"sql(
            CREATE TABLE documents (
                path text PRIMARY KEY,
                collection text NOT NULL,
                id text NOT NULL,
                version bigint NOT NULL,
                present boolean NOT NULL,
                data text,
                update_time text NOT NULL
            );
            CREATE INDEX documents_by_collection ON documents (collection, id) WHERE present;
            -- One row: the last change id and commit time handed out. Writers lock it for their
            -- whole transaction, so ids are gapless and become visible in id order.
            CREATE TABLE change_sequence (
                id integer PRIMARY KEY CHECK (id = 1),
                last_change_id bigint NOT NULL,
                last_micros bigint NOT NULL
            );
            INSERT INTO change_sequence (id, last_change_id, last_micros) VALUES (1, 0, 0);
        )sql"},
        {"20250601090500_create_document_versions", R"sql(
            -- The last versions of each document, for listeners that resume.
            CREATE TABLE document_versions (
                path text NOT NULL,
                version bigint NOT NULL,
                present boolean NOT NULL,
                data text,
                update_time text NOT NULL,
                PRIMARY KEY (path, version)
            );
        )sql"},
        {"20250601091000_create_changes", R"sql(
            -- Every change of every instance in change-id order: the change feed. Kept for a
            -- while, then pruned by age.
            CREATE TABLE changes (
                change_id bigint PRIMARY KEY,
                path text NOT NULL,
                version bigint NOT NULL,
                present boolean NOT NULL,
                data text,
                update_time text NOT NULL,
                commit_micros bigint NOT NULL
            );
        )sql"},
    };
    return migrations;
}

void PostgresSchema::Migrate(PostgresConnection& connection) {
    try {
        pqxx::work txn(connection.Raw());
        // Held until the transaction ends, by commit or rollback. The key is hashed from the
        // schema name, so servers starting on the same schema take turns. It comes before the
        // table is created and read, so a server that waited sees the names the first one
        // recorded.
        txn.exec_params("SELECT pg_advisory_xact_lock(hashtext($1))",
                        "whitmoor_migrations." + connection.Schema());
        txn.exec(
            "CREATE TABLE IF NOT EXISTS schema_migrations "
            "(name text PRIMARY KEY, applied_at timestamptz NOT NULL DEFAULT now())");
        std::set<std::string> applied;
        for (const auto& row : txn.exec("SELECT name FROM schema_migrations")) {
            applied.insert(row[0].as<std::string>());
        }
        for (const auto& migration : Migrations()) {
            // Erasing does two jobs: a hit means the step has run, and what is left after the loop
            // are names this list lacks. With the first two names recorded, only create_changes
            // runs and the set ends up empty.
            if (applied.erase(migration.Name) > 0) {
                continue;
            }
            txn.exec(migration.Sql);
            txn.exec_params("INSERT INTO schema_migrations (name) VALUES ($1)", migration.Name);
        }
        // Throwing before the commit also rolls back any step run above. The set is sorted, so
        // rbegin names the greatest leftover, which is the latest as long as names start with a
        // timestamp.
        if (!applied.empty()) {
            throw StoreError(
                StoreErrorCode::Unavailable,
                fmt::format("the database was migrated by a newer server ({})", *applied.rbegin()));
        }
        txn.commit();
    } catch (const pqxx::failure& e) {
        throw StoreError(StoreErrorCode::Unavailable,
                         fmt::format("PostgreSQL migration failed: {}", e.what()));
    }
}

}  // namespace Whitmoor::Server::Store
