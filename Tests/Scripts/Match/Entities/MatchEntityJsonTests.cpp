/*
 * Pins down the two JSON forms of a match record, the document form with camelCase keys and the
 * replay form with PascalCase keys, and the UTC timestamp formatter. Several tests take the record
 * from MakeEndedMatch, which is filled so that a lost or reordered field shows, and send it
 * through a writer, a reader or both. Two fixture files hold the exact expected text, so a change
 * in key order or spacing fails even where the content is equal. The other tests feed short JSON
 * inputs to the readers to settle what absent, null and wrongly shaped values do.
 */
#include "Scripts/Match/Entities/MatchEntityJson.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Tests/Scripts/Match/Entities/MatchBuilder.h"

namespace Whitmoor::Tests {
namespace {

using Json = nlohmann::ordered_json;
using Scripts::Match::Entities::FormatUtcTimestamp;
using Scripts::Match::Entities::MatchFromDocument;
using Scripts::Match::Entities::MatchFromReplayJson;
using Scripts::Match::Entities::MatchJsonError;
using Scripts::Match::Entities::MatchResultDetailEntity;
using Scripts::Match::Entities::PlayerFromDocument;
using Scripts::Match::Entities::ToDocument;
using Scripts::Match::Entities::ToReplayJson;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A missing file is a non-fatal failure, because gtest's ASSERT macros cannot be used in a
// function that returns a value. The function then goes on and returns an empty string, so the
// caller's comparison or Json::parse fails as well.
std::string ReadFixture(const std::string& name) {
    std::ifstream file(std::string(WHITMOOR_SOURCE_DIR) + "/Tests/Fixtures/Match/" + name);
    EXPECT_TRUE(file) << "missing fixture " << name;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Json is ordered_json, which iterates in insertion order, so the result shows the order in which
// the writer emitted the keys. The default nlohmann::json would return them sorted.
std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) {
        keys.push_back(key);
    }
    return keys;
}

// An ended rank match with every field away from its default, player ids out of sorted order,
// and a voluntary skip between the two crimes.
MatchEntity MakeEndedMatch() {
    // Jack sits at order 2, which becomes "kit" after the re-seating below.
    auto match = MakeMatch(4, 2, "Rank");
    match.Id = "0f8fad5bd9cb469fa16570867728950e";
    match.Season = 3;
    match.MapType = "4A";
    match.Difficulty = "Easy";
    match.TimeLimitInvestigation = 30;
    match.TimeLimitCrime = 20;
    match.TimeLimitProvisionalVote = 15;
    match.TimeLimitFinalVote = 60;
    match.RoomId = "12345";
    // Re-seat under ids that a sorted map would reorder.
    const std::vector<std::string> ids{"zed", "amy", "kit", "bob"};
    Scripts::Common::OrderedMap<std::string, MatchPlayerEntity> players;
    Scripts::Common::OrderedMap<std::string, TokenEntity> tokens;
    for (const auto& [id, player] : match.Players) {
        auto seat = player.Clone();
        // The order is used as an index, so it must be 0 to 3: order 0 becomes "zed" and order 3
        // becomes "bob".
        seat.PlayerId = ids[static_cast<std::size_t>(player.Order)];
        seat.PreviousRankPoint = 100 + player.Order;
        seat.PreviousRankId = "rank-" + std::to_string(player.Order);
        players.insert_or_assign(seat.PlayerId, seat);
        tokens.insert_or_assign(seat.PlayerId, TokenEntity{seat.PlayerId, {-1, 3}, seat.Identity});
    }
    // Assigned only after the loop, which is still iterating match.Players while the new maps are
    // being filled.
    match.Players = players;
    match.Tokens = tokens;
    // The turn must name a seated player before any move. The id from MakeMatch no longer exists
    // here, and PlaceToken throws on an unknown turn player.
    match.TurnPlayerId = "zed";

    for (int day = 1; day <= 3; ++day) {
        for (int i = 0; i < 4; ++i) {
            // Each placement passes the turn and blocks its tile, so the first movable tile
            // differs from call to call. The fourth placement ends the Midday and opens the Night
            // that CommitCrime needs.
            match.PlaceToken(match.FindMovableTiles().front().Position);
        }
        if (day == 2) {
            // This voluntary skip is legal because night 1 ended in a crime; a second one in a row
            // would be refused.
            match.CommitCrime(std::nullopt, false);
        } else {
            // Runs on days 1 and 3. The second crime ends the investigation, so the loop cannot be
            // extended to a fourth day.
            match.CommitCrime(match.FindCrimableTiles().front(), false);
        }
    }
    match.Players.at("amy").IsShinyName = true;
    match.Players.at("amy").IsUsedJackTicket = true;
    match.Players.at("amy").IsRankUp = true;
    match.Players.at("amy").UpdatedRankPoint = 121;
    match.Players.at("amy").PreviousBorderRankPoint = 100;
    match.Players.at("amy").NextBorderRankPoint = 150;
    match.Players.at("amy").AfterNextBorderRankPoint = 200;
    match.Players.at("amy").UpdatedRankId = "r2";
    match.Players.at("amy").NextRankId = "r3";
    match.Players.at("amy").AfterNextRankId = "r4";
    auto detail = std::make_shared<MatchResultDetailEntity>();
    *detail = {-10, 3, 6, true, 5, true, 20};
    match.Players.at("amy").ResultDetail = detail;
    match.ProvisionalVotes.push_back({"zed", "kit"});
    // "kit" goes in before "amy" so that a map that sorts its keys would be noticed.
    match.FinalVotes.insert_or_assign("kit", {"kit", "amy"});
    match.FinalVotes.insert_or_assign("amy", {"amy", "kit"});
    // The closing state is written directly instead of being played out, which is why one
    // provisional vote is enough for four players.
    match.Phase = "Result";
    match.Winner = "Jack";
    // Taken after the rank fields of "amy" are set, so that mostVotedPlayer carries them too.
    match.MostVotedPlayer = std::make_shared<MatchPlayerEntity>(match.Players.at("amy"));
    match.IsEnded = true;
    match.CreatedAt = "2026-01-02T03:04:05.123456Z";
    // The three timestamps have different JSON types on purpose: a string, an object and a number.
    // The seconds here are the same instant as CreatedAt: 1767312000 is midnight on 2026-01-02,
    // and 3 h 4 min 5 s adds 11045.
    match.StartedAt = Json{{"_seconds", 1767323045}, {"_nanoseconds", 500}};
    match.EndedAt = 1767323999;
    return match;
}

// ---- Recorded forms ------------------------------------------------------------------------------

TEST(MatchJsonTest, WritesTheRecordedDocumentAndReadsItBackExactly) {
    const auto recorded = ReadFixture("ended-rank-match.document.json");
    // Compares text rather than parsed values, with two-space indentation and the newline that
    // ends the fixture. A new, renamed or moved field needs the fixture updated along with it.
    EXPECT_EQ(ToDocument(MakeEndedMatch()).dump(2) + "\n", recorded);
    EXPECT_EQ(ToDocument(MatchFromDocument(Json::parse(recorded))).dump(2) + "\n", recorded);
}

TEST(MatchJsonTest, WritesTheRecordedReplayFormAndReadsItBackExactly) {
    const auto recorded = ReadFixture("ended-rank-match.replay.json");
    EXPECT_EQ(ToReplayJson(MakeEndedMatch()).dump(2) + "\n", recorded);
    EXPECT_EQ(ToReplayJson(MatchFromReplayJson(Json::parse(recorded))).dump(2) + "\n", recorded);
}

TEST(MatchJsonTest, TheTwoFormsConvertIntoEachOther) {
    const auto document = Json::parse(ReadFixture("ended-rank-match.document.json"));
    const auto replay = Json::parse(ReadFixture("ended-rank-match.replay.json"));
    // Each form is read into an entity and written as the other, so a field that only one of the
    // forms carries fails here.
    EXPECT_EQ(ToReplayJson(MatchFromDocument(document)), replay);
    EXPECT_EQ(ToDocument(MatchFromReplayJson(replay)), document);
}

// Equality and Clone follow the declared fields by themselves; the field lists of the two JSON
// forms are kept by hand, so a field they miss shows here as a record that does not come back.
TEST(MatchJsonTest, EveryFieldComesBackThroughBothFormsAndTheClone) {
    const auto match = MakeEndedMatch();
    EXPECT_TRUE(MatchFromDocument(ToDocument(match)) == match);
    EXPECT_TRUE(MatchFromReplayJson(ToReplayJson(match)) == match);
    EXPECT_TRUE(match.Clone() == match);

    // Shared children compare by content: a record read back holds new objects and is still equal,
    // and a change inside one is a difference.
    auto changed = MatchFromDocument(ToDocument(match));
    // Changes the detail object that belongs to the record just read, so match itself keeps its
    // old value.
    changed.Players.at("amy").ResultDetail->ResultPoint += 1;
    EXPECT_FALSE(changed == match);
    // Reads the record again so that the missing player is the only difference being tested.
    changed = MatchFromDocument(ToDocument(match));
    changed.MostVotedPlayer = nullptr;
    EXPECT_FALSE(changed == match);
}

TEST(MatchJsonTest, KeysAreExactlyTheFieldKeysInOrder) {
    const auto match = MakeEndedMatch();
    EXPECT_THAT(Keys(ToDocument(match)),
                ElementsAre("id", "season", "type", "numPlayers", "mapType", "difficulty", "day", "phase",
                            "isReverseOrder", "turnPlayerId", "players", "tiles", "tokens",
                            "provisionalVotes", "finalVotes", "investigationHistories", "winner",
                            "mostVotedPlayer", "timeLimitInvestigation", "timeLimitCrime",
                            "timeLimitProvisionalVote", "timeLimitFinalVote", "isEnded", "roomId",
                            "isInvalid", "createdAt", "startedAt", "endedAt"));
    // The same keys in the same order as above, with the first letter in upper case.
    EXPECT_THAT(Keys(ToReplayJson(match)),
                ElementsAre("Id", "Season", "Type", "NumPlayers", "MapType", "Difficulty", "Day", "Phase",
                            "IsReverseOrder", "TurnPlayerId", "Players", "Tiles", "Tokens",
                            "ProvisionalVotes", "FinalVotes", "InvestigationHistories", "Winner",
                            "MostVotedPlayer", "TimeLimitInvestigation", "TimeLimitCrime",
                            "TimeLimitProvisionalVote", "TimeLimitFinalVote", "IsEnded", "RoomId",
                            "IsInvalid", "CreatedAt", "StartedAt", "EndedAt"));
    EXPECT_THAT(
        Keys(ToDocument(match.Players.at("amy"))),
        ElementsAre("playerId", "playerName", "order", "isJoined", "isShinyName", "identity",
                    "previousRankPoint", "updatedRankPoint", "previousBorderRankPoint", "nextBorderRankPoint",
                    "afterNextBorderRankPoint", "previousRankId", "updatedRankId", "nextRankId",
                    "afterNextRankId", "isRankUp", "resultDetail", "isUsedJackTicket"));
}

TEST(MatchJsonTest, MapsKeepTheirOrderThroughText) {
    const auto match = MakeEndedMatch();
    const auto text = ToDocument(match).dump();
    const auto read = MatchFromDocument(Json::parse(text));
    std::vector<std::string> ids;
    for (const auto& [id, player] : read.Players) {
        ids.push_back(id);
    }
    EXPECT_THAT(ids, ElementsAre("zed", "amy", "kit", "bob"));
    // Sorting would put "amy" first.
    EXPECT_EQ(read.FinalVotes.begin()->first, "kit");
    // On a reversed day order 3 moves first, and that is "bob".
    EXPECT_EQ(read.InvestigationHistories[1].Tokens.begin()->first, "bob") << "day 2 ran in reverse";
}

// ---- Absent values ------------------------------------------------------------------------------

TEST(MatchJsonTest, MissingKeysLeaveDefaults) {
    // Only three values are given, one of them inside a nested player; whatever is not mentioned
    // must keep the entity's default.
    const auto match =
        MatchFromDocument(Json::parse(R"({"id": "m", "day": 2, "players": {"a": {"order": 1}}})"));
    EXPECT_EQ(match.Id, "m");
    EXPECT_EQ(match.Day, 2);
    EXPECT_EQ(match.Winner, "");
    EXPECT_EQ(match.MostVotedPlayer, nullptr);
    EXPECT_TRUE(match.EndedAt.is_null()) << "a document without endedAt is not over";
    EXPECT_TRUE(match.Tiles.empty());
    const auto& player = match.Players.at("a");
    EXPECT_EQ(player.Order, 1);
    EXPECT_EQ(player.PlayerId, "") << "the map key does not fill the player's own id";
    EXPECT_EQ(player.ResultDetail, nullptr);
}

TEST(MatchJsonTest, NullMeansAbsent) {
    // Null is accepted for strings, objects, maps and timestamps alike. An element of an array is
    // different: the NullInsideAnArray case below is refused.
    const auto match = MatchFromDocument(Json::parse(R"({
        "winner": null, "mostVotedPlayer": null, "endedAt": null,
        "investigationHistories": [{"day": 1, "crimeTile": null, "tokens": null}],
        "players": {"a": {"resultDetail": null}}})"));
    EXPECT_EQ(match.Winner, "");
    EXPECT_EQ(match.MostVotedPlayer, nullptr);
    EXPECT_TRUE(match.EndedAt.is_null());
    EXPECT_FALSE(match.InvestigationHistories.at(0).CrimeTile.has_value());
    EXPECT_EQ(match.Players.at("a").ResultDetail, nullptr);
}

TEST(MatchJsonTest, AbsentValuesAreWrittenAsNull) {
    const auto match = MakeMatch(4);
    // The const matters: operator[] on a mutable Json would insert a missing key as null, and the
    // is_null checks would pass for a key that was never written.
    const auto replay = ToReplayJson(match);
    EXPECT_TRUE(replay["MostVotedPlayer"].is_null());
    EXPECT_TRUE(replay["CreatedAt"].is_null());
    EXPECT_TRUE(replay["StartedAt"].is_null());
    EXPECT_TRUE(replay["EndedAt"].is_null());
    EXPECT_TRUE(replay["InvestigationHistories"][0]["CrimeTile"].is_null());
    EXPECT_TRUE(replay["Players"]["p0"]["ResultDetail"].is_null());
    EXPECT_TRUE(replay["FinalVotes"].is_object()) << "an empty map is an empty object, not null";
    EXPECT_TRUE(replay["ProvisionalVotes"].is_array());
    EXPECT_EQ(replay["Winner"], "");
}

TEST(MatchJsonTest, TimestampsAreKeptAsGiven) {
    // Neither value has the shape used in MakeEndedMatch, and "later" is not a time at all, so the
    // reader must pass timestamps through without interpreting them.
    const auto document = Json::parse(R"({"createdAt": {"seconds": 12, "nanos": 3}, "endedAt": "later"})");
    const auto match = MatchFromDocument(document);
    EXPECT_EQ(match.CreatedAt, document["createdAt"]);
    EXPECT_EQ(ToDocument(match)["endedAt"], "later");
}

TEST(MatchJsonTest, PlayerConvertsOnItsOwn) {
    const auto match = MakeEndedMatch();
    const auto& amy = match.Players.at("amy");
    const auto read = PlayerFromDocument(ToDocument(amy));
    EXPECT_EQ(ToDocument(read), ToDocument(amy));
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(read.ResultDetail, nullptr);
    EXPECT_EQ(*read.ResultDetail, *amy.ResultDetail);
}

// ---- Wrong shapes ------------------------------------------------------------------------------

struct WrongShapeCase {
    // Also becomes the gtest name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* Name;
    // Picks the reader: true for MatchFromReplayJson, false for MatchFromDocument.
    bool Replay;
    const char* Input;
    // The complete error text: the path to the offending value, a colon and what was expected.
    const char* Message;
    friend void PrintTo(const WrongShapeCase& c, std::ostream* os) { *os << c.Name; }
};

class WrongShapeTest : public ::testing::TestWithParam<WrongShapeCase> {};

TEST_P(WrongShapeTest, NamesTheKeyPath) {
    const auto& c = GetParam();
    const auto input = Json::parse(c.Input);
    try {
        c.Replay ? MatchFromReplayJson(input) : MatchFromDocument(input);
        // Reached only if the reader accepted the input; an exception of another type is reported
        // by gtest itself.
        FAIL() << "expected: " << c.Message;
    } catch (const MatchJsonError& error) {
        EXPECT_STREQ(error.what(), c.Message);
    }
}

// The paths join keys with dots and show array positions from zero, as in tiles[1].position.x,
// where the empty first tile is accepted. The integer limits matter because plain narrowing would
// hide them: 4294967296 is 2^32 and would become 0, and -2147483649 is one below the 32-bit
// minimum. In the last case "players" and "CrimeTile" are not top-level replay keys, so their
// wrong types go unnoticed and the first complaint is about Day.
INSTANTIATE_TEST_SUITE_P(
    Inputs, WrongShapeTest,
    ::testing::Values(
        WrongShapeCase{"NotAnObject", false, "[1, 2]", "record: expected an object"},
        WrongShapeCase{"StringForInteger", false, R"({"players": {"abc": {"order": "1"}}})",
                       "players.abc.order: expected an integer"},
        WrongShapeCase{"FractionForInteger", false, R"({"tiles": [{}, {"position": {"x": 1.5}}]})",
                       "tiles[1].position.x: expected an integer"},
        WrongShapeCase{"IntegerTooLarge", false, R"({"day": 4294967296})", "day: expected a 32-bit integer"},
        WrongShapeCase{"IntegerTooSmall", false, R"({"season": -2147483649})",
                       "season: expected a 32-bit integer"},
        WrongShapeCase{"NumberForString", false, R"({"id": 7})", "id: expected a string"},
        WrongShapeCase{"NumberForBoolean", false, R"({"isEnded": 1})", "isEnded: expected a boolean"},
        WrongShapeCase{"ObjectForArray", false, R"({"tiles": {}})", "tiles: expected an array"},
        WrongShapeCase{"ArrayForMap", false, R"({"players": []})", "players: expected an object"},
        WrongShapeCase{"NullInsideAnArray", false, R"({"provisionalVotes": [null]})",
                       "provisionalVotes[0]: expected an object"},
        WrongShapeCase{"DeepInHistory", false,
                       R"({"investigationHistories": [{"tokens": {"p1": {"position": {"z": true}}}}]})",
                       "investigationHistories[0].tokens.p1.position.z: expected an integer"},
        WrongShapeCase{"ResultDetail", false, R"({"mostVotedPlayer": {"resultDetail": {"isWin": "yes"}}})",
                       "mostVotedPlayer.resultDetail.isWin: expected a boolean"},
        WrongShapeCase{"ReplayKeys", true, R"({"Players": {"a": {"Order": true}}})",
                       "Players.a.Order: expected an integer"},
        WrongShapeCase{"ReplayIgnoresDocumentKeys", true, R"({"players": 5, "CrimeTile": 1, "Day": "x"})",
                       "Day: expected an integer"}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- Timestamps ------------------------------------------------------------------------------

TEST(MatchJsonTest, FormatsUtcWithMicroseconds) {
    using namespace std::chrono;
    const sys_days day = year{2026} / January / 2;
    EXPECT_EQ(FormatUtcTimestamp(system_clock::time_point{}), "1970-01-01T00:00:00.000000Z");
    EXPECT_EQ(FormatUtcTimestamp(day + hours{3} + minutes{4} + seconds{5} + microseconds{123456}),
              "2026-01-02T03:04:05.123456Z");
    // Rounding 0.999999999 s to the nearest microsecond would carry into 23:00:01.
    EXPECT_EQ(FormatUtcTimestamp(day + hours{23} + nanoseconds{999999999}), "2026-01-02T23:00:00.999999Z")
        << "sub-microsecond parts are cut, never rounded up";
    // Times before the epoch must be split by rounding down: -1 microsecond is second -1 plus
    // 999999 microseconds. Truncating toward zero would give second 0 with a negative fraction.
    EXPECT_EQ(FormatUtcTimestamp(system_clock::time_point{} - microseconds{1}),
              "1969-12-31T23:59:59.999999Z");
}

}  // namespace
}  // namespace Whitmoor::Tests
