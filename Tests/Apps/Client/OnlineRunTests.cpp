// Four client programs playing one online match against a real server, each its own player in a
// data folder of its own, as four people on one machine would: a room (one creates it and reads
// its number, three join) and a rank match. Every wait is on the programs' output, bounded.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tests/Platform/Engine/HeadlessApp.h"

namespace {

using Clock = std::chrono::steady_clock;
using Whitmoor::Platform::Engine::Testing::TempFolder;

// A whole match with four AI-played seats takes a few minutes of real time.
constexpr auto MatchBound = std::chrono::minutes(15);
constexpr auto StartBound = std::chrono::seconds(60);

// A program with its standard output read line by line here and its standard error in a file.
class Child {
public:
    Child(std::vector<std::string> args, const std::filesystem::path& errorFile) {
        int out[2];
        if (::pipe(out) != 0) {
            throw std::runtime_error("no pipe");
        }
        _pid = ::fork();
        if (_pid == 0) {
            ::dup2(out[1], 1);
            const int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, 2);
            ::close(out[0]);
            std::vector<char*> argv;
            for (auto& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        _out = out[0];
    }
    ~Child() {
        if (_pid > 0 && !_exited) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        ::close(_out);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The first line of standard output that starts with `prefix`; nothing when the output ends or
    // the deadline passes first.
    std::optional<std::string> LineStartingWith(const std::string& prefix, Clock::time_point deadline) {
        while (true) {
            for (auto end = _buffer.find('\n'); end != std::string::npos; end = _buffer.find('\n')) {
                std::string line = _buffer.substr(0, end);
                _buffer.erase(0, end + 1);
                _lines.push_back(line);
                if (line.rfind(prefix, 0) == 0) {
                    return line;
                }
            }
            if (!ReadSome(deadline)) {
                return std::nullopt;
            }
        }
    }

    // The exit code once the program ends (reading the rest of its output); -1 when it is still
    // running at the deadline, and then it is killed.
    int ExitCode(Clock::time_point deadline) {
        while (ReadSome(deadline)) {
        }
        while (Clock::now() < deadline) {
            int status = 0;
            if (::waitpid(_pid, &status, WNOHANG) == _pid) {
                _exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            // The output has ended; the program is on its way out.
            ::poll(nullptr, 0, 20);
        }
        return -1;
    }

    std::string Output() const {
        std::string all;
        for (const auto& line : _lines) {
            all += line + "\n";
        }
        return all + _buffer;
    }

private:
    // False at the end of the output or at the deadline.
    bool ReadSome(Clock::time_point deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd ready{_out, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left)) <= 0) {
            return false;
        }
        char chunk[4096];
        const auto count = ::read(_out, chunk, sizeof chunk);
        if (count <= 0) {
            return false;
        }
        _buffer.append(chunk, static_cast<std::size_t>(count));
        return true;
    }

    pid_t _pid = -1;
    int _out = -1;
    bool _exited = false;
    std::string _buffer;
    std::vector<std::string> _lines;
};

class OnlineRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Four waiting tickets make a match after a few seconds instead of the default wait.
        const auto config = _folder.Path() / "server.json";
        std::ofstream(config) << R"({"game": {"fivePlayersAfterSeconds": 2, "fourPlayersAfterSeconds": 3}})";
        _server = std::make_unique<Child>(
            std::vector<std::string>{WHITMOOR_SERVER_BINARY, "--config", config.string(), "--port", "0",
                                     "--data", (_folder.Path() / "server").string()},
            _folder.Path() / "server.log");
        const auto listening = _server->LineStartingWith("listening on ", Clock::now() + StartBound);
        ASSERT_TRUE(listening) << "the server did not start";
        _url = listening->substr(std::string("listening on ").size());
    }

    // A client playing from the data folder `name`, logging to `name`.log (or `log`.log).
    std::unique_ptr<Child> Client(const std::string& name, std::vector<std::string> args,
                                  std::string log = {}) {
        std::vector<std::string> all{
            WHITMOOR_CLIENT_BINARY,          "--headless", "--autoplay", "--server", _url, "--data",
            (_folder.Path() / name).string()};
        all.insert(all.end(), args.begin(), args.end());
        return std::make_unique<Child>(all, _folder.Path() / ((log.empty() ? name : log) + ".log"));
    }

