#pragma once
// How a SqliteDocumentStore commits, how much history it keeps and how it follows the commits of
// other processes on its file.
#include <chrono>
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
    // ... and at most this many bytes of stored data per document (a version larger than this
    // keeps only itself). Checked when a version of more than historyBytes / (2 * depth) is
    // written, keeping half: the small versions written after it cannot then pass the bound.
    std::size_t HistoryBytes = 8 * 1024 * 1024;
    // While no write comes, the writer looks this often for commits of other connections (an
    // admin command, another process); while writes come, each of its commits takes them in first.
    std::chrono::milliseconds ChangePollInterval{50};
    // Versions past the history depth stay until every open store on the file has read them. A
    // store that has not reported for this long (it reports every second while it writes, every
    // third of this while idle) is taken for gone, so a crashed process holds nothing for long.
    std::chrono::seconds ReaderTimeout{30};
    std::size_t IdleReadConnections = 8;
    // Page cache of the one writing connection. Larger is not better: at the end of every commit
    // that freed pages SQLite walks the whole cache, which at 64 MiB cost the writer a fifth of its
    // time under load.
    int WriterCacheKiB = 16 * 1024;
    // The write-ahead log is copied back into the file off the commit path whenever it holds
    // this many pages (of 4 KiB) not yet copied. Past CheckpointMaxPages the writer finishes the
    // copy between two commits once little is left, so the log starts over (see
    // SqliteCheckpointer).
    int CheckpointPages = 256;
    int CheckpointMaxPages = 8000;
};

}  // namespace Whitmoor::Server::Store
