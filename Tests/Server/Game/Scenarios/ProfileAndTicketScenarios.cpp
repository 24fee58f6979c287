/*
 * Checks the callable functions for the home screen, the profile name and match tickets. Players
 * call them through the simulated client, while the tests write records and news straight into the
 * store to set up what the functions read. Valid calls are checked by their result and, for
 * tickets, by the stored document. Invalid input must give INVALID_ARGUMENT and leave the earlier
 * state in place.
 */
#include <regex>

#include "Tests/Server/Game/Support/GameServerFixture.h"

namespace Whitmoor::Tests::Game {
namespace {

using Json = nlohmann::ordered_json;
using Server::Store::WriteOp;

class ProfileScenarios : public GameServerFixture {};

TEST_P(ProfileScenarios, FirstHomeMakesTheProfileAndAnEmptyRecord) {
    auto players = NewPlayers(1);
    auto& player = *players[0];
    // The first call creates the profile, so the generated name can only be checked by its
    // pattern: "Detective" and four digits.
    const auto home = player.Result("v1GetHome", Json{{"season", 0}});
    ASSERT_TRUE(home.contains("player"));
    EXPECT_EQ(home["player"]["id"], player.Id());
    EXPECT_TRUE(std::regex_match(home["player"]["name"].get<std::string>(), std::regex("Detective[0-9]{4}")))
        << home["player"]["name"];
    EXPECT_EQ(home["record"]["playerId"], player.Id());
    EXPECT_EQ(home["record"]["type"], "Rank");
    EXPECT_EQ(home["record"]["detectiveRankId"], "0");
    EXPECT_EQ(home["record"]["jackRankPoint"], 0);
    EXPECT_EQ(home["record"]["total"], 0);
    EXPECT_FALSE(home.contains("latestNewsItem")) << "no news yet";
    EXPECT_EQ(player.Result("v1PlayerLookUp", Json::object()), home["player"])
        << "the same profile, not a new one";

    // News is written directly to the store, since no player call creates it.
    Store().Write(
        WriteOp{WriteOp::Kind::Set, "news/old",
                Json{{"id", "old"}, {"title", {{"en", "Old"}}}, {"updatedAt", "2026-01-01T00:00:00.000000Z"}},
                std::nullopt});
    Store().Write(
        WriteOp{WriteOp::Kind::Set, "news/new",
                Json{{"id", "new"}, {"title", {{"en", "New"}}}, {"updatedAt", "2026-02-01T00:00:00.000000Z"}},
                std::nullopt});
    // The item with the later updatedAt is returned. The times share one fixed-width format, so
    // their text order is also their time order.
    EXPECT_EQ(player.Result("v1GetHome", Json{{"season", 0}})["latestNewsItem"]["id"], "new");
}

TEST_P(ProfileScenarios, RenamingStoresTheTrimmedName) {
    auto players = NewPlayers(2);
    // The surrounding spaces go and the inner one stays, which leaves 14 characters.
    const auto renamed = players[0]->Result("v1PlayerUpdateName", Json{{"name", "  Insp. Lestrade "}});
    EXPECT_EQ(renamed, (Json{{"id", players[0]->Id()}, {"name", "Insp. Lestrade"}}));
    EXPECT_EQ(players[0]->Result("v1PlayerLookUp", Json::object())["name"], "Insp. Lestrade");
    EXPECT_NE(players[1]->Result("v1PlayerLookUp", Json::object())["name"], "Insp. Lestrade")
        << "the caller comes from the token, never from the input";

    // Empty, empty once trimmed, 30 characters long, a control character inside, and not a text at
    // all.
    for (const Json& bad :
         {Json(""), Json("   "), Json("a name far longer than sixteen"), Json("tab\there"), Json(42)}) {
        const auto response = players[0]->Call("v1PlayerUpdateName", Json{{"name", bad}});
        EXPECT_EQ(response.Status, 400) << bad;
        EXPECT_EQ(response.ErrorStatus(), "INVALID_ARGUMENT") << bad;
    }
    // None of the refused names replaced the earlier one.
    EXPECT_EQ(players[0]->Result("v1PlayerLookUp", Json::object())["name"], "Insp. Lestrade");
    // The season must be a number, so the text "0" is refused.
    EXPECT_EQ(players[0]->Call("v1GetHome", Json{{"season", "0"}}).ErrorStatus(), "INVALID_ARGUMENT");
}

TEST_P(ProfileScenarios, ATicketCarriesTheStandingAndReplacesTheEarlierOne) {
    auto players = NewPlayers(2);
    auto& player = *players[0];
    // The standing must be in the store before the ticket is made, because the ticket carries a
    // copy of these four values. The two sides hold different values, so a mix-up would show.
    Store().Write(WriteOp{WriteOp::Kind::Set, "recordSeasons/0/recordTypes/Rank/records/" + player.Id(),
                          Json{{"detectiveRankPoint", 130},
                               {"detectiveRankId", "3"},
                               {"jackRankPoint", 45},
                               {"jackRankId", "1"}},
                          std::nullopt});
    const auto pool = player.CreateTicket(true, "1.4.2");
    // The pool id is built from type, season and the first two parts of the version: 1.4.2 gives
    // v1-4.
    EXPECT_EQ(pool, "rank-s0-v1-4");
    // The ticket's document id is the player's id, so a player has one ticket at most in a pool.
    const auto path = "matchTicketPools/" + pool + "/matchTickets/" + player.Id();
    const auto ticket = player.Data(path);
    ASSERT_TRUE(ticket.is_object());
    EXPECT_EQ(ticket["playerId"], player.Id());
    EXPECT_EQ(ticket["type"], "Rank");
    EXPECT_EQ(ticket["matchId"], "");
    EXPECT_EQ(ticket["doneMatchMaking"], false);
    EXPECT_EQ(ticket["poolId"], pool);
    EXPECT_EQ(ticket["isUsedJackTicket"], true);
    EXPECT_EQ(ticket["detectiveRankPoint"], 130);
    EXPECT_EQ(ticket["jackRankId"], "1");
    EXPECT_EQ(players[1]->Get(path).Status, 403) << "only its owner reads a ticket";
    EXPECT_EQ(player.CreateTicket(false, "1.4.9"), pool) << "the same major.minor shares the pool";

    // A new minor version means another pool, so the old ticket would not simply be overwritten.
    // It has to be removed, or the player would wait in two pools.
    const auto newPool = player.CreateTicket(false, "1.5.0");
    EXPECT_EQ(newPool, "rank-s0-v1-5");
    EXPECT_FALSE(Store().Get(path).Exists) << "the ticket in the old pool is gone";
    EXPECT_TRUE(Store().Get("matchTicketPools/" + newPool + "/matchTickets/" + player.Id()).Exists);

    const auto newPath = "matchTicketPools/" + newPool + "/matchTickets/" + player.Id();
    EXPECT_EQ(players[1]->Delete(newPath).Status, 403);
    // Even the owner cannot write a ticket, here with the content of an earlier one. The following
    // delete by the owner works.
    EXPECT_EQ(player.Put(newPath, ticket).Status, 403) << "players only delete tickets";
    EXPECT_EQ(player.Delete(newPath).Status, 200);
    EXPECT_FALSE(Store().Get(newPath).Exists);
}

TEST_P(ProfileScenarios, BadTicketRequestsAreRefused) {
    auto players = NewPlayers(1);
    // A complete valid request. Each case below replaces one of its values, so the refusal can
    // only come from that value.
    const Json good{{"type", "Rank"}, {"version", "1.0.0"}, {"season", 0}, {"isUsedJackTicket", false}};
    const std::vector<std::pair<const char*, Json>> changes = {
        {"type", "Room"},    {"type", 1},    {"version", "1.x"}, {"version", ""},
        {"version", "1..2"}, {"season", -1}, {"season", 1.5},    {"isUsedJackTicket", "yes"}};
    for (const auto& [key, value] : changes) {
        Json data = good;
        data[key] = value;
        const auto response = players[0]->Call("v1CreateTicket", data);
        EXPECT_EQ(response.ErrorStatus(), "INVALID_ARGUMENT") << key << " = " << value;
    }
    // Season 0 and version 1.0.0 lead to this pool, so a ticket made despite a wrong type or Jack
    // ticket flag would be found here.
    EXPECT_TRUE(
        Store().RunQuery({"matchTicketPools/rank-s0-v1-0/matchTickets", {}, {}, std::nullopt}).empty());
}

// Runs every profile scenario once for each store kind, so the same results are expected whatever
// store lies beneath.
INSTANTIATE_TEST_SUITE_P(Stores, ProfileScenarios, ::testing::ValuesIn(StoreKinds()), StoreKindName);

}  // namespace
}  // namespace Whitmoor::Tests::Game
