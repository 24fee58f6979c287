#include <gtest/gtest.h>

#include <fstream>

#include "Platform/Backend/BackendSettings.h"
#include "Platform/Backend/ServerAddress.h"
#include "Platform/Backend/UrlPath.h"

namespace Whitmoor::Platform::Backend {
namespace {

struct AddressCase {
    const char* Url;
    bool Tls;
    const char* Host;
    int Port;
    const char* Base;
    const char* Normalised;
};

TEST(ServerAddressTest, ParsesServerAddresses) {
    const AddressCase cases[] = {
        {"http://127.0.0.1:8787", false, "127.0.0.1", 8787, "", "http://127.0.0.1:8787"},
        {"https://Play.Example.org", true, "play.example.org", 443, "", "https://play.example.org"},
        {"HTTPS://example.org:8443/api/", true, "example.org", 8443, "/api", "https://example.org:8443/api"},
        {"http://[::1]:9000", false, "::1", 9000, "", "http://[::1]:9000"},
        {"http://localhost:80", false, "localhost", 80, "", "http://localhost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Url);
        const auto address = ServerAddress::Parse(c.Url);
        EXPECT_EQ(address.Tls(), c.Tls);
        EXPECT_EQ(address.Host(), c.Host);
        EXPECT_EQ(address.Port(), c.Port);
        EXPECT_EQ(address.BasePath(), c.Base);
        EXPECT_EQ(address.Url(), c.Normalised);
    }
}

TEST(ServerAddressTest, RefusesWhatIsNoServerAddress) {
    for (const char* url :
         {"ftp://example.org", "example.org:80", "http://user:secret@example.org", "http://host:0",
          "http://host:70000", "http://host/?x=1", "http://", "http://bad host", "http://[::1"}) {
        SCOPED_TRACE(url);
        EXPECT_THROW(ServerAddress::Parse(url), std::invalid_argument);
    }
}

TEST(UrlPathTest, EverySegmentStaysOneSegment) {
    const std::pair<const char*, const char*> cases[] = {
        {"matches/abc-1_x", "matches/abc-1_x"},
        {"news/pic 1.png", "news/pic%201.png"},
        {"a/b?c=1#d", "a/b%3Fc%3D1%23d"},
        {"../secret", "%2E%2E/secret"},
        {"a/./b", "a/%2E/b"},
        {"caf\xc3\xa9", "caf%C3%A9"},
    };
    for (const auto& [path, encoded] : cases) {
        EXPECT_EQ(EncodePathSegments(path), encoded) << path;
    }
}

class BackendSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        _file = std::filesystem::temp_directory_path() /
                ("whitmoor-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
    }
    void TearDown() override { std::filesystem::remove(_file); }
    void Write(const std::string& text) { std::ofstream(_file) << text; }
    std::filesystem::path _file;
};

TEST_F(BackendSettingsFileTest, ReadsEveryKeyOverTheDefaults) {
    Write(
        R"({"serverUrl":"https://play.example.org","projectId":"p1","storageUrl":"https://cdn.example.org/files/",
              "useFunctionsEmulator":true,"functionsEmulatorHost":"http://127.0.0.1:5001","requestTimeoutMs":2500,
              "reconnectInitialDelayMs":100,"reconnectMaxDelayMs":800,"tlsCaFile":"ca.pem","appVersion":"1.2.3"})");
    BackendSettings settings;
    settings.LoadFile(_file);
    EXPECT_EQ(settings.ServerUrl, "https://play.example.org");
    EXPECT_EQ(settings.ProjectId, "p1");
    EXPECT_TRUE(settings.UseFunctionsEmulator);
    EXPECT_EQ(settings.FunctionsEmulatorHost, "http://127.0.0.1:5001");
    EXPECT_EQ(settings.RequestTimeout, std::chrono::milliseconds(2500));
    EXPECT_EQ(settings.ReconnectInitialDelay, std::chrono::milliseconds(100));
    EXPECT_EQ(settings.ReconnectMaxDelay, std::chrono::milliseconds(800));
    EXPECT_EQ(settings.TlsCaFile, _file.parent_path() / "ca.pem") << "relative to the settings file";
    EXPECT_EQ(settings.AppVersion, "1.2.3");
    EXPECT_TRUE(settings.IsComplete());
    EXPECT_EQ(settings.PublicStorageUri("/news/a b.png"), "https://cdn.example.org/files/p1/news/a%20b.png");
}

TEST_F(BackendSettingsFileTest, NamesTheKeyThatIsWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"serverUrl": 5})", "serverUrl"},
        {R"({"requestTimeoutMs": -1})", "requestTimeoutMs"},
        {R"({"serverURL": "http://x"})", "serverURL"},
        {R"([1, 2])", "JSON object"},
        {R"({"serverUrl": )", "not JSON"},
    };
    for (const auto& [text, named] : cases) {
        Write(text);
        BackendSettings settings;
        try {
            settings.LoadFile(_file);
            ADD_FAILURE() << "accepted " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
        }
    }
}

TEST(BackendSettingsTest, SaysWhatIsMissing) {
    BackendSettings defaults;
    EXPECT_TRUE(defaults.IsComplete()) << "the defaults reach the local server";
    EXPECT_EQ(defaults.PublicStorageUri("news/1.png"),
              "http://127.0.0.1:8787/v1/storage/whitmoor/news/1.png");

    BackendSettings noProject;
    noProject.ProjectId.clear();
    BackendSettings badUrl;
    badUrl.ServerUrl = "tcp://server";
    BackendSettings emulatorWithoutHost;
    emulatorWithoutHost.UseFunctionsEmulator = true;
    for (const auto* settings : {&noProject, &badUrl, &emulatorWithoutHost}) {
        EXPECT_FALSE(settings->IsComplete());
        EXPECT_EQ(settings->Problems().size(), 1u);
    }
}

}  // namespace
}  // namespace Whitmoor::Platform::Backend
