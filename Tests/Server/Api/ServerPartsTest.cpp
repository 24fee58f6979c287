// The server's input checks on their own: field paths and updates, JSON depth, and the config
// file.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "Server/Core/ApiError.h"
#include "Server/Core/DocumentData.h"
#include "Server/Core/JsonInput.h"
#include "Server/Core/ServerConfig.h"

namespace Whitmoor::Tests {
namespace {

using Json = nlohmann::ordered_json;
using Server::Core::ApiError;
using Server::Core::DocumentData;
using Server::Core::ErrorStatus;

TEST(DocumentData, AppliesUpdatesLikeTheStores) {
    Json data = Json::parse(R"({"players":{"p1":{"isJoined":false,"name":"A"}},"n":1})");
    Json updated = DocumentData::ApplyUpdates(
        data, Json::parse(R"({"players.p1.isJoined":true,"finalVotes.p2":{"voterId":"p2"}})"));
    EXPECT_EQ(
        updated.dump(),
        R"({"players":{"p1":{"isJoined":true,"name":"A"}},"n":1,"finalVotes":{"p2":{"voterId":"p2"}}})");
    EXPECT_THROW(DocumentData::ApplyUpdates(data, Json::parse(R"({"n.x":1})")), ApiError);
}

TEST(DocumentData, RejectsBadFieldPathsAndKeys) {
    for (const char* path : {"", ".", "a.", ".a", "a..b", "a b", "a/b", "$a", "a.$b", "é"}) {
        EXPECT_THROW(DocumentData::SplitFieldPath(path), ApiError) << path;
    }
    EXPECT_EQ(DocumentData::SplitFieldPath("players.abc-1_X.isJoined"),
              (std::vector<std::string>{"players", "abc-1_X", "isJoined"}));
    for (const char* data : {R"({"$a":1})", R"({"a":[{"$b":1}]})", R"({"a":{"$serverTimestamp":1}})",
                             R"({"a":{"$serverTimestamp":true,"b":1}})"}) {
        EXPECT_THROW(DocumentData::ValidateData(Json::parse(data)), ApiError) << data;
    }
    EXPECT_NO_THROW(DocumentData::ValidateData(
        Json::parse(R"({"a":{"$serverTimestamp":true},"b":[{"$serverTimestamp":true}]})")));
    EXPECT_THROW(DocumentData::ValidateData(Json::parse(R"({"$serverTimestamp":true})")), ApiError);
}

TEST(JsonInput, BoundsNestingWithoutBeingFooledByStrings) {
    EXPECT_EQ(Server::Core::JsonInput::NestingDepth(R"({"a":"[[[[{{{{\"[[[","b":[[1]]})"), 3);
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    try {
        Server::Core::JsonInput::Parse(deep);
        FAIL() << "a deep document was accepted";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.Status, ErrorStatus::InvalidArgument);
    }
}

TEST(ServerConfig, ReadsTheFileAndResolvesDefaults) {
    auto folder = std::filesystem::temp_directory_path() / ("whitmoor-config-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream file(folder / "server.json");
        file << R"({"bind":"0.0.0.0","port":9000,"data":"data","projectId":"p1",
                    "parameters":{"maintenance":{"isUnderMaintenance":true,"until":5},"app_version":"{\"latestVersion\":\"1.2\"}"}})";
    }
    Server::Core::ServerConfig config;
    config.LoadFile(folder / "server.json");
    config.ResolveDefaults();
    EXPECT_EQ(config.Bind, "0.0.0.0");
    EXPECT_EQ(config.Port, 9000);
    EXPECT_EQ(config.DataFolder, folder / "data") << "relative paths are read from the file's folder";
    EXPECT_EQ(config.StoreUrl, "sqlite:" + (folder / "data" / "whitmoor.db").string());
    EXPECT_EQ(config.StorageFolder, folder / "data" / "storage");
    EXPECT_EQ(config.Parameters["maintenance"], R"({"isUnderMaintenance":true,"until":5})")
        << "a JSON value is kept as its text";
    EXPECT_EQ(config.Parameters["app_version"], R"({"latestVersion":"1.2"})");

    for (const char* bad :
         {R"({"port":"80"})", R"({"port":70000})", R"({"unknown":1})", R"([1])", "{not json"}) {
        std::ofstream(folder / "bad.json") << bad;
        Server::Core::ServerConfig other;
        EXPECT_THROW(other.LoadFile(folder / "bad.json"), std::runtime_error) << bad;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Whitmoor::Tests
