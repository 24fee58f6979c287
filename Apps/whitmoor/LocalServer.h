#pragma once
// A whitmoor-server the client starts for itself when no --server is given: a child process on a
// free loopback port with its data in the user's data folder, stopped (and waited for) when this
// object goes. Created and destroyed on the main thread.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace Whitmoor::Apps::Client {

class LocalServer {
public:
    struct Options {
        std::filesystem::path Binary;
        std::filesystem::path DataFolder;
        std::chrono::milliseconds StartTimeout{20000};
    };

    // WHITMOOR_SERVER_BINARY, then beside the client (same folder, or ../whitmoor-server/ as in the
    // build tree), then PATH; nothing when none exists.
    static std::optional<std::filesystem::path> FindBinary();

    // Throws std::runtime_error with a message for the player (and the server's log file) when the
    // server cannot start or does not report its address in time.
    explicit LocalServer(Options options);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    const std::string& Url() const { return _url; }
    const std::filesystem::path& LogFile() const { return _logFile; }

private:
    void Stop();

    pid_t _pid = -1;
    int _output = -1;
    std::string _url;
    std::filesystem::path _logFile;
};

}  // namespace Whitmoor::Apps::Client
