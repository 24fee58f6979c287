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
#include "Server/Store/PackedText.h"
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
        return SqlFilter{fmt::format("json_type(document_text(data), ?{}) = ?{}", p, p + 1),
                         {path, std::move(type)}};
    };
    if (value.is_string()) {
        nextParameter += 2;
        return SqlFilter{fmt::format("json_extract(document_text(data), ?{}) = ?{}", p, p + 1),
                         {path, value.get<std::string>()}};
    }
    if (value.is_number_integer() &&
        !(value.is_number_unsigned() &&
          value.get<std::uint64_t>() >
              static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))) {
        nextParameter += 2;
        return SqlFilter{fmt::format("json_extract(document_text(data), ?{}) = ?{}", p, p + 1),
                         {path, value.get<std::int64_t>()}};
    }
    if (value.is_number()) {
        nextParameter += 1;
        return SqlFilter{fmt::format("json_type(document_text(data), ?{}) IN ('integer', 'real')", p),
                         {path}};
    }
    if (value.is_boolean()) {
        return typeIs(value.get<bool>() ? "true" : "false");
    }
    if (value.is_null()) {
        return typeIs("null");
    }
    return typeIs(value.is_array() ? "array" : "object");
}

// A data column's JSON text, packed (BLOB) or as written (TEXT).
std::string StoredText(const SqliteStatement& row, int column) {
    return row.IsBlob(column) ? PackedText::Unpack(row.Blob(column)) : row.Text(column);
}

void BindData(SqliteStatement& statement, int index, const DocumentWrite& write) {
    if (write.Packed.empty()) {
        statement.Bind(index, write.DataText);
    } else {
        statement.BindBlob(index, write.Packed);
    }
}

StoredDocument ReadRow(const SqliteStatement& row, std::string path, int versionColumn) {
    StoredDocument document;
    document.Path = std::move(path);
    document.Version = row.Int(versionColumn);
    document.Exists = row.Int(versionColumn + 1) != 0;
    if (document.Exists) {
        TakeStoredText(document, StoredText(row, versionColumn + 2));
        document.UpdateTime = row.Text(versionColumn + 3);
    }
    return document;
}

// The newest version is never pruned (it is the current one of its document), so its seq is
// the last one handed out by any connection.
constexpr const char* LastSeqSql = "SELECT coalesce(max(seq), 0) FROM document_versions";

// Versions swept per group at most, so a backlog left by a slow reader is worked off without one
// long commit.
constexpr std::int64_t SweepChunk = 4096;

// The floor when no other store reads the file: every version may go once out of the depth.
constexpr std::int64_t NoOtherReader = std::numeric_limits<std::int64_t>::max();

// How often a store that writes reports what it has read.
constexpr auto ReportInterval = std::chrono::seconds(1);

// Moves only when another connection commits to the file; cheap (no file read).
std::int64_t DataVersion(SqliteConnection& db) {
    auto& pragma = db.Statement("PRAGMA data_version");
    const std::int64_t version = pragma.Step() ? pragma.Int(0) : 0;
    pragma.Reset();
    return version;
}

// Rolls back the open transaction, if any, after a failure.
void RollbackAfterFailure(SqliteConnection& db) {
    if (sqlite3_get_autocommit(db.Handle()) == 0) {
        try {
            db.Execute("ROLLBACK");
        } catch (const StoreError& error) {
            spdlog::error("SQLite rollback failed: {}", error.what());
        }
    }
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
    // The writer keeps the pages it changes in its own cache between commits (readers start
    // afresh after every write anyway): each op touches a few index pages all over the file.
    _writer->Execute(fmt::format("PRAGMA cache_size = -{}", _options.WriterCacheKiB));
    SqliteSchema::Migrate(*_writer);
    // data_version first: a commit between the two reads is then in _published or moves
    // data_version again, so the first poll cannot miss it.
    _dataVersion = DataVersion(*_writer);
    // Registered in the transaction that reads the last seq: no version after it goes unread.
    _writer->Execute("BEGIN IMMEDIATE");
    try {
        auto& clock = _writer->Statement("SELECT last_micros FROM commit_clock WHERE id = 1");
        if (clock.Step()) {
            _clock.Observe(clock.Int(0));
        }
        clock.Reset();
        auto& last = _writer->Statement(LastSeqSql);
        if (last.Step()) {
            _published = last.Int(0);
        }
        last.Reset();
        _writer->Statement("INSERT INTO feed_readers (read_seq, seen_micros) VALUES (?1, ?2)")
            .Bind(1, _published)
            .Bind(2, SystemNowMicros())
            .Run();
        _readerId = sqlite3_last_insert_rowid(_writer->Handle());
        _writer->Execute("COMMIT");
    } catch (...) {
        RollbackAfterFailure(*_writer);
        throw;
    }
    _reported = _published;
    _lastReport = std::chrono::steady_clock::now();
    SqliteCheckpointer::Limits limits;
    limits.WakePages = _options.CheckpointPages;
    limits.MaxPages = _options.CheckpointMaxPages;
    _checkpointer = std::make_unique<SqliteCheckpointer>(file, *_writer, limits);
    _queue = std::make_unique<GroupCommitQueue>([this](auto& group) { CommitGroup(group); },
                                                _options.GroupCommit ? _options.MaxGroupBatches : 1,
                                                [this] { PollOtherCommits(); }, _options.ChangePollInterval);
}

