#pragma once
// How a PostgresDocumentStore commits, keeps history and follows other instances' writes.
#include <chrono>
#include <cstddef>

namespace Whitmoor::Server::Store {

struct PostgresStoreOptions {
    std::size_t MaxGroupBatches = 256;
    // Versions kept per document for History (at least 64).
    int HistoryDepth = 64;
    // ... and at most this many bytes of stored data per document (a version larger than this
    // keeps only itself). Checked when a version of more than historyBytes / (2 * depth) is
    // written, keeping half: the small versions written after it cannot then pass the bound.
    std::size_t HistoryBytes = 8 * 1024 * 1024;
    // Changes stay in the feed's table at least this long, so an instance that fell behind (busy,
    // or briefly cut off from the database) can still read every one.
    std::chrono::seconds FeedRetention{300};
    // NOTIFY other instances on each commit; without it they find changes by polling only.
    bool Notify = true;
    // The feed also looks for changes this often, whatever NOTIFY does.
    std::chrono::milliseconds PollInterval{200};
    std::size_t IdleReadConnections = 8;
};

}  // namespace Whitmoor::Server::Store
