/*
 * Checks which reads and writes the game server refuses with 403, and that a refused write leaves
 * the store as it was. Each scenario brings a match to a certain phase through simulated players,
 * then hands a table of forbidden requests to ExpectRefused, which sends them one after another
 * against the same match. Several scenarios end with permitted requests or further checks on that
 * match, so a trace left by a refused request would show there too. The suite runs once for each
 * store kind.
 */
#include <functional>

#include "Scripts/Match/Entities/MatchEntityJson.h"
#include "Tests/Server/Game/Support/GameServerFixture.h"

namespace Whitmoor::Tests::Game {
namespace {

using Json = nlohmann::ordered_json;
using Scripts::Match::Entities::ToDocument;

// Builds one chat stamp with a fixed time, so two stamps with the same id are equal.
Json Stamp(const std::string& id) {
    return Json{{"emotionId", id}, {"createdAt", "2026-01-01T00:00:00"}};
}

class AccessScenarios : public GameServerFixture {
protected:
    // One forbidden request. Actor is not owned and must stay alive until ExpectRefused returns,
    // so the players are kept in the calling test.
    struct Refusal {
        std::string Name;
        SimPlayer* Actor;
        std::string Method;
        std::string Path;
        Json Body;  // "data" for PUT and POST, "updates" for PATCH
    };

    // Sends the requests in order and compares the store before and after each one. It goes on
    // after a failure, and the request's name in the message tells which row broke.
    void ExpectRefused(const std::vector<Refusal>& refusals) {
        for (const auto& r : refusals) {
            const bool add = r.Method == "POST";
            // A POST gives no document path in advance, so there is nothing to fetch by name. The
            // documents of the collection at Path are counted instead.
            const auto count = [&] { return Store().RunQuery({r.Path, {}, {}, std::nullopt}).size(); };
            const std::size_t countBefore = add ? count() : 0;
            const auto before = add ? Server::Store::StoredDocument{} : Store().Get(r.Path);
            TestResponse response;
            if (r.Method == "PUT") {
                response = r.Actor->Put(r.Path, r.Body);
            } else if (r.Method == "PATCH") {
                response = r.Actor->Patch(r.Path, r.Body);
            } else if (r.Method == "DELETE") {
                response = r.Actor->Delete(r.Path);
            } else if (r.Method == "GET") {
                response = r.Actor->Get(r.Path);
            } else {
                response = r.Actor->Add(r.Path, r.Body);
            }
            EXPECT_EQ(response.Status, 403) << r.Name << ": " << response.Text;
            if (add) {
                EXPECT_EQ(count(), countBefore) << r.Name << " added a document";
            } else if (r.Method != "GET") {
                const auto after = Store().Get(r.Path);
                // The version is compared as well as the data, since a write that stores equal
                // data would not show in the data alone.
                EXPECT_EQ(after.Version, before.Version) << r.Name << " changed the store";
                EXPECT_EQ(after.Data, before.Data) << r.Name;
            }
        }
    }

