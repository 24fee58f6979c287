// Operator commands on a real SQLite store: parameters, news with pictures, push messages and
// the crash-report listing, and the checks that keep bad input out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Server/Admin/AdminCommands.h"
#include "Server/Core/ApiError.h"
#include "Tests/Server/Api/TestServer.h"

namespace Whitmoor::Tests {
namespace {

namespace fs = std::filesystem;
using Server::Admin::AdminCommands;
using Server::Admin::NewsPost;
using Server::Core::ApiError;

class Admin : public ::testing::Test {
protected:
    // Members are built in the order they are declared, not in the order of this list: the backend
    // supplies the store's address and the storage folder, and the services and commands work on
    // the store. Moving a declaration below can break this.
    Admin()
        : _store(Server::Store::OpenDocumentStore(_backend.StoreUrl())),
          _parameters(*_store, Json{{"maintenance", "{}"}, {"app_version", "{}"}}),
          _messaging(*_store, "whitmoor"),
          _reports(*_store, Server::Core::CrashReportLimits{64 * 1024, 5, 1000}),
          _storage(_backend.Folder() / "storage", "whitmoor"),
          _commands(*_store, _parameters, _messaging, _reports, _storage) {}

    TestBackend _backend;
    std::unique_ptr<Server::Store::IDocumentStore> _store;
    Server::Core::RemoteParameters _parameters;
    Server::Core::PushMessaging _messaging;
    Server::Core::CrashReports _reports;
    Server::Core::StorageFolder _storage;
    AdminCommands _commands;
};

TEST_F(Admin, SetParameterOverridesTheConfigAndChecksTheValue) {
    _commands.SetParameter("maintenance", R"({"isUnderMaintenance":true,"until":1700000000})");
    _commands.SetParameter("app_version", R"({"latestVersion":"1.4"})");
    // Setting a name again replaces its whole value: the "until" of the first call is gone
    // afterwards, and app_version is untouched.
    _commands.SetParameter("maintenance", R"({"isUnderMaintenance":false})");
    EXPECT_EQ(_parameters.All(), Json({{"maintenance", R"({"isUnderMaintenance":false})"},
                                       {"app_version", R"({"latestVersion":"1.4"})"}}));
    EXPECT_THROW(_commands.SetParameter("maintenance", "{not json"), ApiError);
    EXPECT_THROW(_commands.SetParameter("a.b", "1"), ApiError);
    EXPECT_THROW(_commands.SetParameter("", "1"), ApiError);
    // Three accepted calls give version 3. A refused call that still wrote would raise it.
    EXPECT_EQ(_store->Get("_config/parameters").Version, 3) << "refused values change nothing";
}

TEST_F(Admin, PostNewsWritesTheItemAndPublishesItsPicture) {
    // The upper-case extension is deliberate: the published path must end in .png and the type
    // must be image/png. The bytes are no real picture, so the extension is what decides.
    fs::path picture = _backend.Folder() / "banner.PNG";
    std::ofstream(picture, std::ios::binary) << "png-bytes";
    NewsPost post;
    post.Id = "n1";
    post.Titles = {{"en", "Season 4"}, {"ja", "シーズン4"}};
    post.Bodies = {{"en", "<b>New</b> maps"}, {"ja", "新マップ"}};
    post.Picture = picture;
    EXPECT_EQ(_commands.PostNews(post), "n1");
    auto doc = _store->Get("news/n1");
    ASSERT_TRUE(doc.Exists);
    std::vector<std::string> keys;
    for (const auto& [key, value] : doc.Data.items())
        keys.push_back(key);
    // The order of the fields is compared as well, not just their presence.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "imagePath", "updatedAt", "title", "body"}));
    EXPECT_EQ(doc.Data["imagePath"], "news/n1.png");
    // The item's time must equal the store's own update time, so both have to come from the same
    // write.
    EXPECT_EQ(doc.Data["updatedAt"], doc.UpdateTime);
    EXPECT_EQ(doc.Data["title"]["ja"], "シーズン4");
    EXPECT_EQ(_storage.Read("whitmoor", "news/n1.png").Bytes, "png-bytes");
    EXPECT_EQ(_storage.Read("whitmoor", "news/n1.png").ContentType, "image/png");

    struct Case {
        const char* Name;
        NewsPost Post;
    };
    NewsPost noTitle;
    NewsPost missingBody;
    missingBody.Titles = {{"en", "a"}, {"ja", "b"}};
    missingBody.Bodies = {{"en", "a"}};
    NewsPost badCode;
    // Title and body use the same malformed code, so the two match and only the code itself can be
    // the reason for refusal.
    badCode.Titles = {{"e n", "a"}};
    badCode.Bodies = {{"e n", "a"}};
    NewsPost badPicture;
    badPicture.Titles = {{"en", "a"}};
    badPicture.Bodies = {{"en", "a"}};
    badPicture.Picture = _backend.Folder() / "script.sh";
    std::ofstream(*badPicture.Picture) << "#!";
    // Copied for its complete title and body; with the picture removed, the id is all that is
    // wrong.
    NewsPost badId = badPicture;
    badId.Picture.reset();
    badId.Id = "../x";
    for (const auto& c :
         {Case{"no title", noTitle}, Case{"a title without a body", missingBody},
          Case{"bad language code", badCode}, Case{"not a picture", badPicture}, Case{"bad id", badId}}) {
        EXPECT_THROW(_commands.PostNews(c.Post), ApiError) << c.Name;
    }
    Server::Store::Query all;
    all.Collection = "news";
    // Still just n1: a refused post must leave no item behind.
    EXPECT_EQ(_store->RunQuery(all).size(), 1u);
    // Only the first equals sign splits, so a text may contain more of them.
    EXPECT_EQ(AdminCommands::SplitLanguageText("ja=a=b"), (std::pair<std::string, std::string>{"ja", "a=b"}));
    EXPECT_THROW(AdminCommands::SplitLanguageText("no-equals"), ApiError);
}

TEST_F(Admin, PushStoresAMessageForThePlayer) {
    // The returned id is the document's name in _messages, where the stored message can be found
    // again.
    std::string id = _commands.Push("p1", {{"title", "Hi"}, {"body", "There"}});
    auto doc = _store->Get("_messages/" + id);
    ASSERT_TRUE(doc.Exists);
    EXPECT_EQ(doc.Data["playerId"], "p1");
    EXPECT_EQ(Server::Core::PushMessaging::Recipient(doc), "p1");
    EXPECT_EQ(Json::parse(Server::Core::PushMessaging::SocketText(doc))["title"], "Hi");
    // Refused in turn: a slash in the player id, a title that is not a text, and data that is a
    // bare number.
    EXPECT_THROW(_commands.Push("p/1", {{"title", "a"}, {"body", "b"}}), ApiError);
    EXPECT_THROW(_commands.Push("p1", {{"title", 1}, {"body", "b"}}), ApiError);
    EXPECT_THROW(_commands.Push("p1", {{"title", "a"}, {"body", "b"}, {"data", 3}}), ApiError);
}

TEST_F(Admin, CrashReportsKeepOnlyTheNewestInBoundedSlots) {
    // Twelve reports go into five slots, so reports 7 to 11 remain. The listing runs from the
    // newest, and asking for three gives 11, 10 and 9.
    for (int i = 0; i < 12; ++i) {
        _reports.Record("u1", {{"message", "report " + std::to_string(i)}, {"extra", "ignored"}});
    }
    auto newest = _commands.CrashReports(3);
    ASSERT_EQ(newest.size(), 3u);
    EXPECT_EQ(newest[0]["message"], "report 11");
    EXPECT_EQ(newest[2]["message"], "report 9");
    // Fields the report format does not know are dropped when it is recorded.
    EXPECT_FALSE(newest[0].contains("extra"));
    EXPECT_EQ(_commands.CrashReports(100).size(), 5u) << "no more than the slots are ever stored";
    EXPECT_THROW(_commands.CrashReports(0), ApiError);
}

}  // namespace
}  // namespace Whitmoor::Tests
