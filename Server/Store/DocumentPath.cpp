/*
 * Splits a path at its slashes, checks each segment and uses the number of segments to tell
 * documents from collections. Parse and CheckCollection share one counting helper, whose 0 stands
 * for any malformed path. Both throw InvalidArgument with the path made printable for the message.
 */
#include "Server/Store/DocumentPath.h"

#include <fmt/format.h>

#include "Server/Store/ErrorText.h"
#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Store {

namespace {

// Number of segments when every segment is valid, 0 otherwise.
std::size_t CountValidSegments(std::string_view path) {
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string_view segment =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // A leading, trailing or doubled slash yields an empty segment, which is invalid, so
        // "a//b" counts as 0. The count grows only after a valid segment, and the 33rd one fails.
        if (!DocumentPath::IsValidSegment(segment) || ++count > DocumentPath::MaxSegments) {
            return 0;
        }
        if (slash == std::string_view::npos) {
            return count;
        }
        start = slash + 1;
    }
}

}  // namespace

bool DocumentPath::IsValidSegment(std::string_view segment) {
    if (segment.empty() || segment.size() > MaxSegmentLength) {
        return false;
    }
    for (const char c : segment) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

DocumentPath DocumentPath::Parse(const std::string& path) {
    const std::size_t count = CountValidSegments(path);
    // Zero is even, so it needs its own test.
    if (count == 0 || count % 2 != 0) {
        throw StoreError(StoreErrorCode::InvalidArgument,
                         fmt::format("invalid document path \"{}\"", PrintableForError(path)));
    }
    // At least two segments are certain here, so a slash is found: "a/b/c/d" gives collection
    // "a/b/c" and id "d".
    const std::size_t slash = path.rfind('/');
    return DocumentPath{path, path.substr(0, slash), path.substr(slash + 1)};
}

void DocumentPath::CheckCollection(const std::string& path) {
    const std::size_t count = CountValidSegments(path);
    if (count == 0 || count % 2 != 1) {
        throw StoreError(StoreErrorCode::InvalidArgument,
                         fmt::format("invalid collection path \"{}\"", PrintableForError(path)));
    }
}

}  // namespace Whitmoor::Server::Store
