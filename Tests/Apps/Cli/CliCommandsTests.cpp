#include "Apps/whitmoor-cli/CliCommands.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/Entities/MatchEntityJson.h"
#include "Scripts/Match/Simulation/MatchSimulator.h"
#include "Tests/Scripts/Match/Entities/MoveCases.h"

namespace Whitmoor::Tests {
namespace {

using Apps::Cli::CliEnvironment;
using Json = nlohmann::ordered_json;
using Scripts::Match::Entities::MatchEntity;
using ::testing::HasSubstr;

// What one run left behind. Code starts at -1, which none of the tests expects, and Pauses holds
// the requested sleeps in order.
struct RunResult {
    int Code = -1;
    std::string Out;
    std::string Err;
    std::vector<std::chrono::milliseconds> Pauses;
};

// Stands in for the current time, so that two runs with one seed agree in their creation time too
// and outputs can be compared as plain strings.
const auto FixedTime = std::chrono::system_clock::time_point(std::chrono::seconds(1767323045));

// Runs one command to its end without touching the real streams. The input is given whole; left
// out, the command sees an empty stdin.
RunResult RunCommand(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    RunResult result;
    CliEnvironment env(in, out, err);
    // Records the pause instead of waiting, so a test can check the timing of watch without taking
    // that time.
    env.Sleep = [&](std::chrono::milliseconds pause) { result.Pauses.push_back(pause); };
    env.Clock = [] { return FixedTime; };
    result.Code = Apps::Cli::RunCli(args, env);
    result.Out = out.str();
    result.Err = err.str();
    return result;
}

// The record as JSON text, the form the commands read from stdin.
std::string Document(const MatchEntity& match) {
    return Scripts::Match::Entities::ToDocument(match).dump();
}

// A seeded 4A solo record: seats and ids fixed by the seed.
std::string NewSolo() {
    const auto result = RunCommand({"new-solo", "--players", "4", "--map", "4A", "--seed", "11"});
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and so
    // cannot be used in a function that returns one.
    EXPECT_EQ(result.Code, 0) << result.Err;
    return result.Out;
}

// Throws on text that is not a record, which fails the calling test.
MatchEntity Parse(const std::string& document) {
    return Scripts::Match::Entities::MatchFromDocument(Json::parse(document));
}

// Plays the seeded record forward with the simulator until pred holds.
MatchEntity AdvanceUntil(MatchEntity match, const std::function<bool(const MatchEntity&)>& pred) {
    // The fixed seed makes the same moves on each run, so a test that starts from NewSolo gets the
    // same position every time.
    auto random = Scripts::Common::Random::MakeSeededRandom(5);
    Scripts::Match::Simulation::MatchSimulator simulator(*random);
    // There is no limit on the steps: pred has to hold at some point before the match reaches its
    // result, since stepping a finished match throws.
    while (!pred(match)) {
        simulator.Step(match, Scripts::Match::Simulation::MatchSimulator::LocalPlayerId);
    }
    return match;
}

// ---- Making records ----------------------------------------------------------------------------

TEST(Cli, NewSoloWithASeedIsReproducibleAndSeatsTheLocalPlayer) {
    // One run names the player count and the other the map, with everything else equal. The
    // outputs can match byte for byte only if 5 players leads to map 5A and 5A to 5 players.
    const auto first = RunCommand(
        {"new-solo", "--players", "5", "--seed", "3", "--player-id", "u1", "--player-name", "Ann"});
    ASSERT_EQ(first.Code, 0) << first.Err;
    EXPECT_EQ(first.Out, RunCommand({"new-solo", "--map", "5A", "--seed", "3", "--player-id", "u1",
                                     "--player-name", "Ann"})
                             .Out)
        << "the player count and the map each imply the other; the same seed gives the same record";
    const MatchEntity match = Parse(first.Out);
    EXPECT_EQ(match.Type, "Solo");
    EXPECT_EQ(match.NumPlayers, 5);
    EXPECT_EQ(match.Tiles.size(), 10u);
    EXPECT_EQ(match.Players.at("u1").PlayerName, "Ann");
    EXPECT_EQ(match.Players.at("u1").Identity, "Detective");
    EXPECT_EQ(match.CreatedAt, Scripts::Match::Entities::FormatUtcTimestamp(FixedTime));
    // Guards against a seed that is ignored: another seed has to give another match id.
    EXPECT_NE(match.Id, Parse(RunCommand({"new-solo", "--players", "5", "--seed", "4"}).Out).Id);
}

TEST(Cli, NewTutorialPrintsTheTutorialRecord) {
    const auto result = RunCommand({"--compact", "new-tutorial"});
    ASSERT_EQ(result.Code, 0) << result.Err;
    // The one newline is the one that ends the output; indented JSON would have many.
    EXPECT_EQ(std::count(result.Out.begin(), result.Out.end(), '\n'), 1) << "--compact prints one line";
    const MatchEntity match = Parse(result.Out);
    EXPECT_EQ(match.Type, "Tutorial");
    EXPECT_EQ(match.Players.at("Tutorial").Identity, "Jack");
    EXPECT_EQ(match.TurnPlayerId, "AI-Player1");
}

// ---- Queries -----------------------------------------------------------------------------------

TEST(Cli, QueriesAnswerAsJson) {
    const std::string record = NewSolo();
    const MatchEntity match = Parse(record);
    const std::string turn = match.TurnPlayerId;
    // On a fresh record every tile can be moved to, so the expected answer is the whole board.
    // JSON arrays compare by position, and in ordered_json the order of the keys counts as well:
    // the answer must list tiles in record order, with x before z.
    Json board = Json::array();
    for (const auto& tile : match.Tiles) {
        board.push_back(Json{{"x", tile.Position.X}, {"z", tile.Position.Z}});
    }
    // Expected values are either fixed by the opening position or taken from the same record
    // through the rules' own methods, so the table holds no ids that depend on the seed. Answers
    // are bare JSON values: true, 1 or a string, not wrapped in an object.
    const struct {
        std::vector<std::string> Args;
        Json Expected;
    } cases[] = {
        {{"query", "movable-tiles"}, board},
        {{"query", "crimable-tiles"}, Json::array()},  // Jack's token is still off the board
        {{"query", "can-skip-crime"}, true},
        {{"query", "has-2-crime-tiles"}, false},
        {{"query", "is-end-midday"}, false},
        {{"query", "is-end-provisional-vote"}, false},
        {{"query", "current-order"}, 1},
        {{"query", "total-steps"}, 2 * 5},
        {{"query", "time-limit"}, 0.0},
        {{"query", "is-my-turn", turn}, true},
        {{"query", "is-my-turn", "someone-else"}, false},
        {{"query", "jack"}, match.FindJackPlayerId()},
        {{"query", "next-player"}, match.FindNextPlayerId()},
        {{"query", "first-player"}, turn},
    };
    for (const auto& c : cases) {
        const auto result = RunCommand(c.Args, record);
        // Args[1] is the name of the query, which tells the cases apart in a failure message.
        EXPECT_EQ(result.Code, 0) << c.Args[1] << ": " << result.Err;
        EXPECT_EQ(Json::parse(result.Out), c.Expected) << c.Args[1];
    }
}

TEST(Cli, RuleFailuresExitOneWithTheRuleMessage) {
    MatchEntity match = Parse(NewSolo());
    // With everyone a Detective there is no Jack to find. The record is still well formed, so the
    // failure comes from the rule and not from reading the input.
    for (auto& [id, player] : match.Players) {
        player.Identity = "Detective";
    }
    const auto result = RunCommand({"query", "jack"}, Document(match));
    EXPECT_EQ(result.Code, 1);
    // Compared whole, newline included: the rule's message stands alone, without a prefix. Empty
    // output means a command further down a pipe receives no half-made answer.
    EXPECT_EQ(result.Err, "Jack must exists\n");
    EXPECT_EQ(result.Out, "");
}

// ---- Moves -------------------------------------------------------------------------------------

TEST(Cli, ApplyPlaceAdvancesTheTurnLikeTheRule) {
    const std::string record = NewSolo();
    MatchEntity expected = Parse(record);
    // The same move made directly on a second copy of the record. Comparing full documents also
    // catches a change to a field that the move should have left alone.
    expected.PlaceToken({1, 1});
    const auto result = RunCommand({"apply", "place", "1", "1"}, record);
    ASSERT_EQ(result.Code, 0) << result.Err;
    EXPECT_EQ(Json::parse(result.Out), Scripts::Match::Entities::ToDocument(expected));
}

TEST(Cli, ApplyCrimeAndSkipsFollowTheNight) {
    // Asking for a crimable tile as well as the night matters: a night can have none, and front()
    // below needs a non-empty list.
    const MatchEntity night = AdvanceUntil(Parse(NewSolo()), [](const MatchEntity& m) {
        return m.Phase == "Night" && !m.FindCrimableTiles().empty();
    });
    const auto tile = night.FindCrimableTiles().front();
    // The crime is applied to a clone, because night itself is the input of both commands below.
    MatchEntity expected = night.Clone();
    expected.CommitCrime(tile, false);
    const auto crime =
        RunCommand({"apply", "crime", std::to_string(tile.Position.X), std::to_string(tile.Position.Z)},
                   Document(night));
    ASSERT_EQ(crime.Code, 0) << crime.Err;
    EXPECT_EQ(Json::parse(crime.Out), Scripts::Match::Entities::ToDocument(expected));

    // Skips on a night when a crime was possible, so this is a choice and must not be recorded as
    // a forced skip.
    const auto skip = RunCommand({"apply", "skip"}, Document(night));
    ASSERT_EQ(skip.Code, 0) << skip.Err;
    const MatchEntity skipped = Parse(skip.Out);
    // Days count from 1 and the histories from 0: the night of day 1 is entry 0. The index uses
    // the day before the skip, because the skip itself moves the record on to the next day.
    EXPECT_FALSE(skipped.InvestigationHistories.at(static_cast<std::size_t>(night.Day - 1)).IsForceSkipCrime);
    EXPECT_EQ(skipped.Day, night.Day + 1);
}

// The rules' own table of legal and illegal moves, through the command line: a legal move prints
// exactly what the rule makes, an illegal one exits 1 with the rule's reason.
class CliMove : public ::testing::TestWithParam<MoveCase> {};

// Spells a rule move as the arguments a user would type. Place and crime take x before z; a vote
// takes the id of the accused.
std::vector<std::string> ApplyArgs(const RuleMove& move) {
    const auto x = std::to_string(move.Position.X);
    const auto z = std::to_string(move.Position.Z);
    switch (move.MoveKind) {
        case RuleMove::Kind::Place:
            return {"apply", "place", x, z};
        case RuleMove::Kind::Crime:
            return {"apply", "crime", x, z};
        case RuleMove::Kind::Skip:
            return {"apply", "skip"};
        case RuleMove::Kind::ForceSkip:
            return {"apply", "force-skip"};
        case RuleMove::Kind::Vote:
            return {"apply", "vote", move.VotedId};
    }
    // Reached only by a kind the switch does not list. The empty argument list is a command-line
    // mistake with exit code 2, so such a case fails the test, which expects 0 or 1.
    return {};
}

// An empty Reason marks a legal move. Such a case compares the output with the rule's result and
// returns; the others go on to check the refusal.
TEST_P(CliMove, AppliesTheRuleOrRefusesWithItsReason) {
    const MoveCase& c = GetParam();
    const MatchEntity before = c.Record();
    const auto result = RunCommand(ApplyArgs(c.Move), Document(before));
    if (c.Reason.empty()) {
        ASSERT_EQ(result.Code, 0) << result.Err;
        MatchEntity expected = before.Clone();
        // TryMove does the work as well as the check: it changes expected into the record that the
        // command has to print.
        ASSERT_TRUE(TryMove(expected, c.Move).IsLegal());
        EXPECT_EQ(Json::parse(result.Out), Scripts::Match::Entities::ToDocument(expected));
        return;
    }
    EXPECT_EQ(result.Code, 1);
    EXPECT_THAT(result.Err, HasSubstr("Illegal move: "));
    // The command adds its own prefix, but the reason from the table has to come through
    // unchanged.
    EXPECT_THAT(result.Err, HasSubstr(c.Reason));
    EXPECT_EQ(result.Out, "");
}

// Makes one test per row of the shared table, named by MoveCaseName, so a new row there is tested
// through the command line without a change here.
INSTANTIATE_TEST_SUITE_P(Moves, CliMove, ::testing::ValuesIn(MoveCases()), MoveCaseName);

// ---- Input that is not a match record -----------------------------------------------------------

TEST(Cli, InputThatIsNotAMatchRecordExitsTwo) {
    // Each Message is a part of the error text that points at the cause. Phase names are
    // case-sensitive, so "midday" is unknown, and a missing type is reported as an empty one.
    // Elements of an array count from 0: in the last case the 3 is the second entry and is
    // reported as element 1.
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::string Input;
        std::string Message;
    } cases[] = {
        {"Empty", {"query", "jack"}, "  \n", "no input"},
        {"NotJson", {"query", "jack"}, "{not json", "input is not JSON"},
        {"Array", {"apply", "skip"}, "[1, 2]", "expected a JSON object, got array"},
        {"WrongFieldType", {"query", "jack"}, R"({"type":"Solo","phase":"Midday","day":"one"})", "day"},
        {"UnknownPhase", {"query", "jack"}, R"({"type":"Solo","phase":"midday"})", "phase \"midday\""},
        {"MissingType", {"query", "jack"}, R"({"phase":"Midday"})", "type \"\""},
        {"ConvertArrayElement",
         {"convert", "--to", "replay"},
         "[{\"type\":\"Solo\",\"phase\":\"Night\"}, 3]",
         "(element 1)"},
    };
    for (const auto& c : cases) {
        const auto result = RunCommand(c.Args, c.Input);
        // Exit 2 separates input that cannot be read as a record from a move or query that the
        // rules refuse, which exits 1.
        EXPECT_EQ(result.Code, 2) << c.Name << ": " << result.Err;
        EXPECT_THAT(result.Err, HasSubstr(c.Message)) << c.Name;
    }
}

TEST(Cli, CommandLineMistakesExitTwo) {
    // Covers a missing command, an unknown one, values outside the accepted set or range, and
    // missing arguments: is-my-turn lacks the player id and place lacks its z.
    for (const auto& args : std::vector<std::vector<std::string>>{{},
                                                                  {"frobnicate"},
                                                                  {"new-solo", "--players", "7"},
                                                                  {"new-solo", "--map", "7Z"},
                                                                  {"new-solo", "--difficulty", "Hard"},
                                                                  {"query"},
                                                                  {"query", "is-my-turn"},
                                                                  {"apply", "place", "1"},
                                                                  {"convert", "--to", "yaml"},
                                                                  {"simulate", "--matches", "0"},
                                                                  {"watch", "--delay-ms", "-1"}}) {
        EXPECT_EQ(RunCommand(args).Code, 2) << ::testing::PrintToString(args);
    }
    // The two options contradict each other, and the command has to say so rather than let one of
    // them win.
    const auto mismatch = RunCommand({"new-solo", "--players", "4", "--map", "6A"});
    EXPECT_EQ(mismatch.Code, 2);
    EXPECT_THAT(mismatch.Err, HasSubstr("map 6A does not seat 4 players"));
}

TEST(Cli, EveryCommandHasHelp) {
    // The empty path stands for the program itself. Commands with required arguments are listed
    // bare: is-my-turn exits 2 without its id, yet asking for its help must succeed.
    for (const auto& path : std::vector<std::vector<std::string>>{{},
                                                                  {"new-solo"},
                                                                  {"new-tutorial"},
                                                                  {"query"},
                                                                  {"query", "movable-tiles"},
                                                                  {"query", "is-my-turn"},
                                                                  {"apply"},
                                                                  {"apply", "place"},
                                                                  {"apply", "vote"},
                                                                  {"convert"},
                                                                  {"simulate"},
                                                                  {"watch"},
                                                                  {"replay"},
                                                                  {"replay", "list"},
                                                                  {"replay", "show"},
                                                                  {"replay", "step"}}) {
        auto args = path;
        args.push_back("--help");
        const auto result = RunCommand(args);
        EXPECT_EQ(result.Code, 0) << ::testing::PrintToString(args);
        EXPECT_THAT(result.Out, HasSubstr("Usage")) << ::testing::PrintToString(args);
        // The program's own help has no command name to look for. For the rest, the name shows
        // that the help belongs to the subcommand and not to its parent.
        if (!path.empty()) {
            EXPECT_THAT(result.Out, HasSubstr(path.back())) << "help of the command itself";
        }
    }
}

// ---- Convert -----------------------------------------------------------------------------------

TEST(Cli, ConvertRoundTripsAMidMatchRecordAndAReplayFile) {
    // Day 3 leaves two nights behind it, so the record carries histories through the conversion
    // and not just the opening fields.
    const MatchEntity midMatch =
        AdvanceUntil(Parse(NewSolo()), [](const MatchEntity& m) { return m.Day == 3; });
    const std::string document = Document(midMatch);
    const auto replay = RunCommand({"convert", "--to", "replay"}, document);
    ASSERT_EQ(replay.Code, 0) << replay.Err;
    EXPECT_EQ(Json::parse(replay.Out), Scripts::Match::Entities::ToReplayJson(midMatch));
    // Feeds the first command's output to the second. Equality with the starting document shows
    // that the replay form loses nothing of this record.
    const auto back = RunCommand({"convert", "--to", "document"}, replay.Out);
    ASSERT_EQ(back.Code, 0) << back.Err;
    EXPECT_EQ(Json::parse(back.Out), Json::parse(document));

    // An array of replays must come back as an array of documents of the same length, whereas the
    // single object above came back as a single object.
    const Json file = Json::array({Json::parse(replay.Out), Json::parse(replay.Out)});
    const auto documents = RunCommand({"convert", "--to", "document"}, file.dump());
    ASSERT_EQ(documents.Code, 0) << documents.Err;
    EXPECT_EQ(Json::parse(documents.Out), Json::array({Json::parse(document), Json::parse(document)}));
}

// ---- Simulate and watch ------------------------------------------------------------------------

TEST(Cli, SimulatePrintsStatisticsPerMapReproduciblyBySeed) {
    // Maps are given here as one comma-separated list and further down as a repeated option; with
    // the same seed both must print the same text.
    const auto result = RunCommand({"simulate", "--map", "4A,6D", "--matches", "30", "--seed", "9"});
    ASSERT_EQ(result.Code, 0) << result.Err;
    const Json stats = Json::parse(result.Out);
    EXPECT_EQ(stats["seed"], 9);
    ASSERT_EQ(stats["maps"].size(), 2u);
    for (const auto& map : {"4A", "6D"}) {
        const Json& s = stats["maps"][map];
        EXPECT_EQ(s["matches"], 30) << map;
        EXPECT_GE(s["detectivesWinRate"].get<double>(), 0.0) << map;
        EXPECT_LE(s["detectivesWinRate"].get<double>(), 1.0) << map;
        EXPECT_GE(s["meanDays"].get<double>(), 2.0) << map << ": two crimes take two nights at least";
        EXPECT_GE(s["forcedSkipShare"].get<double>(), 0.0) << map;
        // Strictly below 1: a share of 1 would mean that no night had a crime, and a match needs
        // two crimes to finish.
        EXPECT_LT(s["forcedSkipShare"].get<double>(), 1.0) << map;
    }
    EXPECT_EQ(stats["maps"]["4A"]["players"], 4);
    EXPECT_EQ(result.Out,
              RunCommand({"simulate", "--map", "4A", "--map", "6D", "--matches", "30", "--seed", "9"}).Out);
    // One match per map keeps the run over the full set short.
    EXPECT_EQ(Json::parse(RunCommand({"simulate", "--matches", "1"}).Out)["maps"].size(), 8u)
        << "every map by default";
}

TEST(Cli, WatchPlaysOneMatchPausingAfterEveryMove) {
    const auto result = RunCommand({"watch", "--map", "4A", "--seed", "21", "--delay-ms", "7"});
    ASSERT_EQ(result.Code, 0) << result.Err;
    EXPECT_THAT(result.Out, HasSubstr("map 4A"));
    EXPECT_THAT(result.Out, HasSubstr("seed 21"));
    // The night number and the tile depend on how the match goes, so the pattern fixes just the
    // wording around them.
    EXPECT_THAT(result.Out, ::testing::ContainsRegex("Night [0-9]+: a crime is committed at"));
    EXPECT_THAT(result.Out, HasSubstr("Final vote: Player accuses"));
    EXPECT_THAT(result.Out, HasSubstr("Identities"));
    EXPECT_THAT(result.Out, ::testing::AnyOf(HasSubstr("The detectives win"), HasSubstr("Jack wins")));
    EXPECT_EQ(result.Out.find("\x1b["), std::string::npos)
        << "no ANSI codes when the output is not a terminal";
    // Cuts the output at the first "Identities": what comes before was shown while the match was
    // still being played and must not give a role away.
    const std::string beforeEnd = result.Out.substr(0, result.Out.find("Identities"));
    for (const auto* identity : {" - Jack", " - Detective", " - Maniacs"}) {
        EXPECT_EQ(beforeEnd.find(identity), std::string::npos) << "no identity is shown before the end";
    }
    // The rest of the text, starting at the word "Identities", where Jack has to be named.
    EXPECT_THAT(result.Out.substr(beforeEnd.size()), HasSubstr(" - Jack"));
    // One pause after the opening board and after every placement and night.
    ASSERT_GE(result.Pauses.size(), 1u + 2 * (4 + 1));
    for (const auto pause : result.Pauses) {
        EXPECT_EQ(pause, std::chrono::milliseconds(7));
    }
    // A delay of 0 must skip the sleep altogether, not ask for a sleep of no length. The text
    // stays the same, so the delay affects the timing alone.
    EXPECT_TRUE(RunCommand({"watch", "--map", "4A", "--seed", "21", "--delay-ms", "0"}).Pauses.empty());
    EXPECT_EQ(RunCommand({"watch", "--map", "4A", "--seed", "21", "--delay-ms", "0"}).Out, result.Out);
}

// Sets up the environment itself, because RunCommand offers no way to claim that the output is a
// terminal.
TEST(Cli, WatchOnATerminalRedrawsInColour) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CliEnvironment env(in, out, err);
    env.OutIsTerminal = true;
    ASSERT_EQ(Apps::Cli::RunCli({"watch", "--seed", "2", "--delay-ms", "0"}, env), 0) << err.str();
    // These codes move the cursor to the top left and clear the screen, so each board replaces the
    // one before.
    EXPECT_THAT(out.str(), HasSubstr("\x1b[H\x1b[2J"));
    // A tile marked [X] in bold bright white on red.
    EXPECT_THAT(out.str(), HasSubstr("\x1b[1;97;41m[X]"));
    std::ostringstream plain;
    CliEnvironment noColour(in, plain, err);
    noColour.OutIsTerminal = true;
    ASSERT_EQ(Apps::Cli::RunCli({"watch", "--seed", "2", "--delay-ms", "0", "--no-color"}, noColour), 0);
    // Searches for the start of any escape sequence: --no-color has to drop the screen clearing as
    // well as the colours, even on a terminal.
    EXPECT_EQ(plain.str().find("\x1b["), std::string::npos);
}

