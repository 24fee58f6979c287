#pragma once
// A real whitmoor-server in this process for client tests: a fresh SQLite file in its own temp
// folder, an ephemeral loopback port, open access to the "sdkTests" collections, and a few test
// functions. It can be stopped and started again on the same file and port, as a restart would.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/Backend/BackendSettings.h"
#include "Server/Api/WhitmoorServer.h"

namespace Whitmoor::Tests {

class BackendTestServer {
public:
    struct Options {
        // TLS with a certificate made for 127.0.0.1, trusted through the settings' CA file.
        bool Tls = false;
    };

    BackendTestServer();
    explicit BackendTestServer(Options options);
    ~BackendTestServer();
    BackendTestServer(const BackendTestServer&) = delete;
    BackendTestServer& operator=(const BackendTestServer&) = delete;

    // Starts again on the same store file and port (the first start takes an ephemeral port).
    void Start();
    void Stop();
    void Restart() {
        Stop();
        Start();
    }

    std::string Url() const;
    std::uint16_t Port() const { return _port; }
    const std::filesystem::path& Folder() const { return _folder; }
    Server::Api::WhitmoorServer& Server() { return *_server; }
    // Settings that reach this server, with the crash log in the test folder.
    Platform::Backend::BackendSettings Settings() const;
    // How often the test function `name` ("count", "fail", "echo", "ticket", "text") has been called.
    int Calls(const std::string& name) const;

private:
    void CountCall(const std::string& name);

    Options _options;
    std::filesystem::path _folder;
    std::filesystem::path _caFile;
    std::uint16_t _port = 0;
    std::unique_ptr<Server::Api::WhitmoorServer> _server;
    mutable std::mutex _callsMutex;
    std::map<std::string, int> _calls;
};

}  // namespace Whitmoor::Tests
