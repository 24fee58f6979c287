#include "Server/Store/DocumentWrite.h"

#include <fmt/format.h>

#include "Server/Store/DocumentLimits.h"
#include "Server/Store/DocumentPath.h"
#include "Server/Store/FieldPath.h"
#include "Server/Store/ServerTimestamp.h"

namespace Whitmoor::Server::Store {

namespace {

void CheckOp(const WriteOp& op) {
    DocumentPath::Parse(op.Path);
    if (op.ExpectedVersion && *op.ExpectedVersion < 0) {
        throw StoreError(StoreErrorCode::InvalidArgument,
                         fmt::format("{}: expected version is negative", op.Path));
    }
    switch (op.Type) {
        case WriteOp::Kind::Set:
        case WriteOp::Kind::Create:
            if (!op.Data.is_object()) {
                throw StoreError(StoreErrorCode::InvalidArgument,
                                 fmt::format("{}: data must be a map", op.Path));
            }
            DocumentLimits::CheckValue(op.Data, DocumentLimits::MaxNestingDepth, op.Path);
            return;
        case WriteOp::Kind::Update:
            if (!op.Data.is_object()) {
                throw StoreError(StoreErrorCode::InvalidArgument,
                                 fmt::format("{}: updates must be a map of field paths", op.Path));
            }
            for (const auto& [field, value] : op.Data.items()) {
                // A value under n field names may nest n levels less, so the document stays in bounds.
                const auto fieldPath = FieldPath::Parse(field);
                DocumentLimits::CheckValue(
                    value, DocumentLimits::MaxNestingDepth - static_cast<int>(fieldPath.Segments().size()),
                    op.Path);
            }
            return;
        case WriteOp::Kind::Delete:
            return;
    }
    throw StoreError(StoreErrorCode::InvalidArgument, fmt::format("{}: unknown write kind", op.Path));
}

bool PreconditionHolds(const StoredDocument& current, std::int64_t expected) {
    return expected == current.Version || (expected == 0 && !current.Exists);
}

}  // namespace

void DocumentWrite::CheckBatch(const std::vector<WriteOp>& ops) {
    if (ops.size() > DocumentLimits::MaxBatchOps) {
        throw StoreError(StoreErrorCode::InvalidArgument,
                         fmt::format("a batch holds at most {} writes", DocumentLimits::MaxBatchOps));
    }
    for (const auto& op : ops) {
        CheckOp(op);
    }
}

DocumentWrite DocumentWrite::Plan(const StoredDocument& current, const WriteOp& op,
                                  const std::string& commitTime) {
    if (op.ExpectedVersion && !PreconditionHolds(current, *op.ExpectedVersion)) {
        throw StoreError(
            StoreErrorCode::FailedPrecondition,
            fmt::format("{}: expected version {} but the document is at version {}{}", op.Path,
                        *op.ExpectedVersion, current.Version, current.Exists ? "" : " (absent)"));
    }
    DocumentWrite write;
    write.Next.Path = op.Path;
    write.Next.Version = current.Version + 1;
    write.CommitTime = commitTime;
    switch (op.Type) {
        case WriteOp::Kind::Create:
            if (current.Exists) {
                throw StoreError(StoreErrorCode::AlreadyExists,
                                 fmt::format("{}: document already exists", op.Path));
            }
            [[fallthrough]];
        case WriteOp::Kind::Set:
            write.Next.Data = op.Data;
            ServerTimestamp::Replace(write.Next.Data, commitTime);
            break;
        case WriteOp::Kind::Update:
            if (!current.Exists) {
                throw StoreError(StoreErrorCode::NotFound,
                                 fmt::format("{}: document does not exist", op.Path));
            }
            write.Next.Data = current.Data;
            for (const auto& [field, value] : op.Data.items()) {
                Json replaced = value;
                ServerTimestamp::Replace(replaced, commitTime);
                FieldPath::Parse(field).Assign(write.Next.Data, std::move(replaced));
            }
            break;
        case WriteOp::Kind::Delete:
            if (!current.Exists) {
                write.Next = current;
                write.Next.Path = op.Path;
                write.Changed = false;
                return write;
            }
            write.Next.Exists = false;
            write.Next.Data = nullptr;
            return write;
    }
    write.Next.Exists = true;
    write.Next.UpdateTime = commitTime;
    try {
        write.DataText = write.Next.Data.dump();
    } catch (const Json::type_error&) {
        throw StoreError(StoreErrorCode::InvalidArgument,
                         fmt::format("{}: data holds text that is not UTF-8", op.Path));
    }
    DocumentLimits::CheckSize(write.DataText.size(), op.Path);
    return write;
}

}  // namespace Whitmoor::Server::Store
