#pragma once
// Records non-fatal exceptions: the message, the stack where the caller has one, the app version
// and the platform, sent to the server's crash endpoint. A record that cannot be sent (offline,
// not signed in, the server failing) is appended to a local log file, bounded in size, and sent
// after the next record that gets through. File work happens on the network thread. Any thread
// may record.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Backend/ApiClient.h"
#include "Platform/Backend/BackendSettings.h"

namespace Whitmoor::Platform::Backend {

class NetworkThread;

enum class CrashReportOutcome { Sent, SavedOffline, Dropped };

class CrashReporter {
public:
    static constexpr std::uintmax_t MaxFallbackBytes = 512 * 1024;
    static constexpr std::size_t MaxMessageBytes = 8 * 1024;
    static constexpr std::size_t MaxStackBytes = 48 * 1024;

    CrashReporter(std::shared_ptr<NetworkThread> network, ApiClient& api, const BackendSettings& settings);

    // `done` runs on the network thread once the record is sent, saved or dropped.
    void RecordException(const std::string& message, const std::string& stackTrace = {},
                         std::function<void(CrashReportOutcome)> done = {});
    void RecordException(const std::exception_ptr& error, std::function<void(CrashReportOutcome)> done = {});

    const std::filesystem::path& FallbackFile() const { return _file; }
    // Sends the records waiting in the file (this happens by itself after each record that gets
    // through); `done` runs on the network thread once every one was sent or put back.
    void SendPending(std::function<void()> done = {});

    // Records through the default client, or logs the failure when there is none. Never throws.
    static void Record(const std::exception_ptr& error);

private:
    void Send(Json report, bool fromFile, std::function<void(CrashReportOutcome)> done);
    void SaveOffline(const Json& report);
    void FlushFile();
    void FinishFlush();

    std::shared_ptr<NetworkThread> _network;
    ApiClient& _api;
    std::string _appVersion;
    std::string _platform;
    std::filesystem::path _file;
    // Network thread only.
    bool _flushing = false;
    std::vector<std::function<void()>> _flushWaiters;
};

}  // namespace Whitmoor::Platform::Backend