SqliteDocumentStore::~SqliteDocumentStore() {
    _queue->Stop();
    _checkpointer.reset();
    try {
        _writer->Statement("DELETE FROM feed_readers WHERE id = ?1").Bind(1, _readerId).Run();
    } catch (const StoreError& error) {
        // The others take it for gone once it times out.
        spdlog::warn("change feed: cannot sign off: {}", error.what());
    }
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

std::vector<WriteResult> SqliteDocumentStore::CommitBatch(const std::vector<WriteOp>& ops,
                                                          std::vector<PreparedWrite>& prepared) {
    // Here rather than on the writer thread, for every text known before the commit.
    for (auto& write : prepared) {
        if (write.HasText && !write.Error) {
            write.Packed = PackedText::Pack(write.DataText);
        }
    }
    return _queue->Submit(ops, &prepared);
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
        // Versions past the depth may still be kept for the feed; history shows the depth only.
        auto& select = db.Statement(
            "SELECT version, present, data, update_time FROM document_versions "
            "WHERE path = ?1 AND version >= max(?2, (SELECT version FROM documents WHERE path = ?1) - ?3) "
            "ORDER BY version");
        select.Bind(1, path).Bind(2, fromVersion).Bind(3, static_cast<std::int64_t>(_options.HistoryDepth));
        std::vector<ChangeEvent> events;
        while (select.Step()) {
            events.push_back(ReadRow(select, path, 0));
        }
        select.Reset();
        return events;
    });
}

StoredDocument SqliteDocumentStore::ReadCurrent(const WriteOp& op, const PreparedWrite* prepared) {
    StoredDocument current = NeverWritten(op.Path);
    // The state without the data first: reading the data means reading all of its pages.
    auto& select = _writer->Statement("SELECT version, present FROM documents WHERE path = ?1");
    select.Bind(1, op.Path);
    if (select.Step()) {
        current.Version = select.Int(0);
        current.Exists = select.Int(1) != 0;
    }
    select.Reset();
    // Only an update needs the old data: not when it was applied ahead to this version, nor when
    // it fails its precondition anyway.
    const bool refused = op.ExpectedVersion && *op.ExpectedVersion != current.Version;
    if (current.Exists && op.Type == WriteOp::Kind::Update && !refused &&
        !DocumentWrite::Fits(prepared, op, current)) {
        auto& data = _writer->Statement("SELECT data FROM documents WHERE path = ?1");
        data.Bind(1, op.Path);
        if (data.Step()) {
            current.Data = Json::parse(StoredText(data, 0));
        }
        data.Reset();
    }
    return current;
}

void SqliteDocumentStore::Persist(const DocumentWrite& write, bool wasPresent, std::int64_t seq) {
    const auto& next = write.Next;
    if (wasPresent && next.Exists) {
        // Most writes: present stays as it is, so the collection index (partial on present) is
        // left alone rather than rewritten with the same entry.
        auto& update = _writer->Statement(
            "UPDATE documents SET version = ?2, data = ?3, update_time = ?4 WHERE path = ?1");
        update.Bind(1, next.Path).Bind(2, next.Version).Bind(4, write.CommitTime);
        BindData(update, 3, write);
        update.Run();
    } else {
        UpsertRow(write);
    }
    PersistVersion(write, seq);
}

void SqliteDocumentStore::UpsertRow(const DocumentWrite& write) {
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
    if (next.Exists) {
        BindData(upsert, 6, write);
    } else {
        upsert.BindNull(6);
    }
    upsert.Bind(7, commitTime).Run();
}

