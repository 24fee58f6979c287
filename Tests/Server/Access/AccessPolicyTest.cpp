// Who may read and write what, decided by the access policy on its own, without a server.
#include <gtest/gtest.h>

#include "Server/Access/AccessPolicy.h"
#include "Server/Access/DefaultAccessRules.h"
#include "Server/Access/ReadOnlyRule.h"

namespace Whitmoor::Tests {
namespace {

using Json = nlohmann::ordered_json;
using Server::Access::AccessPolicy;
using Server::Access::ReadRequest;
using Server::Access::WriteRequest;
using Server::Core::ResourcePath;
using Server::Store::StoredDocument;
using Kind = Server::Store::WriteOp::Kind;

// Every request in these tests is made as Me; Them appears only inside paths and data.
const std::string Me = "0123456789abcdef0123456789abcdef";
const std::string Them = "fedcba9876543210fedcba9876543210";

// Null data stands for a document that is not there: Exists stays false and only the path is set.
// An empty object would count as an existing document.
StoredDocument Stored(const std::string& path, Json data) {
    StoredDocument doc;
    doc.Path = path;
    if (!data.is_null()) {
        doc.Exists = true;
        doc.Version = 1;
        doc.Data = std::move(data);
    }
    return doc;
}

class Access : public ::testing::Test {
protected:
    // Each test gets a fresh policy with the default rules, so a rule added by one test cannot
    // open a collection for another.
    Access() { Server::Access::DefaultAccessRules::AddTo(_policy); }

    bool CanRead(const std::string& path, const Json& stored = nullptr) {
        auto resource = ResourcePath::Document(path);
        auto current = Stored(path, stored);
        return _policy.CanRead(ReadRequest{Me, resource, current}).Allowed;
    }
    // Gives the policy what a server would: the stored document, the fields sent, and the document
    // as it would stand after the write.
    bool CanWrite(const std::string& path, Kind kind, const Json& stored, const Json& payload) {
        auto resource = ResourcePath::Document(path);
        auto current = Stored(path, stored);
        // For Set and Create the payload is the whole new document, and for Delete there is none.
        // An Update keeps the bare payload only when nothing is stored yet.
        Json newData = kind == Kind::Update ? payload : kind == Kind::Delete ? Json() : payload;
        if (kind == Kind::Update && current.Exists) {
            // An update lays its top-level fields over the stored document. With a stored device
            // and the payload {"locale": "ja"}, newData is the full device with the locale
            // changed, while updates holds the locale alone. Nested objects are replaced whole,
            // not merged.
            newData = current.Data;
            for (const auto& [key, value] : payload.items())
                newData[key] = value;
        }
        // The conditional yields a temporary copy, which the const reference keeps alive until the
        // function returns.
        const Json& updates = kind == Kind::Update ? payload : Json();
        return _policy.CanWrite(WriteRequest{Me, resource, kind, current, updates, newData}).Allowed;
    }
    // The query names its collection and carries no filter, so these checks cover only the plain
    // listing of a collection.
    bool CanQuery(const std::string& collection) {
        auto resource = ResourcePath::Collection(collection);
        Server::Store::Query query;
        query.Collection = collection;
        return _policy.CanQuery(Server::Access::QueryRequest{Me, resource, query}).Allowed;
    }

