/*
 * Defines the tool's command line, parses it and runs the one command that was given. RunCli
 * creates a Session and a CommandLine, the Add functions bind options to their fields, and
 * RunParsed picks the Run function by asking which subcommand was parsed. Commands that work on a
 * record read JSON through Session, which checks it before they see a MatchEntity, and print their
 * result through Session as well. Failures travel as exceptions: InputError ends in BadInput,
 * other standard exceptions in RuleFailure. CLI11 writes through references into the Session and
 * CommandLine, so both must exist before parsing and stay in place until the command has finished.
 */
#include "Apps/whitmoor-cli/CliCommands.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "Apps/whitmoor-cli/BackendCheck.h"
#include "Apps/whitmoor-cli/MatchTextRenderer.h"
#include "Apps/whitmoor-cli/ReplayCommands.h"
#include "Scripts/Common/Extensions/StringToEnumExtensions.h"
#include "Scripts/Common/Random/IRandomSource.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/AI/AIRegistry.h"
#include "Scripts/Match/Entities/MatchEntityJson.h"
#include "Scripts/Match/Simulation/MatchSimulator.h"
#include "Scripts/Title/Common/Rules.h"

namespace Whitmoor::Apps::Cli {
namespace {

using Json = nlohmann::ordered_json;
using Scripts::Common::WhitmoorException;
using Scripts::Match::Common::LocalMatchGenerator;
using Scripts::Match::Entities::MatchEntity;
using Scripts::Match::Entities::PositionEntity;
using Scripts::Match::Simulation::MatchSimulator;
using Scripts::Match::Simulation::SimulationMove;
using Scripts::Title::Common::Rules;

// Input that is not a match record (exit 2).
class InputError : public std::runtime_error {
public:
    explicit InputError(const std::string& message) : std::runtime_error(message) {}
};

// A move the rules refuse now (exit 1).
class IllegalMove : public std::runtime_error {
public:
    // Has no handler of its own: RunParsed catches it as a std::exception, prints the prefixed
    // text and returns RuleFailure.
    explicit IllegalMove(const std::string& message)
        : std::runtime_error(fmt::format("Illegal move: {0}", message)) {}
};

// Lists the maps by player count, 4 then 5 then 6. The order matters beyond messages, since
// simulate plays the maps in this order when none are named.
std::vector<std::string> AllMapNames() {
    std::vector<std::string> names;
    for (const int players : {4, 5, 6}) {
        for (auto& name : Rules::GetMapOptions(players)) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

// CLI11 check for a map name: "" when valid, else the message.
std::string CheckMapName(const std::string& name) {
    // Runs while the arguments are parsed, so an unknown name given by the user is rejected before
    // a command starts and GetMapType sees only listed names from there.
    const auto names = AllMapNames();
    if (std::find(names.begin(), names.end(), name) != names.end()) {
        return {};
    }
    return fmt::format("unknown map {0} (maps: {1})", name, fmt::join(names, ", "));
}

// Follows the same convention as CheckMapName: an empty string accepts the value, and other text
// becomes the error message.
std::string CheckDifficulty(const std::string& name) {
    // Records hold the short name, so the full one is not offered here.
    const auto known = Scripts::Match::AI::AIRegistry::GetDifficulties();
    if (std::find(known.begin(), known.end(), name) != known.end()) {
        return {};
    }
    return fmt::format("unknown difficulty {0} (known: {1})", name,
                       fmt::join(Scripts::Match::AI::AIRegistry::GetDifficulties(), ", "));
}

// The seed a run uses: the given one, or one drawn from the clock so the run can be repeated.
std::uint64_t SeedFor(const CLI::Option* option, std::uint64_t given) {
    // Tests whether the option was given, not whether the value is 0, so an explicit "--seed 0" is
    // honoured.
    if (option->count() > 0) {
        return given;
    }
    // The clock supplies just this one number. Callers build their seeded source from it and print
    // it, so passing it back with --seed repeats the draws.
    return static_cast<std::uint64_t>(Scripts::Common::Random::MakeClockSeededRandom()->NextNonNegative());
}

// Gives the commands their shared input, output and error wording. It keeps a reference to the
// environment, which must outlive it.
class Session {
public:
    explicit Session(const CliEnvironment& env) : _env(env) {}

    // Public because the --compact flag is bound straight to it; its value is final only after
    // parsing.
    bool Compact = false;

    // Indents by two spaces unless Compact is set. Json is the ordered variant, so keys come out
    // in the order they were inserted.
    void Print(const Json& json) const { _env.Out << (Compact ? json.dump() : json.dump(2)) << '\n'; }

    // Reads to the end of the input before parsing, so it returns only once the stream is closed.
    // The stream is then used up, and a command can call this once.
    Json ReadJson() const {
        const std::string text{std::istreambuf_iterator<char>(_env.In), std::istreambuf_iterator<char>()};
        // Empty or blank input gets its own message, which tells the user what was expected
        // instead of showing a parser error.
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
            throw InputError("no input: expected a match record as JSON on standard input");
        }
        try {
            return Json::parse(text);
        } catch (const Json::parse_error& error) {
            throw InputError(fmt::format("input is not JSON: {0}", error.what()));
        }
    }

    // One record in document form, with a type and a phase the game knows.
    MatchEntity ReadRecord() const {
        const Json json = ReadJson();
        // Only a single object is accepted here; an array of records is handled by convert alone.
        if (!json.is_object()) {
            throw InputError(
                fmt::format("not a match record: expected a JSON object, got {0}", json.type_name()));
        }
        return ParseDocument(json, "");
    }

    // The where text is placed directly after "match record", so it has to bring its own leading
    // space: " (element 3)" gives "not a match record (element 3): ...". It is empty for a single
    // record. Being static, it can be used on each element of an array without a Session.
    static MatchEntity ParseDocument(const Json& json, const std::string& where) {
        MatchEntity match;
        try {
            match = Scripts::Match::Entities::MatchFromDocument(json);
        } catch (const Scripts::Match::Entities::MatchJsonError& error) {
            throw InputError(fmt::format("not a match record{0}: {1}", where, error.what()));
        }
        CheckEnumerations(match, where);
        return match;
    }

    // Reads the replay form but ends with the same check as ParseDocument, so records from either
    // form carry a known type and phase.
    static MatchEntity ParseReplay(const Json& json, const std::string& where) {
        MatchEntity match;
        try {
            match = Scripts::Match::Entities::MatchFromReplayJson(json);
        } catch (const Scripts::Match::Entities::MatchJsonError& error) {
            throw InputError(fmt::format("not a replay-form match record{0}: {1}", where, error.what()));
        }
        CheckEnumerations(match, where);
        return match;
    }

    const CliEnvironment& Env() const { return _env; }

private:
    // Without a known type and phase no rule can be read off the record.
    static void CheckEnumerations(const MatchEntity& match, const std::string& where) {
        try {
            // Called only for the exception it throws on an unknown name; the converted value is
            // not used.
            Scripts::Common::Extensions::GetMatchType(match.Type);
        } catch (const WhitmoorException&) {
            throw InputError(
                fmt::format("not a match record{0}: type \"{1}\" is not a match type", where, match.Type));
        }
        try {
            Scripts::Common::Extensions::GetMatchPhase(match.Phase);
        } catch (const WhitmoorException&) {
            throw InputError(
                fmt::format("not a match record{0}: phase \"{1}\" is not a match phase", where, match.Phase));
        }
    }

    const CliEnvironment& _env;
};

Json TilesJson(const std::vector<Scripts::Match::Entities::TileEntity>& tiles) {
    // Starts as an explicit array so that no tiles print as [] and not as null. The order of the
    // input is kept, which the query help texts promise.
    Json array = Json::array();
    for (const auto& tile : tiles) {
        array.push_back(Json{{"x", tile.Position.X}, {"z", tile.Position.Z}});
    }
    return array;
}

// --- new-solo / new-tutorial -------------------------------------------------------------------

struct NewSoloOptions {
    // 0 means not given. The option's range check admits 4 to 6, so a user cannot enter 0 and have
    // it mistaken for the default.
    int Players = 0;
    std::string Map;
    std::string PlayerId = MatchSimulator::LocalPlayerId;
    std::string PlayerName = MatchSimulator::LocalPlayerName;
    std::string Difficulty = "Easy";
    std::uint64_t Seed = 0;
    // Set by AddMakeCommands and owned by the CLI11 app. RunNewSolo dereferences it without a
    // check, so the options must have been registered first.
    CLI::Option* SeedOption = nullptr;
};

// Fills in whichever of players and map is missing, then checks that they agree. With neither, it
// takes the first map for 4 players; with only a player count, the first map for that count; with
// only a map, the count comes from the map. Given both, nothing is filled in and the check
// decides.
int RunNewSolo(const Session& session, const NewSoloOptions& options) {
    int players = options.Players;
    std::string map = options.Map;
    if (map.empty()) {
        map = Rules::GetMapOptions(players == 0 ? 4 : players).front();
    }
    const auto mapType = Scripts::Common::Extensions::GetMapType(map);
    if (players == 0) {
        players = MatchSimulator::PlayersForMap(mapType);
    }
    // Needed when both options were given, since each is valid alone but the pair may not be. For
    // --players 5 with --map 6A, the command fails as bad input if 6A is not among the maps for 5,
    // and the message lists those that are.
    const auto offered = Rules::GetMapOptions(players);
    if (std::find(offered.begin(), offered.end(), map) == offered.end()) {
        throw InputError(fmt::format("map {0} does not seat {1} players (maps for {1}: {2})", map, players,
                                     fmt::join(offered, ", ")));
    }
    // The seed fixes the draws only. The generator receives the environment's clock separately, so
    // time is not covered by the seed.
    auto random = options.SeedOption->count() > 0 ? Scripts::Common::Random::MakeSeededRandom(options.Seed)
                                                  : Scripts::Common::Random::MakeClockSeededRandom();
    const MatchEntity match =
        LocalMatchGenerator::MakeSoloMatchEntity(options.PlayerId, options.PlayerName, options.Difficulty,
                                                 players, mapType, *random, session.Env().Clock);
    session.Print(Scripts::Match::Entities::ToDocument(match));
    return Success;
}

int RunNewTutorial(const Session& session, const CLI::Option* seedOption, std::uint64_t seed) {
    auto random = seedOption->count() > 0 ? Scripts::Common::Random::MakeSeededRandom(seed)
                                          : Scripts::Common::Random::MakeClockSeededRandom();
    session.Print(Scripts::Match::Entities::ToDocument(
        LocalMatchGenerator::MakeTutorialMatchEntity(*random, session.Env().Clock)));
    return Success;
}

// --- query ------------------------------------------------------------------------------------

struct Query {
    // Name is also the subcommand's name: AddRecordCommands registers it and RunQuery looks it up.
    // One new table entry is therefore enough to add a query, as long as it takes no argument.
    const char* Name;
    const char* Help;
    // A plain function pointer, so the lambdas in the table must not capture anything. The
    // argument is the id given to is-my-turn; the other entries ignore it.
    Json (*Answer)(const MatchEntity& match, const std::string& argument);
};

const std::vector<Query>& Queries() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // and the names in it stay valid.
    static const std::vector<Query> queries{
        {"movable-tiles", "free tiles in board order, as [{\"x\":..,\"z\":..}]",
         [](const MatchEntity& m, const std::string&) { return TilesJson(m.FindMovableTiles()); }},
        {"crimable-tiles", "free tiles next to Jack's token, in board order",
         [](const MatchEntity& m, const std::string&) { return TilesJson(m.FindCrimableTiles()); }},
        {"can-skip-crime", "whether Jack may skip tonight's crime",
         [](const MatchEntity& m, const std::string&) { return Json(m.CanSkipCrime()); }},
        {"has-2-crime-tiles", "whether the investigation is over",
         [](const MatchEntity& m, const std::string&) { return Json(m.Has2CrimeTiles()); }},
        {"is-end-midday", "whether every player has placed today",
         [](const MatchEntity& m, const std::string&) { return Json(m.IsEndMidday()); }},
        {"is-end-provisional-vote", "whether every player has cast a provisional vote",
         [](const MatchEntity& m, const std::string&) { return Json(m.IsEndProvisionalVotePhase()); }},
        {"current-order", "1-based place of the turn player in today's order",
         [](const MatchEntity& m, const std::string&) { return Json(m.GetCurrentOrder()); }},
        {"total-steps", "number of replay steps of the match",
         [](const MatchEntity& m, const std::string&) { return Json(m.GetTotalSteps()); }},
        {"time-limit", "seconds allowed in the current phase",
         [](const MatchEntity& m, const std::string&) { return Json(m.GetTimeLimit()); }},
        {"is-my-turn", "whether the given player may act now",
         [](const MatchEntity& m, const std::string& id) { return Json(m.IsMyTurn(id)); }},
        {"jack", "id of Jack's seat",
         [](const MatchEntity& m, const std::string&) { return Json(m.FindJackPlayerId()); }},
        {"next-player", "id of the player after the turn player",
         [](const MatchEntity& m, const std::string&) { return Json(m.FindNextPlayerId()); }},
        {"first-player", "id of the first player of the current direction",
         [](const MatchEntity& m, const std::string&) { return Json(m.FindFirstPlayerId()); }},
    };
    return queries;
}

// --- apply ------------------------------------------------------------------------------------

void Require(const Scripts::Match::Entities::MoveResult& move) {
    // Throwing here keeps RunApply from reaching its Print, so a refused move produces no record
    // on the output.
    if (!move) {
        throw IllegalMove(move.Reason());
    }
}

// Shared by all apply subcommands. Only the fields of the one that was parsed are filled from the
// command line; the rest keep their defaults and are not read.
struct ApplyOptions {
    PositionEntity Place;
    PositionEntity Crime;
    std::string VotedId;
};

// The op must be one of the names tested below. Another name would match no branch and print the
// record unchanged, so this chain and the list in RunParsed have to be kept in step.
int RunApply(const Session& session, const std::string& op, const ApplyOptions& options) {
    MatchEntity match = session.ReadRecord();
    if (op == "place") {
        Require(match.TryPlaceToken(options.Place));
    } else if (op == "crime") {
        Require(match.TryCommitCrime(Scripts::Match::Entities::TileEntity{options.Crime, false}, false));
    } else if (op == "skip") {
        // No tile means no crime. The last argument separates a skip by choice, false here, from
        // the forced one below, true.
        Require(match.TryCommitCrime(std::nullopt, false));
    } else if (op == "force-skip") {
        Require(match.TryCommitCrime(std::nullopt, true));
    } else if (op == "vote") {
        Require(match.TryUpdateProvisionalVote(options.VotedId));
    }
    // Printed in the same form that ReadRecord accepts, so the output can be piped into a further
    // apply or query.
    session.Print(Scripts::Match::Entities::ToDocument(match));
    return Success;
}

// --- convert ----------------------------------------------------------------------------------

int RunConvert(const Session& session, const std::string& to) {
    const Json input = session.ReadJson();
    // The option accepts only "replay" and "document", so anything but "replay" means "document"
    // here.
    const bool toReplay = to == "replay";
    // A replay file is an array of records; a single record converts on its own.
    const auto convert = [&](const Json& element, const std::string& where) -> Json {
        // Checked before parsing so that the message can name the JSON type found. It also rejects
        // an array nested inside the array.
        if (!element.is_object()) {
            throw InputError(fmt::format("not a match record{0}: expected a JSON object, got {1}", where,
                                         element.type_name()));
        }
        // The target decides the reader as well as the writer: going to replay form reads the
        // document form, and going to document form reads the replay form. Input already in the
        // target form is still read as the other one.
        return toReplay ? Scripts::Match::Entities::ToReplayJson(Session::ParseDocument(element, where))
                        : Scripts::Match::Entities::ToDocument(Session::ParseReplay(element, where));
    };
    if (input.is_array()) {
        // The results are collected before anything is printed, so one bad element means no output
        // at all. An empty input array prints as [].
        Json output = Json::array();
        for (std::size_t i = 0; i < input.size(); ++i) {
            // The index counts from 0, so the third record is reported as " (element 2)".
            output.push_back(convert(input[i], fmt::format(" (element {0})", i)));
        }
        session.Print(output);
    } else {
        session.Print(convert(input, ""));
    }
    return Success;
}

// --- simulate ---------------------------------------------------------------------------------

struct SimulateOptions {
    std::vector<std::string> Maps;
    // The option's range starts at 1, which keeps the divisions in RunSimulate away from zero.
    int Matches = 100;
    std::uint64_t Seed = 0;
    CLI::Option* SeedOption = nullptr;
};

// Plays the matches one after another and prints one summary object per map. All maps draw from a
// single random source, so a map's numbers depend on those played before it: 6A alone and 6A after
// 4A can differ under the same seed.
int RunSimulate(const Session& session, const SimulateOptions& options) {
    const std::uint64_t seed = SeedFor(options.SeedOption, options.Seed);
    auto random = Scripts::Common::Random::MakeSeededRandom(seed);
    MatchSimulator simulator(*random);
    std::vector<std::string> maps = options.Maps.empty() ? AllMapNames() : options.Maps;

    Json perMap = Json::object();
    // A map named twice is played twice, and its second result replaces the first under the same
    // key.
    for (const auto& map : maps) {
        const auto mapType = Scripts::Common::Extensions::GetMapType(map);
        long detectiveWins = 0;
        long nights = 0;
        long forcedSkips = 0;
        for (int i = 0; i < options.Matches; ++i) {
            MatchEntity match = simulator.NewSoloMatch(mapType);
            simulator.PlayToEnd(match, MatchSimulator::LocalPlayerId);
            detectiveWins += match.Winner == "Detective" ? 1 : 0;
            // Every day ends in a night: a crime, a forced skip or a voluntary one.
            for (const auto& day : match.InvestigationHistories) {
                ++nights;
                forcedSkips += day.IsForceSkipCrime ? 1 : 0;
            }
        }
        // With 100 matches, 55 detective wins and 420 nights of which 42 were forced skips, the
        // values are 0.55, 4.2 and 0.1. The last is a share of nights, not of matches, and is set
        // to 0 when no night was played.
        perMap[map] = Json{
            {"players", MatchSimulator::PlayersForMap(mapType)},
            {"matches", options.Matches},
            {"detectivesWinRate", static_cast<double>(detectiveWins) / options.Matches},
            {"meanDays", static_cast<double>(nights) / options.Matches},
            {"forcedSkipShare",
             nights == 0 ? 0.0 : static_cast<double>(forcedSkips) / static_cast<double>(nights)},
        };
    }
    // The seed is printed even when it came from the clock, so the same statistics can be produced
    // again with --seed.
    session.Print(Json{{"seed", seed}, {"maps", perMap}});
    return Success;
}

// --- watch ------------------------------------------------------------------------------------

struct WatchOptions {
    std::string Map = "6A";
    std::uint64_t Seed = 0;
    CLI::Option* SeedOption = nullptr;
    int DelayMs = 400;
    bool NoColour = false;
};

int RunWatch(const Session& session, const WatchOptions& options) {
    const CliEnvironment& env = session.Env();
    // Live mode needs a real terminal and no --no-color. The flag therefore changes the layout
    // too, from a redrawn frame to a running log.
    const bool live = env.OutIsTerminal && !options.NoColour;
    const MatchTextRenderer renderer(live);
    const std::uint64_t seed = SeedFor(options.SeedOption, options.Seed);
    auto random = Scripts::Common::Random::MakeSeededRandom(seed);
    MatchSimulator simulator(*random);
    MatchEntity match = simulator.NewSoloMatch(Scripts::Common::Extensions::GetMapType(options.Map));

    const std::string header = fmt::format("Whitmoor · solo match on map {0} · {1} seats · seed {2}\n",
                                           options.Map, match.NumPlayers, seed);
    std::deque<std::string> log;
    // Live frames show the last eight events; the ninth pushes out the first. The plain log keeps
    // none, as its lines stay on the output.
    constexpr std::size_t logLines = 8;
    const auto pause = [&] {
        // An environment without a Sleep function, or a delay of 0, runs straight through.
        if (env.Sleep && options.DelayMs > 0) {
            env.Sleep(std::chrono::milliseconds(options.DelayMs));
        }
    };
    // A terminal gets the whole frame redrawn in place; anything else gets a plain running log.
    const auto draw = [&](const std::string& event) {
        if (live) {
            log.push_back(event);
            while (log.size() > logLines) {
                log.pop_front();
            }
            // The two escape sequences move the cursor home and clear the screen, so each frame
            // starts from an empty one. That is why the header and the seats are written again
            // every time.
            env.Out << "\x1b[H\x1b[2J" << header << "\nSeats\n"
                    << renderer.RenderLegend(match, false) << '\n'
                    << renderer.RenderStatus(match) << "\n\n"
                    << renderer.RenderBoard(match) << '\n';
            for (const auto& line : log) {
                env.Out << "  " << line << '\n';
            }
        } else {
            env.Out << event << '\n'
                    << renderer.RenderStatus(match) << '\n'
                    << renderer.RenderBoard(match) << '\n';
        }
        // Without the flush a buffered frame might not appear until after the pause that is meant
        // to show it.
        env.Out.flush();
    };

    // Plain output gets the header and the seats once, at the top, since nothing is erased later.
    if (!live) {
        env.Out << header << "\nSeats\n" << renderer.RenderLegend(match, false) << '\n';
    }
    draw("The investigation begins.");
    pause();
    // PlayToEnd changes match in place and reports moves as it goes. The drawing code reads that
    // same object through its capture, so a frame shows the state at the time of the callback.
    simulator.PlayToEnd(
        match, MatchSimulator::LocalPlayerId, [&](const MatchEntity&, const SimulationMove& move) {
            // The final vote is written below the last frame instead of through draw, which in
            // live mode would clear the screen. The legend is rendered with true this time, under
            // the heading for the identities, and no pause follows.
            if (move.MoveKind == SimulationMove::Kind::FinalVote) {
                env.Out << '\n'
                        << "Final vote: " << renderer.DescribeMove(match, move) << "\n\nIdentities\n"
                        << renderer.RenderLegend(match, true) << '\n'
                        << renderer.RenderResult(match) << '\n';
                return;
            }
            draw(renderer.DescribeMove(match, move));
            pause();
        });
    return Success;
}

// --- the command line --------------------------------------------------------------------------

// Every command's options, bound to CLI11 by the Add functions below; each subcommand pointer says
// whether that command was given.
struct CommandLine {
    NewSoloOptions Solo;
    CLI::App* NewSolo = nullptr;
    std::uint64_t TutorialSeed = 0;
    CLI::Option* TutorialSeedOption = nullptr;
    CLI::App* NewTutorial = nullptr;
    // Filled only by is-my-turn, but handed to whichever query runs; it is empty for the others.
    std::string MyTurnId;
    CLI::App* Query = nullptr;
    ApplyOptions Applied;
    CLI::App* Apply = nullptr;
    std::string ConvertTo;
    CLI::App* Convert = nullptr;
    SimulateOptions Simulate;
    CLI::App* SimulateCommand = nullptr;
    WatchOptions Watch;
    CLI::App* WatchCommand = nullptr;
    BackendCheckOptions Check;
    // Holds the timeout as a plain number for the parser. RunParsed converts it and stores it in
    // Check before the command starts.
    int CheckTimeoutMs = 0;
    CLI::App* BackendCheckCommand = nullptr;
};

// Options are bound to fields of line by reference, so line must not be copied or moved between
// here and the end of the command.
void AddMakeCommands(CLI::App& app, CommandLine& line) {
    NewSoloOptions& solo = line.Solo;
    line.NewSolo = app.add_subcommand("new-solo", "make the starting record of a solo match");
    line.NewSolo->add_option("--players", solo.Players, "number of players (4, 5 or 6); default: the map's")
        ->check(CLI::Range(4, 6));
    line.NewSolo
        ->add_option("--map", solo.Map, "map (4A, 5A, 6A..6F); default: the first for the player count")
        ->check(CheckMapName);
    line.NewSolo->add_option("--player-id", solo.PlayerId, "id of the local player")->capture_default_str();
    line.NewSolo->add_option("--player-name", solo.PlayerName, "name of the local player")
        ->capture_default_str();
    line.NewSolo->add_option("--difficulty", solo.Difficulty, "AI behaviour of the other seats")
        ->check(CheckDifficulty)
        ->capture_default_str();
    solo.SeedOption = line.NewSolo->add_option("--seed", solo.Seed, "seed for the id and the seat draws");

    line.NewTutorial = app.add_subcommand("new-tutorial", "make the tutorial's starting record");
    line.TutorialSeedOption = line.NewTutorial->add_option("--seed", line.TutorialSeed, "seed for the id");
}

void AddRecordCommands(CLI::App& app, CommandLine& line) {
    line.Query = app.add_subcommand("query", "answer a rule query about the record on stdin");
    // Exactly one query must be named, otherwise parsing fails. RunQuery relies on this to print a
    // single answer.
    line.Query->require_subcommand(1);
    for (const auto& q : Queries()) {
        auto* sub = line.Query->add_subcommand(q.Name, q.Help);
        // Name is a char pointer, so it is turned into a string first; comparing the pointers
        // would not compare the text.
        if (std::string(q.Name) == "is-my-turn") {
            sub->add_option("ID", line.MyTurnId, "player id")->required();
        }
    }

    ApplyOptions& applied = line.Applied;
    line.Apply =
        app.add_subcommand("apply", "apply one legal move to the record on stdin and print the result");
    // Requires exactly one move per call, so several moves take several calls, each reading the
    // record printed by the one before.
    line.Apply->require_subcommand(1);
    auto* place =
        line.Apply->add_subcommand("place", "the turn player places their token on tile X Z (Midday)");
    // Names without dashes are positional, so the call reads "apply place 3 2" for X 3 and Z 2.
    // Both must be given.
    place->add_option("X", applied.Place.X, "column")->required();
    place->add_option("Z", applied.Place.Z, "row")->required();
    auto* crime = line.Apply->add_subcommand("crime", "Jack commits a crime on tile X Z (Night)");
    crime->add_option("X", applied.Crime.X, "column")->required();
    crime->add_option("Z", applied.Crime.Z, "row")->required();
    line.Apply->add_subcommand("skip", "Jack skips tonight's crime by choice (Night)");
    line.Apply->add_subcommand("force-skip",
                               "record the forced skip of a night without a crimable tile (Night)");
    auto* vote =
        line.Apply->add_subcommand("vote", "the turn player casts a provisional vote (ProvisionalVote)");
    vote->add_option("PLAYER_ID", applied.VotedId, "the accused")->required();

    line.Convert =
        app.add_subcommand("convert", "convert a record, or an array of them, between the JSON forms");
    line.Convert->add_option("--to", line.ConvertTo, "target form")
        ->required()
        ->check(CLI::IsMember({"replay", "document"}));
}

void AddPlayCommands(CLI::App& app, CommandLine& line) {
    SimulateOptions& simulate = line.Simulate;
    line.SimulateCommand =
        app.add_subcommand("simulate", "play solo matches with the AI in every seat; print statistics");
    // The delimiter makes "--map 4A,6A" the same as "--map 4A --map 6A", and the check is applied
    // to each name. An empty list is left for RunSimulate to replace with all maps.
    line.SimulateCommand
        ->add_option("--map", simulate.Maps, "maps to play (repeat or comma-separate); default: all")
        ->delimiter(',')
        ->check(CheckMapName);
    line.SimulateCommand->add_option("--matches", simulate.Matches, "matches per map")
        ->check(CLI::Range(1, 100000000))
        ->capture_default_str();
    simulate.SeedOption = line.SimulateCommand->add_option("--seed", simulate.Seed, "seed of every draw");

    WatchOptions& watch = line.Watch;
    line.WatchCommand = app.add_subcommand("watch", "play one AI-only solo match in the terminal");
    line.WatchCommand->add_option("--map", watch.Map, "map")->check(CheckMapName)->capture_default_str();
    watch.SeedOption = line.WatchCommand->add_option("--seed", watch.Seed, "seed of every draw");
    line.WatchCommand->add_option("--delay-ms", watch.DelayMs, "pause after every move, in milliseconds")
        ->check(CLI::Range(0, 60000))
        ->capture_default_str();
    line.WatchCommand->add_flag("--no-color", watch.NoColour, "plain text even on a terminal");
}

void AddBackendCheckCommand(CLI::App& app, CommandLine& line) {
    BackendCheckOptions& check = line.Check;
    // Taken from the options' own default, so the help shows the real value and leaving the option
    // out changes nothing.
    line.CheckTimeoutMs = static_cast<int>(check.Timeout.count());
    auto* sub = app.add_subcommand(
        "backend-check",
        "sign in, write, listen and call a function on a running server; print what happened");
    sub->add_option("--server", check.ServerUrl, "server address; default: the backend settings");
    sub->add_option("--ca-file", check.TlsCaFile, "extra CA bundle for a self-signed https server");
    // Sets only the text shown in the help. The Document field stays empty, which tells the check
    // to build the path from the id of the signed-in user.
    sub->add_option("--document", check.Document, "document to write and listen to")
        ->default_str("devices/check-USERID");
    sub->add_option("--function", check.Function, "function to call")->capture_default_str();
    sub->add_option("--data", check.FunctionData, "the function's data, a JSON object")
        ->capture_default_str();
    sub->add_option("--timeout-ms", line.CheckTimeoutMs, "how long each step may take")
        ->check(CLI::Range(100, 600000))
        ->capture_default_str();
    sub->add_flag("--verbose", check.Verbose, "show the client's own log lines");
    line.BackendCheckCommand = sub;
}

int RunQuery(const Session& session, const CommandLine& line) {
    // The record is read and checked before the query is looked up, so bad input fails in the same
    // way for every query.
    const MatchEntity match = session.ReadRecord();
    for (const auto& q : Queries()) {
        // Looking up an unregistered name would throw; using the same table as AddRecordCommands
        // rules that out.
        if (line.Query->get_subcommand(q.Name)->parsed()) {
            session.Print(q.Answer(match, line.MyTurnId));
        }
    }
    return Success;
}

// Runs the one command that was parsed; rule failures and bad input become exit codes.
int RunParsed(const Session& session, CommandLine& line, const ReplayCommands& replay) {
    const CliEnvironment& env = session.Env();
    try {
        if (line.NewSolo->parsed()) {
            return RunNewSolo(session, line.Solo);
        }
        if (line.NewTutorial->parsed()) {
            return RunNewTutorial(session, line.TutorialSeedOption, line.TutorialSeed);
        }
        if (line.Query->parsed()) {
            return RunQuery(session, line);
        }
        if (line.Apply->parsed()) {
            // These names must match the subcommands added in AddRecordCommands, because
            // get_subcommand throws for one it does not know. The matching name is passed on as
            // the op for RunApply.
            for (const char* op : {"place", "crime", "skip", "force-skip", "vote"}) {
                if (line.Apply->get_subcommand(op)->parsed()) {
                    return RunApply(session, op, line.Applied);
                }
            }
        }
        if (line.Convert->parsed()) {
            return RunConvert(session, line.ConvertTo);
        }
        if (line.SimulateCommand->parsed()) {
            return RunSimulate(session, line.Simulate);
        }
        if (line.WatchCommand->parsed()) {
            return RunWatch(session, line.Watch);
        }
        if (replay.Parsed()) {
            // Compact is passed by value here, after parsing, when the flag has its final setting.
            return replay.Run(env, session.Compact);
        }
        if (line.BackendCheckCommand->parsed()) {
            line.Check.Timeout = std::chrono::milliseconds(line.CheckTimeoutMs);
            // Returns its own exit code directly. Standard exceptions inside the check are handled
            // there and do not reach the handlers below.
            return RunBackendCheck(line.Check, env.Out, env.Err);
        }
    } catch (const InputError& error) {
        // InputError is itself a std::exception, so its handler has to come first. In the other
        // order, bad input would return RuleFailure.
        env.Err << error.what() << '\n';
        return BadInput;
    } catch (const std::exception& error) {
        // Rule failures (WhitmoorException, index failures) and refused moves.
        env.Err << error.what() << '\n';
        return RuleFailure;
    }
    // Reached only when none of the branches above returned; a successful parse names exactly one
    // command.
    return BadInput;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, const CliEnvironment& env) {
    CLI::App app{"Make, inspect and step Whitmoor match records. Records are JSON documents on stdin/stdout.",
                 "whitmoor-cli"};
    // A call without a command, or with two, fails in parse and not later in RunParsed.
    app.require_subcommand(1);
    Session session(env);
    app.add_flag("--compact", session.Compact, "print JSON on one line");

    CommandLine line;
    AddMakeCommands(app, line);
    AddRecordCommands(app, line);
    AddPlayCommands(app, line);
    AddBackendCheckCommand(app, line);
    // Takes the app before parse is called, so that its commands are known to the parser.
    // RunParsed asks it afterwards whether one of them was given.
    const ReplayCommands replay(app);

    // CLI11 takes a vector of arguments from the back, so the order is reversed: "query", "jack"
    // is passed as "jack", "query". The program's own name is not part of the list; the app
    // received it above.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        // CLI11 also reports a request for help as a ParseError, with code 0. The text is written
        // to Out or Err, and its various nonzero codes are reduced to BadInput.
        const int code = app.exit(error, env.Out, env.Err);
        return code == 0 ? Success : BadInput;
    }
    return RunParsed(session, line, replay);
}

}  // namespace Whitmoor::Apps::Cli
