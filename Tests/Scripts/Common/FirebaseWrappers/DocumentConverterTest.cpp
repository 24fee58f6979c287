#include <gtest/gtest.h>

#include "Scripts/Common/FirebaseWrappers/DocumentConverter.h"
#include "Scripts/Common/FirebaseWrappers/FieldValue.h"
#include "Scripts/Match/Entities/MatchEntity.h"
#include "Tests/Scripts/Common/FirebaseWrappers/TestRecords.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {
namespace {

using Tests::MaintenanceParameter;
using Tests::RoomRecord;
using Tests::SeatRecord;
using Tests::TicketReply;

TEST(DocumentConverterTest, ReadsDeclaredKeysAndKeepsDefaultsForTheRest) {
    const auto room = FromDocument<RoomRecord>(Json::parse(R"({
        "roomId": "12345", "unknown": {"deep": [1, 2]},
        "players": {"p2": {"name": "Bea", "isJoined": true, "rank": 9}, "p1": {"name": "Al"}},
        "timeLimit": null, "createdAt": {"$serverTimestamp": true}})"));
    EXPECT_EQ(room.RoomId, "12345");
    EXPECT_EQ(room.Season, 7) << "a missing key keeps the default";
    ASSERT_EQ(room.Players.size(), 2u);
    EXPECT_EQ(room.Players.begin()->first, "p2") << "maps keep the document's order";
    EXPECT_EQ(room.Players.at("p2"), (SeatRecord{"Bea", -1, true}));
    EXPECT_EQ(room.Players.at("p1"), (SeatRecord{"Al", -1, false}));
    EXPECT_FALSE(room.TimeLimit.has_value());
    EXPECT_TRUE(room.CreatedAt.is_null()) << "a pending server timestamp reads as nothing";
}

TEST(DocumentConverterTest, WritesDeclaredKeysInDeclarationOrder) {
    RoomRecord room;
    room.RoomId = "54321";
    room.Players.insert_or_assign("z", SeatRecord{"Zed", 1, false});
    room.Players.insert_or_assign("a", SeatRecord{"Ann", 0, true});
    room.TimeLimit = 15;
    room.CreatedAt = "2026-01-02T03:04:05.000000Z";
    const Json document = ToDocument(room);
    EXPECT_EQ(document.dump(),
              R"({"roomId":"54321","season":7,"players":{"z":{"name":"Zed","order":1,"isJoined":false},)"
              R"("a":{"name":"Ann","order":0,"isJoined":true}},"messages":[],"timeLimit":15,)"
              R"("createdAt":"2026-01-02T03:04:05.000000Z"})");
    EXPECT_EQ(FromDocument<RoomRecord>(document), room);
}

TEST(DocumentConverterTest, AWrongShapeNamesWhereItIs) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"season": "seven"})", "season: expected an integer"},
        {R"({"season": 7.5})", "season: expected an integer"},
        {R"({"season": 99999999999})", "season: expected an integer in range"},
        {R"({"players": {"p1": {"isJoined": "yes"}}})", "players.p1.isJoined: expected a boolean"},
        {R"({"messages": ["a", 2]})", "messages[1]: expected a text"},
        {R"([1])", "document: expected an object"},
    };
    for (const auto& [text, expected] : cases) {
        try {
            FromDocument<RoomRecord>(Json::parse(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const ConversionError& e) {
            EXPECT_STREQ(e.what(), expected) << text;
        }
    }
}

TEST(DocumentConverterTest, RepliesMatchMembersWithoutRegardToCaseDocumentsExactly) {
    const std::string text = R"({"matchTicketPoolId": "pool-1", "NUMPLAYERS": 6, "extra": true})";
    const auto reply = ParseReply<TicketReply>(text);
    EXPECT_EQ(reply.MatchTicketPoolId, "pool-1");
    EXPECT_EQ(reply.NumPlayers, 6);
    const auto asDocument = FromDocument<TicketReply>(Json::parse(text));
    EXPECT_EQ(asDocument.MatchTicketPoolId, "") << "document keys are exact";
    EXPECT_THROW(ParseReply<TicketReply>("{not json"), ConversionError);
    EXPECT_FALSE(
        ParseReply<MaintenanceParameter>(R"({"isUnderMaintenance":false,"until":0})").IsUnderMaintenance);
}

TEST(DocumentConverterTest, UpdateValuesAreRecordsPlainValuesOrTheServerTimestamp) {
    const FieldUpdates updates = {
        {"players.p1.isJoined", true},
        {"players.p2", SeatRecord{"Bea", 1, false}},
        {"messages.p1", std::vector<std::string>{"0", "3"}},
        {"updatedAt", FieldValue::ServerTimestamp()},
        {"phase", "Night"},
    };
    EXPECT_EQ(
        ToJsonObject(updates).dump(),
        R"({"messages.p1":["0","3"],"phase":"Night","players.p1.isJoined":true,)"
        R"("players.p2":{"name":"Bea","order":1,"isJoined":false},"updatedAt":{"$serverTimestamp":true}})");
}

TEST(DocumentConverterTest, TheMatchRecordConvertsThroughItsOwnDocumentForm) {
    Match::Entities::MatchEntity match;
    match.Id = "m1";
    match.Type = "Rank";
    match.NumPlayers = 4;
    match.Phase = "Midday";
    match.CreatedAt = "2026-01-02T03:04:05.000000Z";
    Json document = ToDocument(match);
    EXPECT_EQ(document["id"], "m1");
    document["startedAt"] = Json{{"$serverTimestamp", true}};
    const auto read = FromDocument<Match::Entities::MatchEntity>(document);
    EXPECT_EQ(read, match) << "a pending timestamp reads as nothing";
    EXPECT_THROW(FromDocument<Match::Entities::MatchEntity>(Json{{"numPlayers", "four"}}), ConversionError);
}

}  // namespace
}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