    AccessPolicy _policy;
};

Json Device(const std::string& id, const std::string& player) {
    return {{"id", id}, {"platform", "android"}, {"playerId", player}, {"locale", "en"}, {"token", "t"}};
}

// Key and playerId agree for every seat made here, so the case where they disagree has to be
// written out by hand.
Json Match(const std::string& id, std::initializer_list<std::string> seats) {
    Json players = Json::object();
    for (const auto& seat : seats) {
        players[seat] = {{"playerId", seat}, {"playerName", "x"}};
    }
    return {{"id", id}, {"type", "Solo"}, {"players", players}};
}

TEST_F(Access, PublishedPagesAreReadByEveryoneAndWrittenByNobody) {
    for (const std::string& path : std::vector<std::string>{
             "news/n1", "rankings/r1", "recordSeasons/3", "recordSeasons/3/recordTypes/Rank",
             "recordSeasons/3/recordTypes/Rank/records/" + Me,
             "recordSeasons/3/recordTypes/Rank/records/" + Them}) {
        // Checked without and with a stored document, as the permission must not depend on whether
        // the page exists.
        EXPECT_TRUE(CanRead(path)) << path;
        EXPECT_TRUE(CanRead(path, {{"a", 1}})) << path;
        for (Kind kind : {Kind::Set, Kind::Create, Kind::Update, Kind::Delete}) {
            EXPECT_FALSE(CanWrite(path, kind, {{"a", 1}}, {{"a", 2}}))
                << path << " kind " << static_cast<int>(kind);
        }
    }
    EXPECT_TRUE(CanQuery("news"));
    EXPECT_TRUE(CanQuery("rankings"));
    EXPECT_TRUE(CanQuery("recordSeasons/3/recordTypes/Rank/records"));
}

TEST_F(Access, DefaultDenyCoversUnknownAndReservedCollections) {
    // The caller's own player document is refused too, since no default rule covers it. The paths
    // below news/n1 and recordSeasons/3 show that a readable collection does not open other
    // collections nested under it.
    for (const std::string& path : std::vector<std::string>{
             "players/" + Me, "matches/m1", "unknown/x", "_users/" + Me, "_tokens/abc", "_config/parameters",
             "news/n1/_private/x", "news/n1/comments/c1", "recordSeasons/3/other/x"}) {
        EXPECT_FALSE(CanRead(path)) << path;
        EXPECT_FALSE(CanWrite(path, Kind::Set, nullptr, {{"playerId", Me}})) << path;
    }
    // Devices and endedMatches do have rules for single documents, yet listing them is refused;
    // otherwise a player could find other players' records.
    for (const std::string collection : {"players", "_users", "_crashReports", "devices", "endedMatches"}) {
        EXPECT_FALSE(CanQuery(collection)) << collection;
    }
    EXPECT_THROW(_policy.AddRule("_users", std::make_shared<Server::Access::ReadOnlyRule>()),
                 std::invalid_argument);
    // Two segments name a document, while a rule needs a collection path, which has an odd number
    // of segments.
    EXPECT_THROW(_policy.AddRule("news/x", std::make_shared<Server::Access::ReadOnlyRule>()),
                 std::invalid_argument);
}

TEST_F(Access, ADeviceRecordBelongsToItsPlayer) {
    struct Case {
        const char* Name;
        Kind Type;
        Json Stored;
        Json Payload;
        bool Allowed;
    };
    // The owner is checked on both sides. In "take over another's device" the payload names Me and
    // looks fine, and only the stored record gives it away; "register for another player" is the
    // reverse. Among the updates, a text locale passes, while the player id and token stay fixed
    // even for the owner.
    const Case cases[] = {
        {"register own device", Kind::Set, nullptr, Device("d1", Me), true},
        {"register again", Kind::Set, Device("d1", Me), Device("d1", Me), true},
        {"register for another player", Kind::Set, nullptr, Device("d1", Them), false},
        {"take over another's device", Kind::Set, Device("d1", Them), Device("d1", Me), false},
        {"record without a player", Kind::Set, nullptr, Json{{"id", "d1"}}, false},
        {"id other than the document's", Kind::Set, nullptr, Device("d2", Me), false},
        {"update own locale", Kind::Update, Device("d1", Me), Json{{"locale", "ja"}}, true},
        {"update another's locale", Kind::Update, Device("d1", Them), Json{{"locale", "ja"}}, false},
        {"update own player id", Kind::Update, Device("d1", Me), Json{{"playerId", Them}}, false},
        {"update own token", Kind::Update, Device("d1", Me), Json{{"token", "x"}}, false},
        {"locale not a text", Kind::Update, Device("d1", Me), Json{{"locale", 5}}, false},
        {"delete own device", Kind::Delete, Device("d1", Me), nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CanWrite("devices/d1", c.Type, c.Stored, c.Payload), c.Allowed) << c.Name;
    }
    EXPECT_TRUE(CanRead("devices/d1", Device("d1", Me)));
    EXPECT_FALSE(CanRead("devices/d1", Device("d1", Them)));
}

TEST_F(Access, APlayerWritesOnlyEndedMatchesTheySitIn) {
    struct Case {
        const char* Name;
        Kind Type;
        Json Stored;
        Json Payload;
        bool Allowed;
    };
    // Only a whole-document Set can pass; updating or deleting is refused even to a player who
    // sits in the match. AI seats may stand beside the caller's, but the caller's seat must be in
    // the payload and in any record already stored.
    const Case cases[] = {
        {"own solo match", Kind::Set, nullptr, Match("m1", {Me, "AI-Player1", "AI-Player2", "AI-Player3"}),
         true},
        {"written again", Kind::Set, Match("m1", {Me}), Match("m1", {Me}), true},
        {"a match without the caller", Kind::Set, nullptr, Match("m1", {Them, "AI-Player1"}), false},
        {"overwrite another's match", Kind::Set, Match("m1", {Them}), Match("m1", {Me}), false},
        {"seat id disagrees with its key", Kind::Set, nullptr,
         Json{{"id", "m1"}, {"players", {{Me, {{"playerId", Them}}}}}}, false},
        {"no players", Kind::Set, nullptr, Json{{"id", "m1"}}, false},
        {"id other than the document's", Kind::Set, nullptr, Match("m2", {Me}), false},
        {"field update", Kind::Update, Match("m1", {Me}), Json{{"phase", "Result"}}, false},
        {"delete", Kind::Delete, Match("m1", {Me}), nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CanWrite("endedMatches/m1", c.Type, c.Stored, c.Payload), c.Allowed) << c.Name;
    }
    // Reading goes by the seats of the stored match, so a player sees only matches they sat in.
    EXPECT_TRUE(CanRead("endedMatches/m1", Match("m1", {Me})));
    EXPECT_FALSE(CanRead("endedMatches/m1", Match("m1", {Them})));
}

TEST_F(Access, LaterRulesOpenCollectionsByWildcardPatterns) {
    // Refused before the rule is added, which proves that the reads below are opened by that rule
    // and not by a default.
    EXPECT_FALSE(CanRead("matchTicketPools/p1/matchTickets/" + Me));
    // The star stands for one segment, whatever its value, so p1 and p2 both match. The last
    // segment is literal, which keeps p1/other closed.
    _policy.AddRule("matchTicketPools/*/matchTickets", std::make_shared<Server::Access::ReadOnlyRule>());
    EXPECT_TRUE(CanRead("matchTicketPools/p1/matchTickets/" + Me));
    EXPECT_TRUE(CanRead("matchTicketPools/p2/matchTickets/x"));
    EXPECT_FALSE(CanRead("matchTicketPools/p1")) << "a pattern covers only its own depth";
    EXPECT_FALSE(CanRead("matchTicketPools/p1/other/x"));
}

}  // namespace
}  // namespace Whitmoor::Tests
