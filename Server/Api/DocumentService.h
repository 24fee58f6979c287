#pragma once
// Document reads, writes and queries on behalf of a signed-in caller, each checked by the access
// policy against the document as stored. A write is committed only if the document is still the
// version the check saw, so a rule's decision and the write are atomic; a lost race is retried.
// Writes to one document that arrive while another is under way wait for it, and then go
// together: one of their callers checks each against the document as the ones before it leave
// it and commits them in one batch, one version each in arrival order. So the players of a match
// writing it at once (joining, voting) do not race one another round after round.
// In collections with a per-player quota (devices, endedMatches: ServerLimits), a document is at
// most so many bytes and a player creates at most so many; the list of what each player created
// is kept in "_quotas"/{player} and committed with the write.
// Thread-safe; calls block until the store answers (run them on worker threads).
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Server/Access/AccessPolicy.h"
#include "Server/Core/ResourcePath.h"
#include "Server/Core/ServerLimits.h"
#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Api {

using Json = Store::Json;

class DocumentService {
public:
    DocumentService(Store::IDocumentStore& store, const Access::AccessPolicy& policy,
                    const Core::ServerLimits& limits = {});

    // Every member throws Core::ApiError (PermissionDenied, NotFound, InvalidArgument, ...).
    Store::StoredDocument Get(const std::string& callerId, const Core::ResourcePath& path);
    Store::WriteResult Set(const std::string& callerId, const Core::ResourcePath& path, const Json& data);
    Store::WriteResult Update(const std::string& callerId, const Core::ResourcePath& path,
                              const Json& updates);
    Store::WriteResult Delete(const std::string& callerId, const Core::ResourcePath& path);
    // A new document with a server-made id under the collection.
    Store::WriteResult Add(const std::string& callerId, const Core::ResourcePath& collection,
                           const Json& data);
    std::vector<Store::StoredDocument> RunQuery(const std::string& callerId,
                                                const Core::ResourcePath& collection,
                                                const Store::Query& query);
    // The access check of a listen: throws ApiError(PermissionDenied) when refused.
    void CheckRead(const std::string& callerId, const Core::ResourcePath& path,
                   const Store::StoredDocument& current);
    // The same check without throwing, for each version a listener is about to be sent.
    Access::AccessDecision CanRead(const std::string& callerId, const Core::ResourcePath& path,
                                   const Store::StoredDocument& version) const;

    Store::IDocumentStore& Store() { return _store; }

private:
    // One caller's write, waiting for its document's turn. Done, Leads and Wake are guarded by
    // _waitingMutex; the outcome is written by whoever takes the turn, before Done.
    struct PendingWrite {
        const std::string& CallerId;
        const Core::ResourcePath& Path;
        Store::WriteOp::Kind Kind;
        const Json& Payload;
        Store::WriteResult Result{};
        std::exception_ptr Error{};
        bool Done = false;
        bool Leads = false;
        std::condition_variable Wake{};
    };

    Store::WriteResult WriteChecked(const std::string& callerId, const Core::ResourcePath& path,
                                    Store::WriteOp::Kind kind, const Json& payload);
    // Commits the writes of one turn, all to one document, filling in each one's outcome.
    void WriteTogether(const std::vector<PendingWrite*>& turn);
    // One write on its own: read, decide, commit if the document did not change meanwhile.
    Store::WriteResult WriteAlone(const PendingWrite& write);
    // The data the document holds after write (null for a delete) when the policy allows it on
    // state. Throws the refusal.
    Json Decide(const PendingWrite& write, const Store::StoredDocument& state) const;
    void RequireOpen(const Core::ResourcePath& path) const;
    struct Quota {
        int Documents = 0;
        std::size_t Bytes = 0;
    };
    // The quota of the path's collection, or null.
    const Quota* QuotaOf(const Core::ResourcePath& path) const;
    // A write that creates a document in a collection with a quota: the write and the caller's
    // updated list in one commit, or ResourceExhausted.
    Store::WriteResult CreateWithinQuota(const PendingWrite& write, Json data, const Quota& quota,
                                         std::int64_t version);

    Store::IDocumentStore& _store;
    const Access::AccessPolicy& _policy;
    std::unordered_map<std::string, Quota> _quotas;
    // The writes waiting for each document that has one under way; no entry when none is.
    std::mutex _waitingMutex;
    std::unordered_map<std::string, std::deque<PendingWrite*>> _waiting;
};

}  // namespace Whitmoor::Server::Api
