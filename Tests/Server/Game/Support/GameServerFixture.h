#pragma once
// A real whitmoor-server with the game module in this process, on a fresh store (SQLite, or a
// PostgreSQL schema of its own when WHITMOOR_TEST_POSTGRES is set), an ephemeral port, a manual
// clock and seeded draws; simulated players sign in against it. The loops run only when a test
// ticks them, unless it starts them.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Server/Game/GameModule.h"
#include "Server/Game/ManualWallClock.h"
#include "Tests/Server/Api/TestServer.h"
#include "Tests/Server/Game/Support/MatchTestData.h"
#include "Tests/Server/Game/Support/SimPlayer.h"

namespace Whitmoor::Tests::Game {

using Players = std::vector<std::unique_ptr<SimPlayer>>;

inline std::vector<std::string> StoreKinds() {
    return {"sqlite", "postgresql"};
}

// One server instance with its game module.
struct GameInstance {
    std::unique_ptr<TestServer> Api;
    std::unique_ptr<Server::Game::GameModule> Game;

    GameInstance(const TestBackend& backend, const Server::Game::GameSettings& settings,
                 const std::string& name) {
        Api = std::make_unique<TestServer>(
            backend, [](Server::Core::ServerConfig&) {},
            [&](Server::Api::WhitmoorServer& server) {
                Game = std::make_unique<Server::Game::GameModule>(server, settings);
            },
            name);
    }
    ~GameInstance() { Shut(); }
    // Stops the loops first, then the server; the module goes last since the server's handlers
    // refer to it.
    void Shut() {
        if (Game) {
            Game->Stop();
        }
        Api.reset();
        Game.reset();
    }
};

class GameServerFixture : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgresql" && !TestBackend::PostgresAvailable()) {
            GTEST_SKIP() << "WHITMOOR_TEST_POSTGRES is not set";
        }
        _backend = std::make_unique<TestBackend>(GetParam());
        _clock = std::make_shared<Server::Game::ManualWallClock>();
        _instance = std::make_unique<GameInstance>(*_backend, Settings(), "a");
    }
    void TearDown() override {
        _instance.reset();
        _backend.reset();
    }

    // The settings every instance of the test gets; each decision draws from its own seed.
    Server::Game::GameSettings Settings() {
        Server::Game::GameSettings settings;
        settings.Clock = _clock;
        auto seed = _seed;
        settings.MakeRandom = [seed] { return Scripts::Common::Random::MakeSeededRandom((*seed)++); };
        return settings;
    }

    TestServer& Api() { return *_instance->Api; }
    Server::Game::GameModule& Module() { return *_instance->Game; }
    Server::Store::IDocumentStore& Store() { return _instance->Api->Server().Store(); }
    TestBackend& Backend() { return *_backend; }
    Server::Game::ManualWallClock& Clock() { return *_clock; }
    void Advance(int seconds) { _clock->Advance(std::chrono::seconds(seconds)); }
    void Tick() { ASSERT_TRUE(Module().Tick()) << "this instance leads the loops"; }

    Players NewPlayers(int count) {
        Players players;
        for (int i = 0; i < count; ++i) {
            players.push_back(std::make_unique<SimPlayer>(Api().Port(), Api().SignIn()));
        }
        return players;
    }
    static SimPlayer& ById(Players& players, const std::string& id) {
        for (auto& player : players) {
            if (player->Id() == id) {
                return *player;
            }
        }
        throw std::out_of_range("no player " + id);
    }

    // Every player queues; once fewer than six have waited long enough, one pass of the matchmaker
    // puts them into one match; its id.
    std::string QueueIntoOneMatch(Players& players) {
        std::vector<std::string> pools;
        for (auto& player : players) {
            pools.push_back(player->CreateTicket());
        }
        Advance(players.size() >= 6 ? 0 : players.size() == 5 ? 20 : 40);
        Tick();
        std::string matchId;
        for (std::size_t i = 0; i < players.size(); ++i) {
            const auto ticket =
                players[i]->Data("matchTicketPools/" + pools[i] + "/matchTickets/" + players[i]->Id());
            EXPECT_TRUE(ticket.is_object());
            const std::string id = ticket.is_object() ? ticket.value("matchId", "") : "";
            EXPECT_FALSE(id.empty()) << "ticket of player " << i << " has no match";
            if (matchId.empty()) {
                matchId = id;
            }
            EXPECT_EQ(id, matchId) << "every ticket holds the same match";
        }
        return matchId;
    }

    void JoinAll(Players& players, const std::string& matchId) {
        for (auto& player : players) {
            ASSERT_EQ(player->Join(matchId).Status, 200);
        }
    }

    void HeartbeatAll(Players& players, const std::string& matchId) {
        for (auto& player : players) {
            ASSERT_EQ(player->Heartbeat(matchId).Status, 200);
        }
    }

    // The turn player makes seeded random legal moves until the phase is reached.
    MatchEntity PlayUntil(Players& players, const std::string& matchId, const std::string& phase) {
        auto random = Scripts::Common::Random::MakeSeededRandom(11);
        MatchEntity match = players.front()->Match(matchId);
        for (int moves = 0; match.Phase != phase && !::testing::Test::HasFailure(); ++moves) {
            if (moves > 1000) {
                ADD_FAILURE() << "the match never reached " << phase;
                break;
            }
            const auto next = StepRandom(match, *random);
            const auto response = ById(players, match.TurnPlayerId).Move(next);
            EXPECT_EQ(response.Status, 200) << "move in " << match.Phase << ": " << response.Text;
            match = players.front()->Match(matchId);
        }
        return match;
    }

    std::int64_t Version(const std::string& path) { return Store().Get(path).Version; }

    std::unique_ptr<TestBackend> _backend;
    std::shared_ptr<Server::Game::ManualWallClock> _clock;
    std::shared_ptr<std::atomic<std::uint64_t>> _seed = std::make_shared<std::atomic<std::uint64_t>>(1);
    std::unique_ptr<GameInstance> _instance;
};

inline std::string StoreKindName(const ::testing::TestParamInfo<std::string>& info) {
    return info.param;
}

}  // namespace Whitmoor::Tests::Game
