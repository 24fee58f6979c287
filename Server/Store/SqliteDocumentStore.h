#pragma once
// The embedded store: every document in one SQLite file (WAL). Writers queue their batches and
// one writer thread commits all waiting batches in one transaction and one fsync (group commit);
// readers use connections of their own. Changes are delivered in commit order on a store thread.
// Only writes made through this object reach its change feed: one server process per file.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Server/Store/CommitClock.h"
#include "Server/Store/DocumentStoreBase.h"
#include "Server/Store/DocumentWrite.h"
#include "Server/Store/GroupCommitQueue.h"
#include "Server/Store/SqliteConnection.h"
#include "Server/Store/SqliteStoreOptions.h"

namespace Whitmoor::Server::Store {

class SqliteDocumentStore final : public DocumentStoreBase {
public:
    // Opens or creates the file (and its folder) and migrates it. Throws StoreError(Unavailable).
    explicit SqliteDocumentStore(const std::string& file, SqliteStoreOptions options = {});
    // Commits the batches already queued, then stops.
    ~SqliteDocumentStore() override;

    std::string Kind() const override { return "sqlite"; }
    GroupCommitQueue::Counts WriteQueue() const override { return _queue->Count(); }

protected:
    StoredDocument ReadDocument(const std::string& path) override;
    std::vector<WriteResult> CommitBatch(const std::vector<WriteOp>& ops) override;
    std::vector<StoredDocument> ReadCandidates(const QueryPlan& plan) override;
    std::vector<ChangeEvent> ReadVersionsFrom(const std::string& path, std::int64_t fromVersion) override;

private:
    template <typename Read>
    auto WithReader(Read read);

    void CommitGroup(std::vector<GroupCommitQueue::Batch*>& group);
    // Applies a checked batch inside the group's transaction, op by op, reading each document as
    // the earlier ops left it. Throws the batch's StoreError.
    void ApplyBatch(const std::vector<WriteOp>& ops, const std::string& commitTime,
                    std::vector<WriteResult>& results, std::vector<ChangeEvent>& events);
    StoredDocument ReadCurrent(const std::string& path, bool withData);
    void Persist(const DocumentWrite& write);

    std::string _file;
    SqliteStoreOptions _options;
    std::unique_ptr<SqliteConnection> _writer;  // writer thread only, after construction
    CommitClock _clock;                         // writer thread only
    std::mutex _readersMutex;
    std::vector<std::unique_ptr<SqliteConnection>> _idleReaders;
    std::unique_ptr<GroupCommitQueue> _queue;  // last: stopped before the rest goes
};

}  // namespace Whitmoor::Server::Store
