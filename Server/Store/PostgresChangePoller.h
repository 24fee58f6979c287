#pragma once
// Follows the change table of one PostgreSQL schema and publishes every change, in change-id
// order, to a ChangeFeed: the writes of this instance and of every other one on the database.
// Runs its own thread with its own connection, which LISTENs for the store's channel; NOTIFY and
// local kicks only wake it, and it polls on a timer too, so a lost notification delays a change
// but never loses it. Reconnects by itself after the database goes away.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "Server/Store/ChangeFeed.h"

namespace Whitmoor::Server::Store {

class PostgresConnection;

class PostgresChangePoller {
public:
    // Publishes the changes after lastChangeId.
    PostgresChangePoller(std::string connection, std::string channel, std::int64_t lastChangeId,
                         ChangeFeed& feed, std::chrono::milliseconds pollInterval);
    ~PostgresChangePoller();
    PostgresChangePoller(const PostgresChangePoller&) = delete;
    PostgresChangePoller& operator=(const PostgresChangePoller&) = delete;

    // Look now (this instance just committed). Any thread.
    void Kick();

private:
    void Run();
    void WaitForWake(int socket);
    // Reads and publishes everything after _lastChangeId.
    void ReadChanges(PostgresConnection& connection);

    std::string _connection;
    std::string _channel;
    std::int64_t _lastChangeId;
    ChangeFeed& _feed;
    std::chrono::milliseconds _pollInterval;
    int _wakeRead = -1;
    int _wakeWrite = -1;
    std::atomic<bool> _stopping{false};
    std::thread _thread;
};

}  // namespace Whitmoor::Server::Store