    // Every client reaches the same result line and exits 0.
    void ExpectSameResult(std::vector<std::unique_ptr<Child>>& clients) {
        const auto deadline = Clock::now() + MatchBound;
        std::optional<std::string> first;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            const auto result = clients[i]->LineStartingWith("result: ", deadline);
            const int code = clients[i]->ExitCode(deadline);
            ASSERT_TRUE(result) << "client " << i << " reached no result:\n"
                                << clients[i]->Output() << Log(i);
            EXPECT_EQ(code, 0) << "client " << i << Log(i);
            if (!first) {
                first = result;
            }
            EXPECT_EQ(*result, *first) << "every client sees the backend's one result";
        }
    }

    // A client's standard error (its log and its failure message).
    std::string Errors(const std::string& name) const {
        std::ifstream file(_folder.Path() / (name + ".log"));
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    std::string Log(std::size_t client) const {
        const auto text = Errors("c" + std::to_string(client));
        return "\n" + (text.size() > 4000 ? text.substr(text.size() - 4000) : text);
    }

    TempFolder _folder;
    std::unique_ptr<Child> _server;
    std::string _url;
};

TEST_F(OnlineRun, FourClientsPlayARoomMatchToOneResult) {
    std::vector<std::unique_ptr<Child>> clients;
    clients.push_back(Client("c0", {"--room", "create", "--players", "4"}));
    const auto room = clients[0]->LineStartingWith("room: ", Clock::now() + StartBound);
    ASSERT_TRUE(room) << clients[0]->Output() << Log(0);
    const std::string number = room->substr(6);
    ASSERT_EQ(number.size(), 5U) << *room;

    // A second program on the creator's data folder would be the same player: refused.
    auto twin = Client("c0", {"--room", number}, "c0-twin");
    EXPECT_EQ(twin->ExitCode(Clock::now() + StartBound), 1);
    EXPECT_NE(Errors("c0-twin").find("give each client its own --data folder"), std::string::npos)
        << Errors("c0-twin");

    for (int i = 1; i <= 3; ++i) {
        clients.push_back(Client("c" + std::to_string(i), {"--room", number}));
    }
    ExpectSameResult(clients);
}

TEST_F(OnlineRun, FourClientsFindARankMatchAndPlayItToOneResult) {
    std::vector<std::unique_ptr<Child>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(Client("c" + std::to_string(i), {"--rank"}));
    }
    ExpectSameResult(clients);
    // A rank match marks itself in progress in each player's own preferences, and clears the mark
    // when it ends normally.
    for (int i = 0; i < 4; ++i) {
        std::ifstream file(_folder.Path() / ("c" + std::to_string(i)) / "preferences.json");
        ASSERT_TRUE(file) << "client " << i << " kept no preferences in its data folder";
        const auto preferences = nlohmann::json::parse(file, nullptr, false);
        ASSERT_TRUE(preferences.contains("MatchInProgress")) << preferences.dump();
        EXPECT_EQ(preferences["MatchInProgress"], "null") << "client " << i;
    }
}

TEST_F(OnlineRun, RequestsThatCannotBePlayedFailWithAMessage) {
    struct Case {
        std::vector<std::string> Args;
        std::string Message;
    };
    const std::vector<Case> cases{
        {{"--room", "1234"}, "five-digit number"},
        {{"--room", "12a45"}, "five-digit number"},
        {{"--room", "create", "--players", "7"}, "4, 5 or 6 players"},
        {{"--room", "create", "--map", "6A"}, "not a 4-player map"},
        {{"--room", "12345", "--players", "5"}, "creator's choice"},
        // No open room has a number the server never handed out.
        {{"--room", "00000"}, "There is no room with that number."},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "bad" + std::to_string(n++);
        auto client = Client(name, c.Args);
        EXPECT_EQ(client->ExitCode(Clock::now() + StartBound), 1) << c.Args.front() << " " << c.Args.back();
        EXPECT_NE(Errors(name).find(c.Message), std::string::npos) << Errors(name);
    }
}

}  // namespace
