#pragma once
// The replay subcommands: list the ended matches in a replay file, print one of them, and step it
// from its start through its recorded moves as the client's replay does. The file is only read,
// never changed, even when it is damaged. Single-threaded.
#include <filesystem>
#include <string>

#include "Apps/whitmoor-cli/CliCommands.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace Whitmoor::Apps::Cli {

class ReplayCommands {
public:
    // Adds "replay" with "list", "show" and "step" to app, which must outlive this.
    explicit ReplayCommands(CLI::App& app);

    bool Parsed() const;
    // Runs the parsed subcommand; failures are reported on env.Err and by the exit code.
    int Run(const CliEnvironment& env, bool compact) const;

private:
    int RunList(const CliEnvironment& env) const;
    int RunShow(const CliEnvironment& env, bool compact) const;
    int RunStep(const CliEnvironment& env) const;
    std::filesystem::path FilePath() const;

    CLI::App* _replay = nullptr;
    CLI::App* _list = nullptr;
    CLI::App* _show = nullptr;
    CLI::App* _step = nullptr;
    CLI::Option* _toOption = nullptr;
    std::string _file;
    int _index = 0;
    int _to = 0;
    bool _summary = false;
    bool _noColour = false;
};

}  // namespace Whitmoor::Apps::Cli
