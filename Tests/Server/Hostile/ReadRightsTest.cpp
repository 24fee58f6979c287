// Read rights are checked for every version a listener is sent, not once when it starts: a
// document another player creates, a version written while the caller may not read it, and a
// right lost while listening end that listen with PERMISSION_DENIED and nothing of the data.
// Field updates of documents the caller may not read answer as a read would.
#include <gtest/gtest.h>

#include <chrono>

#include "Tests/Server/Hostile/HostileFixture.h"

namespace Whitmoor::Tests {
namespace {

using namespace std::chrono_literals;

class ReadRights : public HostileFixture {
protected:
    void Put(const SignedInUser& user, const std::string& path, const Json& data, int status = 200) {
        auto response = Http().SendJson("PUT", "/v1/documents/" + path, {{"data", data}}, user.Token);
        ASSERT_EQ(response.Status, status) << path << ": " << response.Text;
    }
    // A write the server makes itself, past every rule (as the game's functions do).
    void ServerWrites(const std::string& path, const Json& data) {
        Store().Write({Server::Store::WriteOp::Kind::Set, path, data, std::nullopt});
    }
    static Json Seated(const std::string& playerId) {
        return {{"id", "m1"}, {"players", {{playerId, {{"playerId", playerId}}}}}};
    }
};

// The next message of the listener; fails the test on a snapshot that carries data.
void ExpectDenied(TestListenClient& listener, std::int64_t id, const std::string& what) {
    auto message = listener.Next(10s);
    ASSERT_TRUE(message) << what << ": no answer";
    EXPECT_EQ((*message)["op"], "error") << what << ": got " << message->dump();
    EXPECT_EQ((*message)["id"], id) << what;
    EXPECT_EQ((*message)["status"], "PERMISSION_DENIED") << what;
    EXPECT_FALSE(message->contains("data")) << what << ": the refused data was sent";
}

TEST_P(ReadRights, AListenerDoesNotGetADocumentAnotherPlayerCreatesAfterItStarted) {
    struct Case {
        const char* Name;
        std::string Path;
        std::function<Json(const std::string& playerId)> Data;
    };
    const std::vector<Case> cases = {
        {"devices", "devices/dev1",
         [](const std::string& p) {
             return Json{{"playerId", p}, {"locale", "en"}};
         }},
        {"endedMatches", "endedMatches/m1", [](const std::string& p) { return Seated(p); }},
    };
    for (const auto& c : cases) {
        auto me = Server().SignIn();
        auto them = Server().SignIn();
        auto listener = Server().Listener(me);
        listener->Listen(1, c.Path);
        auto first = listener->NextOp("snapshot");
        ASSERT_TRUE(first) << c.Name;
        ASSERT_EQ((*first)["exists"], false) << c.Name;
        // Another listen on the same socket, of a document of the caller's own.
        const std::string mine = std::string("scratch/mine-") + c.Name;
        listener->Listen(2, mine);
        ASSERT_TRUE(listener->NextOp("snapshot")) << c.Name;

        Put(them, c.Path, c.Data(them.UserId));
        ExpectDenied(*listener, 1, c.Name);
        Put(them, c.Path, c.Data(them.UserId));
        Put(me, mine, {{"n", 1}});
        auto next = listener->Next(10s);
        ASSERT_TRUE(next) << c.Name << ": the socket's other listen stopped";
        EXPECT_EQ((*next)["id"], 2) << c.Name << ": the refused listen went on: " << next->dump();
        EXPECT_EQ((*next)["version"], 1) << c.Name;
    }
}

TEST_P(ReadRights, ARightLostWhileListeningEndsThatListenOnly) {
    auto me = Server().SignIn();
    auto them = Server().SignIn();
    Put(me, "endedMatches/m1", Seated(me.UserId));
    auto listener = Server().Listener(me);
    listener->Listen(1, "endedMatches/m1");
    auto first = listener->NextOp("snapshot");
    ASSERT_TRUE(first);
    ASSERT_EQ((*first)["version"], 1);
    listener->Listen(2, "scratch/other");
    ASSERT_TRUE(listener->NextOp("snapshot"));

    ServerWrites("endedMatches/m1", Seated(them.UserId));
    ExpectDenied(*listener, 1, "after the seat went to another player");
    // Nothing more for that listen, even when the right comes back.
    ServerWrites("endedMatches/m1", Seated(me.UserId));
    Put(me, "scratch/other", {{"n", 1}});
    auto next = listener->Next(10s);
    ASSERT_TRUE(next);
    EXPECT_EQ((*next)["id"], 2) << "the ended listen went on: " << next->dump();
}

TEST_P(ReadRights, SinceVersionReplaysOnlyVersionsTheCallerMayRead) {
    auto me = Server().SignIn();
    auto them = Server().SignIn();
    ServerWrites("endedMatches/m1", Seated(them.UserId));  // version 1: not mine to read
    ServerWrites("endedMatches/m1", Seated(me.UserId));    // version 2: mine
    auto listener = Server().Listener(me);
    listener->Listen(1, "endedMatches/m1", 0);
    auto message = listener->Next(10s);
    ASSERT_TRUE(message);
    ASSERT_EQ((*message)["op"], "snapshot") << message->dump();
    EXPECT_EQ((*message)["version"], 2) << "a version the caller may not read was replayed";
    EXPECT_EQ((*message)["data"], Seated(me.UserId));
    EXPECT_EQ((*message).value("reset", false), true) << "the versions left out must be announced as a reset";

    // Resuming where the current version is not the caller's: refused, nothing replayed.
    ServerWrites("endedMatches/m2", Seated(me.UserId));
    ServerWrites("endedMatches/m2", Seated(them.UserId));
    listener->Listen(2, "endedMatches/m2", 0);
    ExpectDenied(*listener, 2, "resuming a document now another player's");
}

TEST_P(ReadRights, AFieldUpdateOfADocumentTheCallerMayNotReadAnswersAsAReadWould) {
    auto me = Server().SignIn();
    auto them = Server().SignIn();
    Put(them, "owned/theirs", {{"owner", them.UserId}, {"n", 1}});
    auto patch = [&](const std::string& path) {
        return Http().SendJson("PATCH", "/v1/documents/" + path, {{"updates", {{"n", 2}}}}, me.Token);
    };
    auto get = [&](const std::string& path) {
        return Http().Send("GET", "/v1/documents/" + path, "", me.Token);
    };
    auto existing = patch("owned/theirs");
    auto missing = patch("owned/nothing");
    EXPECT_EQ(get("owned/theirs").Status, 403);
    EXPECT_EQ(get("owned/nothing").Status, 403);
    EXPECT_EQ(existing.Status, 403) << existing.Text;
    EXPECT_EQ(missing.Status, 403) << "a missing document answered otherwise than one that exists: "
                                   << missing.Text;
    EXPECT_EQ(existing.Body, missing.Body) << "the answers tell an existing document from a missing one";
    // Where the caller may read, a missing document is still NOT_FOUND.
    EXPECT_EQ(patch("scratch/nothing").Status, 404);
    EXPECT_EQ(Store().Get("owned/theirs").Data["n"], 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, ReadRights, ::testing::ValuesIn(StoreKinds()), StoreKindName);

}  // namespace
}  // namespace Whitmoor::Tests
