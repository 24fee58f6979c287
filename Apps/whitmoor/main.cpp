// whitmoor: the game client.
//   --solo 4|5|6 [--map M] [--seed N]   a solo match against computer players
//   --tutorial                          the scripted tutorial
//   --replay [N]                        the N-th saved online match, newest first
//   --server URL                        the backend (else a local whitmoor-server is started)
//   --server URL --rank                 a rank match found by matchmaking
//   --server URL --room create [--players 4|5|6] [--map M]
//                                       a room: prints "room: NNNNN" for the others to join
//   --server URL --room NNNNN           join the room with that number
//   --autoplay                          the AI plays the local seat too
//   --gallery                           the widget gallery
//   --headless (or WHITMOOR_HEADLESS=1), --frames N, --screenshot FILE, --width, --height
#include <CLI/CLI.hpp>

#include <iostream>

#include "Apps/whitmoor/ClientRun.h"

int main(int argc, char** argv) {
    using Whitmoor::Apps::Client::ClientOptions;
    CLI::App cli{"Whitmoor"};
    ClientOptions options;
    options.App.headless = Whitmoor::Platform::Engine::AppOptions::HeadlessFromEnvironment();
    int replay = 1;
    std::string dataFolder;
    cli.add_flag("--gallery", options.Gallery, "Show the widget gallery");
    auto* solo = cli.add_option("--solo", options.SoloPlayers, "Play a solo match with 4, 5 or 6 players")
                     ->check(CLI::IsMember({4, 5, 6}));
    cli.add_option("--map", options.Map, "The map of a solo match or a created room (4A, 5A, 6A to 6F)");
    cli.add_option("--seed", options.Seed, "Seed of the solo match's draws")->needs(solo);
    auto* replayOption = cli.add_option("--replay", replay, "Replay the N-th saved match, newest first")
                             ->expected(0, 1)
                             ->default_str("1")
                             ->check(CLI::PositiveNumber)
                             ->excludes(solo);
    cli.add_flag("--tutorial", options.Tutorial, "Play the tutorial")->excludes(solo)->excludes(replayOption);
    cli.add_flag("--rank", options.Rank, "Play a rank match found by matchmaking (needs --server)");
    std::string room;
    auto* roomOption =
        cli.add_option("--room", room, "Create a room (create) or join one by its five-digit number");
    cli.add_option("--players", options.RoomPlayers,
                   "The number of players of a room made with --room create");
    cli.add_option("--server", options.ServerUrl, "The server's address, http(s)://HOST:PORT");
    cli.add_flag("--autoplay", options.Autoplay, "Let the AI play the local seat too");
    cli.add_flag("--headless", options.App.headless, "Run without a window (software rendering, no sound)");
    cli.add_option("--frames", options.Frames, "Stop after this many frames");
    cli.add_option("--screenshot", options.Screenshot, "Write the last frame to this PNG file");
    cli.add_option("--width", options.App.width, "Window width")->check(CLI::Range(160, 8192));
    cli.add_option("--height", options.App.height, "Window height")->check(CLI::Range(90, 8192));
    cli.add_option("--data", dataFolder, "The data folder (default: the user's data folder)");
    CLI11_PARSE(cli, argc, argv);
    if (replayOption->count() > 0) {
        options.Replay = replay;
    }
    if (roomOption->count() > 0) {
        options.Room = room;
    }
    options.DataFolder = dataFolder;
    return Whitmoor::Apps::Client::RunClient(options, std::cout, std::cerr);
}
