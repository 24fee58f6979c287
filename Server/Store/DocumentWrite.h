#pragma once
// The rules of one write, shared by both stores so they agree on every case: the checks a batch
// passes before it is queued, and what one op does to a document's current state.
#include <string>
#include <vector>

#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Store {

struct DocumentWrite {
    // The document after the op. Next.Version is unchanged when !Changed.
    StoredDocument Next;
    // Next.Data as stored; empty when !Next.Exists.
    std::string DataText;
    // Also set for a delete, whose Next.UpdateTime is empty.
    std::string CommitTime;
    // False when the op leaves the document as it was (deleting a missing document).
    bool Changed = true;

    // Throws StoreError(InvalidArgument) for a bad path, bad data, a bad field path, a negative
    // expected version or too many ops; checks nothing that depends on stored state.
    static void CheckBatch(const std::vector<WriteOp>& ops);

    // Applies op (already checked) to current, the state as of the earlier ops of the batch.
    // Markers become commitTime. Throws StoreError: FailedPrecondition, AlreadyExists, NotFound,
    // InvalidArgument (a field path through a non-map, nesting too deep) or TooLarge.
    static DocumentWrite Plan(const StoredDocument& current, const WriteOp& op,
                              const std::string& commitTime);
};

}  // namespace Whitmoor::Server::Store
