/*
 * Plays ticket creation as a client that invents versions and abandons tickets, and checks that it
 * cannot litter the store with matchmaking pools. Players act through the API, while the helpers
 * read the store directly to see what is left behind. Pools are removed by the matchmaking pass,
 * so the scenarios move a fake clock with Advance and then call Tick; neither step is enough
 * alone. The whole suite is run once per store kind.
 */
#include "Tests/Server/Game/Support/GameServerFixture.h"

namespace Whitmoor::Tests::Game {
namespace {

using Json = nlohmann::ordered_json;

class HostileTicketScenarios : public GameServerFixture {
protected:
    static Json TicketData(const std::string& version) {
        return Json{{"type", "Rank"}, {"version", version}, {"season", 0}, {"isUsedJackTicket", false}};
    }
    // Counts pool documents whether or not they hold a ticket, which is what lets the scenarios
    // see empty ones.
    std::size_t Pools() { return Store().RunQuery({"_gameTicketPools", {}, {}, std::nullopt}).size(); }
    bool PoolExists(const std::string& poolId) { return Store().Get("_gameTicketPools/" + poolId).Exists; }
    // The ticket's key is the player's id, so a player can hold one ticket at most in a given
    // pool.
    std::string Ticket(const std::string& pool, SimPlayer& player) {
        return "matchTicketPools/" + pool + "/matchTickets/" + player.Id();
    }
};

// The client sends its app version as two to four dotted numbers (1.4, 1.4.2, 1.4.2.7); any other
// text only served to open pools of its own.
TEST_P(HostileTicketScenarios, OnlyTheClientsVersionFormIsTaken) {
    auto players = NewPlayers(1);
    // Each text breaks one rule: too few or too many numbers, a leading zero, a suffix, a trailing
    // dot, a space, a sign, or a number that is too long. Five digits are refused in the first two
    // places and ten in the third, though the eight of 20251226 below are accepted.
    for (const char* version : {"1", "1.2.3.4.5", "01.2", "1.02.3", "1.2.3-beta", "1.2.", " 1.2.3", "12345.1",
                                "1.12345", "1.2.1234567890", "+1.2"}) {
        const auto response = players[0]->Call("v1CreateTicket", TicketData(version));
        EXPECT_EQ(response.ErrorStatus(), "INVALID_ARGUMENT") << version;
    }
    EXPECT_EQ(Pools(), 0u) << "a refused version opens no pool";
    for (const auto& [version, pool] :
         std::vector<std::pair<const char*, const char*>>{{"1.4", "rank-s0-v1-4"},
                                                          {"1.4.2", "rank-s0-v1-4"},
                                                          {"1.4.2.7", "rank-s0-v1-4"},
                                                          {"0.1.0", "rank-s0-v0-1"},
                                                          {"2025.12.20251226", "rank-s0-v2025-12"}}) {
        EXPECT_EQ(players[0]->CreateTicket(false, version), pool) << version;
    }
}

// 30,000 made-up versions once left 30,000 pools that every matchmaking pass went through.
TEST_P(HostileTicketScenarios, AnEmptyPoolGoesOnceIdle) {
    auto players = NewPlayers(2);
    auto& hostile = *players[0];
    // Versions 1.0.0 to 1.39.0 open forty pools, but the player ends up with a ticket in the last
    // one only.
    for (int minor = 0; minor < 40; ++minor) {
        hostile.CreateTicket(false, "1." + std::to_string(minor) + ".0");
    }
    // This joins the pool that 1.0.0 already opened, so the count stays at 40 instead of rising to
    // 41.
    const auto kept = players[1]->CreateTicket(false, "1.0.0");
    EXPECT_EQ(Pools(), 40u);
    Tick();
    EXPECT_EQ(Pools(), 40u) << "an empty pool stays a while: its players may be queueing again";
    Advance(59);
    Tick();
    EXPECT_EQ(Pools(), 40u);
    Advance(1);
    Tick();
    EXPECT_EQ(Pools(), 2u) << "only the pools that hold a ticket are left";
    EXPECT_TRUE(PoolExists("rank-s0-v1-39")) << "the hostile player's current ticket";
    EXPECT_TRUE(PoolExists(kept));

    ASSERT_EQ(hostile.Delete(Ticket("rank-s0-v1-39", hostile)).Status, 200);
    Tick();
    Advance(60);
    Tick();
    EXPECT_FALSE(PoolExists("rank-s0-v1-39"));
    EXPECT_TRUE(PoolExists(kept));
}

// The pool is seen empty at 0 seconds, refilled at 30 and looked at again at 60, the moment it
// would have gone had it stayed empty.
TEST_P(HostileTicketScenarios, APoolThatFillsAgainBeforeItGoesStaysAndMatches) {
    auto players = NewPlayers(6);
    const auto pool = players[0]->CreateTicket();
    ASSERT_EQ(players[0]->Delete(Ticket(pool, *players[0])).Status, 200);
    Tick();  // seen empty
    Advance(30);
    for (auto& player : players) {
        EXPECT_EQ(player->CreateTicket(), pool);
    }
    Advance(30);
    Tick();
    ASSERT_TRUE(PoolExists(pool));
    const auto ticket = players[0]->Data(Ticket(pool, *players[0]));
    // Must stop the test here, because value() throws on JSON that is not an object.
    ASSERT_TRUE(ticket.is_object());
    EXPECT_FALSE(ticket.value("matchId", "").empty()) << "the six were grouped";

    // Matched tickets left behind keep their pool until they expire.
    Advance(120);
    Tick();
    EXPECT_TRUE(PoolExists(pool));
}

INSTANTIATE_TEST_SUITE_P(Stores, HostileTicketScenarios, ::testing::ValuesIn(StoreKinds()), StoreKindName);

}  // namespace
}  // namespace Whitmoor::Tests::Game
