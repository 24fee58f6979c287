#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "Platform/Rx/WorkerScheduler.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseCloudFunctionsClient.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseCloudStorageClient.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseException.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseFirestoreClient.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseRemoteConfigClient.h"
#include "Tests/Scripts/Common/FirebaseWrappers/StreamRecorder.h"
#include "Tests/Scripts/Common/FirebaseWrappers/TestRecords.h"
#include "Tests/Scripts/Common/FirebaseWrappers/WrapperTestEnvironment.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {
namespace {

using Tests::MaintenanceParameter;
using Tests::StreamRecorder;
using Tests::TicketReply;
using Tests::WrapperTestEnvironment;

class FunctionsAndConfigTest : public ::testing::Test {
protected:
    static WrapperTestEnvironment& Env() { return WrapperTestEnvironment::Get(); }
    static bool OnWorker(const std::vector<std::thread::id>& threads) {
        std::promise<std::thread::id> worker;
        Platform::Rx::WorkerScheduler::Instance().Schedule(
            [&] { worker.set_value(std::this_thread::get_id()); });
        const auto id = worker.get_future().get();
        return !threads.empty() &&
               std::all_of(threads.begin(), threads.end(), [&](auto t) { return t == id; });
    }
};

TEST_F(FunctionsAndConfigTest, EverySubscriptionCallsTheFunctionSoRetryCountsAttempts) {
    const int before = Env().Server().Calls("count");
    const auto call = FirebaseCloudFunctionsClient::Request<Json>("count", {});
    StreamRecorder<Json> first(Env().Waiter());
    StreamRecorder<Json> second(Env().Waiter());
    auto a = first.SubscribeTo(call);
    auto b = second.SubscribeTo(call);
    ASSERT_TRUE(Env().WaitUntil([&] { return first.Completed() && second.Completed(); }));
    EXPECT_EQ(Env().Server().Calls("count") - before, 2);
    EXPECT_TRUE(OnWorker(first.Threads())) << "function replies arrive on the worker thread";

    const int failedBefore = Env().Server().Calls("fail");
    StreamRecorder<Json> retried(Env().Waiter());
    auto c = retried.SubscribeTo(FirebaseCloudFunctionsClient::Request<Json>(
                                     "fail", {{"status", "UNAVAILABLE"}, {"message", "Try later"}})
                                     .Retry(3));
    ASSERT_TRUE(Env().WaitUntil([&] { return retried.Ended(); }));
    EXPECT_EQ(Env().Server().Calls("fail") - failedBefore, 3) << "three attempts in all";
    EXPECT_EQ(retried.ErrorText(), "Try later") << "the third failure reaches the caller";
}

TEST_F(FunctionsAndConfigTest, ReplyMembersMatchWithoutRegardToCase) {
    StreamRecorder<TicketReply> reply(Env().Waiter());
    auto subscription = reply.SubscribeTo(FirebaseCloudFunctionsClient::Request<TicketReply>(
        "ticket", {{"type", "Rank"}, {"version", "1.0.0"}, {"season", 0}, {"isUsedJackTicket", false}}));
    ASSERT_TRUE(Env().WaitUntil([&] { return reply.Completed(); }));
    EXPECT_EQ(reply.Values().at(0).MatchTicketPoolId, "pool-7")
        << "matchTicketPoolId fills MatchTicketPoolId";
    EXPECT_EQ(reply.Values().at(0).NumPlayers, 6);

    auto text =
        FirebaseCloudFunctionsClient::Request("echo", {{"name", "Al"}, {"season", 0}, {"jack", true}});
    ASSERT_EQ(text.wait_for(std::chrono::seconds(15)), std::future_status::ready);
    const auto echoed = Json::parse(text.get());
    EXPECT_EQ(echoed["received"], (Json{{"jack", true}, {"name", "Al"}, {"season", 0}}));
    EXPECT_EQ(echoed["callerId"], Env().Client()->Auth().CurrentUser()->UserId)
        << "called as the signed-in user";
}

TEST_F(FunctionsAndConfigTest, AFunctionFailureCarriesTheServicesMessageAndLogsItsCode) {
    StreamRecorder<Json> failed(Env().Waiter());
    auto subscription = failed.SubscribeTo(FirebaseCloudFunctionsClient::Request<Json>(
        "fail", {{"status", "PERMISSION_DENIED"}, {"message", "The room is closed 4711"}}));
    ASSERT_TRUE(Env().WaitUntil([&] { return failed.Ended(); }));
    EXPECT_TRUE(OnWorker(failed.Threads()));
    try {
        std::rethrow_exception(failed.Error());
    } catch (const FirebaseException& e) {
        EXPECT_STREQ(e.what(), "The room is closed 4711");
        EXPECT_EQ(e.Status(), "PERMISSION_DENIED");
    }
    EXPECT_TRUE(Env().Logged("Function error code: PERMISSION_DENIED, message: The room is closed 4711"));

    auto task = FirebaseCloudFunctionsClient::Request("fail", {{"message", "Task form 4712"}});
    ASSERT_EQ(task.wait_for(std::chrono::seconds(15)), std::future_status::ready);
    EXPECT_THROW(task.get(), FirebaseException);

    StreamRecorder<TicketReply> unparsable(Env().Waiter());
    auto other = unparsable.SubscribeTo(FirebaseCloudFunctionsClient::Request<TicketReply>("text", {}));
    ASSERT_TRUE(Env().WaitUntil([&] { return unparsable.Ended(); }));
    EXPECT_NE(unparsable.ErrorText().find("not JSON"), std::string::npos)
        << "a reply that does not parse is an error";
}

TEST_F(FunctionsAndConfigTest, ARemoteParameterIsFetchedActivatedAndParsedOnTheWorkerThread) {
    StreamRecorder<MaintenanceParameter> maintenance(Env().Waiter());
    auto subscription =
        maintenance.SubscribeTo(FirebaseRemoteConfigClient::FetchParam<MaintenanceParameter>("maintenance"));
    ASSERT_TRUE(Env().WaitUntil([&] { return maintenance.Count() == 1; }));
    EXPECT_FALSE(maintenance.Values()[0].IsUnderMaintenance);
    EXPECT_EQ(maintenance.Values()[0].Until, 0);
    EXPECT_FALSE(maintenance.Ended()) << "the sequence does not complete after the value";
    EXPECT_TRUE(OnWorker(maintenance.Threads()));

    StreamRecorder<MaintenanceParameter> missing(Env().Waiter());
    auto other =
        missing.SubscribeTo(FirebaseRemoteConfigClient::FetchParam<MaintenanceParameter>("no_such_key"));
    ASSERT_TRUE(Env().WaitUntil([&] { return missing.Ended(); }));
    EXPECT_EQ(missing.ErrorText(), "The remote parameter \"no_such_key\" does not exist");
}

TEST_F(FunctionsAndConfigTest, PublicAddressesAndReachabilityNeedNoRequest) {
    const auto before = Env().Client()->RequestsSent();
    EXPECT_EQ(FirebaseCloudStorageClient::GetPublicUri("news/2026 spring.png"),
              Env().Server().Url() + "/v1/storage/whitmoor-test/news/2026%20spring.png");
    EXPECT_TRUE(FirebaseFirestoreClient::IsReachable()) << "the server is on this machine's loopback";
    EXPECT_FALSE(FirebaseCloudFunctionsClient::UseEmulator());
    EXPECT_EQ(Env().Client()->RequestsSent(), before);
}

}  // namespace
}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
