/*
 * Checks that one player cannot crowd out the rest through rooms: the tests open more rooms than
 * the limit, in turn and from several threads, or guess room numbers, and then compare the answers
 * with the room and match documents in the store. Other players act alongside in some tests to
 * show that limits and misses are counted per player. Expiry and refill are driven by the
 * fixture's Advance and Tick instead of real waiting.
 */
#include <fmt/format.h>

#include <atomic>
#include <thread>

#include "Tests/Server/Game/Support/GameServerFixture.h"

namespace Whitmoor::Tests::Game {
namespace {

using Json = nlohmann::ordered_json;

class HostileRoomScenarios : public GameServerFixture {
protected:
    static Json Rule(int numPlayers = 4, const std::string& map = "4A") {
        // Four players by default, which the test of a started room relies on to fill its seats.
        return Json{
            {"numPlayers", numPlayers}, {"mapType", map}, {"timeLimitProvisionalVote", 60}, {"season", 0}};
    }
    static Json JoinData(const std::string& roomId) { return Json{{"roomId", roomId}, {"season", 0}}; }
    // Reads the store directly instead of asking the API, so it counts what is really kept for
    // this creator.
    std::size_t OpenRoomsOf(const std::string& playerId) {
        return Store().RunQuery({"_gameRooms", {{"creatorId", playerId}}, {}, std::nullopt}).size();
    }
    // Counts the live matches of all players, so an expected number has to include other players'
    // rooms.
    std::size_t LiveMatches() { return Store().RunQuery({"_gameLiveMatches", {}, {}, std::nullopt}).size(); }
};

// One player once took every room number in two minutes: nobody else could open a room for half an
// hour, and the server supervised 90,000 waiting matches.
TEST_P(HostileRoomScenarios, APlayerKeepsThreeOpenRoomsAndEachNewOneClosesTheOldest) {
    auto players = NewPlayers(3);
    auto& hostile = *players[0];
    // Made before the hostile player's rooms, so it is the oldest of all: a limit counted across
    // players would close this one first.
    const auto others = players[1]->Result("v2RoomCreate", Rule());
    std::vector<Json> created;
    for (int i = 0; i < 12; ++i) {
        created.push_back(hostile.Result("v2RoomCreate", Rule()));
        ASSERT_TRUE(created.back().contains("roomId")) << "every creation is answered as before";
    }
    EXPECT_EQ(OpenRoomsOf(hostile.Id()), 3u) << "the player's three newest rooms stay open";
    EXPECT_EQ(LiveMatches(), 4u) << "three of the player's, one of the other player's";
    for (std::size_t i = 0; i < created.size(); ++i) {
        const std::string roomId = created[i]["roomId"];
        const std::string matchId = created[i]["matchId"];
        const auto match = hostile.Match(matchId);
        // With twelve rooms, indexes 0 to 8 must be closed and 9 to 11 open: 8 + 3 = 11 is below
        // 12, 9 + 3 = 12 is not.
        if (i + 3 < created.size()) {
            EXPECT_TRUE(match.IsInvalid && match.IsEnded) << "room " << i << " was closed for a newer one";
            const auto room = Store().Get("_gameRooms/" + roomId);
            // A closed room's number may have been given to a newer room, so a document under it
            // is fine as long as it names another match.
            EXPECT_TRUE(!room.Exists || room.Data.value("matchId", "") != matchId) << "room " << i;
        } else {
            EXPECT_FALSE(match.IsInvalid || match.IsEnded) << "room " << i << " is one of the newest three";
        }
    }
    // For the same reason the join may find nothing or land in a newer match; only the old match
    // would be wrong.
    EXPECT_NE(players[2]->Result("v1RoomJoin", JoinData(created[0]["roomId"])).value("matchId", ""),
              created[0]["matchId"])
        << "a closed room takes nobody into its old match";
    EXPECT_EQ(players[2]->Result("v1RoomJoin", JoinData(created.back()["roomId"]))["matchId"],
              created.back()["matchId"])
        << "the newest room takes players";
    EXPECT_EQ(players[2]->Result("v1RoomJoin", JoinData(others["roomId"]))["matchId"], others["matchId"])
        << "another player's room is untouched";
}

// Three players made 1718 rooms in 30 s, and each closed room's match stayed in the store.
TEST_P(HostileRoomScenarios, AClosedRoomsMatchEndsForItsListenerThenGoesAfterTheGrace) {
    auto players = NewPlayers(1);
    auto& creator = *players[0];
    const std::string matchId = creator.Result("v2RoomCreate", Rule())["matchId"];
    auto listener = Api().Listener(creator.User());
    listener->Listen(1, "matches/" + matchId);
    // Takes the first snapshot off the stream, so that the Next calls below return the later
    // changes in order.
    ASSERT_TRUE(listener->NextOp("snapshot"));
    std::vector<std::string> open;
    // Three more rooms make four, one over the limit, which closes the first one that the listener
    // watches.
    for (int i = 0; i < 3; ++i) {
        open.push_back(creator.Result("v2RoomCreate", Rule())["matchId"]);
    }
    // Next rather than NextOp, so that an unexpected message such as an error fails the test
    // instead of being skipped.
    auto closed = listener->Next();
    ASSERT_TRUE(closed);
    EXPECT_EQ((*closed)["op"], "snapshot") << closed->dump();
    EXPECT_TRUE((*closed)["data"].value("isInvalid", false) && (*closed)["data"].value("isEnded", false))
        << "the match ends before it goes";

    Tick();
    // The match must still exist after 50 and be gone after 50 + 10 = 60, which pins the grace
    // between the two.
    Advance(50);
    Tick();
    EXPECT_TRUE(Store().Get("matches/" + matchId).Exists) << "kept for the grace";
    Advance(10);
    Tick();
    EXPECT_FALSE(Store().Get("matches/" + matchId).Exists);
    // The record of the closed room has to go with its match, or such records would pile up in its
    // place.
    EXPECT_TRUE(Store().RunQuery({"_gameClosedRooms", {}, {}, std::nullopt}).empty()) << "nothing left of it";
    auto gone = listener->Next();
    ASSERT_TRUE(gone);
    EXPECT_EQ((*gone)["op"], "snapshot") << "no error: " << gone->dump();
    EXPECT_EQ((*gone)["exists"], false);
    for (const auto& id : open) {
        EXPECT_FALSE(creator.Match(id).IsInvalid) << "the open rooms are untouched";
    }
}

TEST_P(HostileRoomScenarios, AStartedRoomMatchIsNotCountedNorClosed) {
    auto players = NewPlayers(4);
    auto& creator = *players[0];
    const auto started = creator.Result("v2RoomCreate", Rule());
    const std::string matchId = started["matchId"];
    // Three joins and the creator make up the four players of the default rule.
    for (int i = 1; i < 4; ++i) {
        ASSERT_EQ(players[i]->Result("v1RoomJoin", JoinData(started["roomId"]))["matchId"], matchId);
    }
    ASSERT_EQ(creator.Join(matchId).Status, 200);
    // No expiry pass yet: the started room still has its document.
    std::vector<std::string> later;
    // Four rooms against a limit of three close later[0] alone. If the started match were counted
    // but spared, later[1] would have to close as well, which the loop at the end would catch.
    for (int i = 0; i < 4; ++i) {
        later.push_back(creator.Result("v2RoomCreate", Rule())["matchId"]);
    }
    EXPECT_FALSE(creator.Match(matchId).IsInvalid) << "the match under way goes on";
    EXPECT_TRUE(creator.Match(later[0]).IsInvalid) << "the oldest open room made way for the fourth";
    for (int i = 1; i < 4; ++i) {
        EXPECT_FALSE(creator.Match(later[i]).IsInvalid) << "later room " << i;
    }
}

TEST_P(HostileRoomScenarios, TheLimitIsASetting) {
    // The fixture's instance goes before its replacement is built, as both use the same backend
    // and the name "a".
    _instance.reset();
    auto settings = Settings();
    settings.MaxOpenRoomsPerPlayer = 1;
    _instance = std::make_unique<GameInstance>(*_backend, settings, "a");
    auto players = NewPlayers(1);
    const auto first = players[0]->Result("v2RoomCreate", Rule());
    const auto second = players[0]->Result("v2RoomCreate", Rule());
    EXPECT_TRUE(players[0]->Match(first["matchId"]).IsInvalid);
    EXPECT_FALSE(players[0]->Match(second["matchId"]).IsInvalid);
    EXPECT_EQ(OpenRoomsOf(players[0]->Id()), 1u);
}

// Overlapping creations by one user could each count the open rooms before the others have added
// theirs and so leave more than three. Four threads with five creations each give 20 chances for
// that.
TEST_P(HostileRoomScenarios, CreationsAtOnceKeepTheLimit) {
    const auto user = Api().SignIn();
    std::vector<std::thread> threads;
    std::atomic<int> answered{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // One client per thread, all signed in as the same user, so the requests truly overlap
            // on separate connections.
            SimPlayer same(Api().Port(), user);
            for (int i = 0; i < 5; ++i) {
                if (same.Call("v2RoomCreate", Rule()).Status == 200) {
                    ++answered;
                }
            }
        });
    }
    // The counts below are final only when no creation is still running.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(answered, 20) << "each creation is answered";
    EXPECT_EQ(OpenRoomsOf(user.UserId), 3u);
    EXPECT_EQ(LiveMatches(), 3u);
}

