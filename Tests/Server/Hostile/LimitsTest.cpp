// The limits a public server runs with, each driven past its bound over the real socket: the
// request past it gets its clear refusal, the ones within it are served as before.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Server/Api/HttpServer.h"
#include "Server/Api/ListenHub.h"
#include "Server/Core/ReservedCollections.h"
#include "Tests/Server/Hostile/HostileFixture.h"
#include "Tests/Server/Hostile/RawConnection.h"

namespace Whitmoor::Tests {
namespace {

using namespace std::chrono_literals;
using Server::Core::ServerConfig;

// Polls every 10 ms. The condition is tested before the clock, so it is tried at least once even
// with a deadline of zero, and false is returned only after a try that failed.
template <typename Predicate>
bool Within(std::chrono::milliseconds deadline, Predicate done) {
    auto until = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Three sign-ins at once and then one a minute: the refill is too slow to let a fourth through
// within a quick test. The loopback flag is set because the clients run beside the server, in the
// same process.
class SignInLimit : public HostileFixture {
    void Adjust(ServerConfig& config) override {
        config.Limits.SignInBurst = 3;
        config.Limits.SignInPerMinute = 1;
        config.Limits.SignInLimitsLoopback = true;
    }
};

TEST_P(SignInLimit, AnAddressPastItsBurstGets429WithRetryAfter) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Http().Send("POST", "/v1/auth/anonymous").Status, 200)
            << "sign-in " << i << " is within the burst";
    }
    // The fourth sign-in comes over a new socket, so the refusal cannot be a count kept for each
    // connection. The raw client also gives access to the answer's headers.
    RawConnection connection(Server().Port());
    ASSERT_TRUE(connection.Send(RawConnection::Request("POST", "/v1/auth/anonymous")));
    auto refused = connection.Read();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Status, 429);
    EXPECT_EQ(refused->ErrorStatus(), "RESOURCE_EXHAUSTED");
    // Fatal, because stoi below would throw on the empty text that a missing header yields.
    ASSERT_TRUE(refused->Headers.count("retry-after")) << "a refused sign-in says when to try again";
    // A wait of 0 would invite the client to try again at once.
    EXPECT_GE(std::stoi(refused->Headers["retry-after"]), 1);
}

class ListenSocketLimit : public HostileFixture {
    void Adjust(ServerConfig& config) override { config.Limits.MaxListenSocketsPerPlayer = 2; }
};

TEST_P(ListenSocketLimit, APlayerHoldsAtMostSoManyListenSockets) {
    auto me = Server().SignIn();
    auto other = Server().SignIn();
    // Stays open to the end of the test, so the place that comes back later can only be the second
    // socket's.
    auto first = Server().Listener(me);
    {
        // With the first this makes two, the limit. The block's end closes it, and the check after
        // the block polls because the server may take a moment to notice.
        auto second = Server().Listener(me);
        EXPECT_EQ(TestListenClient::RefusalStatus(Server().Port(), me.Token), 429)
            << "a third socket of one player";
        // The same probe succeeds for another player at the same moment, so the count is kept for
        // each player and not for the server.
        EXPECT_EQ(TestListenClient::RefusalStatus(Server().Port(), other.Token), 200)
            << "another player is not held";
    }
    // The place of a closed socket comes back.
    EXPECT_TRUE(
        Within(5s, [&] { return TestListenClient::RefusalStatus(Server().Port(), me.Token) == 200; }));
}

// Two documents or tokens for each player and 512 bytes for a document: small enough that a third
// item, or one padded text, passes the bound.
class Quotas : public HostileFixture {
    void Adjust(ServerConfig& config) override {
        config.Limits.DevicesPerPlayer = 2;
        config.Limits.DeviceBytes = 512;
        config.Limits.EndedMatchesPerPlayer = 2;
        config.Limits.EndedMatchBytes = 512;
        config.Limits.MessagingTokensPerPlayer = 2;
    }
};

