#pragma once
// Non-fatal exception records sent by clients. Bounded in size (each report) and count: reports
// go round a fixed number of slots, so the newest MaxStored are kept and the store never grows
// past that. Each user may send at most PerUserPerHour reports. Thread-safe.
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Core {

using Json = nlohmann::ordered_json;

struct CrashReportLimits {
    std::size_t MaxBytes = 64 * 1024;
    int MaxStored = 1000;
    int PerUserPerHour = 60;
};

class CrashReports {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    CrashReports(Store::IDocumentStore& store, CrashReportLimits limits = {}, Clock clock = {});

    // report: {"message": TEXT, optional "stackTrace", "appVersion", "platform", "deviceModel",
    // "locale" texts}; other members are ignored. Throws ApiError(InvalidArgument,
    // PayloadTooLarge or ResourceExhausted).
    void Record(const std::string& userId, const Json& report);
    // The newest reports first.
    std::vector<Json> Recent(int limit) const;

private:
    bool TakeAllowance(const std::string& userId);
    Store::IDocumentStore& _store;
    CrashReportLimits _limits;
    Clock _clock;
    std::mutex _mutex;
    struct Window {
        std::chrono::steady_clock::time_point Start;
        int Count = 0;
    };
    std::unordered_map<std::string, Window> _windows;
};

}  // namespace Whitmoor::Server::Core
