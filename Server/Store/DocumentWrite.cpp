/*
 * Takes a write from the client's op to the text a store will keep. CheckBatch refuses ops that
 * are malformed in themselves; Prepare then does the copying, field assignment and serializing
 * ahead where it can; Plan weighs the op against the document's current state and either takes the
 * prepared outcome, if Fits accepts it, or works it out afresh. Both routes through Plan have to
 * end in the same document, text and error, so a change to one needs its counterpart in the other.
 * Nothing is shared between calls but the PreparedWrite handed along.
 */
#include "Server/Store/DocumentWrite.h"

#include <fmt/format.h>

#include <unordered_set>
#include <utility>

#include "Server/Store/DocumentLimits.h"
#include "Server/Store/DocumentPath.h"
#include "Server/Store/FieldPath.h"
#include "Server/Store/ServerTimestamp.h"

namespace Whitmoor::Server::Store {

namespace {

void CheckOp(const WriteOp& op) {
    // Called only for its throw on a malformed path; the parsed result is dropped.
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
                // A field "a.b.c" has three segments, so its value may nest three levels less than
                // the maximum.
                DocumentLimits::CheckValue(
                    value, DocumentLimits::MaxNestingDepth - static_cast<int>(fieldPath.Segments().size()),
                    op.Path);
            }
            return;
        case WriteOp::Kind::Delete:
            return;
    }
    // Reached only when Type holds a value outside the enumerators, since each case above returns
    // or throws.
    throw StoreError(StoreErrorCode::InvalidArgument, fmt::format("{}: unknown write kind", op.Path));
}

// Expecting 0 means "must be absent", whatever version the document has reached. For a document
// deleted at version 4, both 0 and 4 hold; for an existing one at version 4, only 4 does.
bool PreconditionHolds(const StoredDocument& current, std::int64_t expected) {
    return expected == current.Version || (expected == 0 && !current.Exists);
}

// Whether one field of the update lies inside another ("a" and "a.b"): then later fields write
// into earlier values, and markers cannot be left for the writer without changing the outcome.
bool HasNestedFields(const Json& updates) {
    std::unordered_set<std::string> fields;
    for (const auto& [field, value] : updates.items()) {
        fields.insert(field);
    }
    for (const auto& field : fields) {
        // Looks up each prefix that ends just before a dot: for "a.b.c" first "a", then "a.b".
        // Whole names are compared, so "ab" and "a.b" do not clash.
        for (auto dot = field.find('.'); dot != std::string::npos; dot = field.find('.', dot + 1)) {
            if (fields.count(field.substr(0, dot)) != 0) {
                return true;
            }
        }
    }
    return false;
}

// The value a field of the update was assigned; the path exists, since nothing nested overwrote it.
Json& FieldValue(Json& data, const FieldPath& field) {
    Json* at = &data;
    for (const auto& segment : field.Segments()) {
        at = &(*at)[segment];
    }
    return *at;
}

// The stored text of data, or its failure (the same the writer would meet).
void Serialize(PreparedWrite& prepared, const std::string& path) {
    try {
        prepared.DataText = prepared.Data.dump();
        // Set before the size check, so an oversized document has both HasText and Error. Plan
        // looks at Error first and never uses that text.
        prepared.HasText = true;
        DocumentLimits::CheckSize(prepared.DataText.size(), path);
    } catch (const Json::type_error&) {
        prepared.Error = std::make_exception_ptr(StoreError(
            StoreErrorCode::InvalidArgument, fmt::format("{}: data holds text that is not UTF-8", path)));
    } catch (const StoreError&) {
        prepared.Error = std::current_exception();
    }
}

// Applies the update to base, a copy this function may take apart, and notes which fields still
// hold markers. It leaves prepared not Ready when the outcome depends on a state that base does
// not show.
void PrepareUpdate(PreparedWrite& prepared, const WriteOp& op, StoredDocument base) {
    // Not a failure yet: batches queued ahead may still create the document or bring it to the
    // expected version, so the writer decides.
    if (!base.Exists || (op.ExpectedVersion && *op.ExpectedVersion != base.Version)) {
        return;
    }
    prepared.BaseVersion = base.Version;
    prepared.Data = std::move(base.Data);
    try {
        for (const auto& [field, value] : op.Data.items()) {
            auto fieldPath = FieldPath::Parse(field);
            fieldPath.Assign(prepared.Data, value);
            if (ServerTimestamp::Contains(value)) {
                // Recorded only after Assign succeeded, so FieldValue later finds the path even
                // when a following field fails.
                prepared.MarkerFields.push_back(std::move(fieldPath));
            }
        }
    } catch (const StoreError&) {
        prepared.Error = std::current_exception();
    }
    // Ready even with an Error: at this base version the failure is the outcome, and Plan rethrows
    // it.
    prepared.Ready = true;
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

std::vector<PreparedWrite> DocumentWrite::Prepare(
    const std::vector<WriteOp>& ops, const std::function<StoredDocument(const std::string&)>& read) {
    // Same length as ops, so entry i belongs to op i; entries left at their defaults are not
    // Ready.
    std::vector<PreparedWrite> prepared(ops.size());
    std::unordered_set<std::string> written;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const auto& op = ops[i];
        auto& result = prepared[i];
        // Every op is recorded, deletes included. In a batch that sets a document and then updates
        // it, read would return the state before the set, so the update cannot be prepared from
        // it.
        const bool writtenBefore = !written.insert(op.Path).second;
        switch (op.Type) {
            case WriteOp::Kind::Set:
            case WriteOp::Kind::Create:
                result.Data = op.Data;
                // Markers stay in place because the commit time is not known yet. The flag also
                // spares Plan a walk through data that holds none.
                result.MarkersAnywhere = ServerTimestamp::Contains(result.Data);
                result.Ready = true;
                break;
            case WriteOp::Kind::Update:
                if (writtenBefore || !read || HasNestedFields(op.Data)) {
                    break;
                }
                try {
                    PrepareUpdate(result, op, read(op.Path));
                } catch (const std::exception&) {
                    // The writer reads it again.
                    result = PreparedWrite{};
                }
                break;
            case WriteOp::Kind::Delete:
                break;
        }
        // With a marker inside, the text depends on the commit time, so Plan has to serialize
        // after replacing it.
        if (result.Ready && !result.Error && !result.MarkersAnywhere && result.MarkerFields.empty()) {
            Serialize(result, op.Path);
        }
    }
    return prepared;
}