TEST_P(Quotas, APlayerCreatesSoManyDocumentsOfSoManyBytesInEachCollection) {
    struct Case {
        const char* Collection;
        std::function<Json(const std::string& id, const std::string& playerId)> Data;
    };
    // Each collection has its own way to name the player: devices in "playerId", endedMatches as a
    // key of "players", along with the document's own id.
    const std::vector<Case> cases = {
        {"devices",
         [](const std::string&, const std::string& p) {
             return Json{{"playerId", p}, {"locale", "en"}};
         }},
        {"endedMatches",
         [](const std::string& id, const std::string& p) {
             return Json{{"id", id}, {"players", {{p, {{"playerId", p}}}}}};
         }},
    };
    for (const auto& c : cases) {
        // New players for each collection, so one case's documents cannot use up the next one's
        // quota.
        auto me = Server().SignIn();
        auto other = Server().SignIn();
        auto put = [&](const SignedInUser& user, const std::string& id, Json data) {
            return Http().SendJson("PUT", std::string("/v1/documents/") + c.Collection + "/" + id,
                                   {{"data", data}}, user.Token);
        };
        EXPECT_EQ(put(me, "a", c.Data("a", me.UserId)).Status, 200) << c.Collection;
        EXPECT_EQ(put(me, "b", c.Data("b", me.UserId)).Status, 200) << c.Collection;
        // "a" and "b" fill the quota of 2, so this is the first creation past it.
        auto third = put(me, "c", c.Data("c", me.UserId));
        EXPECT_EQ(third.Status, 429) << c.Collection << ": " << third.Text;
        EXPECT_EQ(third.ErrorStatus(), "RESOURCE_EXHAUSTED") << c.Collection;
        // Made while the player is at the quota: replacing a document the player already has adds
        // none, so it must still pass.
        EXPECT_EQ(put(me, "a", c.Data("a", me.UserId)).Status, 200) << c.Collection << ": rewriting one kept";
        EXPECT_EQ(put(other, "z", c.Data("z", other.UserId)).Status, 200)
            << c.Collection << ": others have theirs";
        // Written over "b", which exists, so the count plays no part and the refusal can only come
        // from the size. The 600 characters of padding alone are more than 512 bytes.
        auto big = c.Data("b", me.UserId);
        big["padding"] = std::string(600, 'x');
        auto tooLarge = put(me, "b", big);
        EXPECT_EQ(tooLarge.Status, 413) << c.Collection << ": " << tooLarge.Text;
        // The refused creation must leave nothing behind. The store is asked directly, so no read
        // rule can hide a document.
        EXPECT_FALSE(Store().Get(std::string(c.Collection) + "/c").Exists) << c.Collection;
    }
}

// Unlike the documents above, a token past the limit is not refused: all four requests succeed and
// the oldest give way. With a limit of 2, tokens 0 and 1 go while 2 and 3 stay.
TEST_P(Quotas, APlayerKeepsOnlyTheNewestMessagingTokens) {
    auto me = Server().SignIn();
    std::vector<std::string> tokens;
    for (int i = 0; i < 4; ++i) {
        auto response = Http().Send("POST", "/v1/messaging/token", "", me.Token);
        ASSERT_EQ(response.Status, 200) << response.Text;
        tokens.push_back(response.Body["token"].get<std::string>());
    }
    const std::string collection = Server::Core::ReservedCollections::MessagingTokens;
    EXPECT_FALSE(Store().Get(collection + "/" + tokens[0]).Exists) << "the oldest token is kept";
    EXPECT_FALSE(Store().Get(collection + "/" + tokens[1]).Exists);
    EXPECT_TRUE(Store().Get(collection + "/" + tokens[2]).Exists) << "a newest token was dropped";
    EXPECT_TRUE(Store().Get(collection + "/" + tokens[3]).Exists);
}

// 64 KiB is 65,536 bytes. Eight texts of 8,000 characters fit in it, at 64,000, and nine do not,
// at 72,000.
class HistoryBytes : public HostileFixture {
    void Adjust(ServerConfig& config) override { config.Limits.HistoryBytes = 64 * 1024; }
};

