#pragma once
// The store for several server instances on one PostgreSQL database. Writers queue their batches
// and one writer thread per instance commits every waiting batch in one transaction (group
// commit). Each transaction holds the one-row change_sequence lock from its start to its commit,
// so writers of all instances take turns, change ids are gapless and every change becomes visible
// in id order; the change feed reads the change table after the last id it saw, woken by NOTIFY,
// so every instance sees every write, in order, none skipped.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Server/Store/DocumentStoreBase.h"
#include "Server/Store/GroupCommitQueue.h"
#include "Server/Store/PostgresStoreOptions.h"

namespace Whitmoor::Server::Store {

class PostgresConnection;
class PostgresChangePoller;

class PostgresDocumentStore final : public DocumentStoreBase {
public:
    // connection: a libpq connection string or URI; the tables live in the first schema of its
    // search path. Migrates the schema. Throws StoreError(Unavailable).
    explicit PostgresDocumentStore(const std::string& connection, PostgresStoreOptions options = {});
    // Commits the batches already queued, then stops.
    ~PostgresDocumentStore() override;

    std::string Kind() const override { return "postgresql"; }
    GroupCommitQueue::Counts WriteQueue() const override { return _queue->Count(); }

protected:
    StoredDocument ReadDocument(const std::string& path) override;
    std::vector<WriteResult> CommitBatch(const std::vector<WriteOp>& ops,
                                         std::vector<PreparedWrite>& prepared) override;
    std::vector<StoredDocument> ReadCandidates(const QueryPlan& plan) override;
    std::vector<ChangeEvent> ReadVersionsFrom(const std::string& path, std::int64_t fromVersion) override;

private:
    std::unique_ptr<PostgresConnection> Connect() const;
    template <typename Read>
    auto WithReader(Read read);

    void CommitGroup(std::vector<GroupCommitQueue::Batch*>& group);
    void TryCommitGroup(std::vector<GroupCommitQueue::Batch*>& group);

    std::string _connection;
    PostgresStoreOptions _options;
    std::string _channel;
    std::unique_ptr<PostgresConnection> _writer;             // writer thread only, after construction
    std::chrono::steady_clock::time_point _lastChangePrune;  // writer thread only
    std::mutex _readersMutex;
    std::vector<std::unique_ptr<PostgresConnection>> _idleReaders;
    std::unique_ptr<PostgresChangePoller> _poller;
    std::unique_ptr<GroupCommitQueue> _queue;  // last: stopped before the rest goes
};

}  // namespace Whitmoor::Server::Store
