#pragma once
// How a SqliteDocumentStore commits and how much history it keeps.
#include <cstddef>

namespace Whitmoor::Server::Store {

struct SqliteStoreOptions {
    enum class SyncMode {
        Full,   // fsync on every commit: an acknowledged write survives a power cut
        Normal  // WAL fsync only at checkpoints: a power cut can lose the last commits
    };
    SyncMode Synchronous = SyncMode::Full;
    // Commit every waiting batch in one transaction; off commits each batch on its own.
    bool GroupCommit = true;
    std::size_t MaxGroupBatches = 256;
    // Versions kept per document for History (at least 64).
    int HistoryDepth = 64;
    std::size_t IdleReadConnections = 8;
};

}  // namespace Whitmoor::Server::Store
