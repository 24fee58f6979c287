/*
 * Tests private rooms: one player creates a room and gets its number, others enter by that number,
 * and the match starts once the seats are taken and the creator has joined. The guests are joined
 * by entering, whereas the creator has to call Join afterwards. A pass of the loops then closes
 * the started room, and also one left idle for too long. Matches played in rooms are settled like
 * others but go to a record of their own and leave rank points and boards alone.
 */
#include <regex>

#include "Tests/Server/Game/Support/GameServerFixture.h"

namespace Whitmoor::Tests::Game {
namespace {

using Json = nlohmann::ordered_json;

class RoomScenarios : public GameServerFixture {
protected:
    // Builds a rule for v2RoomCreate. Its default of 60 for the provisional vote is an accepted
    // value, so a refused rule that uses it must be refused for its players or its map.
    static Json Rule(int numPlayers, const std::string& map, int provisionalVote = 60) {
        return Json{{"numPlayers", numPlayers},
                    {"mapType", map},
                    {"timeLimitProvisionalVote", provisionalVote},
                    {"season", 0}};
    }
    static Json JoinData(const std::string& roomId) { return Json{{"roomId", roomId}, {"season", 0}}; }
};

TEST_P(RoomScenarios, BadRulesAreRefused) {
    auto players = NewPlayers(1);
    // Each entry breaks one thing: two player counts out of range, four maps that do not go with
    // their count, two vote limits that are not offered, a count sent as text, and a rule without
    // a season.
    const std::vector<Json> bad = {
        Rule(3, "4A"),
        Rule(7, "6A"),
        Rule(4, "5A"),
        Rule(6, "4A"),
        Rule(5, "6B"),
        Rule(4, "4B"),
        Rule(4, "4A", 30),
        Rule(4, "4A", 0),
        Json{{"numPlayers", "4"}, {"mapType", "4A"}, {"timeLimitProvisionalVote", 15}, {"season", 0}},
        Json{{"numPlayers", 4}, {"mapType", "4A"}, {"timeLimitProvisionalVote", 15}}};
    for (const auto& rule : bad) {
        EXPECT_EQ(players[0]->Call("v2RoomCreate", rule).ErrorStatus(), "INVALID_ARGUMENT") << rule;
    }
    // The store is new for each test, so an empty result shows that no refused call left a room
    // behind.
    EXPECT_TRUE(Store().RunQuery({"_gameRooms", {}, {}, std::nullopt}).empty());
}

// Four seats and six players: the creator, three guests who fill the room, a fifth who finds it
// full and a sixth who comes after it has closed.
TEST_P(RoomScenarios, PlayersMeetByRoomNumberAndTheCreatorJoinsLast) {
    auto players = NewPlayers(6);
    auto& creator = *players[0];
    const auto created = creator.Result("v2RoomCreate", Rule(4, "4A", 60));
    const std::string roomId = created["roomId"];
    const std::string matchId = created["matchId"];
    EXPECT_TRUE(std::regex_match(roomId, std::regex("[0-9]{5}"))) << roomId;

    auto room = creator.Match(matchId);
    EXPECT_EQ(room.Type, "Room");
    EXPECT_EQ(room.NumPlayers, 4);
    EXPECT_EQ(room.RoomId, roomId);
    EXPECT_EQ(room.TimeLimitProvisionalVote, 60);
    ASSERT_EQ(room.Players.size(), 1u);
    EXPECT_FALSE(room.Players.at(creator.Id()).IsJoined);
    EXPECT_EQ(creator.Join(matchId).Status, 403) << "the creator waits until every seat is taken";

    // Gives a number that differs from the room's own: 12345 becomes 12346, and 99999 goes to
    // 10000 instead of growing to six digits. No other room exists in this store.
    const std::string wrong = roomId == "99999" ? "10000" : std::to_string(std::stoi(roomId) + 1);
    EXPECT_EQ(players[1]->Result("v1RoomJoin", JoinData(wrong)), Json::object()) << "no such room";
    EXPECT_EQ(players[1]->Result("v1RoomJoin", JoinData("12a45")), Json::object());
    EXPECT_EQ(players[1]->Result("v1RoomJoin", Json{{"roomId", roomId}, {"season", 1}}), Json::object())
        << "a room of another season";
    EXPECT_EQ(players[1]->Get("matches/" + matchId).Status, 403) << "not a participant yet";

    EXPECT_EQ(players[1]->Result("v1RoomJoin", JoinData(roomId))["matchId"], matchId);
    EXPECT_EQ(players[1]->Result("v1RoomJoin", JoinData(roomId))["matchId"], matchId)
        << "joining twice is harmless";
    // Two seats after two calls by the same guest: the second call returned the match without
    // taking another seat.
    EXPECT_EQ(creator.Match(matchId).Players.size(), 2u);
    EXPECT_FALSE(Store().Get("clientStatus/" + matchId).Exists) << "not before the room is full";
    EXPECT_EQ(players[2]->Result("v1RoomJoin", JoinData(roomId))["matchId"], matchId);
    EXPECT_EQ(players[3]->Result("v1RoomJoin", JoinData(roomId))["matchId"], matchId);
    EXPECT_EQ(players[4]->Result("v1RoomJoin", JoinData(roomId)), Json::object()) << "the room is full";

    room = creator.Match(matchId);
    ASSERT_EQ(room.Players.size(), 4u);
    // With the last seat taken, the identities and the order of turns are settled, although the
    // creator has not joined yet.
    EXPECT_NO_THROW(room.FindJackPlayerId());
    EXPECT_EQ(room.Players.at(room.TurnPlayerId).Order, 0);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(room.Players.at(players[i]->Id()).IsJoined);
        EXPECT_TRUE(players[i]->Data("clientStatus/" + matchId).is_object());
    }
    EXPECT_FALSE(room.Players.at(creator.Id()).IsJoined);

