/*
 * Finds the rule for a path's collection and lets it decide; where there is none, the answer is a
 * denial. Patterns are stored as split segments, with collection names at even indexes and
 * document ids at odd ones, and AddRule checks that shape so that Find can simply compare segment
 * by segment. Reads, writes, queries and IsOpen all go through Find, so its check for reserved
 * names covers them alike.
 */
#include "Server/Access/AccessPolicy.h"

#include <stdexcept>

namespace Whitmoor::Server::Access {

namespace {

std::vector<std::string> SplitPattern(const std::string& pattern) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = pattern.find('/', start);
        // Empty segments are kept: "a//b" gives "a", "" and "b", so the count reflects every
        // slash.
        segments.push_back(
            pattern.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return segments;
}

}  // namespace

void AccessPolicy::AddRule(const std::string& pattern, std::shared_ptr<const ICollectionRule> rule) {
    auto segments = SplitPattern(pattern);
    // A collection path has an odd number of segments: "news" has 1, while "news/x" has 2 and
    // names a document.
    if (segments.size() % 2 != 1 || !rule) {
        throw std::invalid_argument("A rule pattern is a collection path: " + pattern);
    }
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // "*" stands for a document id only; at an even index it is checked like an ordinary name.
        bool wildcard = segments[i] == "*" && i % 2 == 1;
        if (!wildcard && !Core::ResourcePath::IsValidSegment(segments[i])) {
            throw std::invalid_argument("Invalid rule pattern: " + pattern);
        }
        if (i % 2 == 0 && segments[i].front() == '_') {
            throw std::invalid_argument("Reserved collections take no rules: " + pattern);
        }
    }
    // Replacing in place keeps the entry's position, which matters because Find takes the first
    // match.
    for (auto& entry : _entries) {
        if (entry.Pattern == segments) {
            entry.Rule = std::move(rule);
            return;
        }
    }
    _entries.push_back(Entry{std::move(segments), std::move(rule)});
}

bool AccessPolicy::IsReserved(const Core::ResourcePath& path) {
    const auto& segments = path.Segments();
    // Steps over document ids: "users/_x" is not reserved, "users/x/_y" is.
    for (std::size_t i = 0; i < segments.size(); i += 2) {
        if (segments[i].front() == '_') {
            return true;
        }
    }
    return false;
}

const ICollectionRule* AccessPolicy::Find(const Core::ResourcePath& path) const {
    if (IsReserved(path)) {
        return nullptr;
    }
    const auto& segments = path.Segments();
    // A document is judged by its collection, so its id is dropped: "news/x" has 2 segments and is
    // compared as 1.
    std::size_t collectionSize = path.IsDocument() ? segments.size() - 1 : segments.size();
    // Entries are tried in the order they were added. A pattern with a fixed id must therefore
    // come before a wildcard one that also covers it, or it is never reached.
    for (const auto& entry : _entries) {
        if (entry.Pattern.size() != collectionSize) {
            continue;
        }
        bool match = true;
        for (std::size_t i = 0; i < collectionSize && match; ++i) {
            match = entry.Pattern[i] == "*" || entry.Pattern[i] == segments[i];
        }
        if (match) {
            return entry.Rule.get();
        }
    }
    return nullptr;
}

bool AccessPolicy::IsOpen(const Core::ResourcePath& path) const {
    return Find(path) != nullptr;
}

AccessDecision AccessPolicy::CanRead(const ReadRequest& request) const {
    const auto* rule = Find(request.Path);
    // The default reason makes a reserved collection and one without a rule look the same to the
    // client.
    return rule != nullptr ? rule->CanRead(request) : AccessDecision::Deny();
}

AccessDecision AccessPolicy::CanWrite(const WriteRequest& request) const {
    const auto* rule = Find(request.Path);
    return rule != nullptr ? rule->CanWrite(request) : AccessDecision::Deny();
}

AccessDecision AccessPolicy::CanQuery(const QueryRequest& request) const {
    const auto* rule = Find(request.Collection);
    return rule != nullptr ? rule->CanQuery(request) : AccessDecision::Deny();
}

}  // namespace Whitmoor::Server::Access