void SqliteDocumentStore::PersistVersion(const DocumentWrite& write, std::int64_t seq) {
    auto& db = *_writer;
    const auto& next = write.Next;
    const auto present = static_cast<std::int64_t>(next.Exists ? 1 : 0);
    const auto& commitTime = write.CommitTime;

    auto& version = db.Statement(
        "INSERT INTO document_versions (seq, path, version, present, data, update_time) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    version.Bind(1, seq).Bind(2, next.Path).Bind(3, next.Version).Bind(4, present);
    if (next.Exists) {
        BindData(version, 5, write);
    } else {
        version.BindNull(5);
    }
    version.Bind(6, commitTime).Run();

    // The version that just fell out of the depth goes now if every store has read it; otherwise
    // the sweep takes it once they have.
    if (next.Version > _options.HistoryDepth + 1) {
        db.Statement("DELETE FROM document_versions WHERE path = ?1 AND version = ?2 AND seq <= ?3")
            .Bind(1, next.Path)
            .Bind(2, next.Version - _options.HistoryDepth - 1)
            .Bind(3, _floor)
            .Run();
    }
    // A large version: the oldest ones go until what is kept fits half the byte bound (versions
    // other stores have still to read stay; the count bound holds them anyway).
    const std::size_t stored = write.Packed.empty() ? write.DataText.size() : write.Packed.size();
    if (next.Exists && stored * 2 * static_cast<std::size_t>(_options.HistoryDepth) > _options.HistoryBytes) {
        db.Statement(
              "DELETE FROM document_versions WHERE path = ?1 AND version < ?2 AND seq <= ?3 AND version <= "
              "(SELECT version FROM (SELECT version, sum(coalesce(length(data), 0)) OVER (ORDER BY version "
              "DESC) "
              "AS kept FROM document_versions WHERE path = ?1) WHERE kept > ?4 ORDER BY version DESC LIMIT "
              "1)")
            .Bind(1, next.Path)
            .Bind(2, next.Version)
            .Bind(3, _floor)
            .Bind(4, static_cast<std::int64_t>(_options.HistoryBytes / 2))
            .Run();
    }
}

void SqliteDocumentStore::ApplyBatch(const std::vector<WriteOp>& ops, std::vector<PreparedWrite>* prepared,
                                     const std::string& commitTime, std::int64_t& seq,
                                     std::vector<WriteResult>& results, std::vector<ChangeEvent>& events) {
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const auto& op = ops[i];
        PreparedWrite* ahead = prepared != nullptr && i < prepared->size() ? &(*prepared)[i] : nullptr;
        const auto current = ReadCurrent(op, ahead);
        auto write = DocumentWrite::Plan(current, op, commitTime, ahead);
        results.push_back({op.Path, write.Next.Version, commitTime});
        if (write.Changed) {
            // Texts with commit times are known only now.
            if (write.Next.Exists && write.Packed.empty()) {
                write.Packed = PackedText::Pack(write.DataText);
            }
            Persist(write, current.Exists, ++seq);
            if (write.Next.Exists) {
                write.Next.Text = std::make_shared<const std::string>(std::move(write.DataText));
            }
            events.push_back(std::move(write.Next));
        }
    }
}

std::int64_t SqliteDocumentStore::ReadVersionsAfter(std::int64_t after, std::vector<ChangeEvent>& events) {
    auto& select = _writer->Statement(
        "SELECT seq, path, version, present, data, update_time FROM document_versions WHERE seq > ?1 "
        "ORDER BY seq");
    select.Bind(1, after);
    std::int64_t last = after;
    try {
        while (select.Step()) {
            const std::int64_t seq = select.Int(0);
            if (seq != last + 1) {
                spdlog::error("change feed: changes {} to {} were pruned before they were read", last + 1,
                              seq - 1);
            }
            last = seq;
            events.push_back(ReadRow(select, select.Text(1), 2));
        }
    } catch (...) {
        // Ends the read transaction the statement holds.
        select.Reset();
        throw;
    }
    select.Reset();
    return last;
}

void SqliteDocumentStore::PollOtherCommits() {
    auto& db = *_writer;
    try {
        const auto version = DataVersion(db);
        if (version != _dataVersion) {
            std::vector<ChangeEvent> events;
            // One statement, one snapshot: no change of it can come again or be passed over.
            _published = ReadVersionsAfter(_published, events);
            _dataVersion = version;
            Feed().Publish(std::move(events));
        }
        const auto now = std::chrono::steady_clock::now();
        const auto since = now - _lastReport;
        if ((_reported < _published && since >= ReportInterval) || since >= _options.ReaderTimeout / 3) {
            db.Execute("BEGIN IMMEDIATE");
            try {
                ReportRead(_published);
                db.Execute("COMMIT");
            } catch (...) {
                RollbackAfterFailure(db);
                throw;
            }
            _lastReport = now;
            _reported = _published;
        }
        if (_pollFailing) {
            spdlog::info("change feed: following the file again");
            _pollFailing = false;
        }
    } catch (const StoreError& error) {
        // Retried at the next poll: nothing moved.
        if (!_pollFailing) {
            spdlog::warn("change feed: cannot follow the file ({}); retrying", error.what());
            _pollFailing = true;
        }
    }
}

