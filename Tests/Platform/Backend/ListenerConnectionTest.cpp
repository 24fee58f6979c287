#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Backend/BackendClient.h"
#include "Platform/Backend/ListenerConnection.h"
#include "Platform/Backend/MemoryCredentialStore.h"
#include "Platform/Rx/ManualClock.h"
#include "Tests/Platform/Backend/AwaitCompletion.h"
#include "Tests/Platform/Backend/BackendTestServer.h"
#include "Tests/Platform/Backend/TestWaiter.h"

namespace Whitmoor::Platform::Backend {
namespace {

using namespace std::chrono_literals;
using Tests::Await;

// Everything one listen delivered, in order, and on which threads.
class SnapshotLog {
public:
    explicit SnapshotLog(Tests::TestWaiter& waiter) : _waiter(waiter) {}

    ListenCallbacks Callbacks() {
        ListenCallbacks callbacks;
        callbacks.Snapshot = [this](const DocumentSnapshot& snapshot) {
            {
                std::lock_guard lock(_mutex);
                _snapshots.push_back(snapshot);
                _threads.push_back(std::this_thread::get_id());
            }
            _waiter.Notify();
        };
        callbacks.Refused = [this](std::exception_ptr error) {
            {
                std::lock_guard lock(_mutex);
                _refusal = error;
            }
            _waiter.Notify();
        };
        return callbacks;
    }
    std::vector<DocumentSnapshot> Snapshots() const {
        std::lock_guard lock(_mutex);
        return _snapshots;
    }
    std::vector<std::int64_t> Versions() const {
        std::vector<std::int64_t> versions;
        for (const auto& snapshot : Snapshots()) {
            versions.push_back(snapshot.Version);
        }
        return versions;
    }
    std::vector<std::thread::id> Threads() const {
        std::lock_guard lock(_mutex);
        return _threads;
    }
    std::size_t Count() const { return Snapshots().size(); }
    std::exception_ptr Refusal() const {
        std::lock_guard lock(_mutex);
        return _refusal;
    }

private:
    Tests::TestWaiter& _waiter;
    mutable std::mutex _mutex;
    std::vector<DocumentSnapshot> _snapshots;
    std::vector<std::thread::id> _threads;
    std::exception_ptr _refusal;
};

class ListenerConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { _client = MakeClient(true); }

    std::unique_ptr<BackendClient> MakeClient(bool signIn) {
        BackendClient::Options options;
        options.Timers = &_timers;
        auto client = std::make_unique<BackendClient>(_server.Settings(),
                                                      std::make_shared<MemoryCredentialStore>(), options);
        if (signIn) {
            Await<BackendUserPtr>([&](auto done) { client->SignInAnonymously(done); }).Value();
        }
        state =
            client->Listener().StateChanges().Subscribe([this](const ListenerState&) { _waiter.Notify(); });
        return client;
    }
    void Write(const std::string& path, int value) {
        Await<WriteAck>([&](auto done) { _client->SetDocument(path, Json{{"value", value}}, done); }).Value();
    }
    bool WaitFor(const std::function<bool()>& condition) { return _timers.WaitUntil(condition); }
    bool WaitForState(ListenerState wanted) {
        return WaitFor([&] { return _client->Listener().State() == wanted; });
    }
    // The delay of the reconnect now waiting on the manual clock.
    Rx::Duration PendingDelay() const { return *_timers.NextDueTime() - _clock.Now(); }

