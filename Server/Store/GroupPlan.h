#pragma once
// Plans the batches of one commit group in memory, against the state of their documents before
// the group: a batch that fails writes nothing, so no savepoint is needed, and the store can
// write the whole group in a few statements. For stores where each statement costs a network
// round trip. Owned by the writer thread.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Server/Store/DocumentWrite.h"
#include "Server/Store/GroupCommitQueue.h"
#include "Server/Store/Timestamp.h"

namespace Whitmoor::Server::Store {

class GroupPlan {
public:
    struct Change {
        DocumentWrite Write;
        TimestampMicros CommitMicros = 0;
    };

    // The documents' state before the group; paths not in the answer were never written. Data
    // is needed only for the paths in withData (those that some op updates).
    using Load = std::function<std::map<std::string, StoredDocument>(const std::set<std::string>& paths,
                                                                     const std::set<std::string>& withData)>;

    // Batch i commits at firstMicros + i. Fills each batch's Results, or its Error when it fails.
    static GroupPlan Make(const std::vector<GroupCommitQueue::Batch*>& group, const Load& load,
                          TimestampMicros firstMicros);

    // Every change of the successful batches, in commit order.
    const std::vector<Change>& Changes() const { return _changes; }

    // Index into Changes of each changed path's last change.
    const std::map<std::string, std::size_t>& LastChangeOf() const { return _lastChange; }

private:
    std::vector<Change> _changes;
    std::map<std::string, std::size_t> _lastChange;
};

}  // namespace Whitmoor::Server::Store
