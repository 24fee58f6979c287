#include "Server/Api/DocumentService.h"

#include "Server/Core/ApiError.h"
#include "Server/Core/DocumentData.h"
#include "Server/Core/SecureRandom.h"

namespace Whitmoor::Server::Api {

using Core::ApiError;
using Core::ErrorStatus;
using Store::StoreError;
using Store::StoreErrorCode;
using Store::WriteOp;

namespace {
constexpr int MaxAttempts = 32;
}

DocumentService::DocumentService(Store::IDocumentStore& store, const Access::AccessPolicy& policy)
    : _store(store), _policy(policy) {}

void DocumentService::RequireOpen(const Core::ResourcePath& path) const {
    if (!_policy.IsOpen(path)) {
        throw ApiError(ErrorStatus::PermissionDenied, "Missing or insufficient permissions");
    }
}

void DocumentService::CheckRead(const std::string& callerId, const Core::ResourcePath& path,
                                const Store::StoredDocument& current) {
    auto decision = _policy.CanRead(Access::ReadRequest{callerId, path, current});
    if (!decision) {
        throw ApiError(ErrorStatus::PermissionDenied, decision.Reason);
    }
}

Store::StoredDocument DocumentService::Get(const std::string& callerId, const Core::ResourcePath& path) {
    RequireOpen(path);
    auto doc = _store.Get(path.Text());
    CheckRead(callerId, path, doc);
    return doc;
}

Store::WriteResult DocumentService::WriteChecked(const std::string& callerId, const Core::ResourcePath& path,
                                                 WriteOp::Kind kind, const Json& payload) {
    RequireOpen(path);
    static const Json none;
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        auto current = _store.Get(path.Text());
        Json newData;
        if (kind == WriteOp::Kind::Update) {
            if (!current.Exists) {
                throw ApiError(ErrorStatus::NotFound, "No document to update: " + path.Text());
            }
            newData = Core::DocumentData::ApplyUpdates(current.Data, payload);
            Core::DocumentData::CheckSize(newData);
        } else if (kind != WriteOp::Kind::Delete) {
            newData = payload;
        }
        const Json& updates = kind == WriteOp::Kind::Update ? payload : none;
        auto decision =
            _policy.CanWrite(Access::WriteRequest{callerId, path, kind, current, updates, newData});
        if (!decision) {
            throw ApiError(ErrorStatus::PermissionDenied, decision.Reason);
        }
        try {
            return _store.Write(WriteOp{kind, path.Text(), payload, current.Version});
        } catch (const StoreError& e) {
            // FailedPrecondition: the document changed since the check; check again.
            if (e.Code != StoreErrorCode::FailedPrecondition) {
                throw;
            }
        }
    }
    throw ApiError(ErrorStatus::Unavailable, "The document is changing too fast; try again");
}

Store::WriteResult DocumentService::Set(const std::string& callerId, const Core::ResourcePath& path,
                                        const Json& data) {
    Core::DocumentData::ValidateData(data);
    return WriteChecked(callerId, path, WriteOp::Kind::Set, data);
}

Store::WriteResult DocumentService::Update(const std::string& callerId, const Core::ResourcePath& path,
                                           const Json& updates) {
    Core::DocumentData::ValidateUpdates(updates);
    return WriteChecked(callerId, path, WriteOp::Kind::Update, updates);
}

Store::WriteResult DocumentService::Delete(const std::string& callerId, const Core::ResourcePath& path) {
    return WriteChecked(callerId, path, WriteOp::Kind::Delete, Json());
}

Store::WriteResult DocumentService::Add(const std::string& callerId, const Core::ResourcePath& collection,
                                        const Json& data) {
    Core::DocumentData::ValidateData(data);
    for (int attempt = 0; attempt < 4; ++attempt) {
        auto path = collection.Child(Core::SecureRandom::Alphanumeric(20));
        try {
            return WriteChecked(callerId, path, WriteOp::Kind::Create, data);
        } catch (const StoreError& e) {
            if (e.Code != StoreErrorCode::AlreadyExists) {
                throw;
            }
        }
    }
    throw ApiError(ErrorStatus::Internal, "Could not make a new document id");
}

std::vector<Store::StoredDocument> DocumentService::RunQuery(const std::string& callerId,
                                                             const Core::ResourcePath& collection,
                                                             const Store::Query& query) {
    RequireOpen(collection);
    auto decision = _policy.CanQuery(Access::QueryRequest{callerId, collection, query});
    if (!decision) {
        throw ApiError(ErrorStatus::PermissionDenied, decision.Reason);
    }
    auto documents = _store.RunQuery(query);
    // A query is refused as a whole rather than filtered, so a limit means what it says.
    for (const auto& doc : documents) {
        auto path = Core::ResourcePath::Document(doc.Path);
        CheckRead(callerId, path, doc);
    }
    return documents;
}

}  // namespace Whitmoor::Server::Api
