#include "Server/Store/SqliteDocumentStore.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <utility>
#include <variant>

#include "Server/Store/DocumentPath.h"
#include "Server/Store/SqliteSchema.h"
#include "Server/Store/Timestamp.h"

namespace Whitmoor::Server::Store {

namespace {

// "$.\"a\".\"b\"": field names are [A-Za-z0-9_-], so quoting them is all SQLite's path syntax needs.
std::string JsonPathOf(const FieldPath& field) {
    std::string path = "$";
    for (const auto& segment : field.Segments()) {
        path += ".\"" + segment + "\"";
    }
    return path;
}

// A condition that keeps every document a filter matches (and maybe some it does not: the plan
// checks again). Exact for texts, integers, booleans and null; only the type for the rest, since
// SQLite's own number parsing may round differently from ours.
struct SqlFilter {
    std::string Condition;
    std::vector<std::variant<std::string, std::int64_t>> Values;
};

SqlFilter PreFilter(const QueryPlan::Filter& filter, int& nextParameter) {
    const std::string path = JsonPathOf(filter.Field);
    const int p = nextParameter;
    const auto& value = filter.Value;
    auto typeIs = [&](std::string type) {
        nextParameter += 2;
        return SqlFilter{fmt::format("json_type(data, ?{}) = ?{}", p, p + 1), {path, std::move(type)}};
    };
    if (value.is_string()) {
        nextParameter += 2;
        return SqlFilter{fmt::format("json_extract(data, ?{}) = ?{}", p, p + 1),
                         {path, value.get<std::string>()}};
    }
    if (value.is_number_integer() &&
        !(value.is_number_unsigned() &&
          value.get<std::uint64_t>() >
              static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))) {
        nextParameter += 2;
        return SqlFilter{fmt::format("json_extract(data, ?{}) = ?{}", p, p + 1),
                         {path, value.get<std::int64_t>()}};
    }
    if (value.is_number()) {
        nextParameter += 1;
        return SqlFilter{fmt::format("json_type(data, ?{}) IN ('integer', 'real')", p), {path}};
    }
    if (value.is_boolean()) {
        return typeIs(value.get<bool>() ? "true" : "false");
    }
    if (value.is_null()) {
        return typeIs("null");
    }
    return typeIs(value.is_array() ? "array" : "object");
}

StoredDocument ReadRow(const SqliteStatement& row, std::string path, int versionColumn) {
    StoredDocument document;
    document.Path = std::move(path);
    document.Version = row.Int(versionColumn);
    document.Exists = row.Int(versionColumn + 1) != 0;
    if (document.Exists) {
        document.Data = Json::parse(row.Text(versionColumn + 2));
        document.UpdateTime = row.Text(versionColumn + 3);
    }
    return document;
}

}  // namespace

SqliteDocumentStore::SqliteDocumentStore(const std::string& file, SqliteStoreOptions options)
    : _file(file), _options(options) {
    _options.HistoryDepth = std::max(_options.HistoryDepth, MinHistoryDepth);
    const auto folder = std::filesystem::path(file).parent_path();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
    }
    _writer = std::make_unique<SqliteConnection>(file);
    auto& journal = _writer->Statement("PRAGMA journal_mode = WAL");
    const std::string mode = journal.Step() ? journal.Text(0) : "";
    journal.Reset();
    if (mode != "wal") {
        throw StoreError(StoreErrorCode::Unavailable, "SQLite cannot use write-ahead logging for this file");
    }
    _writer->Execute(_options.Synchronous == SqliteStoreOptions::SyncMode::Full
                         ? "PRAGMA synchronous = FULL"
                         : "PRAGMA synchronous = NORMAL");
    SqliteSchema::Migrate(*_writer);
    auto& clock = _writer->Statement("SELECT last_micros FROM commit_clock WHERE id = 1");
    if (clock.Step()) {
        _clock.Observe(clock.Int(0));
    }
    clock.Reset();
    _queue = std::make_unique<GroupCommitQueue>([this](auto& group) { CommitGroup(group); },
                                                _options.GroupCommit ? _options.MaxGroupBatches : 1);
}

SqliteDocumentStore::~SqliteDocumentStore() {
    _queue->Stop();
    Feed().Stop();
}

template <typename Read>
auto SqliteDocumentStore::WithReader(Read read) {
    std::unique_ptr<SqliteConnection> reader;
    {
        std::lock_guard lock(_readersMutex);
        if (!_idleReaders.empty()) {
            reader = std::move(_idleReaders.back());
            _idleReaders.pop_back();
        }
    }
    if (!reader) {
        reader = std::make_unique<SqliteConnection>(_file);
    }
    auto result = read(*reader);
    std::lock_guard lock(_readersMutex);
    if (_idleReaders.size() < _options.IdleReadConnections) {
        _idleReaders.push_back(std::move(reader));
    }
    return result;
}

StoredDocument SqliteDocumentStore::ReadDocument(const std::string& path) {
    return WithReader([&](SqliteConnection& db) {
        auto& select =
            db.Statement("SELECT version, present, data, update_time FROM documents WHERE path = ?1");
        select.Bind(1, path);
        StoredDocument document = select.Step() ? ReadRow(select, path, 0) : NeverWritten(path);
        select.Reset();
        return document;
    });
}

std::vector<WriteResult> SqliteDocumentStore::CommitBatch(const std::vector<WriteOp>& ops) {
    return _queue->Submit(ops);
}

