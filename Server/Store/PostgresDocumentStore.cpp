/*
 * Stores documents in PostgreSQL, with one writer connection and a small pool of readers. Writes
 * go through the GroupCommitQueue to CommitGroup, which commits a whole group of batches in one
 * transaction under a lock shared by all instances. Reads run on pooled connections through
 * WithReader. Committed changes do not go to the feed directly: the poller reads them back from
 * the change table, so local and foreign writes take the same path in the same order. Failures
 * from libpqxx leave as StoreError.
 */
#include "Server/Store/PostgresDocumentStore.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "Server/Store/DocumentPath.h"
#include "Server/Store/GroupPlan.h"
#include "Server/Store/PostgresChangePoller.h"
#include "Server/Store/PostgresConnection.h"
#include "Server/Store/PostgresSchema.h"

namespace Whitmoor::Server::Store {

namespace {

// Two tries more when PostgreSQL aborts a group for a deadlock or serialization failure.
constexpr int GroupAttempts = 3;

// Turns a libpqxx failure into the StoreError callers see. Call inside a catch block.
[[noreturn]] void RethrowAsStoreError() {
    // The bare throw raises the exception being handled again so that the clauses can sort it by
    // type; with none being handled the process would terminate. Order matters:
    // transaction_rollback is a kind of sql_error and must be caught before it, and StoreError
    // comes first so that its code is kept.
    try {
        throw;
    } catch (const StoreError&) {
        throw;
    } catch (const pqxx::in_doubt_error& e) {
        // The connection broke during the commit, so the writes may or may not be in the database;
        // the message lets the caller know.
        throw StoreError(StoreErrorCode::Unavailable,
                         fmt::format("PostgreSQL commit outcome unknown: {}", e.what()));
    } catch (const pqxx::broken_connection& e) {
        throw StoreError(StoreErrorCode::Unavailable,
                         fmt::format("lost the connection to PostgreSQL: {}", e.what()));
    } catch (const pqxx::transaction_rollback& e) {
        throw StoreError(StoreErrorCode::Unavailable,
                         fmt::format("PostgreSQL aborted the transaction: {}", e.what()));
    } catch (const pqxx::sql_error& e) {
        throw StoreError(StoreErrorCode::Internal, fmt::format("PostgreSQL: {}", e.what()));
    } catch (const std::exception& e) {
        throw StoreError(StoreErrorCode::Internal, e.what());
    }
}

// Looks at the exception being handled without ending its handling, so it too may be called only
// from a catch block. An unknown commit outcome counts as a lost connection.
bool IsConnectionLost() {
    try {
        throw;
    } catch (const pqxx::broken_connection&) {
        return true;
    } catch (const pqxx::in_doubt_error&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Expects present, data and update_time right after the version column: versionColumn is 0 for
// get_document and history, and 1 where the path comes first. A deleted document keeps its version
// but has null Data and an empty UpdateTime.
StoredDocument ReadRow(const pqxx::row& row, std::string path, int versionColumn) {
    StoredDocument document;
    document.Path = std::move(path);
    document.Version = row[versionColumn].as<std::int64_t>();
    document.Exists = row[versionColumn + 1].as<bool>();
    if (document.Exists) {
        TakeStoredText(document, row[versionColumn + 2].c_str());
        document.UpdateTime = row[versionColumn + 3].as<std::string>();
    }
    return document;
}

// A text[] literal of the field names; quoting keeps a field named NULL a name.
std::string PathArray(const FieldPath& field) {
    // The segments a and b give {"a","b"}; the size test leaves out the comma before the first
    // one.
    std::string array = "{";
    for (const auto& segment : field.Segments()) {
        array += (array.size() > 1 ? ",\"" : "\"") + segment + "\"";
    }
    return array + "}";
}

}  // namespace

PostgresDocumentStore::PostgresDocumentStore(const std::string& connection, PostgresStoreOptions options)
    : _connection(connection), _options(options) {
    _options.HistoryDepth = std::max(_options.HistoryDepth, MinHistoryDepth);
    // Tables are migrated before statements are prepared, since preparing needs the tables to
    // exist.
    _writer = std::make_unique<PostgresConnection>(_connection);
    PostgresSchema::Migrate(*_writer);
    std::int64_t lastChangeId = 0;
    try {
        _writer->PrepareStatements();
        pqxx::nontransaction query(_writer->Raw());
        // One channel per database and schema, so test schemas and separate deployments on one
        // server do not wake each other.
        _channel = query.exec1("SELECT 'whitmoor_' || md5(current_database() || '.' || current_schema())")[0]
                       .as<std::string>();
        // Read before the queue exists, so the poller starts below the first change this instance
        // can commit and publishes that one too.
        lastChangeId = query.exec_prepared1("last_change")[0].as<std::int64_t>();
    } catch (...) {
        RethrowAsStoreError();
    }
    // The poller must be there before the queue, because CommitGroup kicks it after each commit.
    _poller = std::make_unique<PostgresChangePoller>(_connection, _channel, lastChangeId, Feed(),
                                                     _options.PollInterval);
    _queue = std::make_unique<GroupCommitQueue>([this](auto& group) { CommitGroup(group); },
                                                _options.MaxGroupBatches);
}

PostgresDocumentStore::~PostgresDocumentStore() {
    // The reverse of construction: CommitGroup uses the poller and the poller publishes to the
    // feed, so each is stopped before what it depends on.
    _queue->Stop();
    _poller.reset();
    Feed().Stop();
}

std::unique_ptr<PostgresConnection> PostgresDocumentStore::Connect() const {
    auto connection = std::make_unique<PostgresConnection>(_connection);
    try {
        connection->PrepareStatements();
    } catch (...) {
        RethrowAsStoreError();
    }
    return connection;
}

// Runs read on an idle connection or, when none is idle, on a new one. The lock is not held while
// connecting or reading, so a slow query does not stop others. IdleReadConnections limits what is
// kept, not how many are open at once.
template <typename Read>
auto PostgresDocumentStore::WithReader(Read read) {
    std::unique_ptr<PostgresConnection> reader;
    {
        std::lock_guard lock(_readersMutex);
        if (!_idleReaders.empty()) {
            reader = std::move(_idleReaders.back());
            _idleReaders.pop_back();
        }
    }
    if (!reader) {
        reader = Connect();
    }
    try {
        pqxx::nontransaction query(reader->Raw());
        auto result = read(query);
        query.commit();
        std::lock_guard lock(_readersMutex);
        if (_idleReaders.size() < _options.IdleReadConnections) {
            _idleReaders.push_back(std::move(reader));
        }
        return result;
    } catch (...) {
        // A broken connection is dropped with reader; the next read connects afresh.
        RethrowAsStoreError();
    }
}

StoredDocument PostgresDocumentStore::ReadDocument(const std::string& path) {
    return WithReader([&](pqxx::nontransaction& query) {
        const auto rows = query.exec_prepared("get_document", path);
        // No row means the path was never written. A deleted document still has its row and
        // returns its version with Exists false.
        return rows.empty() ? NeverWritten(path) : ReadRow(rows[0], path, 0);
    });
}

std::vector<WriteResult> PostgresDocumentStore::CommitBatch(const std::vector<WriteOp>& ops,
                                                            std::vector<PreparedWrite>& prepared) {
    // The writes reach the database in CommitGroup, the callback the constructor gave the queue.
    return _queue->Submit(ops, &prepared);
}

std::vector<StoredDocument> PostgresDocumentStore::ReadCandidates(const QueryPlan& plan) {
    // jsonb equality is the plan's equality (numbers by value, maps regardless of key order), so
    // this filter is exact; the plan still has the last word. The data stays text in the table:
    // the cast is per query, not per write.
    std::string sql =
        "SELECT path, version, present, data, update_time FROM documents "
        "WHERE collection = $1 AND present";
    // $1 is the collection, and each filter adds two parameters: $2 and $3 for the first, $4 and
    // $5 for the second. Only these numbers enter the SQL text; names and values travel as
    // parameters. A missing field makes #> give SQL NULL, which equals nothing, so a filter on
    // JSON null finds only fields that hold null. Order and limit are not part of this query, so
    // every match is read.
    std::vector<std::string> parameters{plan.Collection()};
    for (const auto& filter : plan.Filters()) {
        sql += fmt::format(" AND (data::jsonb) #> ${}::text[] = ${}::jsonb", parameters.size() + 1,
                           parameters.size() + 2);
        parameters.push_back(PathArray(filter.Field));
        parameters.push_back(filter.Value.dump());
    }
    return WithReader([&](pqxx::nontransaction& query) {
        std::vector<StoredDocument> documents;
        for (const auto& row : query.exec_params(sql, pqxx::prepare::make_dynamic_params(parameters))) {
            documents.push_back(ReadRow(row, row[0].as<std::string>(), 1));
        }
        return documents;
    });
}

std::vector<ChangeEvent> PostgresDocumentStore::ReadVersionsFrom(const std::string& path,
                                                                 std::int64_t fromVersion) {
    return WithReader([&](pqxx::nontransaction& query) {
        std::vector<ChangeEvent> events;
        // The statement asks for versions greater than its parameter, so fromVersion 5 is passed
        // as 4 to include version 5.
        for (const auto& row : query.exec_prepared("history", path, fromVersion - 1)) {
            events.push_back(ReadRow(row, path, 0));
        }
        return events;
    });
}

void PostgresDocumentStore::CommitGroup(std::vector<GroupCommitQueue::Batch*>& group) {
    for (int attempt = 1;; ++attempt) {
        try {
            // Empty after an earlier group lost the connection; that group's error went to its
            // callers, and this one connects anew.
            if (!_writer) {
                _writer = Connect();
            }
            TryCommitGroup(group);
            // Has the poller look at once, so local subscribers need not wait for a notification
            // or the timer.
            _poller->Kick();
            return;
        } catch (...) {
            // A lost connection is not tried again here: the commit may have gone through, and a
            // repeat could apply the group twice. The writer is dropped and the error passed on.
            if (IsConnectionLost()) {
                _writer.reset();
            }
            // Only an abort by PostgreSQL is repeated, as nothing of the group was then kept. With
            // GroupAttempts 3, the first and second failures lead to another try and the third is
            // thrown.
            const bool retry = [&] {
                try {
                    throw;
                } catch (const pqxx::transaction_rollback&) {
                    return attempt < GroupAttempts;
                } catch (...) {
                    return false;
                }
            }();
            if (!retry) {
                RethrowAsStoreError();
            }
            spdlog::warn("PostgreSQL aborted a group commit; trying again");
        }
        // Clears what the failed try left in the batches, so that old results or errors do not mix
        // with those of the next plan.
        for (auto* batch : group) {
            batch->Results.clear();
            batch->Error = nullptr;
            // The failed try took the prepared data: plan from scratch.
            if (batch->Prepared != nullptr) {
                batch->Prepared->clear();
            }
        }
    }
}

void PostgresDocumentStore::TryCommitGroup(std::vector<GroupCommitQueue::Batch*>& group) {
    // Everything below belongs to this one transaction. Any exception before the commit destroys
    // txn, which rolls all of it back and releases the sequence lock.
    pqxx::work txn(_writer->Raw());
    // Taken first and held to the commit: writers of every instance take turns, so each sees all
    // earlier commits and change ids become visible in order.
    const auto sequence = txn.exec_prepared1("lock_sequence");
    // The last id in use, so the first change below gets the next one. The counter is written back
    // in this same transaction, so a rollback leaves no gap in the ids.
    std::int64_t changeId = sequence[0].as<std::int64_t>();
    // The later of the database clock and the last stored time plus one. With 1000 stored and the
    // clock set back to 990, this is 1001, so commit times keep growing.
    const std::int64_t firstMicros = sequence[1].as<std::int64_t>();

    // Paths that were never written are absent from the returned map. For a path outside withData,
    // Data stays null even when Exists is true, which saves fetching and parsing its text.
    const auto load = [&](const std::set<std::string>& paths, const std::set<std::string>& withData) {
        nlohmann::json rows = nlohmann::json::array();
        for (const auto& path : paths) {
            rows.push_back({{"path", path}, {"with_data", withData.count(path) > 0}});
        }
        std::map<std::string, StoredDocument> state;
        for (const auto& row : txn.exec_prepared("load_documents", rows.dump())) {
            auto& document = state[row[0].as<std::string>()];
            document.Path = row[0].as<std::string>();
            document.Version = row[1].as<std::int64_t>();
            document.Exists = row[2].as<bool>();
            if (document.Exists && !row[3].is_null()) {
                document.Data = Json::parse(row[3].c_str());
            }
        }
        return state;
    };
    const auto plan = GroupPlan::Make(group, load, firstMicros);
    // Sets aside one microsecond per batch: three batches from 1000 end at 1002, and the next
    // group starts at 1003 or later.
    const std::int64_t lastMicros = firstMicros + static_cast<std::int64_t>(group.size()) - 1;

    if (!plan.Changes().empty()) {
        const auto& changes = plan.Changes();
        nlohmann::json rows = nlohmann::json::array();
        // Counts the versions this group adds to each path; the pruning range below depends on it.
        std::map<std::string, std::int64_t> added;
        for (const auto& change : changes) {
            const auto& next = change.Write.Next;
            ++added[next.Path];
            // The document's text goes in as a JSON string, not as nested JSON, so the text column
            // receives it unchanged, key order included. A delete sends null.
            rows.push_back({{"change_id", ++changeId},
                            {"path", next.Path},
                            {"version", next.Version},
                            {"present", next.Exists},
                            {"data", next.Exists ? nlohmann::json(change.Write.DataText) : nlohmann::json()},
                            {"update_time", change.Write.CommitTime},
                            {"commit_micros", change.CommitMicros}});
        }
        txn.exec_prepared0("insert_changes", rows.dump());

        nlohmann::json documents = nlohmann::json::array();
        nlohmann::json prune = nlohmann::json::array();
        // Several writes of one path in the group make one row here, that of the last. This is
        // also required: ON CONFLICT DO UPDATE fails when one statement meets the same path twice.
        for (const auto& [path, index] : plan.LastChangeOf()) {
            const auto& write = changes[index].Write;
            const auto parsed = DocumentPath::Parse(path);
            documents.push_back(
                {{"path", path},
                 {"collection", parsed.Collection},
                 {"id", parsed.Id},
                 {"version", write.Next.Version},
                 {"present", write.Next.Exists},
                 {"data", write.Next.Exists ? nlohmann::json(write.DataText) : nlohmann::json()},
                 {"update_time", write.CommitTime}});
            // Earlier groups pruned below the versions this group added, so only as many old
            // versions as it added go: a narrow range, which the index finds without walking
            // the dead entries of earlier deletes.
            const std::int64_t keepFrom = write.Next.Version - _options.HistoryDepth;
            // Versions begin at 1, so with keepFrom at 1 or lower there is nothing older to
            // delete.
            if (keepFrom > 1) {
                // With HistoryDepth 64, a newest version of 100 and 3 versions added, keepFrom is
                // 36 and versions 33 to 35 go.
                prune.push_back({{"path", path}, {"low", keepFrom - added[path]}, {"below", keepFrom}});
            }
        }
        txn.exec_prepared0("upsert_documents", documents.dump());
        if (!prune.empty()) {
            txn.exec_prepared0("prune_versions", prune.dump());
        }
        // Large versions: the oldest ones go until what is kept fits half the byte bound.
        for (const auto& [path, index] : plan.LastChangeOf()) {
            const auto& write = changes[index].Write;
            // Spares small documents the costlier statement below. It runs only if HistoryDepth
            // versions of the newest size would pass half of HistoryBytes: with a depth of 64 and
            // 1048576 bytes, for texts over 8192 bytes.
            if (write.Next.Exists &&
                write.DataText.size() * 2 * static_cast<std::size_t>(_options.HistoryDepth) >
                    _options.HistoryBytes) {
                // Adds up sizes from the newest version back, and deletes the first version whose
                // sum passes the bound together with all older ones. With a bound of 100 and sizes
                // 60, 30, 20 and 10, the sums are 60, 90, 110 and 120, so the last two go. The
                // test against $2 keeps the newest version even when it is over the bound alone;
                // deletes count as 0 bytes.
                txn.exec_params0(
                    "DELETE FROM document_versions WHERE path = $1 AND version < $2 AND version <= "
                    "(SELECT version FROM (SELECT version, sum(coalesce(octet_length(data), 0)) OVER (ORDER "
                    "BY "
                    "version DESC) AS kept FROM document_versions WHERE path = $1) k WHERE kept > $3 ORDER "
                    "BY "
                    "version DESC LIMIT 1)",
                    path, write.Next.Version, static_cast<std::int64_t>(_options.HistoryBytes / 2));
            }
        }
        // The feed's table only needs to cover the time a lagging instance may fall behind.
        const auto now = std::chrono::steady_clock::now();
        // At most once a second per instance. The steady clock keeps this pace when the system
        // time is changed.
        if (now - _lastChangePrune >= std::chrono::seconds(1)) {
            _lastChangePrune = now;
            const auto retention =
                std::chrono::duration_cast<std::chrono::microseconds>(_options.FeedRetention);
            // The cutoff is counted from the transaction's own commit time, the scale
            // commit_micros is written in. If no change is as young as the cutoff, the inner query
            // gives NULL and nothing is deleted.
            txn.exec_prepared0("prune_changes", firstMicros - retention.count());
        }
    }
    // Also runs when the plan holds no changes: changeId is then unchanged, but the commit times
    // set aside are still used up.
    txn.exec_prepared0("advance_sequence", changeId, lastMicros);
    if (!plan.Changes().empty() && _options.Notify) {
        // PostgreSQL delivers a notification only once its transaction commits, so a woken poller
        // finds the new rows.
        txn.exec_prepared("notify", _channel);
    }
    // Makes the documents, history, changes and counter visible together and lets the next writer
    // have the sequence row.
    txn.commit();
}

}  // namespace Whitmoor::Server::Store