TEST_P(HistoryBytes, KeptVersionsAreBoundedInBytesAsWellAsCount) {
    auto me = Server().SignIn();
    // Text that packs badly, so the bound is met on what is stored.
    std::string noise;
    // A fixed start gives the same text on every run. It must not be zero, since the shifts and
    // xors below would then give zero for ever.
    std::uint64_t x = 88172645463325252ull;
    for (int i = 0; i < 20000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        noise.push_back(static_cast<char>('a' + x % 26));
    }
    // Twelve versions of 8 KB: the count (64) keeps them all, the bound (64 KiB) not.
    for (int n = 1; n <= 12; ++n) {
        // Each version takes its 8,000 characters one place further on, so no two hold the same
        // text. The last ends at 8,012, well inside the 20,000.
        auto response = Http().SendJson("PUT", "/v1/documents/scratch/big",
                                        {{"data", {{"n", n}, {"noise", noise.substr(n, 8000)}}}}, me.Token);
        ASSERT_EQ(response.Status, 200) << response.Text;
    }
    // Version 11 is the one just before the newest. Version 3 has nine newer ones after it, which
    // is more than the bound holds.
    EXPECT_TRUE(Store().History("scratch/big", 11).has_value()) << "the newest versions are kept";
    EXPECT_FALSE(Store().History("scratch/big", 3).has_value())
        << "nine versions of 8 KB each are kept though the bound is 64 KiB";
    // A listener resuming from a version that is gone gets a reset, as for one out of the count.
    auto listener = Server().Listener(me);
    // Resumes from version 2, older than the version 3 just shown to be gone.
    listener->Listen(1, "scratch/big", 2);
    auto snapshot = listener->NextOp("snapshot");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ((*snapshot)["version"], 12);
    // An absent flag reads as false, so a snapshot that does not announce the reset fails here.
    EXPECT_EQ(snapshot->value("reset", false), true);
}

class MessageExpiry : public HostileFixture {
    void Adjust(ServerConfig& config) override { config.Limits.MessageRetentionSeconds = 1; }
};

TEST_P(MessageExpiry, PushMessageRecordsAreDeletedAfterTheirRetention) {
    auto me = Server().SignIn();
    // Pushed through the server's own messaging object, which gives back the id under which the
    // record is stored.
    auto id = Server().Server().Messaging().Push(me.UserId, {{"title", "t"}, {"body", "b"}});
    const std::string path = std::string(Server::Core::ReservedCollections::Messages) + "/" + id;
    // Without this check a push that stored nothing would pass the wait below.
    ASSERT_TRUE(Store().Get(path).Exists);
    // Eight seconds for a retention of one, to leave time for the deletion itself to come round.
    EXPECT_TRUE(Within(8s, [&] { return !Store().Get(path).Exists; }))
        << "the message record outlived its retention";
}

// Four ordinary places and two in reserve, so at most six sockets are open at once.
class ConnectionCap : public HostileFixture {
    void Adjust(ServerConfig& config) override {
        config.Limits.MaxConnections = 4;
        config.Limits.ReservedConnections = 2;
    }
};

TEST_P(ConnectionCap, AtTheCapTheSocketIdleLongestMakesRoomForANewcomer) {
    auto me = Server().SignIn();
    // The fixture's own client holds one socket; three that send nothing fill the cap.
    std::vector<std::unique_ptr<RawConnection>> idle;
    // Each socket is waited for before the next is opened: with the fixture's own the count goes
    // 2, 3, 4. This also fixes their ages, so the fixture's client is surely the one idle longest.
    for (int i = 0; i < 3; ++i) {
        idle.push_back(std::make_unique<RawConnection>(Server().Port()));
        ASSERT_TRUE(Within(5s, [&] { return Server().Server().Network().OpenSockets() == 2 + i; }));
    }
    // The fifth socket against a cap of 4. It is served only if another is closed for it.
    RawConnection newcomer(Server().Port());
    ASSERT_TRUE(newcomer.Send(RawConnection::Request("GET", "/v1/documents/scratch/x", "", me.Token)));
    auto served = newcomer.Read();
    ASSERT_TRUE(served);
    // The document was never written, but reading a missing one is still answered with 200.
    EXPECT_EQ(served->Status, 200) << "a newcomer was turned away while idle sockets held the cap";
    EXPECT_LE(Server().Server().Network().OpenSockets(), 4);
    // The fixture's client, idle longest, made the room; the next request reconnects.
    EXPECT_EQ(Http().Send("GET", "/v1/health").Status, 200);
}

