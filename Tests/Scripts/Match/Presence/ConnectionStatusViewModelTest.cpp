/*
 * Tests the view-model that reports a player's own connection from the number of check ticks since
 * the last successful heartbeat. Counts 1 to 15 report connected, 16 to 30 unstable, and 31
 * disconnected, which also ends the loop; a success sets the count back to 0. The fixture collects
 * the reports in one list and moves the manual clock a second at a time. The order is to watch,
 * wait for the first heartbeat's outcome to start the loop, and then tick.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/Match/ConnectionStatus/ConnectionStatusViewModel.h"
#include "Tests/Scripts/Match/Models/OnlineMatchTestSupport.h"

namespace Whitmoor::Tests {
namespace {

using Scripts::Match::ConnectionStatus::ConnectionStatusViewModel;
using Scripts::Match::ConnectionStatus::MyClientStatusValue;

class ConnectionStatusTest : public ::testing::Test {
protected:
    static WrapperTestEnvironment& Env() { return WrapperTestEnvironment::Get(); }

    // Called before the loop is awaited, so that no report is missed. Without it the list stays
    // empty and Ticks returns nothing, even while the loop runs.
    void Watch(ConnectionStatusViewModel& vm) {
        _watching =
            vm.MyClientStatus().Subscribe([this](const MyClientStatusValue& v) { _heard.push_back(v); });
    }
    // Waits for the first heartbeat's outcome, which starts the loop.
    static void WaitForTheLoop(ConnectionStatusViewModel& vm) {
        // A failed ASSERT returns from this helper and not from the test, which then runs on and
        // fails at its tick checks as well.
        ASSERT_TRUE(Env().WaitUntil([&] { return vm.IsChecking(); })) << "the check loop never started";
    }
    // One check tick on the manual clock; returns what it reported.
    std::vector<MyClientStatusValue> Ticks(int count) {
        // The list grows through the whole test, so its length is remembered and just the newer
        // part is returned. The size of the result thus also tells whether the loop was running.
        const auto before = _heard.size();
        for (int i = 0; i < count; ++i) {
            Env().MainThread().AdvanceBy(1.0);
        }
        return {_heard.begin() + static_cast<long>(before), _heard.end()};
    }

    std::vector<MyClientStatusValue> _heard;
    Platform::Rx::Disposable _watching;
};

// The first flag marks an unstable connection and the second a lost one. With neither set the
// client is connected, and none of these values sets both.
const MyClientStatusValue Connected{false, false};
const MyClientStatusValue Unstable{true, false};
const MyClientStatusValue Disconnected{false, true};

TEST_F(ConnectionStatusTest, FailingHeartbeatsTurnUnstableThenDisconnectedAndStopTheLoop) {
    // No presence document exists for this match, so every heartbeat is refused.
    ConnectionStatusViewModel vm("no-such-match", Env().Client()->Auth().CurrentUser()->UserId, "Midday",
                                 Env().MainThread());
    Watch(vm);
    WaitForTheLoop(vm);
    // Comparing with a vector of 15 checks the number of reports as well as their value: one
    // report for each tick.
    EXPECT_EQ(Ticks(15), std::vector<MyClientStatusValue>(15, Connected)) << "ticks 1 to 15";
    EXPECT_EQ(Ticks(15), std::vector<MyClientStatusValue>(15, Unstable)) << "ticks 16 to 30";
    EXPECT_EQ(Ticks(1), std::vector<MyClientStatusValue>{Disconnected}) << "tick 31";
    EXPECT_FALSE(vm.IsChecking());
    EXPECT_TRUE(Ticks(5).empty()) << "a disconnected client's loop has stopped";

    // A heartbeat that fails all its attempts changes nothing.
    vm.UpdateIsAlive("Midday");
    // The attempts finish asynchronously and change no value that could be waited for, so the log
    // line is the signal that they are over.
    ASSERT_TRUE(Env().WaitForLog("The heartbeat failed after 5 attempts"));
    // 15 connected, 15 unstable and 1 disconnected make 31; neither the five later ticks nor the
    // failed heartbeat added a report.
    EXPECT_EQ(_heard.size(), 31u);
}

TEST_F(ConnectionStatusTest, ASuccessfulHeartbeatReportsConnectedAndRestartsTheCount) {
    OnlinePlayers players(4);
    const auto matchId = players.QueueIntoRankMatch();
    players.ActAs(players[0]);
    ConnectionStatusViewModel vm(matchId, players[0].Id(), "Midday", Env().MainThread());
    Watch(vm);
    WaitForTheLoop(vm);
    // Tick 20 lies between 16 and 30, so the client is unstable but its loop still runs and can
    // recover.
    const auto late = Ticks(20);
    // Asserted before back() is read, which is undefined on an empty vector.
    ASSERT_EQ(late.size(), 20u);
    EXPECT_EQ(late.back(), Unstable) << "tick 20 without a heartbeat";

    // A phase other than the constructor's Midday, so the stored entry checked below must come
    // from this heartbeat and not from the first.
    vm.UpdateIsAlive("Night");
    // The last report was Unstable and the test moves no clock here, so the change to Connected
    // comes from the heartbeat itself.
    ASSERT_TRUE(Env().WaitUntil([&] { return _heard.back() == Connected; })) << "the heartbeat was refused";
    EXPECT_EQ(vm.NoResponseCount(), 0);
    EXPECT_EQ(Ticks(15), std::vector<MyClientStatusValue>(15, Connected)) << "the count starts again from 0";
    // The 16th tick after the reset, the same border as in a fresh loop.
    EXPECT_EQ(Ticks(1), std::vector<MyClientStatusValue>{Unstable});

    // The heartbeat wrote the player's phase; the server keeps its own time beside it.
    const auto stored = GameTestServer::Get().Store().Get("connectionStatus/" + matchId);
    const auto entry = stored.Data.at("players").at(players[0].Id());
    EXPECT_EQ(entry.at("matchPhase"), "Night");
    EXPECT_TRUE(entry.at("updatedAt").is_string());
}

TEST_F(ConnectionStatusTest, EachMatchStartsItsCountFromZero) {
    {
        // The inner scope destroys the first view-model before the second is built. Nobody watches
        // it, so the ticks run for their effect and their empty result is dropped.
        ConnectionStatusViewModel first("no-such-match", "me", "Midday", Env().MainThread());
        WaitForTheLoop(first);
        Ticks(31);
        EXPECT_FALSE(first.IsChecking());
    }
    ConnectionStatusViewModel second("no-such-match", "me", "Midday", Env().MainThread());
    Watch(second);
    WaitForTheLoop(second);
    // A count carried over from the first match would already stand at 31 and could not report
    // Connected here.
    EXPECT_EQ(Ticks(1), std::vector<MyClientStatusValue>{Connected});
    EXPECT_EQ(second.NoResponseCount(), 1);
}

// A network that swallows requests: no heartbeat ever answers.
class UnansweredHeartbeats : public Scripts::Match::ConnectionStatus::ConnectionStatusModel {
public:
    // The returned stream neither emits nor completes, so the view-model gets no success, no
    // refusal and no end to react to.
    Platform::Rx::Observable<bool> UpdateIsAlive(const std::string&, const std::string&,
                                                 const std::string&) const override {
        return Platform::Rx::Observable<bool>::Never();
    }
};

TEST_F(ConnectionStatusTest, HeartbeatsThatNeverAnswerStillEndInDisconnected) {
    // The replacement model is passed in as a shared pointer, so the heartbeats of this test do
    // not reach the server.
    ConnectionStatusViewModel vm("match", "me", "Midday", Env().MainThread(),
                                 std::make_shared<const UnansweredHeartbeats>());
    Watch(vm);
    // The first heartbeat is still pending when the next one replaces it.
    Env().MainThread().AdvanceBy(5.0);
    vm.UpdateIsAlive("Midday");
    EXPECT_TRUE(vm.IsChecking()) << "an abandoned first heartbeat still starts the loop";
    // 31 ticks of the loop without an answer.
    for (int i = 0; i < 7; ++i) {
        Env().MainThread().AdvanceBy(5.0);
        vm.UpdateIsAlive("Midday");
    }
    ASSERT_EQ(_heard.size(), 31u) << "the loop stops at tick 31 and later heartbeats do not restart it";
    // Index 15 is tick 16, the first one past the connected range.
    EXPECT_EQ(_heard[15], Unstable);
    EXPECT_EQ(_heard.back(), Disconnected);
    EXPECT_FALSE(vm.IsChecking());
}

}  // namespace
}  // namespace Whitmoor::Tests
