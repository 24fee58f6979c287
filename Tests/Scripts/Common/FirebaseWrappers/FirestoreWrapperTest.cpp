#include <gtest/gtest.h>

#include "Platform/Backend/ListenerConnection.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseException.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseFirestoreClient.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseFirestoreListener.h"
#include "Scripts/Match/Entities/MatchEntity.h"
#include "Tests/Platform/Backend/AwaitCompletion.h"
#include "Tests/Scripts/Common/FirebaseWrappers/StreamRecorder.h"
#include "Tests/Scripts/Common/FirebaseWrappers/TestRecords.h"
#include "Tests/Scripts/Common/FirebaseWrappers/WrapperTestEnvironment.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {
namespace {

using Match::Entities::MatchEntity;
using Tests::RoomRecord;
using Tests::SeatRecord;
using Tests::StreamRecorder;
using Tests::WrapperTestEnvironment;

// The environment has signed in and configured; each test names its own documents.
class FirestoreWrapperTest : public ::testing::Test {
protected:
    template <class T>
    std::unique_ptr<StreamRecorder<T>> Run(const Platform::Rx::Observable<T>& source) {
        auto recorder = std::make_unique<StreamRecorder<T>>(Env().Waiter());
        _subscriptions.push_back(recorder->SubscribeTo(source));
        EXPECT_TRUE(Env().WaitUntil([&] { return recorder->Ended(); })) << "the operation did not end";
        return recorder;
    }
    static WrapperTestEnvironment& Env() { return WrapperTestEnvironment::Get(); }
    static RoomRecord Room(const std::string& id) {
        RoomRecord room;
        room.RoomId = id;
        room.Season = 0;
        room.Players.insert_or_assign("p1", SeatRecord{"Al", 0, false});
        room.Players.insert_or_assign("p2", SeatRecord{"Bea", 1, false});
        room.Messages = {"0"};
        return room;
    }

