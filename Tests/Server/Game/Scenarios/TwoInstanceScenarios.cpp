/*
 * Runs two server instances over one shared database and checks that matches and results are still
 * made once. In the first scenario a lock lets one instance lead, and the other takes over when
 * the leader shuts down. In the second both act at the same time without waiting for the lock. The
 * players talk to the first instance throughout, while the second takes part through its passes.
 */
#include <set>
#include <thread>

#include "Tests/Server/Game/Support/GameServerFixture.h"

namespace Whitmoor::Tests::Game {
namespace {

using Json = nlohmann::ordered_json;

// Two server instances on one PostgreSQL database.
class TwoInstanceScenarios : public GameServerFixture {
protected:
    // GTEST_SKIP returns only from the function it stands in, so a skip in the base class has to
    // be asked for here. TearDown still runs after a skip and releases what the base has built.
    void SetUp() override {
        GameServerFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        if (GetParam() != "postgresql") {
            GTEST_SKIP() << "instances share a store only on PostgreSQL";
        }
    }
    void TearDown() override {
        // The second instance runs on the backend that the base class releases, so it has to go
        // first.
        _second.reset();
        GameServerFixture::TearDown();
    }

    // The returned reference is good until the next call or the teardown, as both destroy the
    // instance behind it.
    GameInstance& Second(Server::Game::GameSettings settings) {
        _second = std::make_unique<GameInstance>(Backend(), settings, "b");
        return *_second;
    }

    // Both instances pass over the loops at the same moment, several times.
    void TickBothAtOnce(Server::Game::GameModule& a, Server::Game::GameModule& b) {
        // Joining both threads ends the round before the next begins, so neither module is ticked
        // twice at once. The results of Tick are ignored here, which leaves it to the callers to
        // check the effects.
        for (int round = 0; round < 3; ++round) {
            std::thread first([&] { a.Tick(); });
            std::thread second([&] { b.Tick(); });
            first.join();
            second.join();
        }
    }

    // Read straight from the store, whichever instance is still up.
    static std::vector<std::string> TicketMatches(Server::Store::IDocumentStore& store, Players& players,
                                                  const std::vector<std::string>& pools) {
        // Gives one id per player, in the order of players, and an empty string for a ticket that
        // is missing or unmatched. The store is passed in because Store() goes through the first
        // instance and cannot be used once that is shut.
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < players.size(); ++i) {
            const auto ticket =
                store.Get("matchTicketPools/" + pools[i] + "/matchTickets/" + players[i]->Id());
            ids.push_back(ticket.Exists ? ticket.Data.value("matchId", "") : "");
        }
        return ids;
    }

    std::unique_ptr<GameInstance> _second;
};

TEST_P(TwoInstanceScenarios, OneInstanceLeadsAndTheOtherTakesOverWhenItStops) {
    auto& b = Second(Settings());
    EXPECT_TRUE(Module().Tick());
    EXPECT_FALSE(b.Game->Tick()) << "the lock is taken";
    EXPECT_TRUE(Module().Tick()) << "and kept";

    auto players = NewPlayers(6);
    std::vector<std::string> pools;
    for (auto& player : players) {
        pools.push_back(player->CreateTicket());
    }
    // The players are queued and ready to be grouped, so this pass would make a match if the
    // follower acted without the lock.
    EXPECT_FALSE(b.Game->Tick());
    for (const auto& id : TicketMatches(Store(), players, pools)) {
        EXPECT_EQ(id, "") << "the follower made no match";
    }
    // From here on Api(), Module() and Store() must not be called, since Shut has released what
    // they refer to. A second Shut in the teardown finds nothing left to stop.
    _instance->Shut();  // the leader goes away, and its session with it
    EXPECT_TRUE(b.Game->Tick()) << "the lock is free again";
    const auto ids = TicketMatches(b.Api->Server().Store(), players, pools);
    EXPECT_FALSE(ids[0].empty());
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 1u);
}

TEST_P(TwoInstanceScenarios, InstancesThatBothActMakeEachMatchOnceAndEachResultOnce) {
    // Neither waits for the lock: every decision must hold by its own conditional writes.
    auto settings = Settings();
    // The instance from SetUp was built without this mode and is therefore replaced. Both new
    // instances draw their seeds from one shared atomic counter, so they do not repeat each
    // other's draws.
    settings.Leader = Server::Game::GameSettings::LeaderMode::Always;
    _instance->Shut();
    _instance = std::make_unique<GameInstance>(Backend(), settings, "a");
    auto& b = Second(settings);

    auto players = NewPlayers(12);
    std::vector<std::string> pools;
    for (auto& player : players) {
        pools.push_back(player->CreateTicket());
    }
    TickBothAtOnce(Module(), *b.Game);
    const auto ids = TicketMatches(Store(), players, pools);
    const std::set<std::string> matches(ids.begin(), ids.end());
    EXPECT_EQ(matches.size(), 2u) << "twelve players, two matches";
    EXPECT_EQ(matches.count(""), 0u) << "every ticket matched";
    // Counts the match documents themselves, as a surplus match that no ticket refers to would not
    // show up in the ids.
    EXPECT_EQ(Store().RunQuery({"matches", {}, {}, std::nullopt}).size(), 2u) << "no match made twice";

    Players table;
    // Takes the players of the first match out of players, which leaves null pointers behind; only
    // table is used from here on.
    for (std::size_t i = 0; i < players.size(); ++i) {
        if (ids[i] == ids[0]) {
            table.push_back(std::move(players[i]));
        }
    }
    const auto matchId = ids[0];
    JoinAll(table, matchId);
    HeartbeatAll(table, matchId);
    TickBothAtOnce(Module(), *b.Game);
    const auto match = PlayUntil(table, matchId, "FinalVote");
    const auto from = Version("matches/" + matchId);
    const auto jack = match.FindJackPlayerId();
    for (auto& player : table) {
        ASSERT_EQ(
            player->FinalVote(matchId, player->Id() == jack ? IdOfIdentity(match, "Detective") : jack).Status,
            200);
    }
    // All votes are in, so both instances can find the match ready to settle in the same round.
    // One version with the result and a total of 1 for each player show that just one of them did.
    TickBothAtOnce(Module(), *b.Game);
    const auto history = Store().History("matches/" + matchId, from);
    ASSERT_TRUE(history);
    int results = 0;
    for (const auto& version : *history) {
        results += version.Data["phase"] == "Result" ? 1 : 0;
    }
    EXPECT_EQ(results, 1);
    for (auto& player : table) {
        EXPECT_EQ(player->Result("v1GetHome", Json{{"season", 0}})["record"]["total"], 1) << "counted once";
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, TwoInstanceScenarios, ::testing::ValuesIn(StoreKinds()), StoreKindName);

}  // namespace
}  // namespace Whitmoor::Tests::Game
