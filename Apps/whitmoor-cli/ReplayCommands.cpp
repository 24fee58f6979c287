/*
 * Adds the replay command with its list, show and step subcommands and runs the one that was
 * parsed. The constructor registers options that write into the members, Parsed tells whether the
 * command line chose replay, and Run then dispatches. Each subcommand resolves the file path and
 * reads all saved matches; show and step also pick one by its number. Problems are thrown as
 * ReplayFailure from any depth, and Run turns them into a message on the error stream and an exit
 * code. Step rebuilds the states of a match by replaying its record and tells each move from two
 * neighbouring states.
 */
#include "Apps/whitmoor-cli/ReplayCommands.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "Apps/whitmoor-cli/MatchTextRenderer.h"
#include "Scripts/Common/Constants.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Match/Entities/MatchEntityJson.h"
#include "Scripts/Match/Models/ReplayMatchModel.h"
#include "Scripts/Match/Simulation/MatchSimulator.h"

namespace Whitmoor::Apps::Cli {
namespace {

namespace fs = std::filesystem;
using Scripts::Match::Entities::MatchEntity;
using Scripts::Match::Models::ReplayMatchModel;
using Scripts::Match::Simulation::SimulationMove;
using Phase = Scripts::Common::Constants::MatchPhase;

bool IsPhase(const MatchEntity& match, Phase phase) {
    return match.Phase == Scripts::Common::Extensions::GetDescription(phase);
}

// A failure with the exit code it ends the run with.
class ReplayFailure : public std::runtime_error {
public:
    // Code becomes the return value of Run, so it should be one of the ExitCode values other than
    // Success.
    ReplayFailure(int code, const std::string& message) : std::runtime_error(message), Code(code) {}
    int Code;
};

// Tells apart the ways a read can fail: a path that cannot be examined, is missing or cannot be
// opened ends with RuleFailure, while a file that opens but does not parse ends with BadInput.
std::vector<MatchEntity> ReadMatches(const fs::path& path) {
    std::error_code error;
    const bool exists = fs::exists(path, error);
    // A missing file does not set error; it is set when the lookup itself fails, for example for
    // lack of permission. It must be tested first, as exists is false then too.
    if (error) {
        throw ReplayFailure(RuleFailure, fmt::format("cannot look for the replay file {0}: {1}",
                                                     path.string(), error.message()));
    }
    if (!exists) {
        throw ReplayFailure(RuleFailure, fmt::format("no replay file at {0}", path.string()));
    }
    // The directory test is needed because on some platforms a directory can be opened as a
    // stream. The temporary ifstream only probes that the file opens.
    if (fs::is_directory(path, error) || !std::ifstream(path, std::ios::binary)) {
        throw ReplayFailure(RuleFailure, fmt::format("cannot read the replay file {0}", path.string()));
    }
    try {
        return ReplayMatchModel::ReadFile(path);
    } catch (const std::exception& e) {
        // Unlike the client, an inspection tool keeps the file so it can be looked at.
        throw ReplayFailure(BadInput, fmt::format("the replay file {0} is damaged and was left as it is: {1}",
                                                  path.string(), e.what()));
    }
}

// Maps the number the user types, starting at 1, to an index: 1 gives matches[0]. The result
// refers into matches, so the caller must keep that vector alive and unchanged while using it.
const MatchEntity& Select(const std::vector<MatchEntity>& matches, int index, const fs::path& path) {
    // The lower bound matters: an index of 0 would pass the size test and then wrap around when 1
    // is subtracted.
    if (index >= 1 && static_cast<std::size_t>(index) <= matches.size()) {
        return matches[static_cast<std::size_t>(index) - 1];
    }
    if (matches.empty()) {
        throw ReplayFailure(RuleFailure,
                            fmt::format("no saved match {0}: {1} holds no matches", index, path.string()));
    }
    throw ReplayFailure(
        RuleFailure, fmt::format("no saved match {0}: {1} holds {2} (numbered 1 to {2}, newest first)", index,
                                 path.string(), matches.size()));
}

// Timestamps are kept in whatever form they were stored in.
std::string TimestampText(const nlohmann::ordered_json& value) {
    // Null becomes an empty string, which callers read as no timestamp. A string is returned
    // without its JSON quotes, and anything else as its JSON text, so the number 1700 gives 1700.
    if (value.is_null()) {
        return {};
    }
    return value.is_string() ? value.get<std::string>() : value.dump();
}

std::string MatchDate(const MatchEntity& match) {
    // The first stamp with text wins: the end, then the start, then the creation. A match with no
    // EndedAt is thus dated by its start.
    for (const auto* stamp : {&match.EndedAt, &match.StartedAt, &match.CreatedAt}) {
        if (auto text = TimestampText(*stamp); !text.empty()) {
            return text;
        }
    }
    return "-";
}

std::string OrDash(const std::string& text) {
    return text.empty() ? std::string("-") : text;
}

std::string Heading(const MatchEntity& match) {
    return fmt::format("{0} match on map {1} · {2} seats", OrDash(match.Type), OrDash(match.MapType),
                       match.NumPlayers);
}

std::string RenderOutcome(const MatchTextRenderer& renderer, const MatchEntity& match) {
    std::string text = "Identities\n" + renderer.RenderLegend(match, true) + '\n';
    // RenderResult takes an empty Winner for a win by Jack, so the missing result has to be caught
    // here.
    text += match.Winner.empty() ? std::string("No result was recorded.") : renderer.RenderResult(match);
    return text + '\n';
}

std::string RenderFinalVotes(const MatchTextRenderer& renderer, const MatchEntity& match) {
    std::string text;
    for (const auto& [voter, vote] : match.FinalVotes) {
        text += fmt::format("  {0} accuses {1}\n", renderer.SeatName(match, vote.VoterId),
                            renderer.SeatName(match, vote.VotedId));
    }
    return text.empty() ? std::string("  no final votes were recorded\n") : text;
}

// What the step from before to after did, read off the two states.
std::string DescribeStep(const MatchTextRenderer& renderer, const MatchEntity& before,
                         const MatchEntity& after) {
    SimulationMove move;
    // The player comes from before, because the step may already have passed the turn to someone
    // else in after.
    move.PlayerId = before.TurnPlayerId;
    if (IsPhase(before, Phase::Midday)) {
        move.MoveKind = SimulationMove::Kind::Place;
        if (const auto token = after.Tokens.find(before.TurnPlayerId); token != after.Tokens.end()) {
            move.Position = token->second.Position;
        }
    } else if (IsPhase(before, Phase::Night)) {
        // The night is looked up by the day of before, as the day has moved on in after. A night
        // without an entry in the history is described as a plain skip.
        const auto night =
            std::find_if(after.InvestigationHistories.begin(), after.InvestigationHistories.end(),
                         [&](const auto& history) { return history.Day == before.Day; });
        if (night != after.InvestigationHistories.end() && night->CrimeTile) {
            move.MoveKind = SimulationMove::Kind::Crime;
            move.Position = night->CrimeTile->Position;
        } else {
            const bool forced = night != after.InvestigationHistories.end() && night->IsForceSkipCrime;
            move.MoveKind = forced ? SimulationMove::Kind::ForceSkip : SimulationMove::Kind::Skip;
        }
    } else {
        // Every phase but Midday and Night lands here. RunStep handles the steps that start in
        // FinalVote and Result itself ends the replay, so neither should be passed in.
        move.MoveKind = SimulationMove::Kind::ProvisionalVote;
        // The newest vote in the list is taken as the one this step added; an empty list or an
        // empty VotedId reads as no vote.
        move.VotedId = after.ProvisionalVotes.empty() ? std::string() : after.ProvisionalVotes.back().VotedId;
        if (move.VotedId.empty()) {
            return fmt::format("{0} casts no vote", renderer.SeatName(after, move.PlayerId));
        }
    }
    return renderer.DescribeMove(after, move);
}

}  // namespace

// CLI11 keeps references to the members bound here, so this object must stay at the same address
// until parsing is done. The subcommands share _file, _index and _noColour, which works because
// exactly one of them can be chosen per run.
ReplayCommands::ReplayCommands(CLI::App& app) {
    _replay = app.add_subcommand("replay", "inspect the ended online matches kept in a replay file");
    _replay->require_subcommand(1);
    const std::string fileHelp = "replay file to read; default: replay.dat in the user's data folder";
    // Used for the help text only. default_str does not assign _file, so it stays empty without
    // --file and FilePath supplies the default.
    const std::string defaultFile = ReplayMatchModel(ReplayMatchModel::DefaultFolder()).FilePath().string();
    const std::string numberHelp = "number of the saved match as replay list shows it: 1 is the newest";

    _list = _replay->add_subcommand(
        "list",
        "one line per saved match, newest first, numbered from 1: id, date, type, seats, map, winner");
    _list->add_option("--file", _file, fileHelp)->default_str(defaultFile);

    _show = _replay->add_subcommand("show", "print saved match N as a match document");
    _show->add_option("N", _index, numberHelp)->required();
    _show->add_option("--file", _file, fileHelp)->default_str(defaultFile);
    _show->add_flag("--summary", _summary, "a readable summary instead: seats, identities, votes, result");
    _show->add_flag("--no-color", _noColour, "plain text even on a terminal");

    _step = _replay->add_subcommand(
        "step", "replay saved match N from its start through every recorded move, printing each board");
    _step->add_option("N", _index, numberHelp)->required();
    _step->add_option("--file", _file, fileHelp)->default_str(defaultFile);
    // The option itself is kept so RunStep can tell a missing --to from --to 0, which asks for the
    // starting state. Negative values are refused while parsing.
    _toOption = _step->add_option("--to", _to, "print only the state after K steps (0: the starting state)")
                    ->check(CLI::NonNegativeNumber)
                    ->option_text("K");
    _step->add_flag("--no-color", _noColour, "plain text even on a terminal");
    for (auto* command : {_replay, _list, _show, _step}) {
        command->footer(
            "Exit codes: 0 done; 1 no replay file, no saved match N or no step K; 2 a damaged file (never "
            "changed), a saved match whose moves do not replay, or a bad command line.");
    }
}

bool ReplayCommands::Parsed() const {
    return _replay->parsed();
}

fs::path ReplayCommands::FilePath() const {
    return _file.empty() ? ReplayMatchModel(ReplayMatchModel::DefaultFolder()).FilePath() : fs::path(_file);
}

// Call this after a parse for which Parsed is true. Only ReplayFailure is turned into an exit
// code; other exceptions go on to the caller.
int ReplayCommands::Run(const CliEnvironment& env, bool compact) const {
    try {
        if (_list->parsed()) {
            return RunList(env);
        }
        if (_show->parsed()) {
            return RunShow(env, compact);
        }
        if (_step->parsed()) {
            return RunStep(env);
        }
    } catch (const ReplayFailure& failure) {
        env.Err << failure.what() << '\n';
        return failure.Code;
    }
    // Reached only when no subcommand was parsed, which require_subcommand(1) already refuses
    // during parsing.
    return BadInput;
}

int ReplayCommands::RunList(const CliEnvironment& env) const {
    const fs::path path = FilePath();
    const auto matches = ReadMatches(path);
    if (matches.empty()) {
        env.Out << fmt::format("No saved matches in {0}\n", path.string());
        return Success;
    }
    using Row = std::array<std::string, 7>;
    // The headings are a row like the others, so the column widths allow for them too.
    std::vector<Row> rows{{"#", "match id", "date", "type", "seats", "map", "winner"}};
    for (std::size_t i = 0; i < matches.size(); ++i) {
        const auto& match = matches[i];
        // The number is i + 1, the same numbering Select undoes for show and step.
        rows.push_back({std::to_string(i + 1), OrDash(match.Id), MatchDate(match), OrDash(match.Type),
                        std::to_string(match.NumPlayers), OrDash(match.MapType), OrDash(match.Winner)});
    }
    std::array<std::size_t, 7> widths{};
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    for (const auto& row : rows) {
        // The number is right-aligned and the other columns left-aligned. With 12 matches the
        // first width is 2, so match 3 starts with a space.
        std::string line = fmt::format("{0:>{1}}", row[0], widths[0]);
        for (std::size_t c = 1; c < row.size(); ++c) {
            line += fmt::format("  {0:<{1}}", row[c], widths[c]);
        }
        // The last column is padded too, so short values would otherwise leave trailing spaces.
        line.erase(line.find_last_not_of(' ') + 1);
        env.Out << line << '\n';
    }
    return Success;
}

int ReplayCommands::RunShow(const CliEnvironment& env, bool compact) const {
    const fs::path path = FilePath();
    const auto matches = ReadMatches(path);
    const MatchEntity& match = Select(matches, _index, path);
    // The compact flag affects only this JSON form; the summary ignores it.
    if (!_summary) {
        const auto document = Scripts::Match::Entities::ToDocument(match);
        env.Out << (compact ? document.dump() : document.dump(2)) << '\n';
        return Success;
    }
    const MatchTextRenderer renderer(env.OutIsTerminal && !_noColour);
    env.Out << fmt::format("Match {0}\n{1} · {2} steps\nstarted {3} · ended {4}\n\n", OrDash(match.Id),
                           Heading(match), match.GetTotalSteps(), OrDash(TimestampText(match.StartedAt)),
                           OrDash(TimestampText(match.EndedAt)))
            << "Final votes\n"
            << RenderFinalVotes(renderer, match) << '\n'
            << RenderOutcome(renderer, match);
    return Success;
}

// Replays the whole match before printing anything, even when --to asks for one state, since each
// state is built from the one before and the labels need the total.
int ReplayCommands::RunStep(const CliEnvironment& env) const {
    const fs::path path = FilePath();
    const auto matches = ReadMatches(path);
    const MatchEntity& master = Select(matches, _index, path);

    // The client's own replay stepping, so the states are the ones the match scene would show.
    ReplayMatchModel model{fs::path()};
    // states[k] is the match after k steps, and states[0] is the start. The vector is never empty,
    // so back() is valid throughout.
    std::vector<MatchEntity> states{ReplayMatchModel::InitializeMatch(master)};
    std::optional<std::string> stuck;
    // Every move ends a turn, a day or the match, so a well-formed record ends well within this.
    const std::size_t guard = static_cast<std::size_t>(std::max(master.GetTotalSteps(), 0)) * 2 + 16;
    while (!IsPhase(states.back(), Phase::Result)) {
        if (states.size() > guard) {
            stuck = "it does not reach its result";
            break;
        }
        try {
            // If Next throws, nothing is appended, so the last good state stays at the back and
            // can still be printed.
            states.push_back(model.Next(states.back(), master));
        } catch (const std::exception& e) {
            stuck = e.what();
            break;
        }
    }
    // The starting state is not a step, so 6 states mean 5 steps.
    const std::size_t total = states.size() - 1;
    const bool one = _toOption->count() > 0;
    // A replay that got stuck is left out here: its real length is unknown, so the failure at the
    // end reports it with BadInput instead.
    if (one && static_cast<std::size_t>(_to) > total && !stuck) {
        throw ReplayFailure(RuleFailure, fmt::format("no step {0}: saved match {1} ends after {2} steps", _to,
                                                     _index, total));
    }

    const MatchTextRenderer renderer(env.OutIsTerminal && !_noColour);
    // Identities stay hidden in this legend; they are revealed only by the step that leaves the
    // final vote.
    env.Out << fmt::format("Replay of match {0} · {1}\n\nSeats\n{2}", OrDash(master.Id), Heading(master),
                           renderer.RenderLegend(states.front(), false));
    const auto print = [&](std::size_t k) {
        const MatchEntity& state = states[k];
        // When the replay got stuck, total is just where it stopped, so the label does not present
        // it as the length.
        const std::string label =
            stuck ? fmt::format("Step {0}", k) : fmt::format("Step {0} of {1}", k, total);
        if (k == 0) {
            env.Out << fmt::format("\n{0}: the investigation begins.\n", label);
        } else if (IsPhase(states[k - 1], Phase::FinalVote)) {
            // The phase of the previous state decides, so this is the step that resolves the final
            // vote. It prints votes, identities and the result in place of the status and board.
            env.Out << fmt::format("\n{0}: the final vote\n", label) << RenderFinalVotes(renderer, state)
                    << '\n'
                    << RenderOutcome(renderer, state);
            return;
        } else {
            env.Out << fmt::format("\n{0}: {1}\n", label, DescribeStep(renderer, states[k - 1], state));
        }
        env.Out << renderer.RenderStatus(state) << '\n' << renderer.RenderBoard(state);
    };
    if (one) {
        // False only when the replay stopped before the requested step; then no state is printed
        // and the failure below explains why.
        if (static_cast<std::size_t>(_to) <= total) {
            print(static_cast<std::size_t>(_to));
        }
    } else {
        for (std::size_t k = 0; k <= total; ++k) {
            print(k);
        }
    }
    // Thrown after the printing, so the steps that did replay are already on the output when Run
    // reports the failure. If step 6 cannot be made, steps 0 to 5 are shown and the message names
    // step 5.
    if (stuck) {
        throw ReplayFailure(BadInput, fmt::format("saved match {0} does not replay past step {1}: {2}",
                                                  _index, total, *stuck));
    }
    return Success;
}

}  // namespace Whitmoor::Apps::Cli