TEST_P(ConnectionCap, PastTheCapOnlyHealthAndAdminAreServedAndPastTheReserveSocketsClose) {
    auto me = Server().SignIn();
    // Listen sockets are never evicted: four fill the cap (the fixture's idle client makes room).
    std::vector<std::unique_ptr<TestListenClient>> listeners;
    for (int i = 0; i < 4; ++i) {
        listeners.push_back(Server().Listener(me));
    }
    // Four listeners and the fixture's client would make five. A count of 4 shows that the idle
    // client was closed and that listen sockets alone now fill the cap.
    ASSERT_TRUE(Within(5s, [&] { return Server().Server().Network().OpenSockets() == 4; }))
        << Server().Server().Network().OpenSockets() << " sockets open";
    // Takes a place in the reserve. It is let in and gets an answer, but a document read is
    // refused there with 503.
    RawConnection reserved(Server().Port());
    ASSERT_TRUE(reserved.Send(RawConnection::Request("GET", "/v1/documents/scratch/x", "", me.Token)));
    auto busy = reserved.Read();
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->Status, 503) << busy->Body;
    EXPECT_EQ(busy->ErrorStatus(), "UNAVAILABLE");
    // Past the cap as well, yet served, so the server can still be watched while it is full.
    RawConnection health(Server().Port());
    ASSERT_TRUE(health.Send(RawConnection::Request("GET", "/v1/health")));
    auto ok = health.Read();
    ASSERT_TRUE(ok) << "health is not reachable past the cap";
    EXPECT_EQ(ok->Status, 200);
    // Cap and reserve both full: the next socket is closed at once.
    ASSERT_TRUE(Within(5s, [&] { return Server().Server().Network().OpenSockets() == 4; }));
    // Two sockets that send nothing take both reserve places, 4 + 2 = 6. The wait before them
    // matters: until the two answered sockets are gone, these could be the ones past the reserve.
    RawConnection spare1(Server().Port());
    RawConnection spare2(Server().Port());
    ASSERT_TRUE(Within(5s, [&] { return Server().Server().Network().OpenSockets() == 6; }))
        << Server().Server().Network().OpenSockets() << " sockets open";
    RawConnection past(Server().Port());
    EXPECT_TRUE(past.ClosedWithin(3s)) << "a socket past the reserve was kept open";
    // Closes the four listen sockets. Up to two may remain afterwards, as the spare ones are still
    // in scope.
    listeners.clear();
    ASSERT_TRUE(Within(5s, [&] { return Server().Server().Network().OpenSockets() <= 2; }));
    EXPECT_EQ(Http().Send("GET", "/v1/documents/scratch/x", "", me.Token).Status, 200)
        << "service did not come back once sockets closed";
}

// With a single worker, one call of "slow" holds every worker there is.
class BusyWorkers : public HostileFixture {
    void Adjust(ServerConfig& config) override { config.WorkerThreads = 1; }
};

// 256 KiB for bodies being parsed, and 200 ms for one that does not fit to wait before it is
// refused.
class ParseBudget : public HostileFixture {
    void Adjust(ServerConfig& config) override {
        config.Limits.ParseBudgetBytes = 256 * 1024;
        config.Limits.ParseWaitMillis = 200;
    }
};

