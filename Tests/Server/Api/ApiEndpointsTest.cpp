// The HTTP endpoints over a real socket: sign-in, documents, queries, functions, parameters,
// storage, crash reports, messaging tokens and the errors each answers with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "Server/Core/Hashing.h"
#include "Tests/Server/Api/ApiTestSupport.h"

namespace Whitmoor::Tests {
namespace {

namespace fs = std::filesystem;

// Runs a real server for each test and store kind, sends it HTTP requests and compares the
// answers, in places reading the store directly as well. ApiFixture::SetUp builds the backend and
// then the server; the config passes through Adjust, and the server through Prepare, which adds
// the scratch rules and the functions echo, refuse and crash. Most tests then sign in and send the
// token they get with their requests. Expected versions and counts start from an empty store, so
// the tests depend on getting a new backend and server every time. PostgreSQL runs are skipped
// when that database is not available.
class ApiEndpoints : public ApiFixture {
protected:
    // Reached through the lambda that SetUp hands to TestServer; a test body runs too late to set
    // these, as the server is already built by then. The parameter's value is itself JSON text
    // held in a string, so the parameters test compares it as a string and not as an object.
    void Adjust(Server::Core::ServerConfig& config) override {
        config.Parameters["maintenance"] = R"({"isUnderMaintenance":true,"until":1700000000})";
        // The parameters and crash report tests repeat this text in the X-Whitmoor-Admin-Key
        // header, so it has to change in all three places together.
        config.AdminKey = "an-admin-key-for-tests-only";
    }
};

// Checks the form only: UTC with exactly six fractional digits, such as
// 2026-01-02T03:04:05.000006Z. regex_match has to cover the whole string, so a time without the
// fraction or with trailing text fails. The type is tested first because get<std::string>() throws
// on a null or a number.
bool IsTimestamp(const Json& value) {
    static const std::regex form(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z)");
    return value.is_string() && std::regex_match(value.get<std::string>(), form);
}

TEST_P(ApiEndpoints, SignInMakesDistinctUsersAndStoresOnlyATokenHash) {
    auto first = Server().SignIn();
    auto second = Server().SignIn();
    static const std::regex hex32("[0-9a-f]{32}");
    EXPECT_TRUE(std::regex_match(first.UserId, hex32)) << first.UserId;
    EXPECT_NE(first.UserId, second.UserId);
    EXPECT_NE(first.Token, second.Token);
    // Each token has to lead back to its own user: a server that mixed up the two sessions would
    // pass the checks above and fail here.
    EXPECT_EQ(Http().Send("GET", "/v1/auth/me", "", first.Token).Body, Json({{"userId", first.UserId}}));
    EXPECT_EQ(Http().Send("GET", "/v1/auth/me", "", second.Token).Body, Json({{"userId", second.UserId}}));

    auto& store = Server().Server().Store();
    // The token's record is found under the SHA-256 of the token in hex, and nothing is found
    // under the token itself. Changing how tokens are keyed means changing this lookup too.
    EXPECT_TRUE(store.Get("_tokens/" + Server::Core::Hashing::Sha256Hex(first.Token)).Exists);
    EXPECT_FALSE(store.Get("_tokens/" + first.Token).Exists);
    // With SQLite the data is in a file that can be scanned as raw bytes. This reaches further
    // than the two lookups above, as it would also find the token inside a field of some other
    // record.
    if (GetParam() == "sqlite") {
        std::ifstream file(Backend().Folder() / "whitmoor.db", std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        EXPECT_EQ(bytes.str().find(first.Token), std::string::npos)
            << "the token itself reached the database";
    }
}

TEST_P(ApiEndpoints, EveryEndpointButHealthConfigAndStorageNeedsAValidToken) {
    struct Case {
        const char* Method;
        const char* Target;
    };
    // The body sent is "{}", which a signed-in PUT gets a 400 for in the bad input test. A 401
    // here therefore shows that the token is judged before the body.
    const Case needToken[] = {{"GET", "/v1/auth/me"},
                              {"GET", "/v1/documents/news/a"},
                              {"PUT", "/v1/documents/scratch/a"},
                              {"PATCH", "/v1/documents/scratch/a"},
                              {"DELETE", "/v1/documents/scratch/a"},
                              {"POST", "/v1/documents/scratch"},
                              {"POST", "/v1/query"},
                              {"POST", "/v1/functions/echo"},
                              {"POST", "/v1/crash-reports"},
                              {"POST", "/v1/messaging/token"}};
    // This is 64 hex digits that no sign-in gave out. Together with an empty token and one that is
    // not hex, it makes a failed lookup, a missing token and a malformed one all give the same
    // answer.
    const std::string wrongToken(64, 'a');
    for (const auto& c : needToken) {
        for (const std::string& token : {std::string(), wrongToken, std::string("not-hex")}) {
            auto response = Http().Send(c.Method, c.Target, "{}", token);
            EXPECT_EQ(response.Status, 401) << c.Method << " " << c.Target << " with token '" << token << "'";
            EXPECT_EQ(response.ErrorStatus(), "UNAUTHENTICATED") << c.Target;
        }
    }
    EXPECT_EQ(Http().Send("GET", "/v1/health").Body, Json({{"status", "ok"}, {"store", GetParam()}}));
    EXPECT_EQ(Http().Send("GET", "/v1/config").Status, 200);
    // A 404 and not a 401: the request got as far as looking for the file without a token.
    EXPECT_EQ(Http().Send("GET", "/v1/storage/whitmoor/none.png").Status, 404);
}

TEST_P(ApiEndpoints, DocumentsKeepKeyOrderVersionsAndServerTimestamps) {
    auto user = Server().SignIn();
    auto& http = Http();
    // Reading a document that is not there gives a body with just the exists flag, not an error
    // body; the read after the delete below expects the same.
    EXPECT_EQ(http.Send("GET", "/v1/documents/scratch/d", "", user.Token).Body, Json({{"exists", false}}));

    auto put = http.Send("PUT", "/v1/documents/scratch/d", R"({"data":{"z":1,"a":{"y":2,"b":3},"m":"x"}})",
                         user.Token);
    ASSERT_EQ(put.Status, 200) << put.Text;
    EXPECT_EQ(put.Body["version"], 1);
    EXPECT_TRUE(IsTimestamp(put.Body["updateTime"])) << put.Text;

    auto read = http.Send("GET", "/v1/documents/scratch/d", "", user.Token);
    // Comparing the dumped text makes key order count. The keys go z, a, m, so a store that sorted
    // them would return a, m, z and fail.
    EXPECT_EQ(read.Body["data"].dump(), R"({"z":1,"a":{"y":2,"b":3},"m":"x"})") << "key order must survive";
    EXPECT_EQ(read.Body["version"], 1);

    // Dots in an update's key step into maps. "a.b" changes one entry, so a.y must still be 2
    // afterwards, while neither n nor n.o exists before this patch. The marker takes the place of
    // a plain value and here replaces the string "x".
    auto patch =
        http.Send("PATCH", "/v1/documents/scratch/d",
                  R"({"updates":{"a.b":30,"n.o.p":true,"m":{"$serverTimestamp":true}}})", user.Token);
    ASSERT_EQ(patch.Status, 200) << patch.Text;
    EXPECT_EQ(patch.Body["version"], 2);
    read = http.Send("GET", "/v1/documents/scratch/d", "", user.Token);
    EXPECT_EQ(read.Body["data"]["a"], Json({{"y", 2}, {"b", 30}}));
    EXPECT_EQ(read.Body["data"]["n"], Json({{"o", {{"p", true}}}})) << "intermediate maps are made";
    EXPECT_EQ(read.Body["data"]["m"], patch.Body["updateTime"]) << "the marker becomes the commit time";

    auto whole = http.Send("PUT", "/v1/documents/scratch/d", R"({"data":{"only":1}})", user.Token);
    EXPECT_EQ(whole.Body["version"], 3);
    EXPECT_EQ(http.Send("GET", "/v1/documents/scratch/d", "", user.Token).Body["data"], Json({{"only", 1}}))
        << "a set replaces, it does not merge";

    // A delete takes a version like any other write: the put was 1, the patch 2, the second put 3,
    // and this is 4.
    auto removed = http.Send("DELETE", "/v1/documents/scratch/d", "", user.Token);
    EXPECT_EQ(removed.Body["version"], 4);
    EXPECT_EQ(http.Send("GET", "/v1/documents/scratch/d", "", user.Token).Body, Json({{"exists", false}}));
    // An update needs a document to change, whereas the first PUT above created one from nothing.
    auto missing = http.Send("PATCH", "/v1/documents/scratch/d", R"({"updates":{"a":1}})", user.Token);
    EXPECT_EQ(missing.Status, 404);
    EXPECT_EQ(missing.ErrorStatus(), "NOT_FOUND");

    // scratch/d has just been deleted, yet a document can still be added beneath it. The path has
    // three segments and so names a collection, for which the server picks the document's id.
    auto added = http.Send("POST", "/v1/documents/scratch/d/sub", R"({"data":{"k":1}})", user.Token);
    ASSERT_EQ(added.Status, 200) << added.Text;
    std::string id = added.Body["id"].get<std::string>();
    EXPECT_TRUE(std::regex_match(id, std::regex("[A-Za-z0-9]{20}"))) << id;
    EXPECT_EQ(http.Send("GET", "/v1/documents/scratch/d/sub/" + id, "", user.Token).Body["data"],
              Json({{"k", 1}}));
}

TEST_P(ApiEndpoints, QueriesFilterOrderAndLimit) {
    auto user = Server().SignIn();
    // These become q0 to q3. In the first query the filter on kind drops q2 and the filter on m.s
    // drops q1, which leaves q3 (n 7) before q0 (n 2) in descending order.
    const Json docs[] = {{{"kind", "a"}, {"n", 2}, {"m", {{"s", 1}}}},
                         {{"kind", "a"}, {"n", 5}, {"m", {{"s", 2}}}},
                         {{"kind", "b"}, {"n", 9}, {"m", {{"s", 1}}}},
                         {{"kind", "a"}, {"n", 7}, {"m", {{"s", 1}}}}};
    int i = 0;
    for (const auto& data : docs) {
        ASSERT_EQ(Http()
                      .SendJson("PUT", "/v1/documents/scratch/q" + std::to_string(i++), {{"data", data}},
                                user.Token)
                      .Status,
                  200);
    }
    ASSERT_EQ(Http()
                  .SendJson("PUT", "/v1/documents/scratch/q0/sub/x", {{"data", {{"kind", "a"}}}}, user.Token)
                  .Status,
              200);
    // Keeps the ids in the order of the response, so the comparisons below check order as well as
    // membership.
    auto ids = [](const TestResponse& response) {
        std::vector<std::string> found;
        for (const auto& doc : response.Body["documents"]) {
            found.push_back(doc["id"].get<std::string>());
        }
        return found;
    };
    auto query = Http().SendJson("POST", "/v1/query",
                                 {{"collection", "scratch"},
                                  {"where",
                                   {{{"field", "kind"}, {"op", "=="}, {"value", "a"}},
                                    {{"field", "m.s"}, {"op", "=="}, {"value", 1}}}},
                                  {"orderBy", {{{"field", "n"}, {"direction", "desc"}}}}},
                                 user.Token);
    ASSERT_EQ(query.Status, 200) << query.Text;
    EXPECT_EQ(ids(query), (std::vector<std::string>{"q3", "q0"}))
        << "dotted filter, descending order, no sub-collection";
    const auto& first = query.Body["documents"][0];
    EXPECT_EQ(first["data"]["n"], 7);
    EXPECT_TRUE(IsTimestamp(first["updateTime"]));

    // With no direction given the order is ascending: n runs 2, 5, 7, 9 and the limit of 2 keeps
    // q0 and q1.
    auto limited = Http().SendJson("POST", "/v1/query",
                                   {{"collection", "scratch"}, {"orderBy", {{{"field", "n"}}}}, {"limit", 2}},
                                   user.Token);
    EXPECT_EQ(ids(limited), (std::vector<std::string>{"q0", "q1"}));
    // The caller holds a valid token, so a collection closed to them answers 403, not the 401 that
    // a missing token gets.
    EXPECT_EQ(Http().SendJson("POST", "/v1/query", {{"collection", "_tokens"}}, user.Token).Status, 403);
    EXPECT_EQ(Http().SendJson("POST", "/v1/query", {{"collection", "players"}}, user.Token).Status, 403);
}

TEST_P(ApiEndpoints, FunctionsGetTheCallerFromTheTokenAndReportHandlerFailures) {
    auto user = Server().SignIn();
    // The forged userId sits in the data, and echo returns it there untouched. The caller comes
    // from call.CallerId, which has to be the signed-in user whatever the body claims.
    auto echo =
        Http().Send("POST", "/v1/functions/echo", R"({"data":{"season":3,"userId":"forged"}})", user.Token);
    ASSERT_EQ(echo.Status, 200) << echo.Text;
    EXPECT_EQ(echo.Body,
              Json({{"result", {{"caller", user.UserId}, {"data", {{"season", 3}, {"userId", "forged"}}}}}}));

    struct Case {
        const char* Name;
        int Http;
        const char* Status;
        const char* Message;
    };
    // "missing" is registered nowhere. "refuse" throws an ApiError, whose status and message reach
    // the client as they are. "crash" throws a std::runtime_error with a text of its own, which
    // must not come through: the whole body is compared, so an extra member carrying it would fail
    // too.
    const Case cases[] = {{"missing", 404, "NOT_FOUND", "Function missing not found"},
                          {"refuse", 412, "FAILED_PRECONDITION", "The room is full"},
                          {"crash", 500, "INTERNAL", "Internal error"}};
    for (const auto& c : cases) {
        auto response =
            Http().Send("POST", std::string("/v1/functions/") + c.Name, R"({"data":{}})", user.Token);
        EXPECT_EQ(response.Status, c.Http) << c.Name;
        EXPECT_EQ(response.Body, Json({{"error", {{"status", c.Status}, {"message", c.Message}}}})) << c.Name;
    }
}

TEST_P(ApiEndpoints, ParametersComeFromTheConfigAndChangeWhileRunning) {
    auto config = Http().Send("GET", "/v1/config");
    ASSERT_EQ(config.Status, 200);
    EXPECT_EQ(config.Body["parameters"]["maintenance"], R"({"isUnderMaintenance":true,"until":1700000000})");
    // Adjust does not set app_version, so it has to be present without that. Its value is JSON
    // text as well, hence the second parse.
    EXPECT_EQ(Json::parse(config.Body["parameters"]["app_version"].get<std::string>())["latestVersion"],
              "0.0.0");

    auto key = std::string("an-admin-key-for-tests-only");
    // The value sent here is valid, so the 403 can only be about the key. The next request turns
    // this round: the right key with a value that is not JSON, which gives 400.
    auto refused = Http().Send("POST", "/v1/admin/parameters", R"({"name":"maintenance","value":"{}"})", "",
                               {{"X-Whitmoor-Admin-Key", "wrong-key-wrong-key"}});
    EXPECT_EQ(refused.Status, 403);
    auto invalid =
        Http().Send("POST", "/v1/admin/parameters", R"({"name":"maintenance","value":"{not json"})", "",
                    {{"X-Whitmoor-Admin-Key", key}});
    EXPECT_EQ(invalid.Status, 400);
    auto set = Http().Send("POST", "/v1/admin/parameters",
                           R"({"name":"maintenance","value":"{\"isUnderMaintenance\":false}"})", "",
                           {{"X-Whitmoor-Admin-Key", key}});
    ASSERT_EQ(set.Status, 200) << set.Text;
    // The same server is asked again without a restart, so the new value has to be visible to the
    // very next read.
    config = Http().Send("GET", "/v1/config");
    EXPECT_EQ(config.Body["parameters"]["maintenance"], R"({"isUnderMaintenance":false})");
    // Sorting by name would put app_version first, and removing and adding the changed parameter
    // again would put it last. It has to keep its place.
    EXPECT_EQ(config.Body["parameters"].begin().key(), "maintenance") << "the config's order is kept";
}

TEST_P(ApiEndpoints, StorageServesFilesWithTheirTypesAndNothingOutsideTheFolder) {
    fs::path storage = Backend().Folder() / "storage";
    fs::create_directories(storage / "news");
    auto write = [](const fs::path& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    };
    write(storage / "news" / "a.png", "PNG");
    write(storage / "news" / "b.jpg", "JPG");
    write(storage / "c.svg", "<svg/>");
    write(storage / "d.json", "{}");
    write(Backend().Folder() / "secret.txt", "secret");
    // Both links lie inside the storage folder but lead out of it: one to a file, the other to the
    // backend's own folder. The requests through them below expect 404, as if nothing were there.
    fs::create_symlink(Backend().Folder() / "secret.txt", storage / "link.png");
    fs::create_directory_symlink(Backend().Folder(), storage / "up");

    struct Served {
        const char* Path;
        const char* Type;
        const char* Bytes;
    };
    // In the last row %2F decodes to a slash, so it names the same file as the first row. An
    // encoded slash is not refused for itself.
    for (const auto& c :
         {Served{"news/a.png", "image/png", "PNG"}, Served{"news/b.jpg", "image/jpeg", "JPG"},
          Served{"c.svg", "image/svg+xml", "<svg/>"}, Served{"d.json", "application/json", "{}"},
          Served{"news%2Fa.png", "image/png", "PNG"}}) {
        auto response = Http().Send("GET", std::string("/v1/storage/whitmoor/") + c.Path);
        EXPECT_EQ(response.Status, 200) << c.Path;
        EXPECT_EQ(response.ContentType, c.Type) << c.Path;
        EXPECT_EQ(response.Text, c.Bytes) << c.Path;
    }
    struct Refused {
        const char* Target;
        int Status;
    };
    // 400 is for paths refused by their form, 404 for well-formed ones that lead to nothing that
    // may be served, such as a link out, a folder or a missing file. Decoded, %2e is a dot, %5c a
    // backslash and %00 a NUL; %252e decodes once to %2e, which must not pass as an ordinary name
    // either.
    for (const auto& c :
         {Refused{"/v1/storage/whitmoor/../secret.txt", 400},
          Refused{"/v1/storage/whitmoor/%2e%2e/secret.txt", 400},
          Refused{"/v1/storage/whitmoor/news/..%2f..%2fsecret.txt", 400},
          Refused{"/v1/storage/whitmoor/%2fetc%2fpasswd", 400},
          Refused{"/v1/storage/whitmoor//etc/passwd", 400},
          Refused{"/v1/storage/whitmoor/news%5c..%5csecret.txt", 400},
          Refused{"/v1/storage/whitmoor/%252e%252e/secret.txt", 400},
          Refused{"/v1/storage/whitmoor/.hidden", 400},
          Refused{"/v1/storage/whitmoor/news/a.png%00.txt", 400},
          Refused{"/v1/storage/whitmoor/link.png", 404}, Refused{"/v1/storage/whitmoor/up/secret.txt", 404},
          Refused{"/v1/storage/other/news/a.png", 404}, Refused{"/v1/storage/whitmoor/news/missing.png", 404},
          Refused{"/v1/storage/whitmoor/news", 404}}) {
        auto response = Http().Send("GET", c.Target);
        EXPECT_EQ(response.Status, c.Status) << c.Target << ": " << response.Text;
        // The word is the outside file's content and also part of several targets, so this catches
        // both leaked bytes and an error text that repeats the path.
        EXPECT_EQ(response.Text.find("secret"), std::string::npos) << c.Target;
    }
}

TEST_P(ApiEndpoints, CrashReportsAreBoundedInSizeAndRate) {
    auto user = Server().SignIn();
    EXPECT_EQ(Http()
                  .Send("POST", "/v1/crash-reports",
                        R"({"message":"boom","stackTrace":"at X","platform":"android"})", user.Token)
                  .Status,
              200);
    // A message is required and has to be a string: a stack trace alone gets 400, and so does the
    // number 7 below.
    EXPECT_EQ(Http().Send("POST", "/v1/crash-reports", R"({"stackTrace":"no message"})", user.Token).Status,
              400);
    EXPECT_EQ(Http().Send("POST", "/v1/crash-reports", R"({"message":7})", user.Token).Status, 400);
    // That is 71,680 characters, well below the sizes refused for documents in the bad input test,
    // so crash reports have a smaller limit of their own.
    Json huge = {{"message", std::string(70 * 1024, 'x')}};
    EXPECT_EQ(Http().SendJson("POST", "/v1/crash-reports", huge, user.Token).Status, 413);
    // Starts at 1 for the first report. The three refused ones must not use up the allowance: 59
    // more are accepted, which makes 60, and the next gets 429. The bound of 1000 ends the loop if
    // no limit ever applies.
    int accepted = 1;
    int status = 200;
    while (status == 200 && accepted < 1000) {
        status = Http().Send("POST", "/v1/crash-reports", R"({"message":"again"})", user.Token).Status;
        accepted += status == 200 ? 1 : 0;
    }
    EXPECT_EQ(status, 429);
    EXPECT_EQ(accepted, 60) << "reports a user may send in an hour";

    auto listed = Http().Send("GET", "/v1/admin/crash-reports?limit=3", "", "",
                              {{"X-Whitmoor-Admin-Key", "an-admin-key-for-tests-only"}});
    ASSERT_EQ(listed.Status, 200) << listed.Text;
    ASSERT_EQ(listed.Body["reports"].size(), 3u);
    // The newest report comes first: the last one accepted says "again", the oldest "boom". Its
    // userId can only come from the token, as no body contained one.
    EXPECT_EQ(listed.Body["reports"][0]["message"], "again");
    EXPECT_EQ(listed.Body["reports"][0]["userId"], user.UserId);
}

TEST_P(ApiEndpoints, MessagingTokensAreNewForEachRegistration) {
    auto user = Server().SignIn();
    // No body is needed. The same user registers both times, so a token derived from the user's id
    // alone would repeat and fail the last check.
    auto first = Http().Send("POST", "/v1/messaging/token", "", user.Token);
    auto second = Http().Send("POST", "/v1/messaging/token", "", user.Token);
    ASSERT_EQ(first.Status, 200);
    EXPECT_TRUE(std::regex_match(first.Body["token"].get<std::string>(), std::regex("[0-9a-f]{64}")));
    EXPECT_NE(first.Body["token"], second.Body["token"]);
}

TEST_P(ApiEndpoints, BadInputGetsAClearErrorAndLeavesTheStoreUnchanged) {
    auto user = Server().SignIn();
    // The document that the cases below try to change. Its number and its list are there for the
    // updates that attempt to step through them.
    ASSERT_EQ(
        Http().Send("PUT", "/v1/documents/scratch/doc", R"({"data":{"n":1,"list":[1]}})", user.Token).Status,
        200);
    // Forty nested arrays are valid JSON, so the refusal has to be about depth and not about
    // parsing.
    std::string deep = std::string(40, '[') + std::string(40, ']');
    struct Case {
        const char* Name;
        const char* Method;
        // Target and Body own their text, unlike Name and Method: some are joined together at run
        // time, and a pointer into such a temporary would dangle.
        std::string Target;
        std::string Body;
        int Status;
    };
    // The two size cases hit different limits: 1100 * 1024 is 1,126,400 bytes, over 1 MiB
    // (1,048,576) but under 2 MiB (2,097,152), while 2100 * 1024 is 2,150,400 and over both. For
    // paths the number of segments decides: scratch/doc has two and names a document, so it cannot
    // be queried or added to, and scratch/doc/sub has three and cannot be set.
    const std::vector<Case> cases = {
        {"malformed JSON", "PUT", "/v1/documents/scratch/doc", "{bad", 400},
        {"data not an object", "PUT", "/v1/documents/scratch/doc", R"({"data":[1]})", 400},
        {"missing data", "PUT", "/v1/documents/scratch/doc", "{}", 400},
        {"unknown member", "PUT", "/v1/documents/scratch/doc", R"({"data":{},"merge":true})", 400},
        {"reserved key", "PUT", "/v1/documents/scratch/doc", R"({"data":{"$where":1}})", 400},
        {"false marker", "PUT", "/v1/documents/scratch/doc", R"({"data":{"t":{"$serverTimestamp":false}}})",
         400},
        {"too deep", "PUT", "/v1/documents/scratch/doc", R"({"data":{"d":)" + deep + "}}", 400},
        {"document over 1 MiB", "PUT", "/v1/documents/scratch/doc",
         R"({"data":{"s":")" + std::string(1100 * 1024, 'x') + "\"}}", 413},
        {"body over 2 MiB", "PUT", "/v1/documents/scratch/doc",
         R"({"data":{"s":")" + std::string(2100 * 1024, 'x') + "\"}}", 413},
        {"odd document path", "PUT", "/v1/documents/scratch/doc/sub", R"({"data":{}})", 400},
        {"bad segment", "PUT", "/v1/documents/scratch/do%20c", R"({"data":{}})", 400},
        {"dot segment", "PUT", "/v1/documents/scratch/..", R"({"data":{}})", 400},
        {"overlong segment", "PUT", "/v1/documents/scratch/" + std::string(129, 'a'), R"({"data":{}})", 400},
        {"empty segment", "PUT", "/v1/documents/scratch//doc", R"({"data":{}})", 400},
        {"empty updates", "PATCH", "/v1/documents/scratch/doc", R"({"updates":{}})", 400},
        {"empty field name", "PATCH", "/v1/documents/scratch/doc", R"({"updates":{"a..b":1}})", 400},
        {"overlapping fields", "PATCH", "/v1/documents/scratch/doc", R"({"updates":{"m":1,"m.x":2}})", 400},
        {"through a number", "PATCH", "/v1/documents/scratch/doc", R"({"updates":{"n.x":1}})", 400},
        {"through a list", "PATCH", "/v1/documents/scratch/doc", R"({"updates":{"list.x":1}})", 400},
        {"updates not a map", "PATCH", "/v1/documents/scratch/doc", R"({"updates":[1]})", 400},
        {"add to a document path", "POST", "/v1/documents/scratch/doc", R"({"data":{}})", 400},
        {"query a document path", "POST", "/v1/query", R"({"collection":"scratch/doc"})", 400},
        {"query operator", "POST", "/v1/query",
         R"({"collection":"scratch","where":[{"field":"n","op":">","value":1}]})", 400},
        {"query limit", "POST", "/v1/query", R"({"collection":"scratch","limit":0})", 400},
        {"query direction", "POST", "/v1/query",
         R"({"collection":"scratch","orderBy":[{"field":"n","direction":"up"}]})", 400},
        {"query field", "POST", "/v1/query",
         R"({"collection":"scratch","orderBy":[{"field":"a.","direction":"asc"}]})", 400},
        {"function body", "POST", "/v1/functions/echo", R"([1])", 400},
        {"unknown endpoint", "GET", "/v1/nothing", "", 404},
        {"wrong method", "DELETE", "/v1/query", "", 404},
    };
    for (const auto& c : cases) {
        auto response = Http().Send(c.Method, c.Target, c.Body, user.Token);
        EXPECT_EQ(response.Status, c.Status) << c.Name << ": " << response.Text.substr(0, 200);
        // An ASSERT, because the next line reads the error's message and has nothing to read
        // without it.
        ASSERT_TRUE(response.Body.is_object() && response.Body.contains("error")) << c.Name;
        EXPECT_FALSE(response.Body["error"]["message"].get<std::string>().empty()) << c.Name;
    }
    // A version still at 1 also rules out a write that happened to leave the same data behind.
    auto doc = Server().Server().Store().Get("scratch/doc");
    EXPECT_EQ(doc.Version, 1) << "a refused request changed the document";
    EXPECT_EQ(doc.Data, Json({{"n", 1}, {"list", {1}}}));
    // Counting the whole collection shows that no refused request created a second document, for
    // example under the overlong name.
    Server::Store::Query all;
    all.Collection = "scratch";
    EXPECT_EQ(Server().Server().Store().RunQuery(all).size(), 1u);
}

// TEST_P bodies run only through an instantiation like this one. StoreKindName makes the test
// names end in the store's name and not in an index.
INSTANTIATE_TEST_SUITE_P(Stores, ApiEndpoints, ::testing::ValuesIn(StoreKinds()), StoreKindName);

}  // namespace
}  // namespace Whitmoor::Tests
