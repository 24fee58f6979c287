/*
 * Turns each player action into one HTTP request on the player's own client, carrying that user's
 * token. Call posts to a function, and Get, Put, Patch, Delete and Add address documents. The
 * game's actions are built from these: Join patches one flag of a match, while Move puts the whole
 * match back. Most methods hand the raw response to the test to judge, but Result and Match record
 * a failure themselves and carry on with an empty value.
 */
#include "Tests/Server/Game/Support/SimPlayer.h"

#include <gtest/gtest.h>

#include "Scripts/Match/Entities/MatchEntityJson.h"

namespace Whitmoor::Tests::Game {

SimPlayer::SimPlayer(std::uint16_t port, SignedInUser user)
    : _user(std::move(user)), _http(std::make_unique<TestHttpClient>(port)) {}

TestResponse SimPlayer::Call(const std::string& function, const Json& data) {
    return _http->SendJson("POST", "/v1/functions/" + function, Json{{"data", data}}, _user.Token);
}

Json SimPlayer::Result(const std::string& function, const Json& data) {
    auto response = Call(function, data);
    EXPECT_EQ(response.Status, 200) << function << ": " << response.Text;
    // An answer without a "result" gives a null Json, so a failed call is recorded above and the
    // caller still gets a value.
    return response.Body.is_object() && response.Body.contains("result") ? response.Body["result"] : Json();
}

TestResponse SimPlayer::Get(const std::string& path) {
    return _http->Send("GET", "/v1/documents/" + path, "", _user.Token);
}

Json SimPlayer::Data(const std::string& path) {
    auto response = Get(path);
    // The status is tested first because value() throws on a body that is not an object. A missing
    // "exists" counts as false.
    if (response.Status != 200 || !response.Body.value("exists", false)) {
        return nullptr;
    }
    return response.Body["data"];
}

TestResponse SimPlayer::Put(const std::string& path, const Json& data) {
    return _http->SendJson("PUT", "/v1/documents/" + path, Json{{"data", data}}, _user.Token);
}

TestResponse SimPlayer::Patch(const std::string& path, const Json& updates) {
    return _http->SendJson("PATCH", "/v1/documents/" + path, Json{{"updates", updates}}, _user.Token);
}

TestResponse SimPlayer::Delete(const std::string& path) {
    return _http->Send("DELETE", "/v1/documents/" + path, "", _user.Token);
}

TestResponse SimPlayer::Add(const std::string& collection, const Json& data) {
    return _http->SendJson("POST", "/v1/documents/" + collection, Json{{"data", data}}, _user.Token);
}

std::string SimPlayer::CreateTicket(bool useJackTicket, const std::string& version, int season) {
    const auto result = Result(
        "v1CreateTicket",
        Json{
            {"type", "Rank"}, {"version", version}, {"season", season}, {"isUsedJackTicket", useJackTicket}});
    return result.value("matchTicketPoolId", "");
}

TestResponse SimPlayer::Join(const std::string& matchId) {
    // The key is a dotted path to a single flag: for id u1 the request names players.u1.isJoined
    // and no other seat.
    return Patch("matches/" + matchId, Json{{"players." + Id() + ".isJoined", true}});
}

TestResponse SimPlayer::Heartbeat(const std::string& matchId, const std::string& phase) {
    // The time is sent as a marker object, not as a reading of the player's own clock.
    return Patch("connectionStatus/" + matchId,
                 Json{{"players." + Id() + ".updatedAt", Json{{"$serverTimestamp", true}}},
                      {"players." + Id() + ".matchPhase", phase}});
}

TestResponse SimPlayer::FinalVote(const std::string& matchId, const std::string& votedId) {
    return Patch("matches/" + matchId,
                 Json{{"finalVotes." + Id(), Json{{"voterId", Id()}, {"votedId", votedId}}}});
}

TestResponse SimPlayer::Move(const Scripts::Match::Entities::MatchEntity& next) {
    return Put("matches/" + next.Id, Scripts::Match::Entities::ToDocument(next));
}

Scripts::Match::Entities::MatchEntity SimPlayer::Match(const std::string& matchId) {
    const auto data = Data("matches/" + matchId);
    // EXPECT rather than ASSERT, since the fatal form returns no value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(data.is_object()) << "player " << Id() << " cannot read match " << matchId;
    return data.is_object() ? Scripts::Match::Entities::MatchFromDocument(data)
                            : Scripts::Match::Entities::MatchEntity{};
}

}  // namespace Whitmoor::Tests::Game
