/*
 * Works out a whole group of batches against one load of their documents. Two layers of state keep
 * batches apart: the group's state, which later batches build on, and a batch's pending documents,
 * which join it only when all its ops succeed. DocumentWrite::Plan decides each op, and the
 * surviving changes are gathered in order.
 */
#include "Server/Store/GroupPlan.h"

#include <exception>
#include <utility>

#include "Server/Store/Timestamp.h"

namespace Whitmoor::Server::Store {

GroupPlan GroupPlan::Make(const std::vector<GroupCommitQueue::Batch*>& group, const Load& load,
                          TimestampMicros firstMicros) {
    std::set<std::string> paths;
    std::set<std::string> withData;
    for (const auto* batch : group) {
        for (const auto& op : *batch->Ops) {
            paths.insert(op.Path);
            if (op.Type == WriteOp::Kind::Update) {
                withData.insert(op.Path);
            }
        }
    }
    auto state = load(paths, withData);
    // Gives a path that was never written an empty entry. Adding to a std::map leaves references
    // to its other entries valid.
    const auto stateOf = [](std::map<std::string, StoredDocument>& map,
                            const std::string& path) -> StoredDocument& {
        auto found = map.find(path);
        if (found == map.end()) {
            found = map.emplace(path, StoredDocument{}).first;
            found->second.Path = path;
        }
        return found->second;
    };

    GroupPlan plan;
    TimestampMicros micros = firstMicros;
    for (auto* batch : group) {
        const auto commitTime = FormatTimestamp(micros);
        // The batch's own view: its earlier ops over the group's state so far.
        std::map<std::string, StoredDocument> pending;
        std::vector<Change> changes;
        try {
            const auto& ops = *batch->Ops;
            for (std::size_t i = 0; i < ops.size(); ++i) {
                const auto& op = ops[i];
                const auto seen = pending.find(op.Path);
                const StoredDocument& current =
                    seen != pending.end() ? seen->second : stateOf(state, op.Path);
                PreparedWrite* prepared = batch->Prepared != nullptr && i < batch->Prepared->size()
                                              ? &(*batch->Prepared)[i]
                                              : nullptr;
                auto write = DocumentWrite::Plan(current, op, commitTime, prepared);
                // Also filled for an op that changed nothing, so Results line up with the ops.
                batch->Results.push_back({op.Path, write.Next.Version, commitTime});
                if (write.Changed) {
                    // Copied, since write is moved into changes next, and later ops on this path
                    // must see it.
                    pending[op.Path] = write.Next;
                    changes.push_back({std::move(write), micros});
                }
            }
        } catch (const StoreError&) {
            batch->Results.clear();
            batch->Error = std::current_exception();
            ++micros;
            continue;
        }
        for (auto& [path, document] : pending) {
            stateOf(state, path) = std::move(document);
        }
        for (auto& change : changes) {
            // The index is taken before the push, and later changes overwrite earlier ones: for
            // changes to p, q, p the map ends as p at 2 and q at 1.
            plan._lastChange[change.Write.Next.Path] = plan._changes.size();
            plan._changes.push_back(std::move(change));
        }
        ++micros;
    }
    return plan;
}

}  // namespace Whitmoor::Server::Store
