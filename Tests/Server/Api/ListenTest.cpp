// Live listeners over a real WebSocket: the snapshot at once, then every committed version in
// order, resumption from a version, refusals, push messages, and slow readers.
#include <gtest/gtest.h>

#include <thread>

#include "Server/Api/ListenHub.h"
#include "Tests/Server/Api/ApiTestSupport.h"

namespace Whitmoor::Tests {
namespace {

// Every TEST_P on this fixture runs once per store kind, through the instantiations at the end, so
// a test may rely only on behaviour that all stores share.
class Listen : public ApiFixture {
protected:
    void Put(const SignedInUser& user, const std::string& path, const Json& data) {
        // A failed ASSERT returns from Put alone. The calling test carries on and then usually
        // fails on a missing version.
        auto response = Http().SendJson("PUT", "/v1/documents/" + path, {{"data", data}}, user.Token);
        ASSERT_EQ(response.Status, 200) << response.Text;
    }
};

// Reads snapshots of one listen until the given version, failing on any gap or repeat.
void ExpectVersions(TestListenClient& client, std::int64_t id, std::int64_t from, std::int64_t to,
                    const std::string& who) {
    // Both bounds are inclusive, and from greater than to reads nothing. A late listener that
    // already started at version 60 is checked for 61 to 60, which passes without waiting for a
    // message.
    for (std::int64_t version = from; version <= to; ++version) {
        auto snapshot = client.NextOp("snapshot");
        ASSERT_TRUE(snapshot) << who << ": connection ended before version " << version;
        ASSERT_EQ((*snapshot)["id"], id) << who;
        ASSERT_EQ((*snapshot)["version"], version)
            << who << ": versions must come in order, none skipped or twice";
        // A reset marks a snapshot that jumps to the current state instead of continuing the
        // sequence, so it may not appear in a gapless run.
        EXPECT_FALSE(snapshot->contains("reset")) << who;
    }
}

// All six connections use listen id 7, which works because ids belong to a connection. Nothing is
// read while the 100 writes run, so the server has to hand over each version even to listeners
// that are read later, one after another.
TEST_P(Listen, SixListenersSeeEveryVersionOfAFastWriterInOrder) {
    auto writer = Server().SignIn();
    std::vector<std::unique_ptr<TestListenClient>> listeners;
    for (int i = 0; i < 6; ++i) {
        listeners.push_back(Server().Listener(Server().SignIn()));
        listeners.back()->Listen(7, "scratch/match");
        auto first = listeners.back()->NextOp("snapshot");
        ASSERT_TRUE(first);
        // Taking this snapshot before the first write fixes the starting point: a document that
        // was never written is absent at version 0, so the run to come is exactly 1 to 100.
        // Comparing the whole message also proves that no data field is sent.
        EXPECT_EQ(*first, Json({{"op", "snapshot"}, {"id", 7}, {"exists", false}, {"version", 0}}));
    }
    constexpr int Writes = 100;
    for (int n = 1; n <= Writes; ++n) {
        Put(writer, "scratch/match", {{"turn", n}});
    }
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        ExpectVersions(*listeners[i], 7, 1, Writes, "listener " + std::to_string(i));
    }
    auto last = Http().Send("GET", "/v1/documents/scratch/match", "", writer.Token).Body;
    EXPECT_EQ(last["data"]["turn"], Writes);
}

TEST_P(Listen, ListensStartedDuringWritesMissNothing) {
    auto writer = Server().SignIn();
    std::atomic<bool> done{false};
    // The lambda captures locals by reference, so the thread must be joined before the test
    // returns. Destroying a joinable std::thread would also end the whole process. Its write
    // statuses are not checked here, but a failed write shows up below as a version that never
    // arrives.
    std::thread writing([&] {
        TestHttpClient http(Server().Port());
        for (int n = 1; n <= 60; ++n) {
            http.SendJson("PUT", "/v1/documents/scratch/busy", {{"data", {{"n", n}}}}, writer.Token);
        }
        done = true;
    });
    std::vector<std::unique_ptr<TestListenClient>> late;
    std::vector<std::int64_t> starts;
    while (!done && late.size() < 8) {
        late.push_back(Server().Listener(writer));
        late.back()->Listen(1, "scratch/busy");
        auto first = late.back()->NextOp("snapshot");
        if (!first) {
            ADD_FAILURE() << "no first snapshot";  // no ASSERT: the writer thread must be joined
            // Keeps late and starts the same length, since the loop below uses one index for both.
            late.pop_back();
            break;
        }
        // The first snapshot may show any state the writer has reached. A listener that starts at
        // version 17 must then receive 18 to 60, with nothing lost between its snapshot and the
        // live updates.
        starts.push_back((*first)["version"].get<std::int64_t>());
    }
    writing.join();
    for (std::size_t i = 0; i < late.size(); ++i) {
        ExpectVersions(*late[i], 1, starts[i] + 1, 60, "late listener " + std::to_string(i));
    }
}

TEST_P(Listen, DeletesArriveAsAbsentSnapshotsWithTheirVersion) {
    auto user = Server().SignIn();
    auto listener = Server().Listener(user);
    Put(user, "scratch/d", {{"a", 1}});
    listener->Listen(1, "scratch/d");
    auto current = listener->NextOp("snapshot");
    ASSERT_TRUE(current);
    EXPECT_EQ((*current)["data"], Json({{"a", 1}}));
    EXPECT_EQ((*current)["updateTime"],
              Http().Send("GET", "/v1/documents/scratch/d", "", user.Token).Body["updateTime"]);
    // The delete and the new write are both finished before either snapshot is read, so the server
    // may not merge them into the latest state.
    ASSERT_EQ(Http().Send("DELETE", "/v1/documents/scratch/d", "", user.Token).Status, 200);
    Put(user, "scratch/d", {{"a", 2}});
    auto deleted = listener->NextOp("snapshot");
    // A delete takes a version of its own: the first write is 1, the delete 2 and the new document
    // 3. Numbering does not start again when a document is recreated.
    EXPECT_EQ(*deleted, Json({{"op", "snapshot"}, {"id", 1}, {"exists", false}, {"version", 2}}));
    auto recreated = listener->NextOp("snapshot");
    EXPECT_EQ((*recreated)["version"], 3);
    EXPECT_EQ((*recreated)["data"], Json({{"a", 2}}));
}

TEST_P(Listen, SinceVersionReplaysWhatIsKeptOrResets) {
    auto user = Server().SignIn();
    for (int n = 1; n <= 10; ++n) {
        Put(user, "scratch/r", {{"n", n}});
    }
    auto listener = Server().Listener(user);
    // The third argument is the last version the client already has, so replay starts one after
    // it: since 5, with 10 written, gives 6 to 10 and no snapshot of the current state.
    listener->Listen(1, "scratch/r", 5);
    ExpectVersions(*listener, 1, 6, 10, "resumed from 5");

    listener->Listen(2, "scratch/r", 10);  // up to date: nothing until the next write
    // If listen 2 had wrongly sent a snapshot on starting, version 10 would be read first and the
    // checks for version 11 below would fail.
    Put(user, "scratch/r", {{"n", 11}});
    auto next = listener->NextOp("snapshot");
    ASSERT_TRUE(next);
    // Listen 1 and listen 2 both get version 11, each once; their order between listens is free.
    auto other = listener->NextOp("snapshot");
    ASSERT_TRUE(other);
    EXPECT_EQ((*next)["version"], 11);
    EXPECT_EQ((*other)["version"], 11);
    // Two messages with different ids show that each listen got the write once, not one listen
    // twice.
    EXPECT_NE((*next)["id"], (*other)["id"]);

    listener->Listen(3, "scratch/r", 500);  // a version this store never had
    // The store is at version 11, so nothing can be replayed after 500. The client gets the
    // current state with the reset mark, which tells it to drop what it had.
    auto reset = listener->NextOp("snapshot");
    EXPECT_EQ((*reset)["id"], 3);
    EXPECT_EQ((*reset)["version"], 11);
    EXPECT_EQ((*reset)["reset"], true);

    for (int n = 12; n <= 90; ++n) {
        Put(user, "scratch/r", {{"n", n}});
    }
    auto fresh = Server().Listener(user);
    // With 90 versions written, keeping 64 guarantees only 27 to 90. Resuming from 2 needs version
    // 3, which a store may or may not still have, so both outcomes below are accepted.
    fresh->Listen(4, "scratch/r", 2);  // older than the 64 versions every store must keep
    auto first = fresh->NextOp("snapshot");
    ASSERT_TRUE(first);
    if (first->contains("reset")) {
        // The store no longer keeps version 3: the current state, marked so the client knows.
        EXPECT_EQ((*first)["version"], 90);
        EXPECT_EQ((*first)["data"], Json({{"n", 90}}));
        EXPECT_EQ((*first)["reset"], true);
    } else {
        // This store keeps more: then all of it, in order.
        EXPECT_EQ((*first)["version"], 3);
        ExpectVersions(*fresh, 4, 4, 90, "resumed from 2");
    }
    // Version 31 lies inside the guaranteed range of 27 to 90, so a reset is not allowed here,
    // whichever branch was taken above.
    fresh->Listen(5, "scratch/r", 30);  // still kept: replayed in full
    ExpectVersions(*fresh, 5, 31, 90, "resumed from 30");
}

TEST_P(Listen, RefusedListensGetAnErrorAndTheConnectionStaysUsable) {
    auto user = Server().SignIn();
    auto owner = Server().SignIn();
    // The record names owner as its player, so the listen that user tries on it below must be
    // refused.
    ASSERT_EQ(
        Http()
            .SendJson("PUT", "/v1/documents/devices/dev1",
                      {{"data", {{"id", "dev1"}, {"playerId", owner.UserId}, {"locale", "en"}}}}, owner.Token)
            .Status,
        200);
    auto listener = Server().Listener(user);
    struct Case {
        const char* Name;
        Json Message;
        Json Id;
        const char* Status;
    };
    // The error must carry the id of the request. Where the message has no id, or is not an object
    // at all, JSON null is expected instead.
    const Case cases[] = {
        {"reserved collection", {{"op", "listen"}, {"id", 1}, {"path", "_tokens/x"}}, 1, "PERMISSION_DENIED"},
        {"collection without a rule",
         {{"op", "listen"}, {"id", 2}, {"path", "players/p"}},
         2,
         "PERMISSION_DENIED"},
        {"another player's device",
         {{"op", "listen"}, {"id", 3}, {"path", "devices/dev1"}},
         3,
         "PERMISSION_DENIED"},
        {"collection path", {{"op", "listen"}, {"id", 4}, {"path", "scratch"}}, 4, "INVALID_ARGUMENT"},
        {"bad segment", {{"op", "listen"}, {"id", 5}, {"path", "scratch/a b"}}, 5, "INVALID_ARGUMENT"},
        {"no path", {{"op", "listen"}, {"id", 6}}, 6, "INVALID_ARGUMENT"},
        {"negative version",
         {{"op", "listen"}, {"id", 7}, {"path", "scratch/a"}, {"sinceVersion", -1}},
         7,
         "INVALID_ARGUMENT"},
        {"no id", {{"op", "listen"}, {"path", "scratch/a"}}, nullptr, "INVALID_ARGUMENT"},
        {"unknown op", {{"op", "subscribe"}, {"id", 9}}, 9, "INVALID_ARGUMENT"},
        {"not an object", Json::array({1, 2}), nullptr, "INVALID_ARGUMENT"},
    };
    for (const auto& c : cases) {
        listener->Send(c.Message);
        // Next is used rather than NextOp so that the very next message has to be the error. All
        // cases share one connection, so each case also proves that the refusals before it did not
        // close it.
        auto error = listener->Next();
        ASSERT_TRUE(error) << c.Name;
        EXPECT_EQ((*error)["op"], "error") << c.Name;
        EXPECT_EQ((*error)["id"], c.Id) << c.Name;
        EXPECT_EQ((*error)["status"], c.Status) << c.Name << ": " << error->dump();
    }
    listener->Listen(10, "scratch/a");
    EXPECT_EQ((*listener->NextOp("snapshot"))["id"], 10);
    listener->Listen(10, "scratch/b");
    EXPECT_EQ((*listener->Next())["status"], "INVALID_ARGUMENT") << "a listen id in use";

    // Without a known token the connection itself is refused with HTTP status 401, unlike the
    // refused listens above, which leave the socket open.
    EXPECT_EQ(TestListenClient::RefusalStatus(Server().Port(), ""), 401);
    EXPECT_EQ(TestListenClient::RefusalStatus(Server().Port(), std::string(64, 'b')), 401);
}

TEST_P(Listen, UnlistenStopsSnapshotsAndPingsAreAnswered) {
    auto user = Server().SignIn();
    auto listener = Server().Listener(user);
    listener->Listen(1, "scratch/u");
    // The first snapshot is taken off the socket before unlisten is sent, so it cannot be mistaken
    // for a late one when the pong is expected.
    ASSERT_TRUE(listener->NextOp("snapshot"));
    listener->Send({{"op", "unlisten"}, {"id", 1}});
    listener->Send({{"op", "ping"}, {"id", 99}});
    EXPECT_EQ(*listener->Next(), Json({{"op", "pong"}, {"id", 99}}));
    Put(user, "scratch/u", {{"a", 1}});
    // The ping acts as a fence. The write was already acknowledged, so a snapshot for the ended
    // listen would be expected ahead of this pong, and no waiting time has to be guessed.
    listener->Send({{"op", "ping"}, {"id", 100}});
    EXPECT_EQ(*listener->Next(), Json({{"op", "pong"}, {"id", 100}}))
        << "nothing may arrive for an ended listen";
}

TEST_P(Listen, PushMessagesReachOnlyTheirPlayersSockets) {
    auto player = Server().SignIn();
    auto other = Server().SignIn();
    auto mine = Server().Listener(player);
    auto theirs = Server().Listener(other);
    // The pong proves that the server is already handling each socket before Push is called, so
    // the test does not race the connection setup.
    mine->Send({{"op", "ping"}, {"id", 1}});
    ASSERT_TRUE(mine->NextOp("pong"));
    theirs->Send({{"op", "ping"}, {"id", 1}});
    ASSERT_TRUE(theirs->NextOp("pong"));
    Server().Server().Messaging().Push(
        player.UserId, {{"title", "Your turn"}, {"body", "Room 12345"}, {"data", {{"matchId", "m1"}}}});
    auto message = mine->Next();
    ASSERT_TRUE(message);
    EXPECT_EQ((*message)["op"], "message");
    EXPECT_EQ((*message)["title"], "Your turn");
    EXPECT_EQ((*message)["body"], "Room 12345");
    EXPECT_EQ((*message)["data"], Json({{"matchId", "m1"}}));
    // The pushed JSON has no such field; the server adds it.
    EXPECT_EQ((*message)["from"], "whitmoor");
    theirs->Send({{"op", "ping"}, {"id", 2}});
    EXPECT_EQ((*theirs->Next())["op"], "pong") << "another player's message arrived";
}

// Lowers the listen buffer to 256 KiB for this suite alone, so that a client that stops reading
// can fill it within the test. The other tests keep the buffer size of the plain fixture.
class ListenSmallBuffer : public Listen {
protected:
    void Adjust(Server::Core::ServerConfig& config) override { config.ListenBufferBytes = 256 * 1024; }
};

TEST_P(ListenSmallBuffer, AReaderThatStopsReadingIsDroppedWithoutAGap) {
    auto user = Server().SignIn();
    auto slow = Server().Listener(user, 4096);
    auto steady = Server().Listener(user);
    slow->Listen(1, "scratch/big");
    steady->Listen(1, "scratch/big");
    ASSERT_TRUE(steady->NextOp("snapshot"));
    // The slow client reads nothing now; the server must give up on it once its buffer is full.
    const int written = WriteUntilASlowReaderIsDropped(Server(), user, *steady, 3000);
    auto& hub = Server().Server().Hub();
    // Exactly one drop is allowed: the steady reader uses the same small buffer and must not be
    // cut off along with the slow one.
    ASSERT_EQ(hub.SlowReaderDrops(), 1u)
        << "the slow reader was never dropped after " << written << " writes";
    // The slow client never read its initial snapshot, so counting starts at version 0. At the end
    // expected equals the number of snapshots received. Full service after 500 writes would be 0
    // to 500, a count of 501, which the last check rejects.
    std::int64_t expected = 0;
    while (auto snapshot = slow->Next()) {
        ASSERT_EQ((*snapshot)["version"], expected) << "what reached the slow reader has no gap";
        ++expected;
    }
    EXPECT_TRUE(slow->Closed());
    EXPECT_LT(expected, written) << "the slow reader should have been cut off, not served everything";
}

TEST_P(Listen, AdminEndpointsDoNotExistWithoutAKey) {
    // With no admin key configured the route answers 404 rather than 401 or 403, even when a
    // request brings a key.
    auto response = Http().Send("POST", "/v1/admin/parameters", R"({"name":"a","value":"1"})", "",
                                {{"X-Whitmoor-Admin-Key", "whatever-whatever"}});
    EXPECT_EQ(response.Status, 404);
}

TEST(ListenAcrossInstances, AListenerOnOneInstanceSeesEveryWriteThroughAnotherInOrder) {
    if (!TestBackend::PostgresAvailable()) {
        GTEST_SKIP() << "WHITMOOR_TEST_POSTGRES is not set";
    }
    // The backend is declared before both servers and so is destroyed after them, which keeps the
    // store in place until each has stopped.
    TestBackend backend("postgresql");
    auto prepare = [](Server::Api::WhitmoorServer& server) { ApiFixture::AddTestServices(server); };
    TestServer first(backend, {}, prepare, "first");
    TestServer second(backend, {}, prepare, "second");
    auto user = first.SignIn();
    auto listener = first.Listener(user);
    listener->Listen(1, "scratch/shared");
    ASSERT_EQ((*listener->NextOp("snapshot"))["version"], 0);
    // Writes enter through the second server while the listener hangs on the first, so every
    // change has to cross between instances by way of the shared database. The user signed in on
    // the first server, so the token must be valid on both.
    for (int n = 1; n <= 100; ++n) {
        auto response =
            second.Http().SendJson("PUT", "/v1/documents/scratch/shared", {{"data", {{"n", n}}}}, user.Token);
        ASSERT_EQ(response.Status, 200) << "the token works on every instance: " << response.Text;
    }
    ExpectVersions(*listener, 1, 1, 100, "listener on the first instance");
}

// Suites are instantiated by name, not by base class. ListenSmallBuffer therefore needs its own
// line although it derives from Listen, as would any further fixture.
INSTANTIATE_TEST_SUITE_P(Stores, Listen, ::testing::ValuesIn(StoreKinds()), StoreKindName);
INSTANTIATE_TEST_SUITE_P(Stores, ListenSmallBuffer, ::testing::ValuesIn(StoreKinds()), StoreKindName);

}  // namespace
}  // namespace Whitmoor::Tests
