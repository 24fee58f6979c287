/*
 * Checks how missing heartbeats change a player's presence and who may act for whom. The tests
 * move the clock with Advance, and Tick runs the server loops that compare it with the last
 * heartbeats and publish the outcome in clientStatus. A change is therefore visible only after a
 * Tick. Matches without heartbeats for ten minutes are closed as invalid.
 */
#include "Tests/Server/Game/Support/GameServerFixture.h"

namespace Whitmoor::Tests::Game {
namespace {

using Json = nlohmann::ordered_json;

class PresenceScenarios : public GameServerFixture {
protected:
    // "U" unstable, "D" disconnected, "-" fine, "*" the master client; players in seat order.
    std::string Statuses(SimPlayer& reader, const MatchEntity& match) {
        const auto statuses = reader.Data("clientStatus/" + match.Id)["players"];
        std::string marks;
        for (int order = 0; order < match.NumPlayers; ++order) {
            for (const auto& [id, seat] : match.Players) {
                if (seat.Order == order) {
                    const auto& s = statuses[id];
                    marks += s["isDisconnected"] == true ? "D" : s["isUnstable"] == true ? "U" : "-";
                    marks += s["isMasterClient"] == true ? "*" : " ";
                }
            }
        }
        return marks;
    }
    // A failed ASSERT leaves only this helper, and the calling test continues.
    void HeartbeatAllBut(Players& players, const std::string& matchId, const std::string& silent) {
        for (auto& player : players) {
            if (player->Id() != silent) {
                ASSERT_EQ(player->Heartbeat(matchId).Status, 200);
            }
        }
    }
};

TEST_P(PresenceScenarios, ASilentPlayerTurnsUnstableThenDisconnectedAndTheMasterMoves) {
    auto players = NewPlayers(4);
    const auto matchId = QueueIntoOneMatch(players);
    JoinAll(players, matchId);
    HeartbeatAll(players, matchId);
    Tick();
    const auto match = players[0]->Match(matchId);
    std::string bySeat[4];
    for (const auto& [id, seat] : match.Players) {
        bySeat[seat.Order] = id;
    }
    auto& first = ById(players, bySeat[0]);   // master and turn player at the start
    auto& second = ById(players, bySeat[1]);  // next in line
    auto& third = ById(players, bySeat[2]);
    EXPECT_EQ(Statuses(second, match), "-*- - - ");
    const auto start = Version("clientStatus/" + matchId);

    Advance(10);
    HeartbeatAllBut(players, matchId, first.Id());
    Tick();
    // At 10 s of silence the player still counts as fine, so the tick writes nothing.
    EXPECT_EQ(Version("clientStatus/" + matchId), start) << "nothing changed, nothing written";
    Advance(2);
    Tick();
    EXPECT_EQ(Statuses(second, match), "U*- - - ") << "12 s without a heartbeat";
    // Built once from the first state and sent four times below. It stays a valid next move
    // because a refused move does not advance the match.
    const auto moveForFirst = StepFirst(match);
    EXPECT_EQ(second.Move(moveForFirst).Status, 403) << "an unstable turn player still plays themselves";

    Advance(8);
    // The others report at 20 s, so at 30 s they have been silent for 10 s and stay fine, while
    // the first player reaches 30 s.
    HeartbeatAllBut(players, matchId, first.Id());
    Tick();
    Advance(10);
    Tick();
    EXPECT_EQ(Statuses(second, match), "D -*- - ") << "30 s: gone, and the next seat is master";
    EXPECT_EQ(Store().Get("connectionStatus/" + matchId).Data["players"][second.Id()]["isMasterClient"],
              true);
    EXPECT_EQ(Store().Get("connectionStatus/" + matchId).Data["players"][first.Id()]["isMasterClient"],
              false);
    // One write at 12 s for the unstable mark and one at 30 s, which covers both the disconnect
    // and the new master.
    EXPECT_EQ(Version("clientStatus/" + matchId), start + 2) << "one write per change";

    EXPECT_EQ(third.Move(moveForFirst).Status, 403) << "only the master acts for a disconnected player";
    EXPECT_EQ(second.Move(moveForFirst).Status, 200) << "the master moves for the disconnected turn player";

    ASSERT_EQ(first.Heartbeat(matchId).Status, 200);
    HeartbeatAllBut(players, matchId, first.Id());
    Tick();
    // The first seat also takes the master role back from the second.
    EXPECT_EQ(Statuses(second, match), "-*- - - ") << "a heartbeat brings the player back";
}

TEST_P(PresenceScenarios, AMatchNobodyHeartbeatsForTenMinutesEndsInvalid) {
    auto players = NewPlayers(4);
    const auto started = QueueIntoOneMatch(players);
    JoinAll(players, started);
    HeartbeatAll(players, started);
    // These players are queued but never join or send a heartbeat, which shows that the limit also
    // holds for a match that never started.
    auto later = NewPlayers(4);
    const auto unstarted = QueueIntoOneMatch(later);
    Tick();
    Advance(599);
    Tick();
    EXPECT_FALSE(players[0]->Match(started).IsInvalid);
    EXPECT_FALSE(later[0]->Match(unstarted).IsInvalid);
    // 599 + 1 = 600 s, the first second at which both matches are closed.
    Advance(1);
    Tick();
    for (const auto& match : {players[0]->Match(started), later[0]->Match(unstarted)}) {
        EXPECT_TRUE(match.IsInvalid) << match.Id;
        EXPECT_TRUE(match.IsEnded) << match.Id;
    }
    EXPECT_TRUE(Store().RunQuery({"_gameLiveMatches", {}, {}, std::nullopt}).empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, PresenceScenarios, ::testing::ValuesIn(StoreKinds()), StoreKindName);

}  // namespace
}  // namespace Whitmoor::Tests::Game
