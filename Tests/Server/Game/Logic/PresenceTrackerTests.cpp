/*
 * Checks how heartbeats become player statuses. Observe records a heartbeat value with its time,
 * and Evaluate turns the silence since then into unstable or disconnected and picks the master
 * client. Time is passed in as an argument, so no test has to wait.
 */
#include <gtest/gtest.h>

#include "Server/Game/PresenceTracker.h"

namespace Whitmoor::Tests::Game {
namespace {

using Server::Game::PlayerPresence;
using Server::Game::PresenceTracker;
using Server::Game::TimePoint;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

const PresenceTracker::Thresholds Limits{12s, 30s};

// "U" unstable, "D" disconnected, "-" fine; "*" marks the master client.
std::string Marks(const std::vector<PlayerPresence>& statuses) {
    std::string text;
    for (const auto& status : statuses) {
        // Disconnected is tested first because a long silence can set both flags.
        text += status.IsDisconnected ? "D" : status.IsUnstable ? "U" : "-";
        text += status.IsMasterClient ? "*" : " ";
    }
    return text;
}

class Presence : public ::testing::Test {
protected:
    // Must be declared before Tracker, since members are initialised in order of declaration and
    // Tracker takes Start.
    TimePoint Start{std::chrono::seconds(1'000'000)};
    // Seats given out of order; the tracker keeps seat order.
    PresenceTracker Tracker{{{"c", 2}, {"a", 0}, {"b", 1}}, Start};

    void Beat(const std::string& id, int second) {
        // The second is part of the value, so beats at different times differ and count as new.
        Tracker.Observe(id, Json("beat " + std::to_string(second)), At(second));
    }
    TimePoint At(int second) const { return Start + std::chrono::seconds(second); }
    std::string MarksAt(int second) const { return Marks(Tracker.Evaluate(At(second), Limits)); }
};

TEST_F(Presence, SilenceTurnsUnstableThenDisconnectedAndTheMasterMoves) {
    for (const char* id : {"a", "b", "c"}) {
        // A null value is no heartbeat, so silence is counted from Start.
        Tracker.Observe(id, Json(), At(0));
    }
    EXPECT_EQ(MarksAt(11), "-*- - ");
    Beat("b", 10);
    Beat("c", 10);
    EXPECT_EQ(MarksAt(12), "U*- - ") << "twelve seconds without a heartbeat from a, counted from the start";
    Beat("b", 20);
    Beat("c", 20);
    EXPECT_EQ(MarksAt(29), "U*- - ");
    EXPECT_EQ(MarksAt(30), "D -*- ") << "a is gone: b has the lowest seat among the connected";
    Beat("a", 31);
    EXPECT_EQ(MarksAt(31), "-*- - ") << "a heartbeat brings a player back";
    // At 70 the silence is 39 seconds for a and 50 for b and c, all past the limit of 30.
    EXPECT_EQ(MarksAt(70), "D D D ") << "nobody left to be master";
}

TEST_F(Presence, OnlyAChangedHeartbeatCounts) {
    Tracker.Observe("a", Json("beat 0"), At(0));
    Tracker.Observe("a", Json("beat 0"), At(20));
    EXPECT_EQ(MarksAt(20).substr(0, 1), "U") << "the same value again is no heartbeat";
    Tracker.Observe("a", Json("beat 21"), At(21));
    EXPECT_EQ(MarksAt(21).substr(0, 1), "-");
    EXPECT_EQ(Tracker.LastHeartbeat(), At(21));
}

TEST_F(Presence, ResumingKeepsWhatTheStatusesAlreadySaid) {
    for (const char* id : {"a", "b", "c"}) {
        Tracker.Observe(id, Json("old"), At(0));
    }
    // The flags after the id are master, unstable and disconnected. They hold at second 0 although
    // no time has passed, and c, which is not resumed, counts as fine.
    Tracker.Resume("a", {"a", false, false, true}, At(0), Limits);
    Tracker.Resume("b", {"b", true, true, false}, At(0), Limits);
    EXPECT_EQ(MarksAt(0), "D U*- ");
    Tracker.Observe("a", Json("new"), At(1));
    // The new heartbeat clears a, which takes the master role back as the lowest seat, while b
    // stays unstable until its own value changes.
    EXPECT_EQ(MarksAt(1), "-*U - ");
}

}  // namespace
}  // namespace Whitmoor::Tests::Game