std::vector<StoredDocument> SqliteDocumentStore::ReadCandidates(const QueryPlan& plan) {
    std::string sql =
        "SELECT path, version, present, data, update_time FROM documents "
        "WHERE collection = ?1 AND present = 1";
    std::vector<SqlFilter> filters;
    int nextParameter = 2;
    for (const auto& filter : plan.Filters()) {
        filters.push_back(PreFilter(filter, nextParameter));
        sql += " AND " + filters.back().Condition;
    }
    return WithReader([&](SqliteConnection& db) {
        auto& select = db.Statement(sql);
        select.Bind(1, plan.Collection());
        int parameter = 2;
        for (const auto& filter : filters) {
            for (const auto& value : filter.Values) {
                std::visit([&](const auto& v) { select.Bind(parameter++, v); }, value);
            }
        }
        std::vector<StoredDocument> documents;
        while (select.Step()) {
            documents.push_back(ReadRow(select, select.Text(0), 1));
        }
        select.Reset();
        return documents;
    });
}

std::vector<ChangeEvent> SqliteDocumentStore::ReadVersionsFrom(const std::string& path,
                                                               std::int64_t fromVersion) {
    return WithReader([&](SqliteConnection& db) {
        auto& select = db.Statement(
            "SELECT version, present, data, update_time FROM document_versions "
            "WHERE path = ?1 AND version >= ?2 ORDER BY version");
        select.Bind(1, path).Bind(2, fromVersion);
        std::vector<ChangeEvent> events;
        while (select.Step()) {
            events.push_back(ReadRow(select, path, 0));
        }
        select.Reset();
        return events;
    });
}

StoredDocument SqliteDocumentStore::ReadCurrent(const std::string& path, bool withData) {
    StoredDocument current = NeverWritten(path);
    auto& select = _writer->Statement("SELECT version, present, data FROM documents WHERE path = ?1");
    select.Bind(1, path);
    if (select.Step()) {
        current.Version = select.Int(0);
        current.Exists = select.Int(1) != 0;
        if (current.Exists && withData) {
            current.Data = Json::parse(select.Text(2));
        }
    }
    select.Reset();
    return current;
}

void SqliteDocumentStore::Persist(const DocumentWrite& write) {
    auto& db = *_writer;
    const auto& next = write.Next;
    const auto path = DocumentPath::Parse(next.Path);
    const auto present = static_cast<std::int64_t>(next.Exists ? 1 : 0);
    // A delete keeps its commit time on the row too, though readers see none.
    const auto& commitTime = write.CommitTime;
    auto& upsert = db.Statement(
        "INSERT INTO documents (path, collection, id, version, present, data, update_time) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (path) DO UPDATE SET version = excluded.version, "
        "present = excluded.present, data = excluded.data, update_time = excluded.update_time");
    upsert.Bind(1, next.Path)
        .Bind(2, path.Collection)
        .Bind(3, path.Id)
        .Bind(4, next.Version)
        .Bind(5, present);
    next.Exists ? upsert.Bind(6, write.DataText) : upsert.BindNull(6);
    upsert.Bind(7, commitTime).Run();

    auto& version = db.Statement(
        "INSERT INTO document_versions (path, version, present, data, update_time) VALUES (?1, ?2, ?3, ?4, "
        "?5)");
    version.Bind(1, next.Path).Bind(2, next.Version).Bind(3, present);
    next.Exists ? version.Bind(4, write.DataText) : version.BindNull(4);
    version.Bind(5, commitTime).Run();

    if (next.Version > _options.HistoryDepth + 1) {
        db.Statement("DELETE FROM document_versions WHERE path = ?1 AND version <= ?2")
            .Bind(1, next.Path)
            .Bind(2, next.Version - _options.HistoryDepth - 1)
            .Run();
    }
}

void SqliteDocumentStore::ApplyBatch(const std::vector<WriteOp>& ops, const std::string& commitTime,
                                     std::vector<WriteResult>& results, std::vector<ChangeEvent>& events) {
    for (const auto& op : ops) {
        // Only an update needs the old data; the rest skip parsing it.
        const auto current = ReadCurrent(op.Path, op.Type == WriteOp::Kind::Update);
        auto write = DocumentWrite::Plan(current, op, commitTime);
        results.push_back({op.Path, write.Next.Version, commitTime});
        if (write.Changed) {
            Persist(write);
            events.push_back(std::move(write.Next));
        }
    }
}

void SqliteDocumentStore::CommitGroup(std::vector<GroupCommitQueue::Batch*>& group) {
    auto& db = *_writer;
    std::vector<ChangeEvent> events;
    db.Execute("BEGIN IMMEDIATE");
    try {
        for (auto* batch : group) {
            const auto commitTime = FormatTimestamp(_clock.Next());
            std::vector<ChangeEvent> batchEvents;
            db.Execute("SAVEPOINT batch");
            try {
                ApplyBatch(*batch->Ops, commitTime, batch->Results, batchEvents);
            } catch (const StoreError&) {
                // This batch alone fails; the group goes on.
                db.Execute("ROLLBACK TO batch");
                db.Execute("RELEASE batch");
                batch->Results.clear();
                batch->Error = std::current_exception();
                continue;
            }
            db.Execute("RELEASE batch");
            std::move(batchEvents.begin(), batchEvents.end(), std::back_inserter(events));
        }
        db.Statement("UPDATE commit_clock SET last_micros = ?1 WHERE id = 1").Bind(1, _clock.Last()).Run();
        db.Execute("COMMIT");
    } catch (...) {
        if (sqlite3_get_autocommit(db.Handle()) == 0) {
            try {
                db.Execute("ROLLBACK");
            } catch (const StoreError& error) {
                spdlog::error("SQLite rollback failed: {}", error.what());
            }
        }
        throw;
    }
    Feed().Publish(std::move(events));
}

}  // namespace Whitmoor::Server::Store
