// The client program as a player or a script runs it: headless runs that play to the result and
// print it, replays of a saved match, and clear failures with exit code 1.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <array>
#include <memory>
#include <string>

#include "Scripts/Match/Models/ReplayMatchModel.h"
#include "Tests/Platform/Engine/HeadlessApp.h"
#include "Tests/Scripts/Match/Models/MatchScript.h"

namespace {

using Whitmoor::Platform::Engine::Testing::TempFolder;
using Whitmoor::Scripts::Match::Entities::MatchEntity;
namespace MatchScript = Whitmoor::Tests::MatchScript;

// A code of -1 stands for a program that did not exit normally, and matches neither the 0 nor the
// 1 the tests expect.
struct ClientExit {
    int code = -1;
    std::string out;  // standard output and error together
};

// Runs the client through the shell, which is why the binaries are in single quotes and 2>&1 can
// join the two outputs. The arguments are pasted in as they are, so callers quote their own paths.
ClientExit Client(const std::string& arguments) {
    const std::string command = std::string("WHITMOOR_SERVER_BINARY='") + WHITMOOR_SERVER_BINARY + "' '" +
                                WHITMOOR_CLIENT_BINARY + "' --headless " + arguments + " 2>&1";
    ClientExit run;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::array<char, 4096> buffer{};
    // A line longer than the buffer arrives in pieces, and appending them puts it together again.
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get()) != nullptr) {
        run.out += buffer.data();
    }
    // release() takes the pipe from the unique_ptr, so it is closed once, here, where the exit
    // status is needed. The deleter covers an early exit by exception.
    const int status = ::pclose(pipe.release());
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Skips closing line breaks, then takes the text after the break before it: "a\nb\n" gives "b".
// Text that is empty or all line breaks gives an empty string.
std::string LastLine(const std::string& text) {
    auto end = text.find_last_not_of('\n');
    if (end == std::string::npos) {
        return {};
    }
    auto start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// Both runs share the seed and the data folder; the first also writes a screenshot. Since error
// output is joined in, the result has to be the very last line printed.
TEST(ClientRun, ASoloMatchPlaysToItsResultAndTheSameSeedPlaysTheSameMatch) {
    TempFolder data;
    const std::string args = "--solo 5 --seed 7 --autoplay --data '" + data.Path().string() + "'";
    const ClientExit first = Client(args + " --screenshot '" + (data.Path() / "result.png").string() + "'");
    ASSERT_EQ(first.code, 0) << first.out;
    EXPECT_EQ(LastLine(first.out).rfind("result: winner ", 0), 0U) << first.out;
    EXPECT_TRUE(std::filesystem::exists(data.Path() / "result.png"));
    const ClientExit second = Client(args);
    ASSERT_EQ(second.code, 0) << second.out;
    EXPECT_EQ(LastLine(second.out), LastLine(first.out)) << "a seed must give the same match";
}

TEST(ClientRun, AReplayStepsToTheResultOfTheSavedMatch) {
    TempFolder data;
    const MatchEntity ended = MatchScript::PlayEndedRankMatch().back();
    // Saved straight into the client's data folder, where --replay 1 then finds it as the one
    // match.
    Whitmoor::Scripts::Match::Models::ReplayMatchModel(data.Path()).SaveMatch(ended);
    const ClientExit run = Client("--replay 1 --data '" + data.Path().string() + "'");
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(LastLine(run.out), "result: winner Detective, most voted " + ended.MostVotedPlayer->PlayerName)
        << run.out;
}

// The tutorial gets no seed, yet the whole result line is fixed, because its outcome is scripted.
TEST(ClientRun, TheTutorialPlaysToItsScriptedResultPressingWhereItPoints) {
    TempFolder data;
    const ClientExit run = Client("--tutorial --autoplay --data '" + data.Path().string() + "'");
    ASSERT_EQ(run.code, 0) << run.out;
    // The player is Jack, and the scripted final vote falls on AI-Player1.
    EXPECT_EQ(LastLine(run.out), "result: winner Jack, most voted AI-Player1") << run.out;
}

TEST(ClientRun, RequestsThatCannotBeMetFailWithAMessage) {
    TempFolder data;
    // Begins with a space because it is joined directly onto each case's arguments.
    const std::string folder = " --data '" + data.Path().string() + "'";
    struct Case {
        const char* name;
        std::string arguments;
        const char* message;
    };
    // The first case relies on the folder holding no saved match, and the others share that
    // folder.
    const Case cases[] = {
        {"no saved matches", "--replay" + folder, "No saved matches"},
        {"a map of another size", "--solo 5 --map 6C" + folder, "not a 5-player map"},
        {"no server answering", "--solo 4 --server http://127.0.0.1:1" + folder, "http://127.0.0.1:1"},
    };
    for (const auto& c : cases) {
        const ClientExit run = Client(c.arguments);
        EXPECT_EQ(run.code, 1) << c.name << ": " << run.out;
        // Looks anywhere in the joined output, so other lines may stand around the message.
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.name << ": " << run.out;
    }
}

}  // namespace
