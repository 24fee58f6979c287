// whitmoor-server: serves the backend API, or runs an operator command on its store.
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <utility>

#include "Server/Admin/AdminCommands.h"
#include "Server/Api/WhitmoorServer.h"
#include "Server/Core/ApiError.h"
#include "Server/Core/CrashReports.h"
#include "Server/Core/PushMessaging.h"
#include "Server/Core/RemoteParameters.h"
#include "Server/Core/ServerConfig.h"
#include "Server/Core/StorageFolder.h"
#include "Server/Game/GameModule.h"
#include "Server/Game/GameSettingsJson.h"

using namespace Whitmoor::Server;

namespace {

// Empty strings and a Port of -1 mean the option was not given, since 0 is a real port choice.
// BuildConfig relies on this to tell an absent option from a given one.
struct CommandLine {
    std::string Config;
    std::string Bind;
    int Port = -1;
    std::string Data;
    std::string Store;
    std::string LogLevel;
};

// Layers the settings: the config file first, then each option that was given, so the command line
// wins over the file. An exception from LoadFile passes to main, which reports it and exits.
Core::ServerConfig BuildConfig(const CommandLine& line) {
    Core::ServerConfig config;
    if (!line.Config.empty()) {
        config.LoadFile(line.Config);
    }
    if (!line.Bind.empty())
        config.Bind = line.Bind;
    // With --port 0 the test holds and 0 replaces the file's value; without the option -1 leaves
    // that value alone. The cast loses nothing because the parser has already limited the option
    // to 0 to 65535.
    if (line.Port >= 0)
        config.Port = static_cast<std::uint16_t>(line.Port);
    if (!line.Data.empty())
        config.DataFolder = line.Data;
    if (!line.Store.empty())
        config.StoreUrl = line.Store;
    if (!line.LogLevel.empty())
        config.LogLevel = line.LogLevel;
    // Comes last so that it sees the final values; run earlier, it would work from settings the
    // options above may still replace.
    config.ResolveDefaults();
    return config;
}

// Blocks until the server is stopped, then returns 0 as the exit code. Failures leave as
// exceptions for main to report.
int Serve(const Core::ServerConfig& config) {
    // A bad "game" section fails here, before the store is opened.
    Game::GameSettings settings = Game::GameSettingsFromJson(config.Game);
    // Declared before game, which is built on it, so that game is destroyed first while the server
    // still exists.
    Api::WhitmoorServer server(config);
    // Registers the game's functions and access rules, so it must exist before the server starts.
    Game::GameModule game(server, std::move(settings));
    // The server starts before LocalUrl is read below, because with port 0 the real port is not
    // known until one has been picked.
    server.Start();
    game.Start();
    // Tests and scripts read this line to learn the port.
    std::cout << "listening on " << server.LocalUrl() << std::endl;
    server.RunUntilStopped();
    game.Stop();
    spdlog::info("Stopped");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"whitmoor-server: the Whitmoor backend (documents, listeners, sign-in, functions)"};
    // Lets an option the subcommand does not know go up to its parent, so "admin push ... --data
    // DIR" still reaches the data folder option. CLI11 subcommands copy this setting when they are
    // added, so it must be set before them.
    app.fallthrough();
    CommandLine line;
    app.add_option("--config", line.Config, "JSON config file")->check(CLI::ExistingFile);
    app.add_option("--bind", line.Bind, "address to listen on (default 127.0.0.1)");
    app.add_option("--port", line.Port, "port (default 8787; 0 picks a free one)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--data", line.Data, "data folder (default the user's data folder)");
    app.add_option("--store", line.Store,
                   "sqlite:PATH or a PostgreSQL connection string (or WHITMOOR_STORE)");
    app.add_option("--log-level", line.LogLevel, "trace, debug, info, warn or error");

    auto* admin = app.add_subcommand("admin", "operator commands on the store");
    // A bare "admin" is a parse error, so the chain of parsed() tests below needs no final else.
    admin->require_subcommand(1);
    auto* setParameter = admin->add_subcommand("set-parameter", "set a remote parameter (a JSON text)");
    std::string parameterName, parameterValue;
    setParameter->add_option("name", parameterName, "parameter name")->required();
    setParameter->add_option("value", parameterValue, "JSON text")->required();

