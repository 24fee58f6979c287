#pragma once
// The rules of one write, shared by both stores so they agree on every case: the checks a batch
// passes before it is queued, and what one op does to a document's current state.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "Server/Store/FieldPath.h"
#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Store {

// What an op will store, worked out on the caller's thread before the batch is queued, so that
// the one writer thread only checks the document's state and takes the result. Whole writes do
// not depend on the stored document; an update was applied to the document at BaseVersion and
// counts only while the document is still at that version.
struct PreparedWrite {
    bool Ready = false;
    std::int64_t BaseVersion = 0;  // updates only
    Json Data;                     // the data after the op, markers not yet replaced
    // Set when the data holds no marker: Data as stored (and Error when it cannot be stored).
    bool HasText = false;
    std::string DataText;
    // The store's own compact form of DataText, when it keeps one (empty otherwise).
    std::string Packed;
    // Where markers wait for the commit time: the whole data (whole writes) or the values of
    // these fields (updates).
    bool MarkersAnywhere = false;
    std::vector<FieldPath> MarkerFields;
    // The failure the op meets once past the checks of the document's state.
    std::exception_ptr Error;
};

struct DocumentWrite {
    // The document after the op. Next.Version is unchanged when !Changed.
    StoredDocument Next;
    // Next.Data as stored; empty when !Next.Exists.
    std::string DataText;
    // Taken from the prepared write with DataText; the store may fill it itself.
    std::string Packed;
    // Also set for a delete, whose Next.UpdateTime is empty.
    std::string CommitTime;
    // False when the op leaves the document as it was (deleting a missing document).
    bool Changed = true;

    // Throws StoreError(InvalidArgument) for a bad path, bad data, a bad field path, a negative
    // expected version or too many ops; checks nothing that depends on stored state.
    static void CheckBatch(const std::vector<WriteOp>& ops);

    // Prepares each op of a checked batch. read gives the stored document for an update; without
    // it updates are left to the writer. An update of a path an earlier op of the batch writes is
    // left to the writer too. Never throws StoreError: failures wait in PreparedWrite::Error.
    static std::vector<PreparedWrite> Prepare(const std::vector<WriteOp>& ops,
                                              const std::function<StoredDocument(const std::string&)>& read);

    // Whether prepared holds the outcome of its op on a document in the state current.
    static bool Fits(const PreparedWrite* prepared, const WriteOp& op, const StoredDocument& current);

    // Applies op (already checked) to current, the state as of the earlier ops of the batch.
    // Markers become commitTime. With a prepared result that Fits, takes it (moving its data)
    // and needs no data in current. Throws StoreError: FailedPrecondition, AlreadyExists,
    // NotFound, InvalidArgument (a field path through a non-map, nesting too deep) or TooLarge.
    static DocumentWrite Plan(const StoredDocument& current, const WriteOp& op, const std::string& commitTime,
                              PreparedWrite* prepared = nullptr);
};

}  // namespace Whitmoor::Server::Store
