// The server's input checks on their own: field paths and updates, JSON depth, UTF-8, the
// sign-in rate limiter, and the config file.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "Server/Core/ApiError.h"
#include "Server/Core/DocumentData.h"
#include "Server/Core/JsonInput.h"
#include "Server/Core/RateLimiter.h"
#include "Server/Core/ServerConfig.h"
#include "Server/Core/Utf8.h"

namespace Whitmoor::Tests {
namespace {

using Json = nlohmann::ordered_json;
using Server::Core::ApiError;
using Server::Core::DocumentData;
using Server::Core::ErrorStatus;

TEST(DocumentData, AppliesUpdatesLikeTheStores) {
    // A dotted key changes one nested field and leaves its siblings alone, so name stays A, and
    // missing parents such as finalVotes are created. The text comparison also checks the order:
    // ordered_json keeps insertion order, so the new field comes last.
    Json data = Json::parse(R"({"players":{"p1":{"isJoined":false,"name":"A"}},"n":1})");
    Json updated = DocumentData::ApplyUpdates(
        data, Json::parse(R"({"players.p1.isJoined":true,"finalVotes.p2":{"voterId":"p2"}})"));
    EXPECT_EQ(
        updated.dump(),
        R"({"players":{"p1":{"isJoined":true,"name":"A"}},"n":1,"finalVotes":{"p2":{"voterId":"p2"}}})");
    // The field n holds the number 1, so a path that goes below it is refused instead of replacing
    // the number with an object.
    EXPECT_THROW(DocumentData::ApplyUpdates(data, Json::parse(R"({"n.x":1})")), ApiError);
}

TEST(DocumentData, RejectsBadFieldPathsAndKeys) {
    // A path fails on any empty segment, on a space or slash, on a segment that starts with a
    // dollar sign, and on non-ASCII letters.
    for (const char* path : {"", ".", "a.", ".a", "a..b", "a b", "a/b", "$a", "a.$b", "é"}) {
        EXPECT_THROW(DocumentData::SplitFieldPath(path), ApiError) << path;
    }
    EXPECT_EQ(DocumentData::SplitFieldPath("players.abc-1_X.isJoined"),
              (std::vector<std::string>{"players", "abc-1_X", "isJoined"}));
    // Keys that start with a dollar sign are refused at every depth, inside arrays too. The one
    // exception is $serverTimestamp, and only with the value true and with no other key beside it.
    for (const char* data : {R"({"$a":1})", R"({"a":[{"$b":1}]})", R"({"a":{"$serverTimestamp":1}})",
                             R"({"a":{"$serverTimestamp":true,"b":1}})"}) {
        EXPECT_THROW(DocumentData::ValidateData(Json::parse(data)), ApiError) << data;
    }
    EXPECT_NO_THROW(DocumentData::ValidateData(
        Json::parse(R"({"a":{"$serverTimestamp":true},"b":[{"$serverTimestamp":true}]})")));
    // The timestamp marker may stand for a field or an array element, but not for the whole
    // document.
    EXPECT_THROW(DocumentData::ValidateData(Json::parse(R"({"$serverTimestamp":true})")), ApiError);
}

TEST(JsonInput, BoundsNestingWithoutBeingFooledByStrings) {
    // Brackets inside the string do not count, and the escaped quote does not end it. What remains
    // is the object, the array in b and the array inside that: depth 3.
    EXPECT_EQ(Server::Core::JsonInput::NestingDepth(R"({"a":"[[[[{{{{\"[[[","b":[[1]]})"), 3);
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    try {
        Server::Core::JsonInput::Parse(deep);
        FAIL() << "a deep document was accepted";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.Status, ErrorStatus::InvalidArgument);
    }
}

TEST(Utf8, TellsWellFormedTextAndPrintsTheRestSafely) {
    struct Case {
        const char* Name;
        std::string Text;
        bool Valid;
    };
    const std::vector<Case> cases = {
        {"ASCII", "abc", true},
        {"two bytes", "\xc3\xa9", true},
        {"three bytes", "\xe3\x81\x82", true},
        {"four bytes", "\xf0\x9f\x98\x80", true},
        {"a lone continuation", "\x80", false},
        {"an overlong slash", "\xc0\xaf", false},
        {"an overlong three-byte form", "\xe0\x80\xaf", false},
        {"a surrogate", "\xed\xa0\x80", false},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false},
        {"cut short", "\xe3\x81", false},
        {"an invalid lead", "\xff", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Server::Core::Utf8::IsValid(c.Text), c.Valid) << c.Name;
        // Printable has to return valid UTF-8 for every case, including those whose input was
        // already valid.
        EXPECT_TRUE(Server::Core::Utf8::IsValid(Server::Core::Utf8::Printable(c.Text))) << c.Name;
    }
    // The literal is split after \xff because a hex escape takes every hex digit that follows, and
    // b is one. The zero byte is added with an explicit length since a C string would end there.
    // Both the bad byte and the zero byte become a question mark.
    const std::string mixed = std::string("a\xff") + "b" + std::string(1, '\0') + "c\xc3\xa9";
    EXPECT_EQ(Server::Core::Utf8::Printable(mixed), "a?b?c\xc3\xa9");
}

TEST(RateLimiter, LetsABurstThroughThenOneEventPerRefill) {
    using Clock = Server::Core::RateLimiter::Clock;
    Server::Core::RateLimiter limiter(3, 0.5, 2);  // 3 at once, then one every 2 s; 2 addresses kept
    // The limiter is given its time as an argument, so the test moves the clock by adding to start
    // and never sleeps.
    const auto start = Clock::time_point() + std::chrono::hours(1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(limiter.Take("a", start), Clock::duration::zero()) << "event " << i << " is in the burst";
    }
    auto wait = limiter.Take("a", start);
    // The bucket is empty, and at 0.5 events a second a whole one takes 2 s. The lower bound
    // leaves room for rounding.
    EXPECT_GT(wait, std::chrono::milliseconds(1900));
    EXPECT_LE(wait, std::chrono::seconds(2));
    EXPECT_EQ(limiter.Take("b", start), Clock::duration::zero()) << "another address has its own bucket";
    // Two seconds at 0.5 a second refill exactly one event, so this call passes and the next one
    // at the same moment has to wait.
    EXPECT_EQ(limiter.Take("a", start + std::chrono::seconds(2)), Clock::duration::zero()) << "refilled";
    EXPECT_GT(limiter.Take("a", start + std::chrono::seconds(2)), Clock::duration::zero());
    // A third address past the two kept: the full buckets make room for it.
    EXPECT_EQ(limiter.Take("c", start + std::chrono::seconds(10)), Clock::duration::zero());
}

TEST(ServerConfig, ReadsTheFileAndResolvesDefaults) {
    // The process id keeps test runs that go on at the same time out of each other's folder.
    auto folder = std::filesystem::temp_directory_path() / ("whitmoor-config-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream file(folder / "server.json");
        file << R"({"bind":"0.0.0.0","port":9000,"data":"data","projectId":"p1",
                    "parameters":{"maintenance":{"isUnderMaintenance":true,"until":5},"app_version":"{\"latestVersion\":\"1.2\"}"}})";
    }
    Server::Core::ServerConfig config;
    config.LoadFile(folder / "server.json");
    // Must follow LoadFile: the store URL and the storage folder are not in the file and are
    // derived from the data folder that it sets.
    config.ResolveDefaults();
    EXPECT_EQ(config.Bind, "0.0.0.0");
    EXPECT_EQ(config.Port, 9000);
    EXPECT_EQ(config.DataFolder, folder / "data") << "relative paths are read from the file's folder";
    EXPECT_EQ(config.StoreUrl, "sqlite:" + (folder / "data" / "whitmoor.db").string());
    EXPECT_EQ(config.StorageFolder, folder / "data" / "storage");
    // One parameter is written as a JSON object and the other as a string that holds JSON. Both
    // end up as plain JSON text.
    EXPECT_EQ(config.Parameters["maintenance"], R"({"isUnderMaintenance":true,"until":5})")
        << "a JSON value is kept as its text";
    EXPECT_EQ(config.Parameters["app_version"], R"({"latestVersion":"1.2"})");
    {
        std::ofstream file(folder / "limits.json");
        file << R"({"limits":{"signInBurst":5,"maxConnections":100,"historyBytes":65536}})";
    }
    Server::Core::ServerConfig tuned;
    tuned.LoadFile(folder / "limits.json");
    EXPECT_EQ(tuned.Limits.SignInBurst, 5);
    EXPECT_EQ(tuned.Limits.MaxConnections, 100);
    EXPECT_EQ(tuned.Limits.HistoryBytes, 65536u);
    EXPECT_EQ(tuned.Limits.SignInPerMinute, Server::Core::ServerLimits{}.SignInPerMinute)
        << "unset keys keep defaults";

    // The cases cover wrong types, a port above 65535, unknown keys at both levels, a root that is
    // not an object, broken JSON and a burst of zero.
    for (const char* bad : {R"({"port":"80"})", R"({"port":70000})", R"({"unknown":1})", R"([1])",
                            "{not json", R"({"limits":{"signInBurst":0}})", R"({"limits":{"nothing":1}})",
                            R"({"limits":[]})", R"({"limits":{"signInLimitsLoopback":1}})"}) {
        std::ofstream(folder / "bad.json") << bad;
        // A new config for each case, so that nothing read from one bad file can affect the next.
        Server::Core::ServerConfig other;
        EXPECT_THROW(other.LoadFile(folder / "bad.json"), std::runtime_error) << bad;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Whitmoor::Tests