    std::vector<Platform::Rx::Disposable> _subscriptions;
};

TEST_F(FirestoreWrapperTest, QueriesWithoutResultsEmitNothingOrAnEmptyListAndComplete) {
    const auto query =
        FirebaseFirestoreClient::GetCollectionRef("sdkTests").WhereEqualTo("roomId", "none-such");
    auto one = Run(FirebaseFirestoreClient::GetOne<RoomRecord>(query));
    ASSERT_EQ(one->Count(), 1u);
    EXPECT_FALSE(one->Values()[0].has_value());
    EXPECT_TRUE(one->Completed());
    auto list = Run(FirebaseFirestoreClient::GetList<RoomRecord>(query));
    ASSERT_EQ(list->Count(), 1u);
    EXPECT_TRUE(list->Values()[0].empty());
    EXPECT_TRUE(list->Completed());
    auto missing = Run(FirebaseFirestoreClient::GetOne<RoomRecord>("sdkTests", "never-written"));
    EXPECT_FALSE(missing->Values().at(0).has_value()) << "a missing document reads as nothing, not a failure";
}

TEST_F(FirestoreWrapperTest, DocumentResultsArriveOnTheMainThreadConvertedByTheirKeys) {
    const auto room = Room("r-main");
    auto set = Run(FirebaseFirestoreClient::Set("sdkTests", "r-main", room));
    EXPECT_EQ(set->Values().at(0), room) << "Set emits the same data";
    auto read = Run(FirebaseFirestoreClient::GetOne<RoomRecord>("sdkTests", "r-main"));
    EXPECT_EQ(read->Values().at(0), room);
    // Added documents pile up when the program repeats its tests; each run names its own.
    static int run = 0;
    const std::string addedId = "r-added-" + std::to_string(++run);
    Run(FirebaseFirestoreClient::Add("sdkTests", Room(addedId)));
    auto listed = Run(FirebaseFirestoreClient::GetList<RoomRecord>(
        FirebaseFirestoreClient::GetCollectionRef("sdkTests").WhereEqualTo("roomId", addedId)));
    ASSERT_EQ(listed->Values().at(0).size(), 1u);
    EXPECT_TRUE(Run(FirebaseFirestoreClient::DeleteOne("sdkTests", "r-main"))->Values().at(0));
    EXPECT_FALSE(
        Run(FirebaseFirestoreClient::GetOne<RoomRecord>("sdkTests", "r-main"))->Values().at(0).has_value());
    auto threads = set->Threads();
    const auto readThreads = read->Threads();
    threads.insert(threads.end(), readThreads.begin(), readThreads.end());
    for (const auto& thread : threads) {
        EXPECT_EQ(thread, std::this_thread::get_id()) << "the test thread drains the main-thread queue";
    }
}

TEST_F(FirestoreWrapperTest, ADottedUpdateChangesOnlyItsField) {
    Run(FirebaseFirestoreClient::Set("sdkTests", "r-dotted", Room("r-dotted")));
    auto updated =
        Run(FirebaseFirestoreClient::Update("sdkTests", "r-dotted", {{"players.p2.isJoined", true}}));
    EXPECT_TRUE(updated->Values().at(0));
    auto raw = Tests::Await<Platform::Backend::DocumentSnapshot>(
        [&](auto done) { Env().Client()->GetDocument("sdkTests/r-dotted", done); });
    auto expected = ToDocument(Room("r-dotted"));
    expected["players"]["p2"]["isJoined"] = true;
    EXPECT_EQ(raw.Value().Data.dump(), expected.dump()) << "every other field, and the key order, untouched";
}

TEST_F(FirestoreWrapperTest, AFailedOperationCarriesTheServicesMessageAndIsLogged) {
    auto failed = Run(FirebaseFirestoreClient::Update("sdkTests", "no-such-room", {{"season", 1}}));
    ASSERT_NE(failed->Error(), nullptr);
    EXPECT_EQ(failed->Threads().back(), std::this_thread::get_id()) << "errors too arrive on the main thread";
    try {
        std::rethrow_exception(failed->Error());
    } catch (const FirebaseException& e) {
        EXPECT_EQ(e.Status(), "NOT_FOUND");
        const auto* cause = Platform::Backend::BackendError::Find(e.Cause());
        ASSERT_NE(cause, nullptr);
        EXPECT_STREQ(e.what(), cause->what()) << "the message is the failure's own";
        EXPECT_TRUE(Env().Logged(e.what()));
    }
    auto invalid = Run(FirebaseFirestoreClient::GetOne<RoomRecord>("sdkTests", "a/b"));
    EXPECT_NE(invalid->ErrorText().find("one path segment"), std::string::npos)
        << "an id cannot address another document";
}

TEST_F(FirestoreWrapperTest, EachSubscriptionSendsTheRequestAgain) {
    Run(FirebaseFirestoreClient::Set("sdkTests", "r-twice", Room("r-twice")));
    const auto read = FirebaseFirestoreClient::GetOne<RoomRecord>("sdkTests", "r-twice");
    const auto before = Env().Client()->RequestsSent();
    Run(read);
    Run(read);
    EXPECT_EQ(Env().Client()->RequestsSent() - before, 2u);
}

TEST_F(FirestoreWrapperTest, TheListenerDeliversEverySnapshotAndOnlyDisposeStopsIt) {
    FirebaseFirestoreListener listener;
    StreamRecorder<std::optional<RoomRecord>> snapshots(Env().Waiter());
    auto subscription = snapshots.SubscribeTo(listener.Connect<RoomRecord>("sdkTests", "r-live"));
    ASSERT_TRUE(Env().WaitUntil([&] { return snapshots.Count() == 1; }));
    EXPECT_FALSE(snapshots.Values()[0].has_value()) << "not written yet";
    EXPECT_NE(snapshots.Threads()[0], std::this_thread::get_id())
        << "pushed as they arrive, off the main thread";

    Run(FirebaseFirestoreClient::Set("sdkTests", "r-live", Room("r-live")));
    Run(listener.Send({{"players.p1.isJoined", true}}));
    ASSERT_TRUE(Env().WaitUntil([&] { return snapshots.Count() == 3; }));
    EXPECT_TRUE(snapshots.Values()[2]->Players.at("p1").IsJoined) << "Send updates the connected document";

    auto& sdkListener = Env().Client()->Listener();
    const auto listens = sdkListener.ListenCount();
    subscription.Dispose();
    EXPECT_TRUE(listener.IsListening());
    EXPECT_EQ(sdkListener.ListenCount(), listens) << "ending the subscription leaves the listener running";
    Run(FirebaseFirestoreClient::DeleteOne("sdkTests", "r-live"));
    EXPECT_EQ(snapshots.Count(), 3u) << "the ended subscription hears nothing";
    EXPECT_FALSE(snapshots.Ended()) << "a listener's sequence neither completes nor fails";

    listener.Dispose();
    EXPECT_FALSE(listener.IsListening());
    EXPECT_EQ(sdkListener.ListenCount(), listens - 1);
}

TEST_F(FirestoreWrapperTest, ConnectingAgainReplacesTheRegistrationAndDeletionReadsAsNothing) {
    FirebaseFirestoreListener listener;
    const auto listens = Env().Client()->Listener().ListenCount();
    StreamRecorder<std::optional<MatchEntity>> first(Env().Waiter());
    StreamRecorder<std::optional<MatchEntity>> second(Env().Waiter());
    auto a = first.SubscribeTo(listener.Connect<MatchEntity>("sdkMatches", "m-old"));
    auto b = second.SubscribeTo(listener.Connect<MatchEntity>("sdkMatches", "m-new"));
    EXPECT_EQ(Env().Client()->Listener().ListenCount(), listens + 1) << "one registration per listener";
    ASSERT_TRUE(Env().WaitUntil([&] { return second.Count() == 1; }));

    MatchEntity match;
    match.Id = "m-new";
    match.Type = "Room";
    match.NumPlayers = 5;
    Run(FirebaseFirestoreClient::Set("sdkMatches", "m-new", match));
    Run(FirebaseFirestoreClient::DeleteOne("sdkMatches", "m-new"));
    ASSERT_TRUE(Env().WaitUntil([&] { return second.Count() == 3; }));
    EXPECT_EQ(*second.Values()[1], match);
    EXPECT_FALSE(second.Values()[2].has_value());
}

}  // namespace
}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
