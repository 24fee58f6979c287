/*
 * Finds a server binary, runs it as a child process and learns its address from what it prints.
 * The constructor forks with the child's standard output on a pipe and its standard error in a log
 * file, then reads the pipe until a complete line with the listening marker arrives. It returns
 * only once the URL is known; otherwise it stops the child and throws with the end of the log.
 * Stop ends and reaps the child, and serves both the failed start and the destructor.
 */
#include "Apps/whitmoor/LocalServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace Whitmoor::Apps::Client {

namespace {

constexpr const char* BinaryName = "whitmoor-server";
constexpr const char* ListeningMarker = "listening on ";

// The error code overload turns a missing or unreadable path into false instead of an exception.
// Directories can carry the execute bit too, hence the regular file test.
bool IsExecutable(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

std::string LastLines(const std::filesystem::path& file, std::size_t count) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::ostringstream out;
    // With 8 lines and a count of 5 this starts at index 3; with 5 or fewer it starts at 0, which
    // also keeps the unsigned subtraction from wrapping.
    for (std::size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) {
        out << "\n  " << lines[i];
    }
    return out.str();
}

}  // namespace

std::optional<std::filesystem::path> LocalServer::FindBinary() {
    if (const char* configured = std::getenv("WHITMOOR_SERVER_BINARY");
        configured != nullptr && *configured != 0) {
        // A configured path is final: if it cannot be run the search ends here rather than falling
        // back to another binary. An empty variable counts as unset.
        return IsExecutable(configured) ? std::optional<std::filesystem::path>(configured) : std::nullopt;
    }
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto folder = self.parent_path();
        for (const auto& candidate : {folder / BinaryName, folder.parent_path() / BinaryName / BinaryName}) {
            if (IsExecutable(candidate)) {
                return candidate;
            }
        }
    }
    if (const char* path = std::getenv("PATH"); path != nullptr) {
        std::stringstream folders(path);
        for (std::string folder; std::getline(folders, folder, ':');) {
            if (!folder.empty() && IsExecutable(std::filesystem::path(folder) / BinaryName)) {
                return std::filesystem::path(folder) / BinaryName;
            }
        }
    }
    return std::nullopt;
}

LocalServer::LocalServer(Options options) {
    std::error_code error;
    std::filesystem::create_directories(options.DataFolder, error);
    if (error) {
        throw std::runtime_error(fmt::format("Cannot create the data folder {}: {}",
                                             options.DataFolder.string(), error.message()));
    }
    _logFile = options.DataFolder / "server.log";
    // Appending keeps the log of earlier runs.
    const int log = ::open(_logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    int pipeEnds[2];
    if (log < 0 || ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        if (log >= 0) {
            ::close(log);
        }
        throw std::runtime_error(fmt::format("Cannot start the local server: {}", std::strerror(errno)));
    }
    // Port 0 lets the system pick a free port, so the address is known only from the server's
    // output.
    std::vector<std::string> args{options.Binary.string(),    "--bind", "127.0.0.1", "--port", "0", "--data",
                                  options.DataFolder.string()};
    std::vector<char*> argv;
    // These pointers refer into args, which must not change before execv. Building them ahead of
    // the fork leaves the child only system calls to make, with no allocation that could block on
    // a lock held by another thread.
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    // dup2 clears close-on-exec on the copies, so the child keeps its output and error streams
    // while the original descriptors close at execv. The parent then drops its write end;
    // otherwise the read below would never see end of file when the server exits.
    _pid = ::fork();
    if (_pid == 0) {
        // The server goes when the client does, even if the client is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    ::close(log);
    if (_pid < 0) {
        ::close(pipeEnds[0]);
        throw std::runtime_error(fmt::format("Cannot start the local server: {}", std::strerror(errno)));
    }
    _output = pipeEnds[0];

    std::string text;
    const auto until = std::chrono::steady_clock::now() + options.StartTimeout;
    while (std::chrono::steady_clock::now() < until) {
        pollfd fd{_output, POLLIN, 0};
        // Waits at most 200 ms at a time so that the deadline is checked even while the server
        // stays silent.
        const int ready = ::poll(&fd, 1, 200);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (ready <= 0) {
            continue;
        }
        char buffer[512];
        const ssize_t n = ::read(_output, buffer, sizeof buffer);
        if (n <= 0) {
            break;  // the server exited
        }
        // One line may arrive split over several reads, so text accumulates and the URL is taken
        // only once its newline is there. For "listening on X\n", at is 0, end is 14 and the
        // marker is 13 long, which leaves the one character X.
        text.append(buffer, static_cast<std::size_t>(n));
        const auto at = text.find(ListeningMarker);
        const auto end = at == std::string::npos ? std::string::npos : text.find('\n', at);
        if (end != std::string::npos) {
            _url = text.substr(at + std::char_traits<char>::length(ListeningMarker),
                               end - at - std::char_traits<char>::length(ListeningMarker));
            return;
        }
    }
    // A constructor that throws gets no destructor call, so the child and the pipe are released
    // here.
    Stop();
    throw std::runtime_error(fmt::format("The local server ({}) did not start; its log {} ends with:{}",
                                         options.Binary.string(), _logFile.string(), LastLines(_logFile, 5)));
}

LocalServer::~LocalServer() {
    Stop();
}

void LocalServer::Stop() {
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
        // A server that does not stop within five seconds is killed.
        int status = 0;
        for (int i = 0; i < 50; ++i) {
            // WNOHANG returns at once, giving 50 checks 100 ms apart. Reaping the child also
            // prevents a zombie, and resetting _pid skips the kill below and keeps a later Stop
            // from signalling a reused process id.
            if (::waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = -1;
                break;
            }
            ::usleep(100000);
        }
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, &status, 0);
            _pid = -1;
        }
    }
    if (_output >= 0) {
        ::close(_output);
        _output = -1;
    }
}

}  // namespace Whitmoor::Apps::Client
