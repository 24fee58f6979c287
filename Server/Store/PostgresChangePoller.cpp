/*
 * Runs one thread that reads new rows of the change table and publishes them to the feed, then
 * sleeps until a notification, a local kick or the timer wakes it. _lastChangeId is the only
 * position kept; it outlives a connection, so after an outage reading resumes where it stopped. A
 * pipe carries kicks into the same poll call that watches the PostgreSQL socket.
 */
#include "Server/Store/PostgresChangePoller.h"

#include <fcntl.h>
#include <poll.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "Server/Store/IDocumentStore.h"
#include "Server/Store/PostgresConnection.h"

namespace Whitmoor::Server::Store {

namespace {

constexpr int ReadChunk = 500;

// Only wakes the poller: what changed is read from the table.
class WakeOnNotify final : public pqxx::notification_receiver {
public:
    using pqxx::notification_receiver::notification_receiver;
    void operator()(const std::string&, int) override {}
};

}  // namespace

PostgresChangePoller::PostgresChangePoller(std::string connection, std::string channel,
                                           std::int64_t lastChangeId, ChangeFeed& feed,
                                           std::chrono::milliseconds pollInterval)
    : _connection(std::move(connection)),
      _channel(std::move(channel)),
      _lastChangeId(lastChangeId),
      _feed(feed),
      _pollInterval(pollInterval) {
    // Both ends are non-blocking: Kick must not stall a committing thread on a full pipe, and the
    // drain loop in WaitForWake ends when the pipe is empty.
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        throw StoreError(StoreErrorCode::Internal,
                         "change poller: " + std::error_code(errno, std::generic_category()).message());
    }
    _wakeRead = fds[0];
    _wakeWrite = fds[1];
    // Started last, since Run uses the pipe at once.
    _thread = std::thread([this] { Run(); });
}

PostgresChangePoller::~PostgresChangePoller() {
    // The flag is set before the kick so that the woken thread sees it. The pipe is closed only
    // after the join, as the thread may still be polling it.
    _stopping = true;
    Kick();
    _thread.join();
    close(_wakeRead);
    close(_wakeWrite);
}

void PostgresChangePoller::Kick() {
    const char byte = 1;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const auto written = write(_wakeWrite, &byte, 1);
}

void PostgresChangePoller::WaitForWake(int socket) {
    pollfd fds[2] = {{_wakeRead, POLLIN, 0}, {socket, POLLIN, 0}};
    // The result does not matter, since the caller looks at the table again whatever ended the
    // wait. With socket -1 only the pipe is watched, which makes this the pause between
    // reconnection attempts.
    poll(fds, socket >= 0 ? 2 : 1, static_cast<int>(_pollInterval.count()));
    char drain[64];
    while (read(_wakeRead, drain, sizeof drain) > 0) {
    }
}

void PostgresChangePoller::ReadChanges(PostgresConnection& connection) {
    while (true) {
        std::vector<ChangeEvent> events;
        {
            pqxx::nontransaction query(connection.Raw());
            // The whole chunk is fetched before the loop, so a connection lost during the query
            // leaves _lastChangeId as it was and the same rows are asked for again.
            const auto rows = query.exec_prepared("changes_after", _lastChangeId, ReadChunk);
            for (const auto& row : rows) {
                const auto changeId = row[0].as<std::int64_t>();
                // The writers hand out ids without gaps, so after 10 a first row of 14 means 11 to
                // 13 are gone. That is logged, and reading goes on from 14.
                if (changeId != _lastChangeId + 1) {
                    spdlog::error("change feed: changes {} to {} were pruned before they were read",
                                  _lastChangeId + 1, changeId - 1);
                }
                _lastChangeId = changeId;
                ChangeEvent event;
                event.Path = row[1].as<std::string>();
                event.Version = row[2].as<std::int64_t>();
                event.Exists = row[3].as<bool>();
                if (event.Exists) {
                    TakeStoredText(event, row[4].c_str());
                    event.UpdateTime = row[5].as<std::string>();
                }
                events.push_back(std::move(event));
            }
        }
        // Counted before the move empties events. 1200 waiting changes take three rounds of 500,
        // 500 and 200; exactly 500 take a second, empty one.
        const bool more = events.size() == static_cast<std::size_t>(ReadChunk);
        _feed.Publish(std::move(events));
        if (!more) {
            return;
        }
    }
}

void PostgresChangePoller::Run() {
    std::unique_ptr<PostgresConnection> connection;
    std::unique_ptr<WakeOnNotify> receiver;
    bool reportedOutage = false;
    while (!_stopping) {
        try {
            if (!connection) {
                connection = std::make_unique<PostgresConnection>(_connection);
                connection->PrepareStatements();
                // Listening starts before the first read, so a commit that falls between the read
                // and the wait still wakes the poller.
                receiver = std::make_unique<WakeOnNotify>(connection->Raw(), _channel);
                if (reportedOutage) {
                    spdlog::info("change feed: connected to PostgreSQL again");
                    reportedOutage = false;
                }
            }
            ReadChanges(*connection);
            // Notifications that came in while reading are already buffered: read again at once.
            if (connection->Raw().get_notifs() > 0) {
                continue;
            }
            WaitForWake(connection->Raw().sock());
            // Takes in the notifications that ended the wait; left buffered, they would cause one
            // more needless read.
            connection->Raw().get_notifs();
        } catch (const std::exception& e) {
            if (!reportedOutage) {
                spdlog::warn("change feed: lost PostgreSQL ({}); retrying", e.what());
                reportedOutage = true;
            }
            // The receiver refers to the connection, so it goes first.
            receiver.reset();
            connection.reset();
            WaitForWake(-1);
        }
    }
}

}  // namespace Whitmoor::Server::Store