    // A started four-player match.
    std::string StartMatch(Players& players) {
        const auto matchId = QueueIntoOneMatch(players);
        JoinAll(players, matchId);
        HeartbeatAll(players, matchId);
        Tick();
        return matchId;
    }
};

TEST_P(AccessScenarios, RefusedMatchWritesChangeNothing) {
    auto players = NewPlayers(4);
    auto outsiders = NewPlayers(1);
    auto& outsider = *outsiders[0];
    const auto matchId = StartMatch(players);
    const auto match = players[0]->Match(matchId);
    // The player whose turn it is sends the tampered moves, so these cannot be refused merely for
    // coming from the wrong player.
    auto& turn = ById(players, match.TurnPlayerId);
    // Picks the player in seat 1, a participant who is not on turn, for the requests that must
    // fail for that reason.
    SimPlayer* other = nullptr;
    for (auto& player : players) {
        if (match.Players.at(player->Id()).Order == 1) {
            other = player.get();
        }
    }
    const auto path = "matches/" + matchId;
    const Json legal = ToDocument(StepFirst(match));
    // Starts from the legal next move and alters one aspect of it. The refusal therefore comes
    // from the alteration, not from the move itself.
    auto changed = [&](const std::function<void(MatchEntity&)>& change) {
        auto next = StepFirst(match);
        change(next);
        return ToDocument(next);
    };
    // The reads and writes by outsiders, moves, joins, votes and result fields all aim at the same
    // unchanged match. The PATCH keys are dotted paths that reach into a single player's entry, so
    // a request can touch one field without sending the whole document.
    ExpectRefused({
        {"OutsiderReads", &outsider, "GET", path, {}},
        {"OutsiderMoves", &outsider, "PUT", path, legal},
        {"ParticipantMovesOutOfTurn", other, "PUT", path, legal},
        {"TwoMovesAtOnce", &turn, "PUT", path, ToDocument(StepFirst(StepFirst(match)))},
        {"MoveThatRaisesRankPoints", &turn, "PUT", path,
         changed([](MatchEntity& m) { m.Players.begin()->second.UpdatedRankPoint = 500; })},
        {"MoveThatWritesTheResult", &turn, "PUT", path, changed([](MatchEntity& m) {
             m.Phase = "Result";
             m.Winner = "Jack";
         })},
        {"MoveThatChangesIdentities", &turn, "PUT", path, changed([&](MatchEntity& m) {
             for (auto& [id, seat] : m.Players) {
                 seat.Identity = id == turn.Id() ? "Jack" : "Detective";
             }
         })},
        {"DeleteTheMatch", &turn, "DELETE", path, {}},
        {"JoinForAnotherPlayer", &turn, "PATCH", path, Json{{"players." + other->Id() + ".isJoined", true}}},
        {"LeaveByJoinedFalse", other, "PATCH", path, Json{{"players." + other->Id() + ".isJoined", false}}},
        {"JoinPlusAnotherField", other, "PATCH", path,
         Json{{"players." + other->Id() + ".isJoined", true}, {"timeLimitInvestigation", 999}}},
        {"FinalVoteBeforeTheFinalVote", other, "PATCH", path,
         Json{{"finalVotes." + other->Id(), {{"voterId", other->Id()}, {"votedId", turn.Id()}}}}},
        {"GiveUpAStartedMatch", other, "PATCH", path, Json{{"isInvalid", true}, {"isEnded", true}}},
        {"WriteTheWinner", other, "PATCH", path, Json{{"winner", "Jack"}}},
        {"WriteOwnRankPoints", other, "PATCH", path,
         Json{{"players." + other->Id() + ".updatedRankPoint", 900}}},
        {"WriteOwnResultDetail", other, "PATCH", path,
         Json{{"players." + other->Id() + ".resultDetail", {{"isWin", true}, {"resultPoint", 30}}}}},
        {"OutsiderGivesUp", &outsider, "PATCH", path, Json{{"isInvalid", true}}},
        {"AddAMatch", &turn, "POST", "matches", legal},
    });
    // The legal move still goes through afterwards: nothing above left a mark.
    EXPECT_EQ(turn.Move(StepFirst(match)).Status, 200);
}

TEST_P(AccessScenarios, RefusedFinalVotesChangeNothing) {
    auto players = NewPlayers(4);
    auto outsiders = NewPlayers(1);
    const auto matchId = StartMatch(players);
    // Plays the match on the server up to the final vote. The returned match is the state at that
    // point.
    const auto match = PlayUntil(players, matchId, "FinalVote");
    auto& voter = *players[0];
    auto& other = *players[1];
    const auto path = "matches/" + matchId;
    // Voter and voted are separate from the key the vote is stored under, so the table can make
    // key and content disagree, as VoteNamingAnotherVoter does.
    const auto vote = [](const std::string& voterId, const std::string& votedId) {
        return Json{{"voterId", voterId}, {"votedId", votedId}};
    };
    // A vote must be stored under the sender's own id, name the sender as voter, name another
    // participant, and carry just these two fields. Each PATCH row breaks one of these rules or
    // sends two votes together. The PUT row shows that even the player named by TurnPlayerId
    // cannot replace the whole match in this phase.
    ExpectRefused({
        {"VoteForOneself", &voter, "PATCH", path,
         Json{{"finalVotes." + voter.Id(), vote(voter.Id(), voter.Id())}}},
        {"VoteForAStranger", &voter, "PATCH", path,
         Json{{"finalVotes." + voter.Id(), vote(voter.Id(), outsiders[0]->Id())}}},
        {"VoteInAnotherPlayersName", &voter, "PATCH", path,
         Json{{"finalVotes." + other.Id(), vote(other.Id(), voter.Id())}}},
        {"VoteNamingAnotherVoter", &voter, "PATCH", path,
         Json{{"finalVotes." + voter.Id(), vote(other.Id(), other.Id())}}},
        {"VoteWithAnExtraField", &voter, "PATCH", path,
         Json{{"finalVotes." + voter.Id(),
               {{"voterId", voter.Id()}, {"votedId", other.Id()}, {"weight", 5}}}}},
        {"TwoVotesAtOnce", &voter, "PATCH", path,
         Json{{"finalVotes." + voter.Id(), vote(voter.Id(), other.Id())},
              {"finalVotes." + other.Id(), vote(other.Id(), voter.Id())}}},
        {"WholeWriteDuringTheVote", &ById(players, match.TurnPlayerId), "PUT", path, ToDocument(match)},
        {"OutsiderVotes", outsiders[0].get(), "PATCH", path,
         Json{{"finalVotes." + outsiders[0]->Id(), vote(outsiders[0]->Id(), voter.Id())}}},
    });
    // Both votes are accepted and the second overwrites the first, so the stored vote names
    // players[2].
    EXPECT_EQ(voter.FinalVote(matchId, other.Id()).Status, 200);
    EXPECT_EQ(voter.FinalVote(matchId, players[2]->Id()).Status, 200) << "a vote may be replaced";
    EXPECT_EQ(voter.Match(matchId).FinalVotes.at(voter.Id()).VotedId, players[2]->Id());
}

TEST_P(AccessScenarios, RefusedPresenceChatAndRecordWritesChangeNothing) {
    auto players = NewPlayers(4);
    auto outsiders = NewPlayers(1);
    auto& outsider = *outsiders[0];
    const auto matchId = StartMatch(players);
    auto& me = *players[0];
    auto& other = *players[1];
    const auto connection = "connectionStatus/" + matchId;
    const auto chat = "emotionChats/" + matchId;
    // A marker that asks the server to fill in its own time. Rows that use it carry a valid time
    // value, so only the player named in them is wrong.
    const auto server = Json{{"$serverTimestamp", true}};
    // Stamps are sent as the player's whole list, and the list may only grow: first one stamp,
    // then the same stamp followed by a new one. Json::array makes sure that a single stamp is
    // still sent as a list.
    ASSERT_EQ(me.Patch(chat, Json{{"messages." + me.Id(), Json::array({Stamp("3")})}}).Status, 200);
    ASSERT_EQ(me.Patch(chat, Json{{"messages." + me.Id(), Json::array({Stamp("3"), Stamp("12")})}}).Status,
              200);
    // Read back from the store, so the lists built from it begin with exactly what the server
    // kept.
    const auto sent = Store().Get(chat).Data["messages"][me.Id()];
    Json tooMany = sent;
    // Stops at one above the limit. With a limit of 5, the list grows from 2 to 6 stamps.
    while (tooMany.size() <= Server::Game::GameSettings{}.MaxEmotionMessages) {
        tooMany.push_back(Stamp("1"));
    }
    Json swapped = sent;
    // The length stays the same and only the first stamp differs, so a check of the length alone
    // would not catch it.
    swapped[0] = Stamp("4");
    // The sent stamps are kept intact and only the added third one is malformed.
    Json grownWithJunk = sent;
    grownWithJunk.push_back(Json{{"emotionId", "<b>"}, {"createdAt", "now"}});

    ExpectRefused({
        {"HeartbeatForAnotherPlayer", &me, "PATCH", connection,
         Json{{"players." + other.Id() + ".updatedAt", server}}},
        {"HeartbeatFromTheFuture", &me, "PATCH", connection,
         Json{{"players." + me.Id() + ".updatedAt", "2099-01-01T00:00:00.000000Z"}}},
        {"HeartbeatWithABadPhase", &me, "PATCH", connection,
         Json{{"players." + me.Id() + ".matchPhase", "Lunch"}}},
        {"MakeOneselfMaster", &me, "PATCH", connection,
         Json{{"players." + me.Id() + ".isMasterClient", true}}},
        {"ReplaceTheHeartbeats", &me, "PUT", connection,
         Json{{"matchId", matchId}, {"players", Json::object()}}},
        {"OutsiderHeartbeat", &outsider, "PATCH", connection,
         Json{{"players." + outsider.Id() + ".updatedAt", server}}},
        {"ReadTheHeartbeats", &me, "GET", connection, {}},
        {"WriteClientStatus", &me, "PATCH", "clientStatus/" + matchId,
         Json{{"players." + me.Id() + ".isDisconnected", false}}},
        {"OutsiderReadsClientStatus", &outsider, "GET", "clientStatus/" + matchId, {}},
        {"StampsForAnotherPlayer", &me, "PATCH", chat,
         Json{{"messages." + other.Id(), Json::array({Stamp("1")})}}},
        {"ShrinkTheStamps", &me, "PATCH", chat, Json{{"messages." + me.Id(), Json::array({Stamp("3")})}}},
        {"RewriteASentStamp", &me, "PATCH", chat, Json{{"messages." + me.Id(), swapped}}},
        {"TooManyStamps", &me, "PATCH", chat, Json{{"messages." + me.Id(), tooMany}}},
        {"AStampThatIsNotOne", &me, "PATCH", chat, Json{{"messages." + me.Id(), grownWithJunk}}},
        {"ReplaceTheChat", &me, "PUT", chat, Json{{"matchId", matchId}, {"messages", Json::object()}}},
        {"OutsiderReadsTheChat", &outsider, "GET", chat, {}},
        {"WriteOwnRecord", &me, "PUT", "recordSeasons/0/recordTypes/Rank/records/" + me.Id(),
         Json{{"jackRankPoint", 5000}}},
        {"WriteARankingBoard", &me, "PUT", "rankings/rank-s0-jack", Json{{"rankingPlayers", Json::array()}}},
        {"WriteOwnProfile", &me, "PUT", "players/" + me.Id(), Json{{"name", "x"}}},
    });
    // The two accepted stamps are still there, read by the other participant.
    EXPECT_EQ(other.Data(chat)["messages"][me.Id()].size(), 2u) << "participants read the chat";
}

TEST_P(AccessScenarios, AnUnstartedMatchGivenUpIsNeverPlayedOn) {
    auto players = NewPlayers(4);
    const auto matchId = QueueIntoOneMatch(players);
    // Three of the four join, so the match has not started. That is what makes giving it up
    // possible, while the same request on a started match is refused.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(players[i]->Join(matchId).Status, 200);
    }
    // The client gives up when the last player does not join in time.
    ASSERT_EQ(players[0]->Patch("matches/" + matchId, Json{{"isInvalid", true}, {"isEnded", true}}).Status, 200);
    const auto match = players[0]->Match(matchId);
    EXPECT_TRUE(match.IsInvalid);
    // The late join would otherwise complete the match, and the move is built from the given-up
    // state. Both are legal in form and fail because the match has ended.
    ExpectRefused({
        {"LateJoin", players[3].get(), "PATCH", "matches/" + matchId, Json{{"players." + players[3]->Id() + ".isJoined", true}}},
        {"MoveOnAGivenUpMatch", &ById(players, match.TurnPlayerId), "PUT", "matches/" + matchId, ToDocument(StepFirst(match))},
    });
    Tick();
    EXPECT_FALSE(Store().Get("_gameLiveMatches/" + matchId).Exists) << "the loops let go of it";
    // The version is still that of a single write, so the tick wrote no presence for this match.
    EXPECT_EQ(Version("clientStatus/" + matchId), 1) << "no presence is kept for it";
}

INSTANTIATE_TEST_SUITE_P(Stores, AccessScenarios, ::testing::ValuesIn(StoreKinds()), StoreKindName);

}  // namespace
}  // namespace Whitmoor::Tests::Game