// Room numbers are five digits: a player who tries number after number finds every open room and
// takes a seat in strangers' private matches.
TEST_P(HostileRoomScenarios, GuessingRoomNumbersStopsAfterAFewMisses) {
    // Player 0 guesses, players 1 to 3 own a room each, and player 4 is an honest player who
    // mistypes once.
    auto players = NewPlayers(5);
    auto& hostile = *players[0];
    std::vector<Json> rooms;
    for (int i = 1; i <= 3; ++i) {
        rooms.push_back(players[i]->Result("v2RoomCreate", Rule()));
    }
    // Gives a number near the first room's that should miss, wrapping within 10000 to 99999. For
    // room 12345, k = 0 gives 12346, or 12347 if 12346 is one of the open rooms; for room 99999 it
    // wraps to 10000.
    auto wrong = [&](int k) {
        const int number = 10000 + (std::stoi(rooms[0]["roomId"].get<std::string>()) - 10000 + 1 + k) % 90000;
        for (const auto& room : rooms) {
            if (room["roomId"] == fmt::format("{:05}", number)) {
                return fmt::format("{:05}", number == 99999 ? 10000 : number + 1);
            }
        }
        return fmt::format("{:05}", number);
    };
    int refused = 0;
    int joined = 0;
    // The first ten guesses use up the allowance, so 30 - 10 = 20 are refused.
    for (int k = 0; k < 30; ++k) {
        const auto response = hostile.Call("v1RoomJoin", JoinData(wrong(k)));
        refused += response.ErrorStatus() == "RESOURCE_EXHAUSTED" ? 1 : 0;
    }
    // The right numbers must fail now as well; if a hit still went through, the limit on misses
    // would not slow the search.
    for (const auto& room : rooms) {
        const auto response = hostile.Call("v1RoomJoin", JoinData(room["roomId"]));
        // A plain miss is also answered with 200 and an empty result, so the status alone does not
        // prove a join; the matchId does.
        joined += response.Status == 200 && response.Body["result"].contains("matchId") ? 1 : 0;
    }
    EXPECT_EQ(refused, 20) << "ten misses a minute, then RESOURCE_EXHAUSTED";
    EXPECT_EQ(joined, 0) << "nothing is found while the misses are spent";

    auto& friendly = *players[4];
    EXPECT_EQ(friendly.Result("v1RoomJoin", JoinData(wrong(40))), Json::object()) << "one mistyped number";
    EXPECT_EQ(friendly.Result("v1RoomJoin", JoinData(rooms[0]["roomId"]))["matchId"], rooms[0]["matchId"])
        << "another player's misses are their own";

    // Ten misses a minute is one every 60 / 10 = 6 seconds, so this step gives back exactly one:
    // the next wrong number is answered and the one after it is refused.
    Advance(6);
    EXPECT_EQ(hostile.Call("v1RoomJoin", JoinData(wrong(50))).Status, 200)
        << "a miss is back after six seconds";
    EXPECT_EQ(hostile.Call("v1RoomJoin", JoinData(wrong(51))).ErrorStatus(), "RESOURCE_EXHAUSTED");
}

// Runs each test above once for each store kind that StoreKinds returns.
INSTANTIATE_TEST_SUITE_P(Stores, HostileRoomScenarios, ::testing::ValuesIn(StoreKinds()), StoreKindName);

}  // namespace
}  // namespace Whitmoor::Tests::Game