bool DocumentWrite::Fits(const PreparedWrite* prepared, const WriteOp& op, const StoredDocument& current) {
    if (prepared == nullptr || !prepared->Ready) {
        return false;
    }
    if (op.Type == WriteOp::Kind::Update) {
        // Every change Plan makes raises the version by one, so an equal version means the data
        // the update was applied to is still current.
        return current.Exists && current.Version == prepared->BaseVersion;
    }
    // Whole writes replace all data, so they fit any state; whether a create is allowed is checked
    // in Plan.
    return op.Type == WriteOp::Kind::Set || op.Type == WriteOp::Kind::Create;
}

// Checks run in a fixed order: expected version, then existence, then failures of the data itself.
// A prepared Error waits for its turn, so a caller gets the same error whether or not the op was
// prepared.
DocumentWrite DocumentWrite::Plan(const StoredDocument& current, const WriteOp& op,
                                  const std::string& commitTime, PreparedWrite* prepared) {
    if (op.ExpectedVersion && !PreconditionHolds(current, *op.ExpectedVersion)) {
        throw StoreError(
            StoreErrorCode::FailedPrecondition,
            fmt::format("{}: expected version {} but the document is at version {}{}", op.Path,
                        *op.ExpectedVersion, current.Version, current.Exists ? "" : " (absent)"));
    }
    // An update prepared for this version also met its precondition: it was made only for that one.
    const bool fits = Fits(prepared, op, current);
    DocumentWrite write;
    write.Next.Path = op.Path;
    // Versions go on through deletes: a document deleted at version 4 becomes 5, and creating it
    // again makes 6.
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
            if (fits) {
                // Moved out, so a prepared entry serves one Plan call only.
                write.Next.Data = std::move(prepared->Data);
                if (prepared->MarkersAnywhere) {
                    ServerTimestamp::Replace(write.Next.Data, commitTime);
                }
                break;
            }
            write.Next.Data = op.Data;
            ServerTimestamp::Replace(write.Next.Data, commitTime);
            break;
        case WriteOp::Kind::Update:
            if (!current.Exists) {
                throw StoreError(StoreErrorCode::NotFound,
                                 fmt::format("{}: document does not exist", op.Path));
            }
            if (fits) {
                write.Next.Data = std::move(prepared->Data);
                // Only the values this update assigned are searched; the rest came from the stored
                // document unchanged.
                for (const auto& field : prepared->MarkerFields) {
                    ServerTimestamp::Replace(FieldValue(write.Next.Data, field), commitTime);
                }
                break;
            }
            // Here current must carry its data, unlike on the prepared route above.
            write.Next.Data = current.Data;
            for (const auto& [field, value] : op.Data.items()) {
                // Markers are replaced before the value is assigned, so a later field nested in
                // this one meets the final value and not the marker.
                Json replaced = value;
                ServerTimestamp::Replace(replaced, commitTime);
                FieldPath::Parse(field).Assign(write.Next.Data, std::move(replaced));
            }
            break;
        case WriteOp::Kind::Delete:
            // Deleting an absent document succeeds and keeps its version. The expected version was
            // already checked above, so a wrong one still fails.
            if (!current.Exists) {
                write.Next = current;
                write.Next.Path = op.Path;
                write.Changed = false;
                return write;
            }
            // Returns before the serializing below, which leaves DataText empty for a delete.
            write.Next.Exists = false;
            write.Next.Data = nullptr;
            return write;
    }
    write.Next.Exists = true;
    write.Next.UpdateTime = commitTime;
    if (fits) {
        // Must come before HasText is used, and after the existence checks in the switch.
        if (prepared->Error) {
            std::rethrow_exception(prepared->Error);
        }
        if (prepared->HasText) {
            write.DataText = std::move(prepared->DataText);
            write.Packed = std::move(prepared->Packed);
            return write;
        }
    }
    try {
        // dump throws type_error when a string is not valid UTF-8; it is turned into a StoreError
        // because GroupPlan fails a single batch only for that type.
        write.DataText = write.Next.Data.dump();
    } catch (const Json::type_error&) {
        throw StoreError(StoreErrorCode::InvalidArgument,
                         fmt::format("{}: data holds text that is not UTF-8", op.Path));
    }
    DocumentLimits::CheckSize(write.DataText.size(), op.Path);
    return write;
}

}  // namespace Whitmoor::Server::Store