// ---- The simulator -----------------------------------------------------------------------------

TEST(MatchSimulator, PlaysSoloMatchesToAWellFormedResult) {
    // One generator serves all 60 matches, 20 on each of three maps, so they differ from one
    // another and still repeat from run to run.
    auto random = Scripts::Common::Random::MakeSeededRandom(77);
    Scripts::Match::Simulation::MatchSimulator simulator(*random);
    for (const auto map :
         {Scripts::Title::Common::Rules::MapType::Map4A, Scripts::Title::Common::Rules::MapType::Map5A,
          Scripts::Title::Common::Rules::MapType::Map6F}) {
        for (int i = 0; i < 20; ++i) {
            MatchEntity match = simulator.NewSoloMatch(map);
            int moves = 0;
            // The callback sees each move made, which allows counting them and checking their
            // kind.
            simulator.PlayToEnd(
                match, "player",
                [&](const MatchEntity&, const Scripts::Match::Simulation::SimulationMove& move) {
                    ++moves;
                    EXPECT_NE(move.MoveKind, Scripts::Match::Simulation::SimulationMove::Kind::Skip)
                        << "the AI never skips by choice";
                });
            ASSERT_EQ(match.Phase, "Result");
            EXPECT_TRUE(match.Has2CrimeTiles());
            // Each night takes one placement per player plus a crime or a forced skip, and the
            // final vote adds one move: three nights with four players give 3 * (4 + 1) + 1 = 16.
            EXPECT_EQ(moves,
                      static_cast<int>(match.InvestigationHistories.size()) * (match.NumPlayers + 1) + 1);
            // Fatal on null, since the lines below dereference it.
            ASSERT_NE(match.MostVotedPlayer, nullptr);
            EXPECT_NE(match.MostVotedPlayer->PlayerId, "player");
            // The vote alone decides the match: accusing Jack wins it for the detectives, accusing
            // anyone else wins it for Jack.
            EXPECT_EQ(match.Winner, match.MostVotedPlayer->Identity == "Jack" ? "Detective" : "Jack");
            // Just the local player votes, so one vote makes the accused the most voted.
            ASSERT_EQ(match.FinalVotes.size(), 1u);
            EXPECT_EQ(match.FinalVotes.at("player").VotedId, match.MostVotedPlayer->PlayerId);
            for (const auto& [id, player] : match.Players) {
                EXPECT_EQ(player.ResultDetail != nullptr, id == "player")
                    << "only the voter gets a result detail";
            }
            EXPECT_EQ(match.Players.at("player").ResultDetail->IsWin, match.Winner == "Detective");
            // Reaching the Result phase does not set IsEnded, so code that looks for a finished
            // match here has to go by the phase.
            EXPECT_FALSE(match.IsEnded);
            // A finished match has no next move, and stepping it is an error rather than a silent
            // no-op.
            EXPECT_THROW(simulator.Step(match, "player"), Scripts::Common::WhitmoorException);
        }
    }
}