    Tests::BackendTestServer _server;
    Tests::TestWaiter _waiter;
    Rx::ManualClock _clock;
    Tests::SignalingScheduler _timers{_clock, _waiter};
    std::unique_ptr<BackendClient> _client;
    Rx::Disposable state;
};

TEST_F(ListenerConnectionTest, DeliversTheCurrentStateThenEveryVersionInOrderOnTheNetworkThread) {
    SnapshotLog log(_waiter);
    _client->Listener().Listen("sdkTests/doc", log.Callbacks());
    ASSERT_TRUE(WaitFor([&] { return log.Count() == 1; }));
    EXPECT_FALSE(log.Snapshots()[0].Exists) << "a document never written is a snapshot of nothing";
    for (int value = 1; value <= 3; ++value) {
        Write("sdkTests/doc", value);
    }
    Await<WriteAck>([&](auto done) { _client->DeleteDocument("sdkTests/doc", done); }).Value();
    ASSERT_TRUE(WaitFor([&] { return log.Count() == 5; }));
    EXPECT_EQ(log.Versions(), (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(log.Snapshots()[2].Data["value"], 2);
    EXPECT_FALSE(log.Snapshots()[4].Exists) << "a delete is a snapshot of nothing";
    const auto threads = log.Threads();
    for (const auto& thread : threads) {
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(thread, threads.front()) << "one network thread delivers them all";
    }
}

TEST_F(ListenerConnectionTest, ADroppedConnectionResumesWithNoVersionLostOrRepeated) {
    SnapshotLog log(_waiter);
    Write("sdkTests/doc", 1);
    _client->Listener().Listen("sdkTests/doc", log.Callbacks());
    ASSERT_TRUE(WaitFor([&] { return log.Count() == 1; }));

    _client->Listener().Interrupt();
    ASSERT_TRUE(WaitForState(ListenerState::WaitingToReconnect));
    Write("sdkTests/doc", 2);
    Write("sdkTests/doc", 3);
    EXPECT_EQ(PendingDelay(), 500ms);
    EXPECT_EQ(log.Count(), 1u) << "nothing arrives while the socket is down";

    _timers.AdvanceBy(500ms);
    ASSERT_TRUE(WaitFor([&] { return log.Count() == 3; }));
    Write("sdkTests/doc", 4);
    ASSERT_TRUE(WaitFor([&] { return log.Count() == 4; }));
    EXPECT_EQ(log.Versions(), (std::vector<std::int64_t>{1, 2, 3, 4}));
    for (const auto& snapshot : log.Snapshots()) {
        EXPECT_FALSE(snapshot.Reset);
        EXPECT_EQ(snapshot.Data["value"], snapshot.Version);
    }
}

TEST_F(ListenerConnectionTest, SurvivesAServerRestartWithGrowingDelaysBetweenAttempts) {
    SnapshotLog log(_waiter);
    Write("sdkTests/doc", 1);
    _client->Listener().Listen("sdkTests/doc", log.Callbacks());
    ASSERT_TRUE(WaitFor([&] { return log.Count() == 1; }));

    _server.Stop();
    ASSERT_TRUE(WaitForState(ListenerState::WaitingToReconnect));
    for (const auto expected : {500ms, 1000ms, 2000ms}) {
        ASSERT_EQ(PendingDelay(), expected);
        _timers.AdvanceBy(expected);
        // The attempt fails against the stopped server and waits again, twice as long.
        ASSERT_TRUE(WaitFor([&] {
            return _client->Listener().State() == ListenerState::WaitingToReconnect &&
                   _timers.PendingCount() > 0;
        }));
    }
    _server.Start();
    Write("sdkTests/doc", 2);
    Write("sdkTests/doc", 3);
    _timers.AdvanceBy(PendingDelay());
    ASSERT_TRUE(WaitFor([&] { return log.Count() == 3; }));
    EXPECT_EQ(log.Versions(), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_TRUE(WaitForState(ListenerState::Open));
    _server.Stop();
    ASSERT_TRUE(WaitForState(ListenerState::WaitingToReconnect));
    EXPECT_EQ(PendingDelay(), 500ms) << "a connection that opened starts the delays afresh";
}

TEST_F(ListenerConnectionTest, VersionsTheServerNoLongerKeepsArriveAsOneResetSnapshot) {
    SnapshotLog log(_waiter);
    Write("sdkTests/doc", 1);
    _client->Listener().Listen("sdkTests/doc", log.Callbacks());
    ASSERT_TRUE(WaitFor([&] { return log.Count() == 1; }));
    _client->Listener().Interrupt();
    ASSERT_TRUE(WaitForState(ListenerState::WaitingToReconnect));
    for (int value = 2; value <= 101; ++value) {
        _server.Server().Store().Write(Server::Store::WriteOp{
            Server::Store::WriteOp::Kind::Set, "sdkTests/doc", Json{{"value", value}}, std::nullopt});
    }
    _timers.AdvanceBy(PendingDelay());
    ASSERT_TRUE(WaitFor([&] { return log.Count() == 2; }));
    Write("sdkTests/doc", 102);
    ASSERT_TRUE(WaitFor([&] { return log.Count() == 3; }));
    const auto snapshots = log.Snapshots();
    EXPECT_TRUE(snapshots[1].Reset);
    EXPECT_EQ(snapshots[1].Version, 101);
    EXPECT_EQ(snapshots[1].Data["value"], 101) << "the reset is the current state";
    EXPECT_FALSE(snapshots[2].Reset);
    EXPECT_EQ(snapshots[2].Version, 102);
}

TEST_F(ListenerConnectionTest, AnUnlistenedPathDeliversNothingMore) {
    SnapshotLog stopped(_waiter);
    SnapshotLog kept(_waiter);
    const auto id = _client->Listener().Listen("sdkTests/a", stopped.Callbacks());
    _client->Listener().Listen("sdkTests/b", kept.Callbacks());
    ASSERT_TRUE(WaitFor([&] { return stopped.Count() == 1 && kept.Count() == 1; }));
    _client->Listener().Unlisten(id);
    EXPECT_EQ(_client->Listener().ListenCount(), 1u);
    Write("sdkTests/a", 1);
    Write("sdkTests/b", 1);
    ASSERT_TRUE(WaitFor([&] { return kept.Count() == 2; }));
    EXPECT_EQ(stopped.Count(), 1u);
}

TEST_F(ListenerConnectionTest, ARefusedListenEndsWithTheServersReason) {
    SnapshotLog log(_waiter);
    _client->Listener().Listen("closedCollection/doc", log.Callbacks());
    ASSERT_TRUE(WaitFor([&] { return log.Refusal() != nullptr; }));
    const auto* failure = BackendError::Find(log.Refusal());
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->Status(), "PERMISSION_DENIED");
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(_client->Listener().ListenCount(), 0u);
}

TEST_F(ListenerConnectionTest, AListenMadeBeforeSignInStartsOnceSignedIn) {
    _client = MakeClient(false);
    SnapshotLog log(_waiter);
    _client->Listener().Listen("sdkTests/doc", log.Callbacks());
    ASSERT_TRUE(WaitForState(ListenerState::SignedOut));
    Await<BackendUserPtr>([&](auto done) { _client->SignInAnonymously(done); }).Value();
    ASSERT_TRUE(WaitFor([&] { return log.Count() == 1; }));
    EXPECT_EQ(_client->Listener().State(), ListenerState::Open);
}

}  // namespace
}  // namespace Whitmoor::Platform::Backend
