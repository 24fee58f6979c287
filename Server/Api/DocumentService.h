#pragma once
// Document reads, writes and queries on behalf of a signed-in caller, each checked by the access
// policy against the document as stored. A write is committed only if the document is still the
// version the check saw, so a rule's decision and the write are atomic; a lost race is retried.
// Thread-safe; calls block until the store answers (run them on worker threads).
#include <string>
#include <vector>

#include "Server/Access/AccessPolicy.h"
#include "Server/Core/ResourcePath.h"
#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Api {

using Json = Store::Json;

class DocumentService {
public:
    DocumentService(Store::IDocumentStore& store, const Access::AccessPolicy& policy);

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

    Store::IDocumentStore& Store() { return _store; }

private:
    Store::WriteResult WriteChecked(const std::string& callerId, const Core::ResourcePath& path,
                                    Store::WriteOp::Kind kind, const Json& payload);
    void RequireOpen(const Core::ResourcePath& path) const;
    Store::IDocumentStore& _store;
    const Access::AccessPolicy& _policy;
};

}  // namespace Whitmoor::Server::Api
