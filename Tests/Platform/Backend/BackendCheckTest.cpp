#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "Apps/whitmoor-cli/CliCommands.h"
#include "Tests/Platform/Backend/BackendTestServer.h"

namespace Whitmoor::Tests {
namespace {

using ::testing::HasSubstr;

struct CheckRun {
    int Code = -1;
    std::string Out;
    std::string Err;
};

CheckRun RunCheck(const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    Apps::Cli::CliEnvironment env(in, out, err);
    CheckRun run;
    run.Code = Apps::Cli::RunCli(args, env);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

TEST(BackendCheckTest, SignsInWritesListensThroughACutSocketAndCallsAFunction) {
    BackendTestServer server;
    // The default document is the player's own device record, which the server's own rules allow.
    const auto run =
        RunCheck({"backend-check", "--server", server.Url(), "--function", "echo", "--data", R"({"n":1})"});
    EXPECT_EQ(run.Code, 0) << run.Out << run.Err;
    std::smatch user;
    ASSERT_TRUE(std::regex_search(run.Out, user, std::regex("anonymous user ([0-9a-f]{32})"))) << run.Out;
    EXPECT_THAT(run.Out, HasSubstr("health      ok"));
    EXPECT_THAT(run.Out, HasSubstr("devices/check-" + user[1].str() + " version 1"));
    EXPECT_THAT(run.Out, HasSubstr("locale=ja version 2"));
    EXPECT_THAT(run.Out, HasSubstr("v3 "));
    EXPECT_THAT(run.Out, HasSubstr("(after the cut socket reconnected)"));
    EXPECT_THAT(run.Out, HasSubstr("versions    0, 1, 2, 3")) << "no version lost or repeated";
    EXPECT_THAT(run.Out, HasSubstr(R"(echo -> {"callerId":")" + user[1].str()));
    EXPECT_THAT(run.Out, HasSubstr("maintenance = {"));
    EXPECT_THAT(run.Out, HasSubstr("push token received (64 characters, not shown)"));
    EXPECT_FALSE(std::regex_search(run.Out, std::regex("[0-9a-f]{64}"))) << "no secret is printed";
}

TEST(BackendCheckTest, SaysWhichStepFailed) {
    BackendTestServer server;
    const auto failed = RunCheck({"backend-check", "--server", server.Url(), "--function", "fail", "--data",
                                  R"({"status":"NOT_FOUND","message":"No such room"})"});
    EXPECT_EQ(failed.Code, 1);
    EXPECT_THAT(failed.Out, HasSubstr("FAILED: fail -> NOT_FOUND: No such room"));
    EXPECT_THAT(failed.Out, HasSubstr("versions    0, 1, 2, 3")) << "the other steps still ran";

    server.Stop();
    const auto down = RunCheck({"backend-check", "--server", server.Url(), "--timeout-ms", "2000"});
    EXPECT_EQ(down.Code, 1);
    EXPECT_THAT(down.Out, HasSubstr("health      FAILED: Unreachable"));
    EXPECT_EQ(RunCheck({"backend-check", "--server", "ftp://nowhere"}).Code, 2);
}

}  // namespace
}  // namespace Whitmoor::Tests
