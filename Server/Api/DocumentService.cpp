#include "Server/Api/DocumentService.h"

#include <fmt/format.h>

#include "Server/Core/ApiError.h"
#include "Server/Core/DocumentData.h"
#include "Server/Core/ReservedCollections.h"
#include "Server/Core/SecureRandom.h"
#include "Server/Store/ServerTimestamp.h"

namespace Whitmoor::Server::Api {

using Core::ApiError;
using Core::ErrorStatus;
using Store::StoreError;
using Store::StoreErrorCode;
using Store::WriteOp;

namespace {
constexpr int MaxAttempts = 32;
}  // namespace

DocumentService::DocumentService(Store::IDocumentStore& store, const Access::AccessPolicy& policy,
                                 const Core::ServerLimits& limits)
    : _store(store), _policy(policy) {
    _quotas["devices"] = Quota{limits.DevicesPerPlayer, limits.DeviceBytes};
    _quotas["endedMatches"] = Quota{limits.EndedMatchesPerPlayer, limits.EndedMatchBytes};
}

const DocumentService::Quota* DocumentService::QuotaOf(const Core::ResourcePath& path) const {
    if (path.Segments().size() != 2) {
        return nullptr;
    }
    auto it = _quotas.find(path.Segments().front());
    return it == _quotas.end() ? nullptr : &it->second;
}

void DocumentService::RequireOpen(const Core::ResourcePath& path) const {
    if (!_policy.IsOpen(path)) {
        throw ApiError(ErrorStatus::PermissionDenied, "Missing or insufficient permissions");
    }
}

Access::AccessDecision DocumentService::CanRead(const std::string& callerId, const Core::ResourcePath& path,
                                                const Store::StoredDocument& version) const {
    return _policy.CanRead(Access::ReadRequest{callerId, path, version});
}

void DocumentService::CheckRead(const std::string& callerId, const Core::ResourcePath& path,
                                const Store::StoredDocument& current) {
    auto decision = CanRead(callerId, path, current);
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

namespace {

// The store's op for a decided write, conditional on the version it was decided against. An
// update is sent as the whole document the check already computed, so the store's one writer
// does not merge it again; markers left in it become the commit time as they would have.
WriteOp OpFor(WriteOp::Kind kind, const std::string& path, Json data, std::int64_t version) {
    switch (kind) {
        case WriteOp::Kind::Update:
            return WriteOp{WriteOp::Kind::Set, path, std::move(data), version};
        case WriteOp::Kind::Delete:
            return WriteOp{WriteOp::Kind::Delete, path, nullptr, version};
        default:
            return WriteOp{kind, path, std::move(data), version};
    }
}

// The document as the op leaves it, for deciding the next write of the same turn.
void Advance(Store::StoredDocument& state, WriteOp::Kind kind, const Json& data) {
    if (kind == WriteOp::Kind::Delete) {
        if (state.Exists) {
            ++state.Version;
        }
        state.Exists = false;
        state.Data = nullptr;
    } else {
        ++state.Version;
        state.Exists = true;
        state.Data = data;
    }
    state.Text.reset();
}

}  // namespace

Store::WriteResult DocumentService::CreateWithinQuota(const PendingWrite& write, Json data,
                                                      const Quota& quota, std::int64_t version) {
    const std::string& path = write.Path.Text();
    const std::string collection = write.Path.Segments().front();
    const std::string quotaPath = std::string(Core::ReservedCollections::Quotas) + "/" + write.CallerId;
    auto record = _store.Get(quotaPath);
    Json list = record.Exists && record.Data.contains(collection) && record.Data[collection].is_array()
                    ? record.Data[collection]
                    : Json::array();
    if (list.size() >= static_cast<std::size_t>(quota.Documents)) {
        // Documents the server has since deleted no longer count.
        Json kept = Json::array();
        for (const auto& id : list) {
            if (id.is_string() && _store.Get(collection + "/" + id.get<std::string>()).Exists) {
                kept.push_back(id);
            }
        }
        list = std::move(kept);
        if (list.size() >= static_cast<std::size_t>(quota.Documents)) {
            throw ApiError(
                ErrorStatus::ResourceExhausted,
                fmt::format("A player keeps at most {} documents in \"{}\"", quota.Documents, collection));
        }
    }
    list.push_back(write.Path.Id());
    Json quotaData = record.Exists && record.Data.is_object() ? record.Data : Json::object();
    quotaData[collection] = std::move(list);
    auto results =
        _store.Commit({OpFor(write.Kind, path, std::move(data), version),
                       WriteOp{WriteOp::Kind::Set, quotaPath, std::move(quotaData), record.Version}});
    return results.front();
}

Json DocumentService::Decide(const PendingWrite& write, const Store::StoredDocument& state) const {
    static const Json none;
    Json newData;
    // A field update of a document the caller may not read answers as a read would, whether or
    // not the document exists: its answers must not tell a missing document from another's.
    Access::AccessDecision read = Access::AccessDecision::Allow();
    if (write.Kind == WriteOp::Kind::Update) {
        read = CanRead(write.CallerId, write.Path, state);
        if (!state.Exists) {
            if (!read) {
                throw ApiError(ErrorStatus::PermissionDenied, read.Reason);
            }
            throw ApiError(ErrorStatus::NotFound, "No document to update: " + write.Path.Text());
        }
        newData = Core::DocumentData::ApplyUpdates(state.Data, write.Payload);
        Core::DocumentData::CheckSize(newData);
    } else if (write.Kind != WriteOp::Kind::Delete) {
        newData = write.Payload;
    }
    const Json& updates = write.Kind == WriteOp::Kind::Update ? write.Payload : none;
    if (const auto* quota = QuotaOf(write.Path); quota != nullptr && write.Kind != WriteOp::Kind::Delete) {
        if (newData.dump().size() > quota->Bytes) {
            throw ApiError(ErrorStatus::PayloadTooLarge,
                           fmt::format("A document in \"{}\" is at most {} bytes",
                                       write.Path.Segments().front(), quota->Bytes));
        }
    }
    auto decision = _policy.CanWrite(
        Access::WriteRequest{write.CallerId, write.Path, write.Kind, state, updates, newData});
    if (!decision) {
        throw ApiError(ErrorStatus::PermissionDenied, read ? decision.Reason : read.Reason);
    }
    return newData;
}

Store::WriteResult DocumentService::WriteAlone(const PendingWrite& write) {
    const std::string& path = write.Path.Text();
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        auto current = _store.Get(path);
        auto data = Decide(write, current);
        try {
            const auto* quota = QuotaOf(write.Path);
            if (quota != nullptr && !current.Exists && write.Kind != WriteOp::Kind::Delete) {
                return CreateWithinQuota(write, std::move(data), *quota, current.Version);
            }
            return _store.Write(OpFor(write.Kind, path, std::move(data), current.Version));
        } catch (const StoreError& e) {
            // FailedPrecondition: the document changed since the check; check again.
            if (e.Code != StoreErrorCode::FailedPrecondition) {
                throw;
            }
        }
    }
    throw ApiError(ErrorStatus::Unavailable, "The document is changing too fast; try again");
}

void DocumentService::WriteTogether(const std::vector<PendingWrite*>& turn) {
    // Writes under a quota commit with their caller's list: each on its own.
    if (turn.size() == 1 || QuotaOf(turn.front()->Path) != nullptr) {
        for (auto* write : turn) {
            try {
                write->Result = WriteAlone(*write);
            } catch (...) {
                write->Error = std::current_exception();
            }
        }
        return;
    }
    const std::string& path = turn.front()->Path.Text();
    std::deque<PendingWrite*> left(turn.begin(), turn.end());
    int conflicts = 0;
    while (!left.empty()) {
        // A batch: the writes in order, each decided on the document as the ones before it leave
        // it. One whose data waits for the commit time ends the batch: what it stores is known
        // only then, and the next decision might depend on it.
        Store::StoredDocument state;
        try {
            state = _store.Get(path);
        } catch (...) {
            for (auto* write : left) {
                write->Error = std::current_exception();
            }
            return;
        }
        std::vector<WriteOp> ops;
        std::vector<PendingWrite*> owners;
        std::size_t taken = 0;
        while (taken < left.size()) {
            auto* write = left[taken++];
            write->Error = nullptr;
            Json data;
            try {
                data = Decide(*write, state);
            } catch (...) {
                // Refused (or the check failed): the write ends there, as it would alone.
                write->Error = std::current_exception();
                continue;
            }
            const bool waitsForTime = Store::ServerTimestamp::Contains(data);
            const std::int64_t version = state.Version;
            Advance(state, write->Kind, data);
            ops.push_back(OpFor(write->Kind, path, std::move(data), version));
            owners.push_back(write);
            if (waitsForTime) {
                break;
            }
        }
        if (!ops.empty()) {
            try {
                const auto results = _store.Commit(ops);
                for (std::size_t i = 0; i < owners.size(); ++i) {
                    owners[i]->Result = results[i];
                }
            } catch (const StoreError& e) {
                if (e.Code == StoreErrorCode::FailedPrecondition) {
                    // Someone else wrote the document meanwhile: decide all of them again.
                    if (++conflicts < MaxAttempts) {
                        continue;
                    }
                    for (std::size_t i = 0; i < taken; ++i) {
                        left[i]->Error = std::make_exception_ptr(ApiError(
                            ErrorStatus::Unavailable, "The document is changing too fast; try again"));
                    }
                } else if (owners.size() == 1) {
                    owners.front()->Error = std::current_exception();
                } else {
                    // One of them failed the batch: each gets the outcome it has on its own.
                    for (std::size_t i = 0; i < taken; ++i) {
                        try {
                            left[i]->Error = nullptr;
                            left[i]->Result = WriteAlone(*left[i]);
                        } catch (...) {
                            left[i]->Error = std::current_exception();
                        }
                    }
                }
            } catch (...) {
                for (auto* owner : owners) {
                    owner->Error = std::current_exception();
                }
            }
        }
        left.erase(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(taken));
    }
}

Store::WriteResult DocumentService::WriteChecked(const std::string& callerId, const Core::ResourcePath& path,
                                                 WriteOp::Kind kind, const Json& payload) {
    RequireOpen(path);
    PendingWrite mine{callerId, path, kind, payload};
    std::unique_lock lock(_waitingMutex);
    // Node-based: the entry stays where it is while other documents come and go.
    auto [entry, idle] = _waiting.try_emplace(path.Text());
    auto& waiting = entry->second;
    waiting.push_back(&mine);
    if (!idle) {
        mine.Wake.wait(lock, [&] { return mine.Done || mine.Leads; });
    }
    if (!mine.Done) {
        // This caller takes the turn for every write waiting on the document, its own first.
        // The entry stays while it runs, so later writes wait for the next turn.
        std::vector<PendingWrite*> turn(waiting.begin(), waiting.end());
        waiting.clear();
        lock.unlock();
        WriteTogether(turn);
        lock.lock();
        // Notified under the lock: a waiter cannot return and drop its PendingWrite meanwhile.
        for (auto* write : turn) {
            write->Done = true;
            if (write != &mine) {
                write->Wake.notify_one();
            }
        }
        if (waiting.empty()) {
            _waiting.erase(path.Text());
        } else {
            waiting.front()->Leads = true;
            waiting.front()->Wake.notify_one();
        }
    }
    lock.unlock();
    if (mine.Error) {
        std::rethrow_exception(mine.Error);
    }
    return std::move(mine.Result);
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
