/*
 * Builds the database schema as an ordered list of named SQL scripts and brings an opened database
 * up to the end of that list. Migrate reads the names recorded in schema_migrations, runs the
 * scripts whose names are missing, and records each one after it has run. It all happens in one
 * transaction, so a failure leaves the database as it was before the call. Names left over after
 * the walk belong to no script in the list, and then the database is refused.
 */
#include "Server/Store/SqliteSchema.h"

#include <fmt/format.h>

#include <set>
#include <string>

#include "Server/Store/IDocumentStore.h"
#include "Server/Store/Timestamp.h"

namespace Whitmoor::Server::Store {

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. Order matters: the third entry copies from document_versions and alters commit_clock,
// which the first two create. Databases remember an entry by its name, so changing the SQL of a
// recorded one has no effect on them.
const std::vector<StoreMigration>& SqliteSchema::Migrations() {
    // "present" rather than "exists": EXISTS is an SQL keyword. A deleted document keeps its row
    // (present = 0) so its version goes on growing when it is written again.
    static const std::vector<StoreMigration> migrations = {
        {"20250601090000_create_documents", R"sql(
            CREATE TABLE documents (
                path TEXT PRIMARY KEY,
                collection TEXT NOT NULL,
                id TEXT NOT NULL,
                version INTEGER NOT NULL,
                present INTEGER NOT NULL,
                data TEXT,
                update_time TEXT NOT NULL
            );
            CREATE INDEX documents_by_collection ON documents (collection, id) WHERE present = 1;
            CREATE TABLE commit_clock (
                id INTEGER PRIMARY KEY CHECK (id = 1),
                last_micros INTEGER NOT NULL
            );
            INSERT INTO commit_clock (id, last_micros) VALUES (1, 0);
        )sql"},
        {"20250601090500_create_document_versions", R"sql(
            CREATE TABLE document_versions (
                path TEXT NOT NULL,
                version INTEGER NOT NULL,
                present INTEGER NOT NULL,
                data TEXT,
                update_time TEXT NOT NULL,
                PRIMARY KEY (path, version)
            );
        )sql"},
        {"20261223113000_sequence_document_versions", R"sql(
            -- Each version gets a number in commit order across all connections (the old
            -- rowids already run in that order): the change feed reads the versions after the
            -- last one it saw, so a store sees what other processes commit.
            CREATE TABLE document_versions_by_seq (
                seq INTEGER PRIMARY KEY,
                path TEXT NOT NULL,
                version INTEGER NOT NULL,
                present INTEGER NOT NULL,
                data TEXT,
                update_time TEXT NOT NULL,
                UNIQUE (path, version)
            );
            INSERT INTO document_versions_by_seq (seq, path, version, present, data, update_time)
                SELECT rowid, path, version, present, data, update_time FROM document_versions ORDER BY rowid;
            DROP TABLE document_versions;
            ALTER TABLE document_versions_by_seq RENAME TO document_versions;
            -- Every open store, with the last seq its feed has read (as of seen_micros). A version
            -- past the history depth stays until every live store has read it; versions up to
            -- swept_seq hold none that could go.
            CREATE TABLE feed_readers (
                id INTEGER PRIMARY KEY,
                read_seq INTEGER NOT NULL,
                seen_micros INTEGER NOT NULL
            );
            ALTER TABLE commit_clock ADD COLUMN swept_seq INTEGER NOT NULL DEFAULT 0;
            UPDATE commit_clock SET swept_seq = (SELECT coalesce(max(seq), 0) FROM document_versions);
        )sql"},
        {"20261223190000_pack_large_document_data", R"sql(
            -- From here on data of a kilobyte and more may be a packed BLOB rather than TEXT.
            -- Nothing to change in the rows: the entry itself turns away older servers, which
            -- could not read such data.
            SELECT 1;
        )sql"},
    };
    return migrations;
}

void SqliteSchema::Migrate(SqliteConnection& db) {
    // IMMEDIATE takes the write lock before the names are read. When two processes open the same
    // file, the second cannot read the list until the first has committed, so no script runs
    // twice.
    db.Execute("BEGIN IMMEDIATE");
    try {
        db.Execute(
            "CREATE TABLE IF NOT EXISTS schema_migrations (name TEXT PRIMARY KEY, applied_at TEXT NOT NULL)");
        // Starts as the recorded names; the loop below strikes out the ones it knows.
        std::set<std::string> applied;
        auto& select = db.Statement("SELECT name FROM schema_migrations");
        while (select.Step()) {
            applied.insert(select.Text(0));
        }
        for (const auto& migration : Migrations()) {
            // erase does two jobs: its count tells whether the script has already run, and
            // removing the name leaves behind just the unknown ones.
            if (applied.erase(migration.Name) > 0) {
                continue;
            }
            db.Execute(migration.Sql);
            db.Statement("INSERT INTO schema_migrations (name, applied_at) VALUES (?1, ?2)")
                .Bind(1, migration.Name)
                .Bind(2, FormatTimestamp(SystemNowMicros()))
                .Run();
        }
        // Scripts run above are undone too, because the throw leads to the rollback. The set is
        // sorted and names start with a time, so rbegin gives the latest unknown migration for the
        // message.
        if (!applied.empty()) {
            throw StoreError(
                StoreErrorCode::Unavailable,
                fmt::format("the database was migrated by a newer server ({})", *applied.rbegin()));
        }
        db.Execute("COMMIT");
    } catch (...) {
        db.Execute("ROLLBACK");
        throw;
    }
}

}  // namespace Whitmoor::Server::Store
