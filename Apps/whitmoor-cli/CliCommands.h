#pragma once
// The whitmoor-cli commands over the rules library: make, inspect, step, convert, simulate and
// watch match records. Records travel as JSON documents on the given streams, so tests run the
// commands in-process exactly as the executable does.
#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "Scripts/Match/Common/LocalMatchGenerator.h"

namespace Whitmoor::Apps::Cli {

// Exit codes of every command.
enum ExitCode : int {
    Success = 0,
    // A rule failure or an illegal move; the message is on the error stream.
    RuleFailure = 1,
    // The input is not a match record, or the command line is wrong.
    BadInput = 2,
};

// Where a run reads, writes, sleeps and takes the time from.
struct CliEnvironment {
    CliEnvironment(std::istream& in, std::ostream& out, std::ostream& err) : In(in), Out(out), Err(err) {}

    std::istream& In;
    std::ostream& Out;
    std::ostream& Err;
    // Colours and in-place redraws for watch only when the output is a terminal.
    bool OutIsTerminal = false;
    // The pause between watched moves; empty means do not pause.
    std::function<void(std::chrono::milliseconds)> Sleep;
    Scripts::Match::Common::LocalMatchGenerator::Clock Clock =
        Scripts::Match::Common::LocalMatchGenerator::SystemClock;
};

// args are the command-line words after the program name. Returns the exit code.
int RunCli(const std::vector<std::string>& args, const CliEnvironment& env);

}  // namespace Whitmoor::Apps::Cli