// ---- The executable ----------------------------------------------------------------------------

TEST(CliBinary, PipesRecordsAndReportsFailuresByExitCode) {
    // The clock value in the name gives each run a directory of its own, so files left by an
    // earlier run are not read by mistake.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("whitmoor-cli-test-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir);
    const std::string cli = WHITMOOR_CLI_PATH;
    // Runs a line through the shell inside the test directory, which lets the commands use bare
    // file names. The quotes keep paths with spaces in one piece.
    const auto shell = [&](const std::string& command) {
        const int status = std::system(("cd '" + dir.string() + "' && " + command).c_str());
        // std::system returns a wait status, not the exit code; the macro takes the code out of
        // it.
        return WEXITSTATUS(status);
    };
    EXPECT_EQ(shell("'" + cli + "' new-solo --players 6 --map 6B --seed 1 > record.json"), 0);
    EXPECT_EQ(shell("'" + cli + "' query movable-tiles < record.json > tiles.json"), 0);
    std::ifstream tiles(dir / "tiles.json");
    // Map 6B has 12 tiles and the record is fresh, so all of them are listed.
    EXPECT_EQ(Json::parse(tiles).size(), 12u);
    // A pipeline's exit status is that of its last command, here the program under test and not
    // echo.
    EXPECT_EQ(shell("echo '[]' | '" + cli + "' query jack 2> err.txt"), 2);
    std::ifstream err(dir / "err.txt");
    EXPECT_THAT(std::string(std::istreambuf_iterator<char>(err), {}), HasSubstr("expected a JSON object"));
    // The numbers are well formed but name no tile on the board, so the rules refuse the move with
    // 1, not 2 as for a usage mistake.
    EXPECT_EQ(shell("'" + cli + "' apply place 9 9 < record.json 2> /dev/null"), 1);
    EXPECT_EQ(shell("'" + cli + "' watch --map 4A --seed 1 --delay-ms 0 > watch.txt"), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Whitmoor::Tests
