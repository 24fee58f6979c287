#pragma once
// A simulated player for the scenario tests: a signed-in user with a connection of its own, who
// calls the game's functions and reads and writes the game's documents over the real HTTP API,
// the way the client does. One thread at a time uses a player.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Scripts/Match/Entities/MatchEntity.h"
#include "Tests/Server/Api/TestClient.h"
#include "Tests/Server/Api/TestServer.h"

namespace Whitmoor::Tests::Game {

using Json = nlohmann::ordered_json;

class SimPlayer {
public:
    SimPlayer(std::uint16_t port, SignedInUser user);

    const std::string& Id() const { return _user.UserId; }
    const SignedInUser& User() const { return _user; }

    TestResponse Call(const std::string& function, const Json& data);
    // The function's result; fails the test on an error.
    Json Result(const std::string& function, const Json& data);

    TestResponse Get(const std::string& path);
    // The document's data, or null when it is missing or refused.
    Json Data(const std::string& path);
    TestResponse Put(const std::string& path, const Json& data);
    TestResponse Patch(const std::string& path, const Json& updates);
    TestResponse Delete(const std::string& path);
    TestResponse Add(const std::string& collection, const Json& data);

    // The client's own writes.
    std::string CreateTicket(bool useJackTicket = false, const std::string& version = "1.0.3",
                             int season = 0);
    TestResponse Join(const std::string& matchId);
    TestResponse Heartbeat(const std::string& matchId, const std::string& phase = "Midday");
    TestResponse FinalVote(const std::string& matchId, const std::string& votedId);
    TestResponse Move(const Scripts::Match::Entities::MatchEntity& next);
    Scripts::Match::Entities::MatchEntity Match(const std::string& matchId);

private:
    SignedInUser _user;
    std::unique_ptr<TestHttpClient> _http;
};

}  // namespace Whitmoor::Tests::Game
