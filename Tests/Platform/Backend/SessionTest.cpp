/*
 * Checks how a client's session begins, survives and ends. Clients made by one test share a
 * credential store and a server, so a second client stands for the player coming back later.
 * RequestsSent separates what the client settles by itself from what reaches the server, and
 * SaveCount shows when credentials are written.
 */
#include <gtest/gtest.h>

#include <regex>

#include "Platform/Backend/BackendClient.h"
#include "Platform/Backend/MemoryCredentialStore.h"
#include "Tests/Platform/Backend/AwaitCompletion.h"
#include "Tests/Platform/Backend/BackendTestServer.h"

namespace Whitmoor::Platform::Backend {
namespace {

using Tests::Await;
using Tests::BackendTestServer;

class SessionTest : public ::testing::Test {
protected:
    std::unique_ptr<BackendClient> NewClient() {
        return std::make_unique<BackendClient>(_server.Settings(), _store);
    }
    // Hands back the whole completion instead of the value, so that tests can look at a failure or
    // at the thread it came on.
    static Tests::Completed<BackendUserPtr> SignIn(BackendClient& client) {
        return Await<BackendUserPtr>([&](auto done) { client.SignInAnonymously(done); });
    }
    static Tests::Completed<DocumentSnapshot> Read(BackendClient& client, const std::string& path) {
        return Await<DocumentSnapshot>([&](auto done) { client.GetDocument(path, done); });
    }

    BackendTestServer _server;
    std::shared_ptr<MemoryCredentialStore> _store = std::make_shared<MemoryCredentialStore>();
};

TEST_F(SessionTest, TheSamePlayerReturnsThroughTheCredentialStore) {
    std::string userId;
    {
        // The first client is gone at the end of this block, so the second can know the player
        // only from the store.
        auto first = NewClient();
        ASSERT_EQ(first->Auth().CurrentUser(), nullptr);
        auto signedIn = SignIn(*first);
        userId = signedIn.Value()->UserId;
        EXPECT_TRUE(std::regex_match(userId, std::regex("[0-9a-f]{32}"))) << userId;
        EXPECT_EQ(_store->Load()->UserId, userId);
    }
    auto second = NewClient();
    ASSERT_NE(second->Auth().CurrentUser(), nullptr) << "the stored user is there before any request";
    EXPECT_EQ(second->Auth().CurrentUser()->UserId, userId);
    EXPECT_EQ(SignIn(*second).Value()->UserId, userId);
    // Has to come before the Read below, which does send a request.
    EXPECT_EQ(second->RequestsSent(), 0u) << "a stored user signs in without a request";
    EXPECT_TRUE(Read(*second, "sdkTests/anything").Result.Ok()) << "the stored token is accepted";
    // Only the first sign-in saved anything; the returning client left the stored credentials as
    // they were.
    EXPECT_EQ(_store->SaveCount(), 1);
}

// The two sign-ins race from two threads, and the order does not matter: the later one either
// joins the request under way or finds the user already signed in.
TEST_F(SessionTest, SignInsAskedTogetherShareOneRequest) {
    auto client = NewClient();
    auto first = std::async(std::launch::async, [&] { return SignIn(*client); });
    auto second = SignIn(*client);
    // Compares the pointers, so two separate users with equal ids would fail.
    EXPECT_EQ(first.get().Value(), second.Value()) << "one user object for both";
    EXPECT_EQ(client->RequestsSent(), 1u);
}

TEST_F(SessionTest, ARefusedTokenSignsOutSoTheNextSignInStartsAfresh) {
    // Saved before the client is made, because a client already has its stored user when it is
    // constructed.
    _store->Save(StoredCredentials{"0123456789abcdef0123456789abcdef", "not-a-token"});
    auto client = NewClient();
    int changes = 0;
    // Subscribed after construction, so picking up the stored user is not counted.
    auto subscription = client->Auth().StateChanged().Subscribe([&](const Rx::Unit&) { ++changes; });
    auto refused = Read(*client, "sdkTests/a");
    EXPECT_EQ(refused.Failure().Status(), "UNAUTHENTICATED");
    EXPECT_EQ(refused.Failure().HttpStatus(), 401);
    EXPECT_EQ(client->Auth().CurrentUser(), nullptr);
    EXPECT_FALSE(_store->Load().has_value()) << "the refused token is not kept";
    // Checked before the next sign-in, which may change the state again. The refusal must announce
    // itself once, not once for the user and once for the store.
    EXPECT_EQ(changes, 1);
    EXPECT_NE(SignIn(*client).Value()->UserId, "0123456789abcdef0123456789abcdef");
}

// The status is the same as for a token the server refuses, so the request count of 0 is what
// shows that the client refused by itself.
TEST_F(SessionTest, RequestsBeforeSignInFailWithoutReachingTheServer) {
    auto client = NewClient();
    auto refused = Read(*client, "sdkTests/a");
    EXPECT_EQ(refused.Failure().Status(), "UNAUTHENTICATED");
    // Even a failure found without any network traffic is not delivered on the calling thread, so
    // callbacks must guard whatever they share with it.
    EXPECT_NE(refused.Thread, std::this_thread::get_id()) << "completions run on the network thread";
    EXPECT_EQ(client->RequestsSent(), 0u);
}

}  // namespace
}  // namespace Whitmoor::Platform::Backend
