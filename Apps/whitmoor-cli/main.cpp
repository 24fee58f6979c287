// whitmoor-cli: make, inspect and step match records from the command line.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "Apps/whitmoor-cli/CliCommands.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    Whitmoor::Apps::Cli::CliEnvironment env{std::cin, std::cout, std::cerr};
    // NO_COLOR is the common way to ask tools for plain output.
    env.OutIsTerminal = ::isatty(STDOUT_FILENO) == 1 && std::getenv("NO_COLOR") == nullptr;
    env.Sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
    const int code = Whitmoor::Apps::Cli::RunCli(args, env);
    std::cout.flush();
    return code;
}