    auto* postNews = admin->add_subcommand("post-news", "publish a news item");
    std::vector<std::string> titles, bodies;
    std::string newsId, picture;
    postNews->add_option("--title", titles, "LANGUAGE=TEXT, once per language")->required();
    postNews->add_option("--body", bodies, "LANGUAGE=TEXT, once per language")->required();
    postNews->add_option("--id", newsId, "document id (default a new one)");
    postNews->add_option("--picture", picture, "a .png, .jpg or .svg file copied into storage")
        ->check(CLI::ExistingFile);

    auto* push = admin->add_subcommand("push", "send a push message to a player");
    std::string playerId, pushTitle, pushBody, pushData;
    push->add_option("player", playerId, "player id")->required();
    push->add_option("--title", pushTitle, "title")->required();
    push->add_option("--body", pushBody, "body")->required();
    // Not --data: that names the data folder on every command.
    push->add_option("--message-data", pushData, "JSON object handed to the client with the message");

    auto* crashReports = admin->add_subcommand("crash-reports", "list the newest crash reports");
    int limit = 20;
    crashReports->add_option("--limit", limit, "how many (1 to 1000)")->check(CLI::Range(1, 1000));

    // Fills the variables bound above. On --help or a bad command line the macro returns from main
    // with CLI11's own exit code, so nothing below runs.
    CLI11_PARSE(app, argc, argv);
    // Logs go to stderr; stdout carries only what scripts read (the port, command output).
    spdlog::set_default_logger(spdlog::stderr_color_mt("whitmoor-server"));

    try {
        // Built inside the try so that a bad config file ends in a message and exit code 1 or 2.
        // The log level is applied afterwards because the file may set it.
        Core::ServerConfig config = BuildConfig(line);
        spdlog::set_level(spdlog::level::from_str(config.LogLevel));
        if (!admin->parsed()) {
            return Serve(config);
        }
        // Admin commands work on the store directly, without starting a server. The store is
        // declared before the helpers that are given *store, so it is destroyed after them.
        auto store = Store::OpenDocumentStore(config.StoreUrl);
        Core::RemoteParameters parameters(*store, config.Parameters);
        Core::PushMessaging messaging(*store, config.ProjectId);
        Core::CrashReports reports(*store);
        Core::StorageFolder storage(config.StorageFolder, config.ProjectId);
        Admin::AdminCommands commands(*store, parameters, messaging, reports, storage);
        if (setParameter->parsed()) {
            commands.SetParameter(parameterName, parameterValue);
        } else if (postNews->parsed()) {
            Admin::NewsPost post;
            post.Id = newsId;
            for (const auto& item : titles)
                post.Titles.insert(Admin::AdminCommands::SplitLanguageText(item));
            for (const auto& item : bodies)
                post.Bodies.insert(Admin::AdminCommands::SplitLanguageText(item));
            if (!picture.empty())
                post.Picture = picture;
            std::cout << commands.PostNews(post) << std::endl;
        } else if (push->parsed()) {
            Store::Json message = {{"title", pushTitle}, {"body", pushBody}};
            // Text that is not valid JSON throws here, before anything is pushed, and ends with
            // exit code 1. Given {"a":1}, the message gains a "data" member holding that object
            // beside "title" and "body".
            if (!pushData.empty()) {
                message["data"] = Store::Json::parse(pushData);
            }
            std::cout << commands.Push(playerId, message) << std::endl;
        } else if (crashReports->parsed()) {
            // dump() without an indent keeps a report on one line, so scripts can read the output
            // line by line.
            for (const auto& report : commands.CrashReports(limit)) {
                std::cout << report.dump() << '\n';
            }
        }
        return 0;
    } catch (const Core::ApiError& e) {
        // Exit code 2 sets an ApiError apart from other failures, which give 1.
        std::cerr << "whitmoor-server: " << e.what() << std::endl;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "whitmoor-server: " << e.what() << std::endl;
        return 1;
    }
}
