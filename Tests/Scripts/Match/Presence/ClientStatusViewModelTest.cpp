/*
 * Drives the view-model that decides when a client should play for a computer or lost player,
 * first in a solo match and then against the test server. The solo test feeds the states of a
 * scripted match to CheckActForAIPlayer and compares the ids emitted through AIPlayerId with the
 * rule written out by hand. The online fixture queues four players and sends heartbeats for one,
 * so statuses reach two view-models through the server. Those statuses arrive asynchronously, so
 * the online test waits for them before it checks any state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Scripts/Match/ClientStatus/ClientStatusViewModel.h"
#include "Scripts/Match/ConnectionStatus/ConnectionStatusModel.h"
#include "Tests/Scripts/Match/Models/MatchScript.h"
#include "Tests/Scripts/Match/Models/OnlineMatchTestSupport.h"

namespace Whitmoor::Tests {
namespace {

using Scripts::Match::ClientStatus::ClientStatusesEntity;
using Scripts::Match::ClientStatus::ClientStatusViewModel;
using Scripts::Match::ConnectionStatus::ConnectionStatusModel;
using Scripts::Match::Entities::MatchEntity;
using MatchType = Scripts::Common::Constants::MatchType;

WrapperTestEnvironment& Env() {
    return WrapperTestEnvironment::Get();
}

// Records the emitted ids in order. Ids is declared before the subscription, so the vector exists
// before a callback can push into it and is destroyed after the subscription member.
struct AIRequests {
    // The callback captures this object's address, so an AIRequests has to stay where it was built
    // and must not be copied or moved.
    explicit AIRequests(ClientStatusViewModel& vm)
        : _subscription(vm.AIPlayerId().Subscribe([this](const std::string& id) { Ids.push_back(id); })) {}
    std::vector<std::string> Ids;

private:
    Platform::Rx::Disposable _subscription;
};

TEST(ClientStatusViewModel, ASoloMatchHandsEveryComputerTurnAndNothingElseToTheAI) {
    ClientStatusViewModel vm("", "me", MatchType::Solo, Env().MainThread());
    AIRequests requests(vm);
    const auto states = MatchScript::PlayToFinalVote(MatchScript::Start("Solo", 4, "me"));
    // The last state has to be the final vote, otherwise the loop below would not cover the phase
    // in which a solo match asks for nothing.
    ASSERT_EQ(states.back().Phase, "FinalVote");
    std::vector<std::string> expected;
    for (const auto& state : states) {
        vm.CheckActForAIPlayer(state);
        // The expected rule: a turn counts when it belongs to someone else and the phase is not
        // the final vote. A final vote with another player's TurnPlayerId adds nothing.
        if (state.Phase != "FinalVote" && state.TurnPlayerId != "me") {
            expected.push_back(state.TurnPlayerId);
        }
    }
    // Comparing whole lists checks order and number too, so a turn requested twice fails just as a
    // missed one does.
    EXPECT_EQ(requests.Ids, expected);
    // Two empty lists would also be equal, so the script must contain at least one computer turn.
    EXPECT_FALSE(expected.empty());
    for (const auto& id : requests.Ids) {
        EXPECT_NE(id, "me") << "the local player's turns are never the AI's";
    }
    EXPECT_FALSE(vm.Statuses()) << "a solo match listens to nothing";
}

// Four players of a matchmade match; only the first sends heartbeats, so the server counts the
// other three as gone and makes the first the master client.
class OnlineClientStatusTest : public ::testing::Test {
protected:
    // The order matters: queueing yields the match id, joining needs that id, and the record is
    // read as the first player once everyone has joined.
    void SetUp() override {
        _matchId = _players.QueueIntoRankMatch();
        _players.JoinAll(_matchId);
        _match = _players.ReadMatch(_players[0], _matchId);
    }

    // A failed ASSERT here leaves this helper but not the calling test. The tick follows the
    // write, so the server's next pass already finds the new heartbeat.
    void Heartbeat() {
        _players.ActAs(_players[0]);
        ASSERT_TRUE(Await(ConnectionStatusModel().UpdateIsAlive(_matchId, _players[0].Id(), "Midday"))
                        .value_or(false));
        GameTestServer::Get().Tick();
    }

    // Waits until the view-model has heard every other player reported gone.
    static bool HearsTheOthersGone(ClientStatusViewModel& vm, const std::string& alive) {
        return Env().WaitUntil([&] {
            // Until the first report arrives there is nothing to read, so the wait goes on.
            if (!vm.Statuses()) {
                return false;
            }
            for (const auto& [id, status] : vm.Statuses()->Players) {
                // The two booleans must agree: the living player has to be connected and each
                // other one disconnected. One stale entry keeps the wait going.
                if (status.IsDisconnected != (id != alive)) {
                    return false;
                }
            }
            // An empty or partial report would pass the loop above, so all four seats must be
            // present as well.
            return vm.Statuses()->Players.size() == 4;
        });
    }

    OnlinePlayers _players{4};
    std::string _matchId;
    MatchEntity _match;
};

TEST_F(OnlineClientStatusTest, TheMasterClientActsForDroppedPlayersAndNoOtherClientDoes) {
    // Both clients live in one process, so the acting player is switched before each view-model is
    // built for that player.
    _players.ActAs(_players[0]);
    ClientStatusViewModel master(_matchId, _players[0].Id(), MatchType::Rank, Env().MainThread());
    _players.ActAs(_players[1]);
    ClientStatusViewModel other(_matchId, _players[1].Id(), MatchType::Rank, Env().MainThread());
    std::vector<ClientStatusesEntity> snapshots;
    auto watching = master.ClientStatuses().Subscribe(
        [&](const ClientStatusesEntity& statuses) { snapshots.push_back(statuses); });
    AIRequests fromMaster(master);
    AIRequests fromOther(other);

    Heartbeat();
    GameTestServer::Get().Advance(std::chrono::seconds(31));
    // The second heartbeat renews the first player after the jump of 31 seconds; the other three
    // have sent none and stay stale.
    Heartbeat();
    ASSERT_TRUE(HearsTheOthersGone(master, _players[0].Id())) << "the server never reported the lost players";
    ASSERT_TRUE(HearsTheOthersGone(other, _players[0].Id()));
    EXPECT_TRUE(master.Statuses()->Players.at(_players[0].Id()).IsMasterClient);
    EXPECT_FALSE(snapshots.empty());

    // Midday: the turn player's move, when that player is gone.
    auto match = _match.Clone();
    // The match may open with the first player's own turn. Another player is then taken, so the
    // test does not depend on who starts.
    const std::string firstGone = match.TurnPlayerId == _players[0].Id()
                                      ? MatchScript::FirstOtherThan(match, _players[0].Id())
                                      : match.TurnPlayerId;
    match.TurnPlayerId = firstGone;
    master.CheckActForAIPlayer(match);
    other.CheckActForAIPlayer(match);
    // Both clients checked the same state, and one request came out of the master. Two clients
    // acting on it would play the turn twice.
    EXPECT_EQ(fromMaster.Ids, std::vector<std::string>{firstGone});
    match.TurnPlayerId = _players[0].Id();
    master.CheckActForAIPlayer(match);
    EXPECT_EQ(fromMaster.Ids.size(), 1u) << "the master's own turn is its player's";

    // Final vote: one lost player per check, the next once the first has voted.
    match.Phase = "FinalVote";
    std::vector<std::string> gone;
    // Collected in the iteration order of Players, the order in which the master is expected to
    // work through the lost players below.
    for (const auto& [id, status] : master.Statuses()->Players) {
        if (status.IsDisconnected) {
            gone.push_back(id);
        }
    }
    // The midday request is dropped so that the lists below hold final-vote requests alone.
    fromMaster.Ids.clear();
    master.CheckActForAIPlayer(match);
    ASSERT_EQ(fromMaster.Ids, std::vector<std::string>{gone[0]});
    // Entering a vote for gone[0] makes the next check pass over that player and go on to gone[1].
    match.FinalVotes.insert_or_assign(gone[0], {gone[0], _players[0].Id()});
    master.CheckActForAIPlayer(match);
    EXPECT_EQ(fromMaster.Ids, (std::vector<std::string>{gone[0], gone[1]}));
    other.CheckActForAIPlayer(match);
    EXPECT_TRUE(fromOther.Ids.empty()) << "a client that is not the master never acts for anyone";
}

}  // namespace
}  // namespace Whitmoor::Tests
