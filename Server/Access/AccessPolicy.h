#pragma once
// The one place that decides who may read and write what. Default deny: a collection without a
// rule is closed to clients, and collections whose name starts with "_" are the server's own and
// can never be opened. Rules are added at start-up (before serving); reads are then thread-safe.
#include <memory>
#include <string>
#include <vector>

#include "Server/Access/ICollectionRule.h"

namespace Whitmoor::Server::Access {

class AccessPolicy {
public:
    // pattern: a collection path whose document-id segments may be "*", e.g. "news" or
    // "recordSeasons/*/recordTypes/*/records". A later rule for the same pattern replaces the
    // earlier one. Throws std::invalid_argument for a bad or reserved pattern.
    void AddRule(const std::string& pattern, std::shared_ptr<const ICollectionRule> rule);

    AccessDecision CanRead(const ReadRequest& request) const;
    AccessDecision CanWrite(const WriteRequest& request) const;
    AccessDecision CanQuery(const QueryRequest& request) const;
    // Whether any rule covers the collection at all (cheap check before reading a document).
    bool IsOpen(const Core::ResourcePath& path) const;

    static bool IsReserved(const Core::ResourcePath& path);

private:
    const ICollectionRule* Find(const Core::ResourcePath& path) const;
    struct Entry {
        std::vector<std::string> Pattern;
        std::shared_ptr<const ICollectionRule> Rule;
    };
    std::vector<Entry> _entries;
};

}  // namespace Whitmoor::Server::Access
