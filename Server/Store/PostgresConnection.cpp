/*
 * Opens one PostgreSQL connection, notes the schema it works in, and prepares by name the
 * statements that the store and the change poller later run. Construction and PrepareStatements
 * are separate steps because the tables must exist before statements on them can be prepared, and
 * migrating them already takes a connection. The writer's statements are made to run together in
 * one transaction, beginning with lock_sequence and ending with advance_sequence and, if wanted,
 * notify.
 */
#include "Server/Store/PostgresConnection.h"

#include <fmt/format.h>

#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Store {

PostgresConnection::PostgresConnection(const std::string& connection) {
    try {
        _connection = std::make_unique<pqxx::connection>(connection);
        pqxx::nontransaction query(*_connection);
        const auto row = query.exec1("SELECT current_schema()");
        // current_schema() is null when no schema on the search path exists. The StoreError thrown
        // here is not a pqxx::failure, so it passes the handler below with its own message.
        if (row[0].is_null()) {
            throw StoreError(StoreErrorCode::Unavailable,
                             "the PostgreSQL search path names no existing schema");
        }
        _schema = row[0].as<std::string>();
    } catch (const pqxx::failure& e) {
        // libpq's message names host and port, never the password.
        throw StoreError(StoreErrorCode::Unavailable,
                         fmt::format("cannot connect to PostgreSQL: {}", e.what()));
    }
}

void PostgresConnection::PrepareStatements() {
    auto& c = *_connection;
    c.prepare("get_document", "SELECT version, present, data, update_time FROM documents WHERE path = $1");
    c.prepare("history",
              "SELECT version, present, data, update_time FROM document_versions "
              "WHERE path = $1 AND version > $2 ORDER BY version");
    c.prepare("last_change", "SELECT last_change_id FROM change_sequence WHERE id = 1");
    c.prepare("changes_after",
              "SELECT change_id, path, version, present, data, update_time FROM changes "
              "WHERE change_id > $1 ORDER BY change_id LIMIT $2");

    // The writer's statements. Rows come as one JSON parameter: a whole group in one statement,
    // and no SQL text is ever built from data. LATERAL keeps each lookup on an index however
    // large the tables grow.
    c.prepare("lock_sequence",
              "SELECT last_change_id, "
              "greatest(last_micros + 1, (extract(epoch FROM clock_timestamp()) * 1000000)::bigint) "
              "FROM change_sequence WHERE id = 1 FOR UPDATE");
    // Stores what lock_sequence handed out, while that statement's row lock is still held.
    c.prepare("advance_sequence",
              "UPDATE change_sequence SET last_change_id = $1, last_micros = $2 WHERE id = 1");
    // A path without a row yields no row, which is how the caller sees that it was never written.
    // The CASE leaves the text out for paths whose data is not needed.
    c.prepare("load_documents",
              "SELECT d.path, d.version, d.present, CASE WHEN r.with_data THEN d.data END "
              "FROM json_to_recordset($1::json) AS r(path text, with_data boolean) "
              "CROSS JOIN LATERAL (SELECT * FROM documents WHERE documents.path = r.path) d");
    // Deleting also ends here, with present false: the row stays, so the path's version number
    // goes on from where it was if the document is created again.
    c.prepare(
        "upsert_documents",
        "INSERT INTO documents (path, collection, id, version, present, data, update_time) "
        "SELECT path, collection, id, version, present, data, update_time FROM json_to_recordset($1::json) "
        "AS r(path text, collection text, id text, version bigint, present boolean, data text, "
        "update_time text) "
        "ON CONFLICT (path) DO UPDATE SET version = excluded.version, present = excluded.present, "
        "data = excluded.data, update_time = excluded.update_time");
    // Fills both tables from a single parameter, so the document texts are sent once. PostgreSQL
    // runs the INSERT inside WITH although nothing selects from kept.
    c.prepare("insert_changes",
              "WITH r AS (SELECT * FROM json_to_recordset($1::json) AS r(change_id bigint, path text, "
              "version bigint, "
              "present boolean, data text, update_time text, commit_micros bigint)), "
              "kept AS (INSERT INTO document_versions (path, version, present, data, update_time) "
              "SELECT path, version, present, data, update_time FROM r) "
              "INSERT INTO changes (change_id, path, version, present, data, update_time, commit_micros) "
              "SELECT change_id, path, version, present, data, update_time, commit_micros FROM r");
    // low is included and below is not: low 33 and below 36 delete versions 33, 34 and 35.
    c.prepare("prune_versions",
              "DELETE FROM document_versions v USING json_to_recordset($1::json) AS r(path text, low bigint, "
              "below bigint) WHERE v.path = r.path AND v.version >= r.low AND v.version < r.below");
    // Change ids and commit times grow together, so the old changes are a prefix of the table.
    c.prepare("prune_changes",
              "DELETE FROM changes WHERE change_id < "
              "(SELECT change_id FROM changes WHERE commit_micros >= $1 ORDER BY change_id LIMIT 1)");
    // pg_notify takes the channel as a parameter, which the NOTIFY command cannot. The payload is
    // empty because listeners read the changes from the table.
    c.prepare("notify", "SELECT pg_notify($1, '')");
}

}  // namespace Whitmoor::Server::Store