TEST_P(BusyWorkers, HealthAnswersWhileEveryWorkerIsHeld) {
    auto me = Server().SignIn();
    // The call blocks its caller for 1.5 s, so it runs on a thread of its own with a client of its
    // own.
    std::thread hold([&] {
        TestHttpClient http(Server().Port());
        http.SendJson("POST", "/v1/functions/slow", {{"data", {{"millis", 1500}}}}, me.Token);
    });
    // Gives the call time to reach the worker. About 1.3 s of the hold then remain, well above the
    // 500 ms allowed to health, so an answer that waited for the worker would fail.
    std::this_thread::sleep_for(200ms);
    auto started = std::chrono::steady_clock::now();
    TestHttpClient http(Server().Port());
    auto health = http.Send("GET", "/v1/health");
    auto took = std::chrono::steady_clock::now() - started;
    // Joined before the results are checked: a std::thread destroyed while still joinable ends the
    // whole program.
    hold.join();
    EXPECT_EQ(health.Status, 200);
    EXPECT_LT(took, 500ms) << "health waited for the worker: "
                           << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

TEST_P(ParseBudget, BodiesPastTheBudgetWaitThenGet503) {
    auto me = Server().SignIn();
    // One large body holds most of the budget while its function runs.
    const std::string padding(160 * 1024, 'x');
    std::thread hold([&] {
        TestHttpClient http(Server().Port());
        http.SendJson("POST", "/v1/functions/slow", {{"data", {{"millis", 1500}, {"padding", padding}}}},
                      me.Token);
    });
    std::this_thread::sleep_for(300ms);
    TestHttpClient http(Server().Port());
    // Sent about 300 ms into a hold of 1,500 ms. Its wait of 200 ms runs out at about 500 ms, long
    // before the first body gives its share back, so a refusal is the only outcome.
    auto refused =
        http.SendJson("POST", "/v1/query", {{"collection", "scratch"}, {"padding", padding}}, me.Token);
    // Sent while the large body is still held: what is left of the budget is enough for it.
    auto small = http.SendJson("POST", "/v1/functions/echo", {{"data", {{"n", 1}}}}, me.Token);
    hold.join();
    EXPECT_EQ(small.Status, 200) << "a small body waited behind a large one: " << small.Text;
    EXPECT_EQ(refused.Status, 503) << refused.Text;
    EXPECT_EQ(refused.ErrorStatus(), "UNAVAILABLE");
    // The same padding as the refused body, sent once the holder has finished, so it passes only
    // if the share was given back.
    auto later = http.SendJson("POST", "/v1/functions/echo", {{"data", {{"padding", padding}}}}, me.Token);
    EXPECT_EQ(later.Status, 200) << "the budget came back: " << later.Text.substr(0, 200);
}

// 512 KiB holds two bodies of a little over 200 KiB, but not a third, which would bring the sum to
// about 600 KiB.
class BodyBudget : public HostileFixture {
    void Adjust(ServerConfig& config) override { config.Limits.BodyBudgetBytes = 512 * 1024; }
};

TEST_P(BodyBudget, LargeBodiesPastTheBudgetGet503UnreadWhileTheOthersGoOn) {
    auto me = Server().SignIn();
    const std::string body = Json{{"data", {{"padding", std::string(200 * 1024, 'x')}}}}.dump();
    const std::string request = RawConnection::Request("POST", "/v1/functions/echo", body, me.Token);
    auto& network = Server().Server().Network();
    // Two senders that stop short of their bodies' ends hold most of the budget.
    RawConnection first(Server().Port());
    RawConnection second(Server().Port());
    for (auto* slow : {&first, &second}) {
        // The last 1,000 bytes are held back, so the server has to go on waiting for both bodies.
        ASSERT_TRUE(slow->Send(request.substr(0, request.size() - 1000)));
    }
    // The full size of both bodies is expected although 2,000 bytes have not been sent: the count
    // goes by the announced length, not by what has arrived.
    ASSERT_TRUE(Within(5s, [&] { return network.BodyBytes() == 2 * body.size(); })) << network.BodyBytes();

    RawConnection refused(Server().Port());
    // Cuts the request off where its body begins. Only the header goes out, so the 503 must be
    // decided from the announced length alone.
    ASSERT_TRUE(refused.Send(request.substr(0, request.size() - body.size())));
    auto busy = refused.Read();
    ASSERT_TRUE(busy) << "no answer before the body was sent";
    EXPECT_EQ(busy->Status, 503);
    EXPECT_EQ(busy->ErrorStatus(), "UNAVAILABLE");
    EXPECT_EQ(busy->Headers["retry-after"], "1");

    TestHttpClient http(Server().Port());
    // The small body goes through while the two large ones still hold their share.
    EXPECT_EQ(http.SendJson("POST", "/v1/functions/echo", {{"data", {{"n", 1}}}}, me.Token).Status, 200)
        << "a small body was held to the budget";
    for (auto* slow : {&first, &second}) {
        // Sends exactly the part held back above. Both bodies were accepted before the budget ran
        // short, so they must still be served in full.
        ASSERT_TRUE(slow->Send(request.substr(request.size() - 1000)));
        auto answer = slow->Read();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->Status, 200) << answer->Body.substr(0, 200);
    }
    // Polled, because the count may fall a moment after the client has read its answer.
    EXPECT_TRUE(Within(5s, [&] { return network.BodyBytes() == 0; })) << "answered bodies still count";
    RawConnection later(Server().Port());
    // The whole request this time, body included, on a new socket: the same bytes whose header
    // alone was refused before.
    ASSERT_TRUE(later.Send(request));
    auto served = later.Read();
    ASSERT_TRUE(served);
    EXPECT_EQ(served->Status, 200) << "the budget came back";
}

