/*
 * Runs the replay commands of the command-line tool in process and checks their exit codes, output
 * and error text. PlayedOnline builds two finished matches with known winners and dates. The
 * fixture saves them through ReplayMatchModel into a temporary folder, and the tests hand that
 * file to RunCli by way of RunCommand. The played states stay in the fixture as expected values,
 * so printed text is compared with the same entities that went into the file. The older match is
 * saved first, and the tests address it as number 2 and the newer as number 1.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Apps/whitmoor-cli/CliCommands.h"
#include "Apps/whitmoor-cli/MatchTextRenderer.h"
#include "Scripts/Match/Entities/MatchEntityJson.h"
#include "Scripts/Match/Models/ReplayMatchModel.h"
#include "Tests/Scripts/Match/Models/MatchScript.h"

namespace Whitmoor::Tests {
namespace {

using Json = nlohmann::ordered_json;
using Scripts::Match::Entities::MatchEntity;
using Scripts::Match::Models::ReplayMatchModel;
using ::testing::HasSubstr;

// Code starts at -1 so that a result nothing has filled in cannot pass for success, which is 0.
struct RunResult {
    int Code = -1;
    std::string Out;
    std::string Err;
};

// Calls RunCli directly on string streams, so no child process starts and output and errors can be
// checked apart. Input is empty: a command that read it would meet the end at once.
RunResult RunCommand(const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    Apps::Cli::CliEnvironment env(in, out, err);
    RunResult result;
    result.Code = Apps::Cli::RunCli(args, env);
    result.Out = out.str();
    result.Err = err.str();
    return result;
}

// Binary mode makes the before and after comparisons byte for byte. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Every state an online match went through, the last one ended as the result flow stores it:
// everyone's final vote on the accused and the backend's result.
std::vector<MatchEntity> PlayedOnline(const std::string& type, int players, std::uint64_t seed,
                                      bool detectivesWin, const std::string& endedAt) {
    auto start = MatchScript::Start(type, players, "me", seed);
    // The backend names the map of an online match; local generation leaves it empty.
    start.MapType = std::to_string(players) + "A";
    auto states = MatchScript::PlayToFinalVote(start);
    // The result goes onto a clone that is appended, so the last played state keeps its own place.
    // With n played states the list holds n + 1: index k below n is the board at step k, and index
    // n is the final vote.
    auto ended = states.back().Clone();
    const std::string jack = ended.FindJackPlayerId();
    std::string accused = jack;
    if (!detectivesWin) {
        // There is no break, so the last Detective in the map's order is accused. Which one it is
        // does not matter here, as long as it is not Jack.
        for (const auto& [id, player] : ended.Players) {
            if (player.Identity == "Detective") {
                accused = id;
            }
        }
    }
    for (const auto& [id, player] : ended.Players) {
        // The accused votes for somebody else and the others all vote for the accused: with four
        // seats that is three votes against one. insert_or_assign replaces a vote the clone may
        // already hold.
        ended.FinalVotes.insert_or_assign(
            id, {id, id == accused ? MatchScript::FirstOtherThan(ended, id) : accused});
    }
    ended.Phase = "Result";
    ended.IsEnded = true;
    ended.Winner = detectivesWin ? "Detective" : "Jack";
    // A separate copy of the accused's entry, in line with the votes above. at() throws if the id
    // belongs to no player.
    ended.MostVotedPlayer =
        std::make_shared<Scripts::Match::Entities::MatchPlayerEntity>(ended.Players.at(accused));
    ended.EndedAt = endedAt;
    states.push_back(ended);
    return states;
}

// A replay file saved by the client's own model: an older 4-seat rank match the detectives won,
// then a newer 5-seat room match Jack won.
class ReplayCli : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device device;
        // The random suffix makes it unlikely that test runs at the same time share a folder,
        // which TearDown deletes whole.
        _folder =
            std::filesystem::temp_directory_path() / ("whitmoor-cli-replay-" + std::to_string(device()));
        std::filesystem::create_directories(_folder);
        // The two matches differ in type, seats, winner and date, so an entry or column mixed up
        // between them shows in the tests.
        _older = PlayedOnline("Rank", 4, 3, true, "2026-01-02T03:04:05Z");
        _newer = PlayedOnline("Room", 5, 4, false, "2026-02-03T04:05:06Z");
        ReplayMatchModel model(_folder);
        model.SaveMatch(_older.back());
        model.SaveMatch(_newer.back());
        _file = model.FilePath().string();
    }
    void TearDown() override { std::filesystem::remove_all(_folder); }

    // Takes the arguments by value because it wraps them: "list" becomes "replay list --file" and
    // the fixture's path. Options that go before "replay" need RunCommand instead.
    RunResult Replay(std::vector<std::string> args) const {
        args.insert(args.begin(), "replay");
        args.insert(args.end(), {"--file", _file});
        return RunCommand(args);
    }

    std::filesystem::path _folder;
    std::string _file;
    // Indexed by step, with the ended match that was saved at the back.
    std::vector<MatchEntity> _older;
    std::vector<MatchEntity> _newer;
};

TEST_F(ReplayCli, ListShowsOneLinePerMatchNewestFirstNumberedFromOne) {
    const auto result = Replay({"list"});
    ASSERT_EQ(result.Code, 0) << result.Err;
    std::vector<std::string> lines;
    std::istringstream text(result.Out);
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    // One heading and two matches; getline drops the closing line break, so it adds no fourth
    // line.
    ASSERT_EQ(lines.size(), 3u) << result.Out;
    // MatchesRegex has to match the whole line, so padding after the last column would fail as
    // well.
    EXPECT_THAT(lines[0], ::testing::MatchesRegex("#  match id +date +type +seats +map +winner"));
    const auto& newer = _newer.back();
    const auto& older = _older.back();
    EXPECT_THAT(lines[1],
                ::testing::MatchesRegex("1  " + newer.Id + " +2026-02-03T04:05:06Z +Room +5 +5A +Jack"));
    EXPECT_THAT(lines[2],
                ::testing::MatchesRegex("2  " + older.Id + " +2026-01-02T03:04:05Z +Rank +4 +4A +Detective"));
    EXPECT_EQ(lines[1].find("2026"), lines[2].find("2026")) << "columns line up";
}

TEST_F(ReplayCli, ShowPrintsTheSavedRecordAsADocumentOrASummary) {
    const auto shown = Replay({"show", "2"});
    ASSERT_EQ(shown.Code, 0) << shown.Err;
    // Json keeps its keys in order, so this comparison covers the order of the fields and not just
    // their values.
    EXPECT_EQ(Json::parse(shown.Out), Scripts::Match::Entities::ToDocument(_older.back()))
        << "the second entry is the older match, whole";
    // --compact stands before the command name, which the Replay helper cannot produce.
    const auto compact = RunCommand({"--compact", "replay", "show", "1", "--file", _file});
    ASSERT_EQ(compact.Code, 0) << compact.Err;
    EXPECT_EQ(compact.Out, Scripts::Match::Entities::ToDocument(_newer.back()).dump() + "\n");

    const auto summary = Replay({"show", "1", "--summary"});
    ASSERT_EQ(summary.Code, 0) << summary.Err;
    const auto& newer = _newer.back();
    const Apps::Cli::MatchTextRenderer renderer(false);
    EXPECT_THAT(summary.Out, HasSubstr("Match " + newer.Id));
    EXPECT_THAT(summary.Out, HasSubstr("Room match on map 5A · 5 seats"));
    EXPECT_THAT(summary.Out, HasSubstr("ended 2026-02-03T04:05:06Z"));
    EXPECT_THAT(summary.Out, HasSubstr(renderer.RenderLegend(newer, true)));
    EXPECT_THAT(summary.Out, HasSubstr(renderer.RenderResult(newer)));
    // Each vote is looked up as a line of its own, so the order in which the votes are printed is
    // left open.
    for (const auto& [voter, vote] : newer.FinalVotes) {
        EXPECT_THAT(summary.Out, HasSubstr("  " + renderer.SeatName(newer, voter) + " accuses " +
                                           renderer.SeatName(newer, vote.VotedId) + "\n"));
    }
}

TEST_F(ReplayCli, StepShowsEveryStateTheRecordedMovesReach) {
    const auto result = Replay({"step", "2"});
    ASSERT_EQ(result.Code, 0) << result.Err;
    const std::size_t total = _older.size() - 1;
    // The loop bounds and labels below rest on this count, so the test stops here if the recorded
    // steps and the played states disagree.
    ASSERT_EQ(total, static_cast<std::size_t>(_older.back().GetTotalSteps()));
    const Apps::Cli::MatchTextRenderer renderer(false);
    // Start of the previous step's board. Searching from here makes the labels come in ascending
    // order.
    std::size_t from = 0;
    for (std::size_t k = 0; k < total; ++k) {
        const std::string label = "Step " + std::to_string(k) + " of " + std::to_string(total) + ": ";
        const auto at = result.Out.find(label, from);
        ASSERT_NE(at, std::string::npos) << label << "missing or out of order";
        const std::string frame = renderer.RenderStatus(_older[k]) + "\n" + renderer.RenderBoard(_older[k]);
        const auto board = result.Out.find(frame, at);
        ASSERT_NE(board, std::string::npos) << label << "does not show the state the rules reached";
        // The board must begin right after the line break that ends the label's line. Without this
        // check, a matching board further down, under a later label, would be accepted.
        EXPECT_EQ(board, result.Out.find('\n', at) + 1) << label << "is followed by its board";
        from = board;
    }
    const auto last = result.Out.find(
        "Step " + std::to_string(total) + " of " + std::to_string(total) + ": the final vote", from);
    ASSERT_NE(last, std::string::npos) << result.Out;
    EXPECT_THAT(result.Out.substr(0, last), HasSubstr("a crime is committed at"));
    EXPECT_THAT(result.Out.substr(0, last), HasSubstr(" suspects "));
    // Each mark must be absent before the final label and present after it. The second half keeps
    // the first honest: a changed wording would otherwise pass as hidden.
    for (const char* identity : {" - Jack", " - Detective"}) {
        EXPECT_EQ(result.Out.substr(0, last).find(identity), std::string::npos)
            << "identities stay hidden until the final step";
        EXPECT_THAT(result.Out.substr(last), HasSubstr(identity));
    }
    EXPECT_THAT(result.Out.substr(last), HasSubstr("The detectives win"));

    // Step 0 is the starting state. Step 6 lies beyond step 5, where the replay in the failure
    // test stops for want of the second history, so it draws on more than the first. Both must
    // stay below total, which is checked separately.
    for (const std::size_t k : {std::size_t{0}, std::size_t{6}}) {
        const auto one = Replay({"step", "2", "--to", std::to_string(k)});
        ASSERT_EQ(one.Code, 0) << one.Err;
        EXPECT_THAT(one.Out,
                    HasSubstr(renderer.RenderStatus(_older[k]) + "\n" + renderer.RenderBoard(_older[k])));
        EXPECT_THAT(one.Out, HasSubstr("Step " + std::to_string(k) + " of " + std::to_string(total) + ": "));
        // Searches again from one character past the first label, so a second label anywhere
        // fails.
        EXPECT_EQ(one.Out.find("Step ", one.Out.find("Step ") + 1), std::string::npos)
            << "--to prints one state";
    }
    const auto end = Replay({"step", "2", "--to", std::to_string(total)});
    ASSERT_EQ(end.Code, 0) << end.Err;
    EXPECT_THAT(end.Out, HasSubstr("the final vote"));
    EXPECT_THAT(end.Out, HasSubstr("The detectives win"));
}

TEST_F(ReplayCli, ReadsTheDefaultFileInTheUserDataFolder) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the pointer from getenv. Afterwards the pointer
    // serves just to tell an unset variable from an empty one.
    const std::string previous = saved == nullptr ? "" : saved;
    ::setenv("XDG_DATA_HOME", _folder.c_str(), 1);
    std::filesystem::create_directories(_folder / "whitmoor");
    std::filesystem::copy_file(_file, _folder / "whitmoor" / "replay.dat");
    const auto result = RunCommand({"replay", "show", "1"});
    // Restored before the assertion, because a failing ASSERT returns at once and would leave
    // later tests with the changed variable.
    if (saved == nullptr) {
        ::unsetenv("XDG_DATA_HOME");
    } else {
        ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
    }
    ASSERT_EQ(result.Code, 0) << result.Err;
    EXPECT_EQ(Json::parse(result.Out)["id"], _newer.back().Id);
}

TEST_F(ReplayCli, FailuresSayWhatIsWrongAndLeaveTheFileAlone) {
    // Day 2's history is gone, so the replay cannot go past the first night.
    auto broken = _older.back().Clone();
    broken.InvestigationHistories.resize(1);
    // A folder of its own keeps this record out of the fixture's file, which other cases expect to
    // hold two matches.
    const auto brokenFolder = _folder / "broken";
    ReplayMatchModel(brokenFolder).SaveMatch(broken);

    const struct {
        const char* Name;
        const char* FileText;  // null: keep the fixture's file
        std::vector<std::string> Args;
        // In this table 1 goes with a request that cannot be met, such as an absent file or a
        // number out of range, and 2 with content that cannot be read or replayed.
        int Code;
        std::string Message;
    } cases[] = {
        {"missing file", nullptr, {"list", "--file", "absent.dat"}, 1, "no replay file at"},
        {"not JSON", "not json", {"list"}, 2, "is damaged"},
        {"not a list", "{\"Id\": \"x\"}", {"show", "1"}, 2, "is damaged"},
        {"a wrong field", "[{\"Id\": 5}]", {"step", "1"}, 2, "is damaged"},
        {"number 0", nullptr, {"show", "0"}, 1, "no saved match 0"},
        {"past the last", nullptr, {"step", "3"}, 1, "holds 2 (numbered 1 to 2, newest first)"},
        {"nothing saved", "[]\n", {"show", "1"}, 1, "holds no matches"},
        {"past the end", nullptr, {"step", "2", "--to", "99"}, 1, "no step 99"},
        {"moves that do not replay",
         nullptr,
         {"step", "1", "--file", (brokenFolder / "replay.dat").string()},
         2,
         "does not replay past step 5"},
    };
    const std::string saved = ReadText(_file);
    for (const auto& c : cases) {
        // Rewritten for each case so that damaged text does not reach the next one. The stream is
        // a temporary, closed at the end of this statement, so the read below sees the full text.
        std::ofstream(_file, std::ios::binary | std::ios::trunc)
            << (c.FileText != nullptr ? c.FileText : saved);
        const std::string before = ReadText(_file);
        auto args = c.Args;
        args.insert(args.begin(), "replay");
        // Two cases name a file of their own; the others get the fixture's.
        if (std::find(args.begin(), args.end(), "--file") == args.end()) {
            args.insert(args.end(), {"--file", _file});
        }
        const auto result = RunCommand(args);
        EXPECT_EQ(result.Code, c.Code) << c.Name << ": " << result.Err;
        EXPECT_THAT(result.Err, HasSubstr(c.Message)) << c.Name;
        EXPECT_EQ(ReadText(_file), before) << c.Name << ": the file must be left as it was";
    }
    std::ofstream(_file, std::ios::binary | std::ios::trunc) << "[]\n";
    // An empty list is a normal answer for "list", while "show 1" on the same content exits with 1
    // in the table above.
    const auto empty = RunCommand({"replay", "list", "--file", _file});
    EXPECT_EQ(empty.Code, 0) << empty.Err;
    EXPECT_THAT(empty.Out, HasSubstr("No saved matches in"));
}

}  // namespace
}  // namespace Whitmoor::Tests
