#pragma once
// What both stores do alike: check every argument, give Add its id, finish queries, check the
// history window and own the change feed. A store supplies only its reads and its commit.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Server/Store/ChangeFeed.h"
#include "Server/Store/DocumentWrite.h"
#include "Server/Store/GroupCommitQueue.h"
#include "Server/Store/IDocumentStore.h"
#include "Server/Store/QueryPlan.h"

namespace Whitmoor::Server::Store {

class DocumentStoreBase : public IDocumentStore {
public:
    StoredDocument Get(const std::string& path) final;
    std::vector<WriteResult> Commit(const std::vector<WriteOp>& ops) final;
    WriteResult Add(const std::string& collectionPath, const Json& data) final;
    std::vector<StoredDocument> RunQuery(const Query& query) final;
    std::optional<std::vector<ChangeEvent>> History(const std::string& path, std::int64_t sinceVersion) final;
    std::unique_ptr<IChangeSubscription> SubscribeChanges(
        std::function<void(const ChangeEvent&)> onChange) final;

    // Write batches handed to the writer thread, and those still waiting (for load reports and tests).
    virtual GroupCommitQueue::Counts WriteQueue() const = 0;

protected:
    static constexpr int MinHistoryDepth = 64;

    static StoredDocument NeverWritten(const std::string& path) {
        StoredDocument document;
        document.Path = path;
        return document;
    }

    // Arguments are checked before these are called.
    virtual StoredDocument ReadDocument(const std::string& path) = 0;
    // prepared: one entry per op, made on the caller's thread (see DocumentWrite::Prepare).
    virtual std::vector<WriteResult> CommitBatch(const std::vector<WriteOp>& ops,
                                                 std::vector<PreparedWrite>& prepared) = 0;
    // Whether Commit applies updates ahead, to the document as read then: worth it where a read
    // costs less than the writer's own parse of the stored text.
    virtual bool PreparesUpdates() const { return false; }
    // Documents of the collection, a superset of the answer (the plan finishes them).
    virtual std::vector<StoredDocument> ReadCandidates(const QueryPlan& plan) = 0;
    // Kept versions from fromVersion on, oldest first. Stores keep HistoryDepth + 1 versions, so
    // the depth counts versions after the one a client resumes from.
    virtual std::vector<ChangeEvent> ReadVersionsFrom(const std::string& path, std::int64_t fromVersion) = 0;

    ChangeFeed& Feed() { return _feed; }

private:
    ChangeFeed _feed;
};

}  // namespace Whitmoor::Server::Store
