// Ill-formed input over the real socket: every case gets a clear 4xx whose message is valid
// UTF-8 and quotes nothing invalid, and the connection goes on serving the request pipelined
// behind it. WebSocket messages of the same kinds get op:error, and nothing they do keeps a
// session from being cleaned up or the server from stopping at once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Server/Api/ListenHub.h"
#include "Server/Core/Utf8.h"
#include "Tests/Server/Api/ApiTestSupport.h"
#include "Tests/Server/Hostile/RawConnection.h"

namespace Whitmoor::Tests {
namespace {

using namespace std::chrono_literals;

// Takes the store kind as its parameter, so each test below runs once for each kind that
// StoreKinds() lists.
class BadInput : public ApiFixture {
protected:
    // A signed-in user and "scratch/doc" at version 1, which no refused request may change.
    SignedInUser SignInWithADocument() {
        auto user = Server().SignIn();
        // The one write each document test makes for itself. The first test relies on it being the
        // only one when it compares the version with 1 at its end.
        EXPECT_EQ(Http().Send("PUT", "/v1/documents/scratch/doc", R"({"data":{"n":1}})", user.Token).Status,
                  200);
        return user;
    }
};

// Waits until the hub holds no live listen connection; false when some stay.
bool NoListenConnectionsWithin(Server::Api::ListenHub& hub, std::chrono::milliseconds deadline) {
    // A steady clock, so that a change of the system time cannot stretch or cut the wait.
    auto until = std::chrono::steady_clock::now() + deadline;
    while (hub.Connections() != 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(10ms);
    }
    // Asks once more instead of returning false after the loop: the last connection may have gone
    // during the final sleep.
    return hub.Connections() == 0;
}

// Each case sends a bad request and a health request in one write, then reads two answers in
// order. The first must be the refusal; the second shows that the server found the right end of
// the bad request and kept the socket. The document's version is checked once, after all cases.
TEST_P(BadInput, EachCaseGetsA400ThatQuotesNothingInvalidAndTheConnectionGoesOn) {
    auto user = SignInWithADocument();
    struct Case {
        const char* Name;
        std::string Method;
        std::string Target;
        std::string Body;
    };
    // The length is given because a string built from the bare literal would stop at the NUL and
    // lose it. The search for this string in the answers needs the real byte too.
    const std::string nul("\0", 1);
    // The cases with ill-formed bytes use ordinary literals, since a raw literal would keep \xff
    // as four characters. 1e400 is well-formed JSON but lies past the largest double, about
    // 1.8e308, so it passes the grammar and must be refused for its range.
    const std::vector<Case> cases = {
        {"ill-formed UTF-8 in a text of the body", "PUT", "/v1/documents/scratch/doc",
         "{\"data\":{\"a\":\"\xff\xfe\"}}"},
        {"ill-formed UTF-8 in a key of the body", "PUT", "/v1/documents/scratch/doc",
         "{\"data\":{\"\xc3\":1}}"},
        {"an overlong form in the body", "PUT", "/v1/documents/scratch/doc",
         "{\"data\":{\"a\":\"\xc0\xaf\"}}"},
        {"a surrogate in the body", "PUT", "/v1/documents/scratch/doc",
         "{\"data\":{\"a\":\"\xed\xa0\x80\"}}"},
        {"ill-formed UTF-8 in a document path", "GET", "/v1/documents/scratch/\xff\xfe", ""},
        {"ill-formed UTF-8 in a query of the target", "GET", "/v1/documents/scratch/doc?x=\xff", ""},
        {"ill-formed UTF-8 in a function name", "POST", "/v1/functions/\xff\xfe", "{}"},
        {"ill-formed UTF-8 in an unknown endpoint", "GET", "/v1/\xe2\x82", ""},
        {"1e400 in a document", "PUT", "/v1/documents/scratch/doc", R"({"data":{"n":1e400}})"},
        {"-1e400 in an update", "PATCH", "/v1/documents/scratch/doc", R"({"updates":{"n":-1e400}})"},
        {"1e400 in a function's data", "POST", "/v1/functions/echo", R"({"data":{"x":1e400}})"},
        {"1e400 in a query filter", "POST", "/v1/query",
         R"({"collection":"scratch","where":[{"field":"n","op":"==","value":1e400}]})"},
        {"1e400 in a query limit", "POST", "/v1/query", R"({"collection":"scratch","limit":1e400})"},
        {"1e400 in a crash report", "POST", "/v1/crash-reports", R"({"message":"x","line":1e400})"},
        {"bytes after a NUL", "PUT", "/v1/documents/scratch/doc", R"({"data":{"n":2}})" + nul + "garbage"},
        {"a NUL alone after the value", "PUT", "/v1/documents/scratch/doc", R"({"data":{"n":2}})" + nul},
        {"a NUL before the value", "PUT", "/v1/documents/scratch/doc", nul + R"({"data":{"n":2}})"},
        {"bytes after the value", "PUT", "/v1/documents/scratch/doc", R"({"data":{"n":2}} {"data":{}})"},
        {"a second value in a function call", "POST", "/v1/functions/echo", R"({"data":{}}[])"},
    };
    for (const auto& c : cases) {
        // A new socket for each case, so that a session broken by one cannot spoil the next.
        RawConnection connection(Server().Port());
        ASSERT_TRUE(connection.Send(RawConnection::Request(c.Method, c.Target, c.Body, user.Token) +
                                    RawConnection::Request("GET", "/v1/health")))
            << c.Name;
        auto answer = connection.Read();
        // Fatal, because the lines below dereference the answer.
        ASSERT_TRUE(answer) << c.Name << ": no answer at all (the session died?)";
        // The body is made printable before it goes into the failure text, as it may hold the very
        // bytes the case sent.
        EXPECT_EQ(answer->Status, 400) << c.Name << ": " << Server::Core::Utf8::Printable(answer->Body);
        EXPECT_EQ(answer->ErrorStatus(), "INVALID_ARGUMENT") << c.Name;
        EXPECT_TRUE(Server::Core::Utf8::IsValid(answer->Body))
            << c.Name << ": the error quotes invalid bytes";
        // A separate check, because a NUL is valid UTF-8 and would pass the one above.
        EXPECT_EQ(answer->Body.find(nul), std::string::npos) << c.Name << ": the error quotes a NUL";
        auto behind = connection.Read();
        ASSERT_TRUE(behind) << c.Name << ": the request pipelined behind it got no answer";
        EXPECT_EQ(behind->Status, 200) << c.Name;
        EXPECT_EQ(behind->Json()["status"], "ok") << c.Name;
    }
    // Read straight from the store, past the API. One accepted PUT or PATCH among the cases would
    // have moved the version beyond 1.
    auto doc = Server().Server().Store().Get("scratch/doc");
    EXPECT_EQ(doc.Version, 1) << "a refused request changed the document";
}

TEST_P(BadInput, HeadAnswersCarryNoBody) {
    auto user = SignInWithADocument();
    struct Case {
        const char* Name;
        std::string Target;
        int Status;
    };
    // The 404 row covers the error path, which must leave out its body just as the successful
    // answers do.
    const std::vector<Case> cases = {
        {"health", "/v1/health", 200},
        {"config", "/v1/config", 200},
        {"a document", "/v1/documents/scratch/doc", 200},
        {"an unknown endpoint", "/v1/nothing", 404},
    };
    for (const auto& c : cases) {
        RawConnection connection(Server().Port());
        ASSERT_TRUE(connection.Send(RawConnection::Request("HEAD", c.Target, "", user.Token) +
                                    RawConnection::Request("GET", "/v1/health")));
        // The reader has to be told: a HEAD answer may state the length its GET would have, and a
        // reader that trusted it would wait for a body that is not coming.
        auto head = connection.Read(/*head=*/true);
        ASSERT_TRUE(head) << c.Name;
        EXPECT_EQ(head->Status, c.Status) << c.Name;
        // Whatever followed the HEAD answer's header must be the next answer, not a body.
        auto behind = connection.Read();
        ASSERT_TRUE(behind) << c.Name << ": nothing after the HEAD answer";
        EXPECT_EQ(behind->Status, 200) << c.Name << ": a body was sent after the HEAD answer";
        EXPECT_EQ(behind->Json()["status"], "ok") << c.Name;
    }
}

TEST_P(BadInput, WebSocketMessagesOfEachKindGetAnErrorAndTheSessionGoesOn) {
    auto user = Server().SignIn();
    // One session serves all the cases in turn, so each also shows that the session outlived the
    // ones before it.
    auto listener = Server().Listener(user);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not JSON", "hello"},
        {"1e400 in a ping", R"({"op":"ping","id":1,"x":1e400})"},
        {"1e400 as sinceVersion", R"({"op":"listen","id":2,"path":"scratch/doc","sinceVersion":1e400})"},
        {"-1e400 as an id", R"({"op":"listen","id":-1e400,"path":"scratch/doc"})"},
        {"a NUL inside", R"({"op":"ping","id":1})" + std::string(1, '\0') + "x"},
        {"a value after the value", R"({"op":"ping","id":1} {})"},
    };
    for (const auto& [name, text] : cases) {
        // Sent as text because these messages cannot be built as Json values: some are not JSON,
        // and 1e400 has no double to hold it.
        listener->SendText(text);
        auto error = listener->Next(5s);
        ASSERT_TRUE(error) << name << ": the session stopped answering";
        EXPECT_EQ((*error)["op"], "error") << name;
        EXPECT_EQ((*error)["status"], "INVALID_ARGUMENT") << name;
        // A good ping after each bad message. Its id, 9, is used by none of the cases.
        listener->Send({{"op", "ping"}, {"id", 9}});
        auto pong = listener->Next(5s);
        ASSERT_TRUE(pong) << name << ": no pong after the error";
        EXPECT_EQ((*pong)["op"], "pong") << name;
    }
}

TEST_P(BadInput, ATextFrameOfIllFormedUtf8ClosesTheSessionAndCleansItUp) {
    auto user = Server().SignIn();
    auto listener = Server().Listener(user);
    // The session subscribes first, so there is a live listen for the cleanup to remove. The count
    // of 1 below proves that the later wait does not pass merely because nothing was ever
    // registered.
    listener->Listen(1, "scratch/doc");
    ASSERT_TRUE(listener->NextOp("snapshot"));
    EXPECT_EQ(Server().Server().Hub().Connections(), 1u);
    listener->SendText("{\"op\":\"ping\",\"x\":\"\xff\"}");
    // Getting no message does not by itself show that the session ended, as a silent one would
    // look the same. The hub's count below settles that.
    EXPECT_FALSE(listener->Next(5s)) << "the session answered a frame that is not UTF-8";
    EXPECT_TRUE(NoListenConnectionsWithin(Server().Server().Hub(), 5s)) << "the session was not cleaned up";
}

TEST_P(BadInput, TheServerStopsWithinTwoSecondsAfterBadMessages) {
    auto user = Server().SignIn();
    std::vector<std::unique_ptr<TestListenClient>> listeners;
    for (const char* text : {"hello", R"({"op":"ping","id":1,"x":1e400})", "[1e400]"}) {
        listeners.push_back(Server().Listener(user));
        // Each session gets a live subscription before its bad message, so stopping has real
        // listens to end.
        listeners.back()->Listen(1, "scratch/doc");
        ASSERT_TRUE(listeners.back()->NextOp("snapshot"));
        listeners.back()->SendText(text);
        // Waiting for the error makes sure the server has dealt with the message before it is told
        // to stop.
        ASSERT_TRUE(listeners.back()->NextOp("error", 5s)) << text;
    }
    // Clients that have gone quiet but keep their sockets open: the server must not wait for them.
    auto started = std::chrono::steady_clock::now();
    // Only the stop itself is timed; the listeners are still held in the vector while it runs.
    Server().Server().Stop();
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, 2s) << "stopping took "
                        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

TEST_P(BadInput, ASessionWhoseClientLeavesAfterBadMessagesIsCleanedUp) {
    auto user = Server().SignIn();
    {
        // Lives in a block of its own: leaving the block destroys the client while the server goes
        // on running, which is the departure under test.
        auto listener = Server().Listener(user);
        listener->SendText(R"({"op":"ping","id":1,"x":1e400})");
        ASSERT_TRUE(listener->NextOp("error", 5s));
        listener->SendText("not json");
        // Both errors are read before the client goes, so the session has handled each message by
        // then.
        ASSERT_TRUE(listener->NextOp("error", 5s));
    }
    EXPECT_TRUE(NoListenConnectionsWithin(Server().Server().Hub(), 5s))
        << "a session outlived its client's socket";
}

INSTANTIATE_TEST_SUITE_P(Stores, BadInput, ::testing::ValuesIn(StoreKinds()), StoreKindName);

}  // namespace
}  // namespace Whitmoor::Tests
