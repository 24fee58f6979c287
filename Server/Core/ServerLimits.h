#pragma once
// The limits and quotas a public server runs with, in one place: the config file's "limits"
// object sets them (README, "Limits"), the network front and the services read them. Each
// default holds for a server open to the internet; load drivers and hosts raise them.
#include <cstddef>
#include <cstdint>

namespace Whitmoor::Server::Core {

struct ServerLimits {
    // Anonymous sign-ins per client address: a token bucket of signInBurst that refills at
    // signInPerMinute. Loopback clients (bots, load drivers, tools on the host) are not counted
    // unless signInLimitsLoopback is set; behind a proxy on the same host, set it.
    int SignInBurst = 20;
    int SignInPerMinute = 10;
    bool SignInLimitsLoopback = false;

    // Open sockets served at once; kept below the process's file-descriptor limit. Past it,
    // reservedConnections more are accepted for /v1/health and /v1/admin only, so an operator
    // still gets in while the server is flooded; past those, new sockets are closed at once.
    int MaxConnections = 16384;
    int ReservedConnections = 32;
    // WebSocket listen connections of one player at once.
    int MaxListenSocketsPerPlayer = 8;
    // Unsent listener data across every connection: a connection that is behind when the
    // budget is spent is dropped (each also has its own bound, listenBufferBytes).
    std::size_t ListenBufferTotalBytes = 128 * 1024 * 1024;
    // Request bodies over 64 KiB being parsed and handled at once, in bytes: a parsed body of
    // small values takes some thirty times its size. A request waits for room, up to
    // parseWaitMillis, then gets 503. Smaller bodies never wait behind large ones.
    std::size_t ParseBudgetBytes = 4 * 1024 * 1024;
    int ParseWaitMillis = 5000;
    // Request bodies over 64 KiB in the server at once, from their header until they are
    // answered (read slowly, waiting for the parse budget, handled), by their Content-Length: a
    // body past it gets 503 at once, unread, so slow senders cannot pile up buffers.
    std::size_t BodyBudgetBytes = 32 * 1024 * 1024;

    // Per-player quotas in the collections players write.
    int DevicesPerPlayer = 20;
    std::size_t DeviceBytes = 16 * 1024;
    int EndedMatchesPerPlayer = 100;
    std::size_t EndedMatchBytes = 256 * 1024;
    // A player's newest registration tokens are kept; issuing one more drops the oldest.
    int MessagingTokensPerPlayer = 10;

    // Kept versions of one document (for listeners that resume), in bytes of stored data, on
    // top of the store's count (64); a version larger than this keeps only itself.
    std::size_t HistoryBytes = 8 * 1024 * 1024;
    // Push message records are deleted this long after they were sent.
    std::int64_t MessageRetentionSeconds = 7 * 24 * 3600;
};

}  // namespace Whitmoor::Server::Core