std::int64_t SqliteDocumentStore::ReaderTimeoutMicros() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(_options.ReaderTimeout).count();
}

void SqliteDocumentStore::ReportRead(std::int64_t readSeq) {
    const auto now = SystemNowMicros();
    // An upsert: others may have taken this store for gone and dropped its row.
    _writer
        ->Statement(
            "INSERT INTO feed_readers (id, read_seq, seen_micros) VALUES (?1, ?2, ?3) ON CONFLICT (id) DO "
            "UPDATE SET read_seq = excluded.read_seq, seen_micros = excluded.seen_micros")
        .Bind(1, _readerId)
        .Bind(2, readSeq)
        .Bind(3, now)
        .Run();
    _writer->Statement("DELETE FROM feed_readers WHERE seen_micros < ?1")
        .Bind(1, now - ReaderTimeoutMicros())
        .Run();
}

void SqliteDocumentStore::SweepVersions(std::int64_t upTo) {
    const std::int64_t end = std::min(upTo, _swept + SweepChunk);
    if (end <= _swept) {
        return;
    }
    _writer
        ->Statement(
            "DELETE FROM document_versions WHERE seq > ?1 AND seq <= ?2 AND "
            "version < (SELECT d.version FROM documents d WHERE d.path = document_versions.path) - ?3")
        .Bind(1, _swept)
        .Bind(2, end)
        .Bind(3, static_cast<std::int64_t>(_options.HistoryDepth))
        .Run();
    _swept = end;
}

void SqliteDocumentStore::CommitGroup(std::vector<GroupCommitQueue::Batch*>& group) {
    auto& db = *_writer;
    std::vector<ChangeEvent> events;
    std::int64_t seq = 0;
    // Between two commits, where it holds up no answer already due.
    _checkpointer->FinishIfDue();
    const auto now = std::chrono::steady_clock::now();
    const bool report = now - _lastReport >= ReportInterval;
    // Kept prepared: these run for every group.
    db.Statement("BEGIN IMMEDIATE").Run();
    try {
        // One statement for what a group needs to know of the others: it runs for every group.
        auto& state = db.Statement(
            "SELECT last_micros, swept_seq, (SELECT coalesce(max(seq), 0) FROM document_versions), "
            "(SELECT min(read_seq) FROM feed_readers WHERE id <> ?1 AND seen_micros >= ?2) "
            "FROM commit_clock WHERE id = 1");
        state.Bind(1, _readerId).Bind(2, SystemNowMicros() - ReaderTimeoutMicros());
        if (!state.Step()) {
            throw StoreError(StoreErrorCode::Internal, "the commit clock row is missing");
        }
        // Other processes' commit times too: a document's update times never go back.
        _clock.Observe(state.Int(0));
        _swept = state.Int(1);
        seq = state.Int(2);
        // A store back after timing out has lost what went meanwhile; it holds back nothing older.
        _floor = state.IsNull(3) ? NoOtherReader : std::max(state.Int(3), _swept);
        state.Reset();
        // What other connections committed since the last look precedes this group in every
        // path's order, so it goes out first.
        if (seq > _published) {
            ReadVersionsAfter(_published, events);
        }
        const bool sweptAll = _swept == seq;
        for (auto* batch : group) {
            const auto commitTime = FormatTimestamp(_clock.Next());
            const std::int64_t batchStart = seq;
            std::vector<ChangeEvent> batchEvents;
            db.Statement("SAVEPOINT batch").Run();
            try {
                ApplyBatch(*batch->Ops, batch->Prepared, commitTime, seq, batch->Results, batchEvents);
            } catch (const StoreError&) {
                // This batch alone fails; the group goes on.
                db.Statement("ROLLBACK TO batch").Run();
                db.Statement("RELEASE batch").Run();
                seq = batchStart;
                batch->Results.clear();
                batch->Error = std::current_exception();
                continue;
            }
            db.Statement("RELEASE batch").Run();
            std::move(batchEvents.begin(), batchEvents.end(), std::back_inserter(events));
        }
        if (_floor == NoOtherReader && sweptAll) {
            // Every version that fell out of the depth went at once: nothing to look through.
            _swept = seq;
        } else {
            SweepVersions(std::min(_floor, seq));
        }
        if (report) {
            ReportRead(seq);
        }
        db.Statement("UPDATE commit_clock SET last_micros = ?1, swept_seq = ?2 WHERE id = 1")
            .Bind(1, _clock.Last())
            .Bind(2, _swept)
            .Run();
        db.Statement("COMMIT").Run();
    } catch (...) {
        RollbackAfterFailure(db);
        throw;
    }
    _published = seq;
    if (report) {
        _lastReport = now;
        _reported = seq;
    }
    Feed().Publish(std::move(events));
}

}  // namespace Whitmoor::Server::Store
