#pragma once
// The embedded store: every document in one SQLite file (WAL). Writers queue their batches and
// one writer thread commits all waiting batches in one transaction and one fsync (group commit);
// readers use connections of their own. Changes are delivered in commit order on a store thread.
// Every version carries a sequence number in commit order across all connections. Its own commits
// are published at once; those of other connections (admin commands, another process) are read
// by number: each group first takes in what others committed since, and an idle writer polls
// PRAGMA data_version, which moves only when another connection commits. A version past the
// history depth goes once every open store on the file has read it: at once when it is alone.
// The log is copied back into the file by a checkpointer of its own, off the commit path.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Server/Store/CommitClock.h"
#include "Server/Store/DocumentStoreBase.h"
#include "Server/Store/DocumentWrite.h"
#include "Server/Store/GroupCommitQueue.h"
#include "Server/Store/SqliteCheckpointer.h"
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
    std::vector<WriteResult> CommitBatch(const std::vector<WriteOp>& ops,
                                         std::vector<PreparedWrite>& prepared) override;
    // A point read costs less than parsing on the one writer thread.
    bool PreparesUpdates() const override { return true; }
    std::vector<StoredDocument> ReadCandidates(const QueryPlan& plan) override;
    std::vector<ChangeEvent> ReadVersionsFrom(const std::string& path, std::int64_t fromVersion) override;

private:
    template <typename Read>
    auto WithReader(Read read);

    void CommitGroup(std::vector<GroupCommitQueue::Batch*>& group);
    // Applies a checked batch inside the group's transaction, op by op, reading each document as
    // the earlier ops left it, and numbers each change ++seq. Throws the batch's StoreError.
    void ApplyBatch(const std::vector<WriteOp>& ops, std::vector<PreparedWrite>* prepared,
                    const std::string& commitTime, std::int64_t& seq, std::vector<WriteResult>& results,
                    std::vector<ChangeEvent>& events);
    // The document's state as op finds it; its data only when the op needs it.
    StoredDocument ReadCurrent(const WriteOp& op, const PreparedWrite* prepared);
    // wasPresent: the document existed before the write.
    void Persist(const DocumentWrite& write, bool wasPresent, std::int64_t seq);
    void UpsertRow(const DocumentWrite& write);
    void PersistVersion(const DocumentWrite& write, std::int64_t seq);
    // Appends the versions after seq `after` to events, oldest first, and reports any pruned
    // before they were read. Returns the last seq read (after when none).
    std::int64_t ReadVersionsAfter(std::int64_t after, std::vector<ChangeEvent>& events);
    // Publishes what other connections committed since the last look (the idle writer's work).
    void PollOtherCommits();
    std::int64_t ReaderTimeoutMicros() const;
    // Records, in the open transaction, that this store has read up to readSeq.
    void ReportRead(std::int64_t readSeq);
    // Prunes to the depth the versions after swept_seq up to upTo, a chunk at a time.
    void SweepVersions(std::int64_t upTo);

    std::string _file;
    SqliteStoreOptions _options;
    std::unique_ptr<SqliteConnection> _writer;  // writer thread only, after construction
    std::unique_ptr<SqliteCheckpointer> _checkpointer;
    CommitClock _clock;  // writer thread only
    // Writer thread only, after construction: every version up to seq _published is published,
    // _dataVersion is the data_version when versions were last read, _reported the read_seq last
    // recorded; for the group being committed, _swept is swept_seq and _floor the last seq every
    // other live store has read (NoOtherReader when there is none).
    std::int64_t _readerId = 0;
    std::int64_t _published = 0;
    std::int64_t _dataVersion = 0;
    std::int64_t _reported = 0;
    std::chrono::steady_clock::time_point _lastReport;
    std::int64_t _swept = 0;
    std::int64_t _floor = 0;
    bool _pollFailing = false;
    std::mutex _readersMutex;
    std::vector<std::unique_ptr<SqliteConnection>> _idleReaders;
    std::unique_ptr<GroupCommitQueue> _queue;  // last: stopped before the rest goes
};

}  // namespace Whitmoor::Server::Store
