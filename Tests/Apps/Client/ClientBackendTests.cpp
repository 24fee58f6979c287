// The client's own way to a backend: the local server it starts for itself, the stored anonymous
// player coming back on the next start, and clear messages when no server answers.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "Apps/whitmoor/ClientBackend.h"
#include "Apps/whitmoor/CredentialFile.h"
#include "Apps/whitmoor/LocalServer.h"
#include "Platform/Rx/MainThreadScheduler.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace {

using Whitmoor::Apps::Client::ClientBackend;
using Whitmoor::Apps::Client::CredentialFile;
using Whitmoor::Apps::Client::LocalServer;
using Whitmoor::Platform::Engine::Testing::TempFolder;

// Points the environment at the server binary the build supplies, and removes the variable after
// each test, including the one that replaces it. The scheduler is a shared instance, while the
// data folder is new for each test.
class ClientBackendTest : public ::testing::Test {
protected:
    ClientBackendTest() { ::setenv("WHITMOOR_SERVER_BINARY", WHITMOOR_SERVER_BINARY, 1); }
    ~ClientBackendTest() override { ::unsetenv("WHITMOOR_SERVER_BINARY"); }

    TempFolder _data;
    Whitmoor::Platform::Rx::MainThreadScheduler& _main =
        Whitmoor::Platform::Rx::MainThreadScheduler::Instance();
};

TEST_F(ClientBackendTest, StartsALocalServerAndTheSamePlayerReturnsOnTheNextStart) {
    std::string firstId;
    {
        // No address is given, so the backend starts a server itself. The inner block destroys
        // this backend before the second one opens the same folder.
        ClientBackend backend(std::nullopt, _data.Path());
        backend.Connect(_main);
        firstId = backend.PlayerId();
        EXPECT_FALSE(firstId.empty());
        EXPECT_FALSE(backend.PlayerName().empty()) << "the profile lookup should give the player a name";
        // rfind with position 0 tests for a prefix; the port that follows is left open.
        EXPECT_EQ(backend.ServerUrl().rfind("http://127.0.0.1:", 0), 0U) << backend.ServerUrl();
    }
    EXPECT_TRUE(std::filesystem::exists(_data.Path() / "whitmoor.db"))
        << "the local server keeps its store there";
    struct stat info {};
    // Must stop the test on failure: info would stay zeroed and the permission check below would
    // pass.
    ASSERT_EQ(::stat((_data.Path() / CredentialFile::FileName).c_str(), &info), 0);
    // The mask covers the group and other bits: mode 0600 gives 0, while 0644 gives 044 and fails.
    EXPECT_EQ(info.st_mode & 0077, 0U) << "the stored token must be readable by the user alone";

    // A new local server on another port, the same store: the same player.
    ClientBackend again(std::nullopt, _data.Path());
    again.Connect(_main);
    EXPECT_EQ(again.PlayerId(), firstId);
}

TEST_F(ClientBackendTest, NoServerAnsweringIsAClearError) {
    try {
        // Construction and Connect are both inside the try, so the error may come from either; its
        // text must name the address.
        ClientBackend backend(std::string("http://127.0.0.1:1"), _data.Path());
        backend.Connect(_main, std::chrono::seconds(5));
        FAIL() << "connected to a port nobody listens on";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("http://127.0.0.1:1"), std::string::npos) << error.what();
    }
}

TEST_F(ClientBackendTest, AServerThatCannotStartIsAClearError) {
    ::setenv("WHITMOOR_SERVER_BINARY", "/bin/false", 1);
    try {
        // /bin/false exits at once with a failure status, so the server never comes up.
        LocalServer server(LocalServer::Options{"/bin/false", _data.Path(), std::chrono::seconds(5)});
        FAIL() << "a server that exits at once was taken as started";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("did not start"), std::string::npos) << error.what();
    }
}

}  // namespace
