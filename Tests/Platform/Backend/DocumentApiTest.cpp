#include <gtest/gtest.h>

#include "Platform/Backend/BackendClient.h"
#include "Platform/Backend/DependencyStatus.h"
#include "Platform/Backend/MemoryCredentialStore.h"
#include "Platform/Backend/RemoteConfigService.h"
#include "Tests/Platform/Backend/AwaitCompletion.h"
#include "Tests/Platform/Backend/BackendTestServer.h"

namespace Whitmoor::Platform::Backend {
namespace {

using Tests::Await;
using Tests::BackendTestServer;

class DocumentApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        _client =
            std::make_unique<BackendClient>(_server.Settings(), std::make_shared<MemoryCredentialStore>());
        Await<BackendUserPtr>([&](auto done) { _client->SignInAnonymously(done); }).Value();
    }
    Tests::Completed<DocumentSnapshot> Get(const std::string& path) {
        return Await<DocumentSnapshot>([&](auto done) { _client->GetDocument(path, done); });
    }
    Tests::Completed<WriteAck> Put(const std::string& path, const Json& data) {
        return Await<WriteAck>([&](auto done) { _client->SetDocument(path, data, done); });
    }
    Tests::Completed<WriteAck> Patch(const std::string& path, const Json& updates) {
        return Await<WriteAck>([&](auto done) { _client->UpdateDocument(path, updates, done); });
    }
    Tests::Completed<Json> Call(const std::string& name, const Json& data) {
        return Await<Json>([&](auto done) { _client->CallFunction(name, data, done); });
    }

    BackendTestServer _server;
    std::unique_ptr<BackendClient> _client;
};

TEST_F(DocumentApiTest, WritesReadsAndQueriesDocumentsWithTheirVersions) {
    EXPECT_FALSE(Get("sdkTests/m1").Value().Exists);
    EXPECT_EQ(Put("sdkTests/m1", Json{{"b", 1}, {"a", {{"z", 1}, {"y", 2}}}, {"season", 0}}).Value().Version,
              1);
    EXPECT_EQ(Patch("sdkTests/m1", Json{{"a.y", 3}, {"at", {{"$serverTimestamp", true}}}}).Value().Version,
              2);
    auto read = Get("sdkTests/m1").Value();
    EXPECT_TRUE(read.Exists);
    EXPECT_EQ(read.Version, 2);
    EXPECT_EQ(read.Data.dump(),
              R"({"b":1,"a":{"z":1,"y":3},"season":0,"at":")" + read.Data["at"].get<std::string>() + R"("})")
        << "the written key order is kept and the marker became the commit time";
    EXPECT_EQ(read.Data["at"], read.UpdateTime);

    auto added = Await<WriteAck>([&](auto done) {
        _client->AddDocument("sdkTests", Json{{"season", 1}}, done);
    });
    EXPECT_EQ(added.Value().Id.size(), 20u);
    Put("sdkTests/m2", Json{{"season", 0}, {"rank", 5}}).Value();
    Put("sdkTests/m3", Json{{"season", 0}, {"rank", 9}}).Value();

    DocumentQuery query;
    query.Collection = "sdkTests";
    query.Where.push_back(QueryFilter{"season", 0});
    query.OrderBy.push_back(QueryOrder{"rank", true});
    auto found =
        Await<std::vector<QueryDocument>>([&](auto done) { _client->RunQuery(query, done); }).Value();
    ASSERT_EQ(found.size(), 2u) << "m1 has no rank, the added one another season";
    EXPECT_EQ(found[0].Id, "m3");
    EXPECT_EQ(found[1].Id, "m2");

    EXPECT_TRUE(
        Await<WriteAck>([&](auto done) { _client->DeleteDocument("sdkTests/m1", done); }).Result.Ok());
    auto deleted = Get("sdkTests/m1").Value();
    EXPECT_FALSE(deleted.Exists);
}

TEST_F(DocumentApiTest, FailuresCarryTheServicesStatusAndMessage) {
    auto missing = Patch("sdkTests/none", Json{{"a", 1}});
    EXPECT_TRUE(missing.Failure().IsServiceError());
    EXPECT_EQ(missing.Failure().Status(), "NOT_FOUND");

    auto failed =
        Call("fail", Json{{"status", "PERMISSION_DENIED"}, {"message", "Only the room's creator may start"}});
    EXPECT_EQ(failed.Failure().Status(), "PERMISSION_DENIED");
    EXPECT_EQ(failed.Failure().HttpStatus(), 403);
    EXPECT_STREQ(failed.Failure().what(), "Only the room's creator may start");

    auto unknown = Call("noSuchFunction", Json::object());
    EXPECT_EQ(unknown.Failure().Status(), "NOT_FOUND");
    EXPECT_EQ(Call("echo", Json{{"n", 1}}).Value()["received"], (Json{{"n", 1}}));
}