// Half a MiB shared by all listen queues, far below the 8 MiB a single reader may queue, so the
// shared budget is the first to run out.
class ListenBudget : public HostileFixture {
    void Adjust(ServerConfig& config) override { config.Limits.ListenBufferTotalBytes = 512 * 1024; }
};

TEST_P(ListenBudget, AReaderThatIsBehindWhenTheServersBudgetIsSpentIsDropped) {
    auto me = Server().SignIn();
    // Nothing in this test reads from this client after it subscribes, so what the server sends it
    // piles up. The steady one is handed to the writing helper below.
    auto slow = Server().Listener(me, 4096);
    auto steady = Server().Listener(me);
    slow->Listen(1, "scratch/big");
    steady->Listen(1, "scratch/big");
    ASSERT_TRUE(steady->NextOp("snapshot"));
    // Its own bound (8 MiB) is more than 110 versions away: only the server's budget can drop the
    // slow reader before (what the kernel buffers takes a few megabytes more).
    const int written = WriteUntilASlowReaderIsDropped(Server(), me, *steady, 110);
    // Exactly one drop: the slow reader goes, and the steady one, listening to the same document,
    // stays.
    auto& hub = Server().Server().Hub();
    EXPECT_EQ(hub.SlowReaderDrops(), 1u)
        << "the slow reader was never dropped after " << written << " writes";
    // 110 is the limit given to the helper, so reaching it would mean that the writes ran out
    // before any drop.
    EXPECT_LT(written, 110);
    EXPECT_TRUE(Within(5s, [&] { return Server().Server().Network().QueuedListenBytes() == 0; }))
        << "the dropped reader's queue still counts against the budget";
}

// A suite of TEST_P tests runs nothing until it is instantiated, so each new fixture in this file
// needs a line of its own below.
#define WHITMOOR_HOSTILE_SUITE(Suite) \
    INSTANTIATE_TEST_SUITE_P(Stores, Suite, ::testing::ValuesIn(StoreKinds()), StoreKindName)
WHITMOOR_HOSTILE_SUITE(SignInLimit);
WHITMOOR_HOSTILE_SUITE(ListenSocketLimit);
WHITMOOR_HOSTILE_SUITE(Quotas);
WHITMOOR_HOSTILE_SUITE(HistoryBytes);
WHITMOOR_HOSTILE_SUITE(MessageExpiry);
WHITMOOR_HOSTILE_SUITE(ConnectionCap);
WHITMOOR_HOSTILE_SUITE(BusyWorkers);
WHITMOOR_HOSTILE_SUITE(ParseBudget);
WHITMOOR_HOSTILE_SUITE(BodyBudget);
WHITMOOR_HOSTILE_SUITE(ListenBudget);

}  // namespace
}  // namespace Whitmoor::Tests
