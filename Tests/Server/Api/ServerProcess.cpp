/*
 * Runs the server binary as a child process whose standard output comes back through a pipe. The
 * constructor reads that output until the server reports its address, so a constructed object has
 * a usable port. Run instead collects the output of a command until it ends. Signal and Wait act
 * on the stored process id, which Wait clears, and the destructor kills and reaps a child that is
 * still there.
 */
#include "Tests/Server/Api/ServerProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <tuple>

namespace Whitmoor::Tests {

namespace {

// Starts the server binary with args, its standard output into a pipe; the child's id and the
// pipe's reading end.
std::pair<pid_t, int> Spawn(const std::vector<std::string>& args) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> argv{WHITMOOR_SERVER_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char*> raw;
        for (auto& arg : argv) {
            raw.push_back(arg.data());
        }
        raw.push_back(nullptr);
        execv(raw[0], raw.data());
        // Reached only if execv failed. _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    // The parent must give up its writing end, or reads would never see the end of output after
    // the child exits and Run would hang.
    close(pipeEnds[1]);
    return {pid, pipeEnds[0]};
}

}  // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& args) {
    std::tie(_pid, _output) = Spawn(args);
    std::string text;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const std::string marker = "listening on ";
    while (std::chrono::steady_clock::now() < until) {
        pollfd fd{_output, POLLIN, 0};
        if (poll(&fd, 1, 1000) <= 0) {
            continue;
        }
        char buffer[512];
        ssize_t n = read(_output, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        auto at = text.find(marker);
        // Output may arrive in pieces, so the port is parsed only once the whole line is there;
        // half of it could be a shorter, wrong number.
        auto end = at == std::string::npos ? std::string::npos : text.find('\n', at);
        if (end != std::string::npos) {
            std::string url = text.substr(at + marker.size(), end - at - marker.size());
            _port = static_cast<std::uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
            return;
        }
    }
    // A constructor that throws gets no destructor call, so the child is stopped and reaped here.
    Signal(SIGKILL);
    Wait();
    throw std::runtime_error("whitmoor-server did not report its port; output: " + text);
}

std::pair<int, std::string> ServerProcess::Run(const std::vector<std::string>& args) {
    auto [pid, out] = Spawn(args);
    std::string output;
    char buffer[4096];
    ssize_t n;
    // Reads to the end before waiting, since a child blocked on a full pipe would never exit.
    while ((n = read(out, buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(n));
    }
    close(out);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), output};
}

ServerProcess::~ServerProcess() {
    if (_pid > 0) {
        Signal(SIGKILL);
        Wait();
    }
    if (_output >= 0) {
        close(_output);
    }
}

void ServerProcess::Signal(int signal) {
    if (_pid > 0) {
        kill(_pid, signal);
    }
}

int ServerProcess::Wait() {
    if (_pid <= 0) {
        return -1;
    }
    int status = 0;
    waitpid(_pid, &status, 0);
    // Once reaped, the id may be given to another process. Clearing it turns later Signal calls
    // into no-ops and makes Wait return -1.
    _pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace Whitmoor::Tests