TEST_F(DocumentApiTest, OutsideTextStaysInsideItsPathSegment) {
    Put("sdkTests/victim", Json{{"secret", true}}).Value();
    for (const char* path :
         {"sdkTests/x?y", "sdkTests/x#y", "sdkTests/x y", "sdkTests/%2E%2E", "sdkTests/.."}) {
        SCOPED_TRACE(path);
        auto read = Get(path);
        EXPECT_EQ(read.Failure().Status(), "INVALID_ARGUMENT");
    }
}

TEST_F(DocumentApiTest, AServerThatIsGoneIsATransportFailureAndAComebackIsServedAgain) {
    Put("sdkTests/a", Json{{"v", 1}}).Value();
    _server.Stop();
    auto unreachable = Get("sdkTests/a");
    EXPECT_FALSE(unreachable.Failure().IsServiceError());
    EXPECT_EQ(unreachable.Failure().Status(), "UNAVAILABLE");
    _server.Start();
    // The connection kept from before the restart is dead; neither kind of request may fail on it.
    EXPECT_EQ(Get("sdkTests/a").Value().Data["v"], 1);
    EXPECT_TRUE(Call("echo", Json::object()).Result.Ok());
    _server.Restart();
    EXPECT_TRUE(Call("echo", Json::object()).Result.Ok()) << "a POST right after a restart";
}

TEST_F(DocumentApiTest, WithTheEmulatorOnFunctionsGoThereAndEverythingElseToTheServer) {
    Tests::BackendTestServer emulator;
    auto settings = _server.Settings();
    settings.UseFunctionsEmulator = true;
    settings.FunctionsEmulatorHost = emulator.Url();
    BackendClient client(settings, std::make_shared<MemoryCredentialStore>());
    const auto user = Await<BackendUserPtr>([&](auto done) { client.SignInAnonymously(done); }).Value();
    auto call = Await<Json>([&](auto done) { client.CallFunction("echo", Json::object(), done); });
    EXPECT_EQ(call.Failure().Status(), "UNAUTHENTICATED") << "the emulator's own users do not include ours";
    EXPECT_EQ(client.Auth().CurrentUser(), user) << "only the token's own server can sign the player out";
    EXPECT_TRUE(
        Await<DocumentSnapshot>([&](auto done) { client.GetDocument("sdkTests/e", done); }).Result.Ok());
    emulator.Stop();
    auto unreachable = Await<Json>([&](auto done) { client.CallFunction("echo", Json::object(), done); });
    EXPECT_NE(std::string(unreachable.Failure().what()).find(emulator.Url()), std::string::npos)
        << unreachable.Failure().what();
}

TEST_F(DocumentApiTest, TheDependencyCheckNeedsCompleteSettingsAndAHealthyServer) {
    auto check = [](BackendClient& client) {
        return Await<DependencyStatus>([&](auto done) { client.CheckDependencies(done); }).Value();
    };
    EXPECT_EQ(check(*_client), DependencyStatus::Available);
    auto settings = _server.Settings();
    settings.ProjectId.clear();
    BackendClient incomplete(settings, std::make_shared<MemoryCredentialStore>());
    EXPECT_EQ(check(incomplete), DependencyStatus::SettingsIncomplete);
    _server.Stop();
    EXPECT_EQ(check(*_client), DependencyStatus::Unreachable);
}

TEST_F(DocumentApiTest, FetchedParametersChangeNothingUntilActivated) {
    auto& config = _client->RemoteConfig();
    EXPECT_TRUE(Await<bool>([&](auto done) { config.Fetch(std::chrono::seconds(0), done); }).Value());
    EXPECT_FALSE(config.GetString("maintenance").has_value());
    EXPECT_TRUE(Await<bool>([&](auto done) { config.Activate(done); }).Value());
    const auto maintenance = config.GetString("maintenance");
    ASSERT_TRUE(maintenance.has_value());
    EXPECT_EQ(Json::parse(*maintenance)["isUnderMaintenance"], false);
    EXPECT_FALSE(Await<bool>([&](auto done) { config.Fetch(std::chrono::seconds(3600), done); }).Value())
        << "a young fetch is reused within its cache lifetime";
}

}  // namespace
}  // namespace Whitmoor::Platform::Backend
