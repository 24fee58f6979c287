#pragma once
// A checked document path ("matchTicketPools/P/matchTickets/ID"): segments alternate collection
// and document ids, each 1 to 128 characters of [A-Za-z0-9_-], so a document path has an even
// number of segments and a collection path an odd one. Anything else is InvalidArgument.
#include <cstddef>
#include <string>
#include <string_view>

namespace Whitmoor::Server::Store {

struct DocumentPath {
    static constexpr std::size_t MaxSegmentLength = 128;
    static constexpr std::size_t MaxSegments = 32;

    std::string Path;        // as given
    std::string Collection;  // the path without its last segment
    std::string Id;          // the last segment

    // Throws StoreError(InvalidArgument) unless path names a document.
    static DocumentPath Parse(const std::string& path);

    // Throws StoreError(InvalidArgument) unless path names a collection.
    static void CheckCollection(const std::string& path);

    static bool IsValidSegment(std::string_view segment);
};

}  // namespace Whitmoor::Server::Store
