// The built whitmoor-server as a process: every acknowledged write survives SIGKILL, and SIGTERM
// ends it cleanly.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "Tests/Server/Api/ServerProcess.h"
#include "Tests/Server/Api/TestServer.h"

namespace Whitmoor::Tests {
namespace {

// The writers keep thousands of device records each: far past a player's quota, so it is raised.
std::vector<std::string> ServerArgs(const TestBackend& backend) {
    // Everything lives in the backend's folder, so a second server started with the same backend
    // finds the data of the first. Port 0 lets the system choose a free port, which ServerProcess
    // reads from the server's output.
    const auto config = backend.Folder() / "server.json";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a server reads it.
    std::ofstream(config) << R"({"limits":{"devicesPerPlayer":1000000}})";
    return {"--port", "0", "--data", (backend.Folder() / "data").string(), "--store", backend.StoreUrl(),
            "--config", config.string()};
}

SignedInUser SignIn(TestHttpClient& http) {
    auto response = http.Send("POST", "/v1/auth/anonymous");
    return {response.Body["userId"].get<std::string>(), response.Body["token"].get<std::string>()};
}

class Process : public ::testing::TestWithParam<std::string> {
protected:
    // A skip raised in SetUp keeps the test body from running, so no test here tries to use a
    // database that is not there.
    void SetUp() override {
        if (GetParam() == "postgresql" && !TestBackend::PostgresAvailable()) {
            GTEST_SKIP() << "WHITMOOR_TEST_POSTGRES is not set";
        }
    }
};

// Four writers store devices until the server is killed under them, and each notes an id only
// after its 200 arrived. A second server on the same store must then return every noted id. A
// write that was stored but not acknowledged is not noted, so it is not checked.
TEST_P(Process, EveryAcknowledgedWriteSurvivesAKill) {
    TestBackend backend(GetParam());
    constexpr int Writers = 4;
    std::vector<SignedInUser> users;
    // Each thread appends only to its own inner vector, and the outer one is sized in advance and
    // never grows, so no lock is needed. The main thread reads the lists after the joins.
    std::vector<std::vector<std::string>> acknowledged(Writers);
    {
        ServerProcess server(ServerArgs(backend));
        TestHttpClient http(server.Port());
        for (int i = 0; i < Writers; ++i) {
            users.push_back(SignIn(http));
        }
        std::atomic<int> total{0};
        std::atomic<int> running{Writers};
        auto writeUntilFailure = [&](int i) {
            TestHttpClient own(server.Port());
            for (int k = 0; k < 100000; ++k) {
                // The counter keeps the ids of one writer apart, and the start of the user id
                // keeps the writers apart from each other.
                std::string id = users[i].UserId.substr(0, 8) + "-" + std::to_string(k);
                Json device = {{"id", id}, {"playerId", users[i].UserId}, {"locale", "en"}, {"n", k}};
                try {
                    if (own.SendJson("PUT", "/v1/documents/devices/" + id, {{"data", device}}, users[i].Token)
                            .Status != 200) {
                        return;
                    }
                } catch (const std::exception&) {
                    return;  // the server is gone
                }
                acknowledged[i].push_back(id);
                ++total;
            }
        };
        std::vector<std::thread> threads;
        for (int i = 0; i < Writers; ++i) {
            // The index is captured by value because the loop changes it while the threads are
            // starting.
            threads.emplace_back([&, i] {
                writeUntilFailure(i);
                --running;
            });
        }
        // Waits for 200 acknowledged writes in total. The running count ends the wait if every
        // writer stops early, which would otherwise spin forever.
        while (total < 200 && running > 0) {
            std::this_thread::yield();
        }
        // Noted before the signal, but asserted only after the joins: a failing ASSERT returns
        // from the test, and leaving with joinable threads would abort the process.
        bool killedMidWrite = total >= 200;
        server.Signal(SIGKILL);
        // Wait reports death by a signal as 128 plus its number, so SIGKILL gives 137.
        EXPECT_EQ(server.Wait(), 128 + SIGKILL);
        for (auto& thread : threads) {
            thread.join();
        }
        ASSERT_TRUE(killedMidWrite) << "the writers stopped before the kill";
    }
    ServerProcess restarted(ServerArgs(backend));
    TestHttpClient http(restarted.Port());
    for (int i = 0; i < Writers; ++i) {
        // A writer without any acknowledged write would make the loop below pass without checking
        // anything.
        ASSERT_FALSE(acknowledged[i].empty());
        for (const auto& id : acknowledged[i]) {
            auto read = http.Send("GET", "/v1/documents/devices/" + id, "", users[i].Token);
            ASSERT_EQ(read.Status, 200) << "the writer's token must survive too: " << read.Text;
            ASSERT_EQ(read.Body["exists"], true) << "acknowledged write lost: devices/" << id;
        }
    }
}

TEST_P(Process, SigtermStopsTheServerCleanly) {
    TestBackend backend(GetParam());
    ServerProcess server(ServerArgs(backend));
    TestHttpClient http(server.Port());
    auto user = SignIn(http);
    auto listener = std::make_unique<TestListenClient>(server.Port(), user.Token);
    listener->Listen(1, "news/n1");
    // Makes sure that a live listen is open when the signal arrives, so the shutdown has a
    // connection to close.
    ASSERT_TRUE(listener->NextOp("snapshot"));
    server.Signal(SIGTERM);
    // Zero means that the server ended by itself. Had the signal simply killed it, Wait would
    // return 128 + 15 = 143.
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_FALSE(listener->Next()) << "the listen socket is closed on the way out";
}

TEST_P(Process, AdminCommandsWorkOnTheStoreAndReachTheServer) {
    TestBackend backend(GetParam());
    // Adds the same data folder and store that ServerArgs uses, so the commands work on the
    // server's own store. The first ones run before any server exists, the later ones beside a
    // running server.
    auto args = [&](std::vector<std::string> command) {
        std::vector<std::string> all = {"admin"};
        all.insert(all.end(), command.begin(), command.end());
        for (const auto& arg : {std::string("--data"), (backend.Folder() / "data").string(),
                                std::string("--store"), backend.StoreUrl()}) {
            all.push_back(arg);
        }
        return all;
    };
    EXPECT_EQ(
        ServerProcess::Run(args({"set-parameter", "app_version", R"({"latestVersion":"1.4.1"})"})).first, 0);
    // The refused command must also leave the stored value alone: the config read below still
    // shows 1.4.1.
    EXPECT_EQ(ServerProcess::Run(args({"set-parameter", "app_version", "{broken"})).first, 2)
        << "bad JSON is refused";
    std::filesystem::path picture = backend.Folder() / "pic.svg";
    std::ofstream(picture) << "<svg/>";
    auto posted = ServerProcess::Run(args({"post-news", "--id", "n1", "--title", "en=Hello", "--body",
                                           "en=World", "--picture", picture.string()}));
    ASSERT_EQ(posted.first, 0) << posted.second;
    EXPECT_EQ(posted.second, "n1\n");

    ServerProcess server(ServerArgs(backend));
    TestHttpClient http(server.Port());
    auto config = http.Send("GET", "/v1/config");
    EXPECT_EQ(config.Body["parameters"]["app_version"], R"({"latestVersion":"1.4.1"})");
    auto user = SignIn(http);
    auto news = http.Send("GET", "/v1/documents/news/n1", "", user.Token);
    // The argument en=Hello is split at the equals sign into a language and its text, stored as an
    // object keyed by language.
    EXPECT_EQ(news.Body["data"]["title"], Json({{"en", "Hello"}}));
    EXPECT_EQ(
        http.Send("GET", "/v1/storage/whitmoor/" + news.Body["data"]["imagePath"].get<std::string>()).Text,
        "<svg/>");
    EXPECT_EQ(http.Send("POST", "/v1/crash-reports", R"({"message":"boom"})", user.Token).Status, 200);

    auto reports = ServerProcess::Run(args({"crash-reports", "--limit", "5"}));
    EXPECT_EQ(reports.first, 0);
    // Only the first output line is parsed, as one complete JSON report.
    EXPECT_EQ(Json::parse(reports.second.substr(0, reports.second.find('\n')))["message"], "boom");

    auto listener = std::make_unique<TestListenClient>(server.Port(), user.Token);
    listener->Listen(1, "news/n1");
    // Reading the current state first means that the next snapshot can only come from the
    // post-news command, which runs in a separate process.
    ASSERT_TRUE(listener->NextOp("snapshot"));
    EXPECT_EQ(
        ServerProcess::Run(args({"post-news", "--id", "n1", "--title", "en=Changed", "--body", "en=Body"}))
            .first,
        0);
    auto changed = listener->NextOp("snapshot");
    ASSERT_TRUE(changed);
    EXPECT_EQ((*changed)["data"]["title"]["en"], "Changed") << "an operator's write reaches live listeners";
    auto pushed = ServerProcess::Run(
        args({"push", user.UserId, "--title", "T", "--body", "B", "--message-data", R"({"k":1})"}));
    EXPECT_EQ(pushed.first, 0);
    auto message = listener->NextOp("message");
    ASSERT_TRUE(message);
    EXPECT_EQ((*message)["data"], Json({{"k", 1}}));
}

INSTANTIATE_TEST_SUITE_P(Stores, Process, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace Whitmoor::Tests
