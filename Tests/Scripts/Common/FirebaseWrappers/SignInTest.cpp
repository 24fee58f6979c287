/*
 * Runs the sign-in wrappers against the environment's test server, and against an address that
 * cannot be reached. A typical test builds a client, hands it to the wrapper, subscribes a
 * StreamRecorder to one of its streams and then waits through the environment, which drains the
 * main-thread queue on the test thread. Requests sent by the client are counted to show when an
 * answer came from memory or from the credential store. Two clients built on the fixture's store
 * stand for two runs of the app by the same user.
 */
#include <gtest/gtest.h>

#include "Platform/Backend/BackendClient.h"
#include "Platform/Backend/MemoryCredentialStore.h"
#include "Scripts/Common/FirebaseWrappers/Authenticator.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseAppConfigurator.h"
#include "Tests/Platform/Backend/AwaitCompletion.h"
#include "Tests/Scripts/Common/FirebaseWrappers/StreamRecorder.h"
#include "Tests/Scripts/Common/FirebaseWrappers/WrapperTestEnvironment.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {
namespace {

using Platform::Backend::BackendClient;
using Platform::Backend::MemoryCredentialStore;
using Tests::StreamRecorder;
using Tests::WrapperTestEnvironment;

// gtest builds a new fixture for each test, so _store starts out new each time, while the
// environment and its log are shared by the whole program.
class SignInTest : public ::testing::Test {
protected:
    static WrapperTestEnvironment& Env() { return WrapperTestEnvironment::Get(); }
    std::shared_ptr<BackendClient> NewClient(const std::shared_ptr<MemoryCredentialStore>& store) {
        return std::make_shared<BackendClient>(Env().Server().Settings(), store);
    }
    // Takes the real server's settings and changes just the URL. It gets a store of its own, so a
    // failed sign-in leaves _store alone.
    std::shared_ptr<BackendClient> UnreachableClient() {
        auto settings = Env().Server().Settings();
        settings.ServerUrl = "http://127.0.0.1:9";  // the discard port: nobody serves it
        return std::make_shared<BackendClient>(settings, std::make_shared<MemoryCredentialStore>());
    }
    std::shared_ptr<MemoryCredentialStore> _store = std::make_shared<MemoryCredentialStore>();
};

TEST_F(SignInTest, ResetChecksOnceAndAnswersTrueAtOnceAfterwards) {
    auto client = NewClient(_store);
    // The factory hands out the client the test holds, so Firestore() can be compared with it by
    // pointer.
    FirebaseAppConfigurator configurator([client] { return client; });
    EXPECT_EQ(configurator.Firestore(), nullptr);
    StreamRecorder<bool> first(Env().Waiter());
    auto a = first.SubscribeTo(configurator.Reset());
    ASSERT_TRUE(Env().WaitUntil([&] { return first.Completed(); }));
    EXPECT_EQ(first.Values(), std::vector<bool>{true});
    EXPECT_EQ(configurator.Firestore(), client);
    const auto checks = client->RequestsSent();
    EXPECT_EQ(checks, 1u) << "one health check";

    StreamRecorder<bool> second(Env().Waiter());
    auto b = second.SubscribeTo(configurator.Reset());
    // There is no wait between subscribing and this check, so the answer has to arrive inside
    // SubscribeTo.
    EXPECT_TRUE(second.Completed()) << "answered at once";
    EXPECT_EQ(second.Values(), std::vector<bool>{true});
    EXPECT_EQ(client->RequestsSent(), checks) << "no second dependency check";
}

TEST_F(SignInTest, AnUnavailableBackendAnswersFalseLogsWhyAndDoesNotComplete) {
    auto client = UnreachableClient();
    FirebaseAppConfigurator configurator([client] { return client; });
    StreamRecorder<bool> reset(Env().Waiter());
    auto subscription = reset.SubscribeTo(configurator.Reset());
    // Waits for a value instead of the completion, because the stream stays open after answering
    // false.
    ASSERT_TRUE(Env().WaitUntil([&] { return reset.Count() == 1; }));
    EXPECT_FALSE(reset.Values()[0]);
    EXPECT_FALSE(reset.Ended());
    EXPECT_EQ(configurator.Firestore(), nullptr);
    EXPECT_TRUE(Env().Logged("Could not resolve all Firebase dependencies: Unreachable"));
}

TEST_F(SignInTest, LoginPublishesTheUserAndAStoredUserNeedsNoRequest) {
    std::string userId;
    {
        // The block destroys the first authenticator before the second is made; what carries the
        // user over is _store.
        Authenticator authenticator(NewClient(_store));
        EXPECT_FALSE(authenticator.GetUserId().has_value()) << "nobody before the first sign-in";
        EXPECT_EQ(authenticator.CurrentUser.Value(), nullptr);
        StreamRecorder<Authenticator::User> user(Env().Waiter());
        auto subscription = user.SubscribeTo(authenticator.WaitForUser());
        authenticator.CheckLogin();
        ASSERT_TRUE(Env().WaitUntil([&] { return user.Completed(); }));
        userId = user.Values().at(0)->UserId;
        EXPECT_EQ(authenticator.GetUserId(), userId);
        EXPECT_TRUE(Env().Logged("login anonymously"));
        // Waits for this line, since it may be written after the stream has completed.
        EXPECT_TRUE(Env().WaitForLog("Signed in " + userId));
    }
    auto client = NewClient(_store);
    Authenticator returning(client);
    ASSERT_NE(returning.CurrentUser.Value(), nullptr) << "the creation handler publishes the stored user";
    StreamRecorder<Authenticator::User> user(Env().Waiter());
    auto subscription = user.SubscribeTo(returning.CurrentUser.AsObservable());
    returning.CheckLogin();
    // Value one is the current user replayed on subscribing, value two comes from CheckLogin.
    // Nothing waits in between, so both must arrive on this thread's own calls.
    EXPECT_EQ(user.Count(), 2u) << "replayed, then published again at once by CheckLogin";
    EXPECT_EQ(user.Values().back()->UserId, userId);
    EXPECT_EQ(client->RequestsSent(), 0u) << "no sign-in request for a stored user";
}

TEST_F(SignInTest, AFailedSignInIsLoggedAndReachesTheWaiterAsAnError) {
    Authenticator authenticator(UnreachableClient());
    StreamRecorder<Authenticator::User> user(Env().Waiter());
    auto subscription = user.SubscribeTo(authenticator.WaitForUser());
    authenticator.CheckLogin();
    // Ended() is also true on a completion, so a stream that wrongly completes stops the wait and
    // then fails on the error check below.
    ASSERT_TRUE(Env().WaitUntil([&] { return user.Ended(); }));
    EXPECT_NE(user.Error(), nullptr);
    EXPECT_TRUE(Env().Logged("SignInAnonymouslyAsync encountered an error: " + user.ErrorText()));
    EXPECT_EQ(authenticator.CurrentUser.Value(), nullptr) << "nothing is published";
}

TEST_F(SignInTest, ATokenTheServerRefusesIsLoggedAsASignOut) {
    // Saved before the client exists, so the client starts up with these credentials. The user id
    // below is therefore known before the server has seen the token.
    _store->Save(Platform::Backend::StoredCredentials{"feedfacefeedfacefeedfacefeedface", "forged"});
    auto client = NewClient(_store);
    Authenticator authenticator(client);
    EXPECT_EQ(authenticator.GetUserId(), "feedfacefeedfacefeedfacefeedface");
    // The outcome of the read is ignored. The request is there to carry the token to the server,
    // whose refusal leads to the sign-out.
    Tests::Await<Platform::Backend::DocumentSnapshot>(
        [&](auto done) { client->GetDocument("sdkTests/x", done); });
    EXPECT_TRUE(Env().WaitForLog("Signed out feedfacefeedfacefeedfacefeedface"));
    EXPECT_FALSE(authenticator.GetUserId().has_value());
}

}  // namespace
}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