    ASSERT_EQ(creator.Join(matchId).Status, 200);
    Tick();
    EXPECT_FALSE(Store().Get("_gameRooms/" + roomId).Exists) << "a started room closes";
    EXPECT_EQ(players[5]->Result("v1RoomJoin", JoinData(roomId)), Json::object());
}

TEST_P(RoomScenarios, ARoomMatchEndsWithDetailsButNoRankChange) {
    auto players = NewPlayers(4);
    const auto created = players[0]->Result("v2RoomCreate", Rule(4, "4A", 15));
    const std::string matchId = created["matchId"];
    // The guests need no Join call, since entering the room counts as joining. Only the creator's
    // is left to make, and it must come after the last guest.
    for (int i = 1; i < 4; ++i) {
        players[i]->Result("v1RoomJoin", JoinData(created["roomId"]));
    }
    ASSERT_EQ(players[0]->Join(matchId).Status, 200);
    HeartbeatAll(players, matchId);
    Tick();
    const auto match = PlayUntil(players, matchId, "FinalVote");
    const auto jack = match.FindJackPlayerId();
    for (auto& player : players) {
        ASSERT_EQ(
            player->FinalVote(matchId, player->Id() == jack ? IdOfIdentity(match, "Detective") : jack).Status,
            200);
    }
    Tick();
    const auto result = players[0]->Match(matchId);
    ASSERT_EQ(result.Phase, "Result");
    EXPECT_EQ(result.Winner, "Detective");
    // The seats carry result details as in a ranked match, but the points stay put, and the match
    // is counted in the Room record and not in the Rank record.
    for (const auto& [id, seat] : result.Players) {
        ASSERT_TRUE(seat.ResultDetail);
        EXPECT_EQ(seat.UpdatedRankPoint, seat.PreviousRankPoint) << "rooms move no rank";
        EXPECT_EQ(seat.UpdatedRankId, "0");
        EXPECT_EQ(seat.PreviousRankId, "0") << "the result screen names the rank held";
        EXPECT_FALSE(seat.IsRankUp);
        const auto roomRecord = Store().Get("recordSeasons/0/recordTypes/Room/records/" + id);
        ASSERT_TRUE(roomRecord.Exists);
        EXPECT_EQ(roomRecord.Data["total"], 1);
        EXPECT_EQ(ById(players, id).Result("v1GetHome", Json{{"season", 0}})["record"]["total"], 0)
            << "the rank record is untouched";
    }
    EXPECT_FALSE(Store().Get("rankings/rank-s0-detective").Exists) << "rooms do not rank";
}

// The idle time counts from the last join, not from the creation. The guest enters at second 1790,
// so at 3580 the room has been idle for 1790 seconds and stays; ten more make 1800, which is 30
// minutes, and it closes. Two of five seats are taken, so the match cannot start meanwhile.
TEST_P(RoomScenarios, AnIdleRoomClosesAndItsMatchIsInvalid) {
    auto players = NewPlayers(3);
    const auto created = players[0]->Result("v2RoomCreate", Rule(5, "5A"));
    const std::string roomId = created["roomId"];
    const std::string matchId = created["matchId"];
    Tick();
    Advance(1790);
    players[1]->Result("v1RoomJoin", JoinData(roomId));  // a join keeps the room alive
    Tick();
    Advance(1790);
    Tick();
    EXPECT_TRUE(Store().Get("_gameRooms/" + roomId).Exists) << "idle for less than 30 minutes";
    Advance(10);
    Tick();
    EXPECT_FALSE(Store().Get("_gameRooms/" + roomId).Exists);
    // Closing the room does not remove the match at once: the creator can still read it, marked as
    // ended and invalid, until a pass 60 seconds later deletes it.
    const auto match = players[0]->Match(matchId);
    EXPECT_TRUE(match.IsInvalid);
    EXPECT_TRUE(match.IsEnded);
    EXPECT_EQ(players[2]->Result("v1RoomJoin", JoinData(roomId)), Json::object())
        << "a closed room takes nobody";
    Advance(60);
    Tick();
    EXPECT_FALSE(Store().Get("matches/" + matchId).Exists) << "deleted after the grace";
}

INSTANTIATE_TEST_SUITE_P(Stores, RoomScenarios, ::testing::ValuesIn(StoreKinds()), StoreKindName);

}  // namespace
}  // namespace Whitmoor::Tests::Game
