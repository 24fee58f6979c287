#pragma once
// The bounds every stored document and batch keeps, the same in both stores, and the check of
// written data against them.
#include <cstddef>
#include <string>

#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Store {

struct DocumentLimits {
    // Of the document's JSON text as stored.
    static constexpr std::size_t MaxDocumentBytes = 1024 * 1024;
    // The document's own map is depth 1.
    static constexpr int MaxNestingDepth = 64;
    static constexpr std::size_t MaxBatchOps = 500;

    // Throws StoreError(InvalidArgument) unless value nests at most maxDepth levels (a scalar is
    // depth 0), holds only finite numbers and no NUL character in any text or key.
    static void CheckValue(const Json& value, int maxDepth, const std::string& path);

    // Throws StoreError(TooLarge) when a document's text is over the limit.
    static void CheckSize(std::size_t textBytes, const std::string& path);
};

}  // namespace Whitmoor::Server::Store
