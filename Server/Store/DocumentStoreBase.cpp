#include "Server/Store/DocumentStoreBase.h"

#include <algorithm>
#include <utility>

#include "Server/Store/DocumentId.h"
#include "Server/Store/DocumentPath.h"
#include "Server/Store/DocumentWrite.h"

namespace Whitmoor::Server::Store {

StoredDocument DocumentStoreBase::Get(const std::string& path) {
    DocumentPath::Parse(path);
    return ReadDocument(path);
}

std::vector<WriteResult> DocumentStoreBase::Commit(const std::vector<WriteOp>& ops) {
    DocumentWrite::CheckBatch(ops);
    if (ops.empty()) {
        return {};
    }
    // The JSON work of the batch is done here, on the caller's thread, so the one writer thread
    // spends its time on the database only.
    std::function<StoredDocument(const std::string&)> read;
    if (PreparesUpdates()) {
        read = [this](const std::string& path) { return ReadDocument(path); };
    }
    auto prepared = DocumentWrite::Prepare(ops, read);
    return CommitBatch(ops, prepared);
}

WriteResult DocumentStoreBase::Add(const std::string& collectionPath, const Json& data) {
    DocumentPath::CheckCollection(collectionPath);
    // A clash of 20 random characters is all but impossible; a few more tries are plenty.
    for (int attempt = 0;; ++attempt) {
        try {
            return Write(
                {WriteOp::Kind::Create, collectionPath + "/" + DocumentId::New(), data, std::nullopt});
        } catch (const StoreError& error) {
            if (error.Code != StoreErrorCode::AlreadyExists || attempt == 2) {
                throw;
            }
        }
    }
}

std::vector<StoredDocument> DocumentStoreBase::RunQuery(const Query& query) {
    const auto plan = QueryPlan::Parse(query);
    return plan.Finish(ReadCandidates(plan));
}

std::optional<std::vector<ChangeEvent>> DocumentStoreBase::History(const std::string& path,
                                                                   std::int64_t sinceVersion) {
    DocumentPath::Parse(path);
    if (sinceVersion < 0) {
        throw StoreError(StoreErrorCode::InvalidArgument, "history: version must not be negative");
    }
    // Pruning removes the oldest versions only and always keeps the newest, so the kept ones run
    // without holes up to the current version. Reading from sinceVersion itself tells a version
    // that is gone from one that was never written (a client ahead of a restored database).
    auto versions = ReadVersionsFrom(path, std::max<std::int64_t>(sinceVersion, 1));
    if (sinceVersion == 0) {
        if (!versions.empty() && versions.front().Version != 1) {
            return std::nullopt;
        }
        return versions;
    }
    if (versions.empty() || versions.front().Version != sinceVersion) {
        return std::nullopt;
    }
    versions.erase(versions.begin());
    return versions;
}

std::unique_ptr<IChangeSubscription> DocumentStoreBase::SubscribeChanges(
    std::function<void(const ChangeEvent&)> onChange) {
    return _feed.Subscribe(std::move(onChange));
}

}  // namespace Whitmoor::Server::Store
