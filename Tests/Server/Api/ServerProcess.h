#pragma once
// The built whitmoor-server run as a child process, for tests that kill it or send it signals.
#include <sys/types.h>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Whitmoor::Tests {

class ServerProcess {
public:
    // Starts the binary with args and waits for its "listening on http://HOST:PORT" line.
    explicit ServerProcess(const std::vector<std::string>& args);
    ~ServerProcess();

    // Runs the binary with args to its end (an admin command); its exit code and standard output.
    static std::pair<int, std::string> Run(const std::vector<std::string>& args);

    std::uint16_t Port() const { return _port; }
    void Signal(int signal);
    // Waits for the process to end; its exit code, or 128 + the signal that ended it.
    int Wait();

private:
    pid_t _pid = -1;
    int _output = -1;
    std::uint16_t _port = 0;
};

}  // namespace Whitmoor::Tests
