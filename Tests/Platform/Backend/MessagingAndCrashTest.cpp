/*
 * Drives a real BackendClient against a test server in the same process, covering push messages
 * and crash reports. Results come back through callbacks on other threads, so one-shot calls are
 * turned into blocking ones by Await, while streams collect into vectors under a mutex and wake
 * the test through _waiter. What the client claims to have sent is then checked against the
 * server's own store, and unsent crash records against the client's fallback file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <regex>

#include "Platform/Backend/BackendClient.h"
#include "Platform/Backend/CrashReporter.h"
#include "Platform/Backend/ListenerConnection.h"
#include "Platform/Backend/MemoryCredentialStore.h"
#include "Platform/Backend/MessagingService.h"
#include "Server/Core/ReservedCollections.h"
#include "Tests/Platform/Backend/AwaitCompletion.h"
#include "Tests/Platform/Backend/BackendTestServer.h"
#include "Tests/Platform/Backend/TestWaiter.h"

namespace Whitmoor::Platform::Backend {
namespace {

using Tests::Await;

class MessagingAndCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        _client = std::make_unique<BackendClient>(_server.Settings(), _store);
        // WaitUntil rechecks its condition only after a Notify or at the timeout, so a change of
        // the socket's state has to notify too. Without this subscription, a test waiting for
        // ListenerState::Open could sit out the full 15 seconds.
        _stateSubscription =
            _client->Listener().StateChanges().Subscribe([this](const ListenerState&) { _waiter.Notify(); });
    }
    void SignIn() {
        Await<BackendUserPtr>([&](auto done) { _client->SignInAnonymously(done); }).Value();
    }
    // The callback of RecordException gives a bare outcome, while Await expects a BackendResult,
    // hence the wrapping. SavedOffline therefore also arrives as a Success, and only the outcome
    // tells the two cases apart.
    CrashReportOutcome Record(const std::string& message) {
        return Await<CrashReportOutcome>([&](auto done) {
                   _client->Crashes().RecordException(
                       message, "at Frame()\nat Main()", [done](CrashReportOutcome outcome) {
                           done(BackendResult<CrashReportOutcome>::Success(outcome));
                       });
               })
            .Value();
    }
    // Reads the server's store directly rather than through the client, so a report counts only
    // once the server has it.
    std::vector<Json> StoredReports() {
        Server::Store::Query query;
        query.Collection = Server::Core::ReservedCollections::CrashReports;
        query.OrderBy.push_back(Server::Store::QueryOrder{"sequence", false});
        std::vector<Json> reports;
        for (const auto& document : _server.Server().Store().RunQuery(query)) {
            reports.push_back(document.Data);
        }
        return reports;
    }

    // Members are destroyed in reverse order: the client goes before the store it shares, the
    // waiter its state callback notifies and the server it talks to. Keep _client below all three.
    Tests::BackendTestServer _server;
    Tests::TestWaiter _waiter;
    std::shared_ptr<MemoryCredentialStore> _store = std::make_shared<MemoryCredentialStore>();
    std::unique_ptr<BackendClient> _client;
    Rx::Disposable _stateSubscription;
};

TEST_F(MessagingAndCrashTest, AutomaticRegistrationAnnouncesATokenAndMessagesArriveOnTheSocket) {
    SignIn();
    std::mutex mutex;
    std::vector<std::string> tokens;
    std::vector<PushMessage> messages;
    auto& messaging = _client->Messaging();
    // Switched on after the sign-in. Nothing here asks for a token or calls Listen, so both the
    // token and the open socket must follow from this setting.
    messaging.SetAutoTokenRegistration(true);
    auto tokenSubscription = messaging.TokenReceived().Subscribe([&](const std::string& token) {
        std::lock_guard lock(mutex);
        tokens.push_back(token);
        _waiter.Notify();
    });
    auto messageSubscription = messaging.MessageReceived().Subscribe([&](const PushMessage& message) {
        std::lock_guard lock(mutex);
        messages.push_back(message);
        _waiter.Notify();
    });
    // The token and the open socket are separate events that may come in either order, so one
    // condition waits for both.
    ASSERT_TRUE(_waiter.WaitUntil([&] {
        std::lock_guard lock(mutex);
        return !tokens.empty() && _client->Listener().State() == ListenerState::Open;
    })) << "the token arrives, and the socket opens with no listen at all";
    // regex_match tests the whole string, so 63 or 65 digits fail, as do capitals.
    EXPECT_TRUE(std::regex_match(tokens.front(), std::regex("[0-9a-f]{64}")));

    // Pushed by user id, and only after the wait above has seen the socket open. The JSON keys
    // title, body and data come back as the fields Title, Body and Data.
    _server.Server().Messaging().Push(
        _client->Auth().CurrentUser()->UserId,
        Json{{"title", "Your turn"}, {"body", "Room 12345"}, {"data", {{"matchId", "m1"}}}});
    ASSERT_TRUE(_waiter.WaitUntil([&] {
        std::lock_guard lock(mutex);
        return !messages.empty();
    }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(messages[0].Title, "Your turn");
    EXPECT_EQ(messages[0].Body, "Room 12345");
    EXPECT_EQ(messages[0].Data["matchId"], "m1");
    EXPECT_FALSE(messages[0].From.empty());
    // Counted after the message has made its way through, so a second token announced before then
    // would show up here.
    EXPECT_EQ(tokens.size(), 1u) << "one token per user";
}

TEST_F(MessagingAndCrashTest, ACrashRecordCarriesTheMessageStackVersionAndPlatform) {
    SignIn();
    EXPECT_EQ(Record("Jack must exists"), CrashReportOutcome::Sent);
    const auto reports = StoredReports();
    // Stops the test if there is no report, since the lines below index the first one.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["message"], "Jack must exists");
    EXPECT_EQ(reports[0]["stackTrace"], "at Frame()\nat Main()");
    // The client was built from these same settings, so they give the expected values.
    EXPECT_EQ(reports[0]["appVersion"], _server.Settings().AppVersion);
    EXPECT_EQ(reports[0]["platform"], _server.Settings().Platform);
    EXPECT_EQ(reports[0]["userId"], _client->Auth().CurrentUser()->UserId);
}

// Records one exception while signed out with the server running and one with the server stopped,
// then brings both back. Both reasons for not sending must end in the same file, and a later
// successful record must let the saved ones out.
TEST_F(MessagingAndCrashTest, RecordsThatCannotBeSentWaitInTheLogFileAndFollowTheNextOneOut) {
    const auto file = _client->Crashes().FallbackFile();
    EXPECT_EQ(Record("while signed out"), CrashReportOutcome::SavedOffline);
    _server.Stop();
    // The failed sign-in confirms that the server is out of reach and leaves the client without a
    // user for the next record.
    EXPECT_FALSE(Await<BackendUserPtr>([&](auto done) { _client->SignInAnonymously(done); }).Result.Ok());
    EXPECT_EQ(Record("while offline"), CrashReportOutcome::SavedOffline);
    {
        // The inner block closes the stream before the file is due to disappear. The file holds
        // one JSON object per line, in the order recorded.
        std::ifstream in(file);
        std::string first;
        std::string second;
        std::getline(in, first);
        std::getline(in, second);
        EXPECT_EQ(Json::parse(first)["message"], "while signed out");
        EXPECT_EQ(Json::parse(second)["message"], "while offline");
    }
    // The client keeps the settings it was built with, so the restarted server must be reachable
    // through those same settings.
    _server.Start();
    SignIn();
    EXPECT_EQ(Record("back online"), CrashReportOutcome::Sent);
    // SendPending reports only that it is done, so a plain true stands for that. Waiting for it
    // keeps the count below from running ahead of the saved records.
    Await<bool>([&](auto done) {
        _client->Crashes().SendPending([done] { done(BackendResult<bool>::Success(true)); });
    }).Value();
    // Two saved records plus the new one make 3; a lost record would give 2 and one sent twice
    // would give 4.
    EXPECT_EQ(StoredReports().size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(file)) << "sent records leave the file";
}

}  // namespace
}  // namespace Whitmoor::Platform::Backend
