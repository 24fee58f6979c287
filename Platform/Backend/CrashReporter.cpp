/*
 * Sends crash records to the server and keeps those it cannot deliver in a file with one JSON
 * object per line. A new record goes through Send: success starts a flush of the file, and a
 * failure that may pass appends the record to it. FlushFile empties the file and puts its records
 * through the same Send, so those that fail again land back in it. The flush state has no lock and
 * relies on request completions running on the network thread.
 */
#include "Platform/Backend/CrashReporter.h"

#include <fstream>
#include <system_error>
#include <vector>

#include <spdlog/spdlog.h>

#include "Platform/Backend/BackendClient.h"
#include "Platform/Backend/BackendError.h"
#include "Platform/Backend/NetworkThread.h"
#include "Platform/Rx/Errors.h"

namespace Whitmoor::Platform::Backend {

namespace {

std::string Truncate(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    // Cut on a character boundary so the record stays valid UTF-8.
    std::size_t end = limit;
    // Bytes of the form 10xxxxxx continue a character. If a three-byte character starts at 8191
    // and the limit is 8192, text[8192] is a continuation, end drops to 8191 and the whole
    // character is left out.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

// Whether the server may take the record later: it refused this one only for now.
bool WorthKeeping(const std::exception_ptr& error) {
    const auto* failure = BackendError::Find(error);
    // An error that is not a service error says nothing against the record itself, so the record
    // is kept.
    if (failure == nullptr || !failure->IsServiceError()) {
        return true;
    }
    const auto& status = failure->Status();
    // These two statuses condemn the record itself; if it were kept, each flush would send it,
    // have it refused and write it back.
    return status != "INVALID_ARGUMENT" && status != "PAYLOAD_TOO_LARGE";
}

}  // namespace

// The reporter holds api by reference, so api must outlive it. The file path is settled here and
// does not follow later changes to the settings.
CrashReporter::CrashReporter(std::shared_ptr<NetworkThread> network, ApiClient& api,
                             const BackendSettings& settings)
    : _network(std::move(network)),
      _api(api),
      _appVersion(settings.AppVersion),
      _platform(settings.Platform),
      _file(settings.EffectiveCrashLogFile()) {}

void CrashReporter::RecordException(const std::string& message, const std::string& stackTrace,
                                    std::function<void(CrashReportOutcome)> done) {
    Json report = Json::object();
    report["message"] = Truncate(message.empty() ? std::string("(no message)") : message, MaxMessageBytes);
    if (!stackTrace.empty()) {
        report["stackTrace"] = Truncate(stackTrace, MaxStackBytes);
    }
    report["appVersion"] = _appVersion;
    report["platform"] = _platform;
    Send(std::move(report), false, std::move(done));
}

void CrashReporter::RecordException(const std::exception_ptr& error,
                                    std::function<void(CrashReportOutcome)> done) {
    RecordException(Rx::ErrorMessage(error), {}, std::move(done));
}

// Standard exceptions thrown while recording are logged and go no further, so they do not replace
// the error the caller was handling.
void CrashReporter::Record(const std::exception_ptr& error) {
    try {
        if (auto client = BackendClient::Default()) {
            client->Crashes().RecordException(error);
            return;
        }
        spdlog::error("Non-fatal exception (no backend to record it): {}", Rx::ErrorMessage(error));
    } catch (const std::exception& e) {
        spdlog::error("Recording a non-fatal exception failed: {}", e.what());
    }
}

void CrashReporter::Send(Json report, bool fromFile, std::function<void(CrashReportOutcome)> done) {
    // The request takes its body, so the completion needs its own copy of the record to save if
    // sending fails.
    Json body = report;
    _api.Send(
        ApiClient::Call{"POST", "/v1/crash-reports", std::move(body), true, std::nullopt},
        [this, report = std::move(report), fromFile, done = std::move(done)](BackendResult<Json> result) {
            CrashReportOutcome outcome = CrashReportOutcome::Sent;
            if (result.Ok()) {
                // A record from the file does not start a flush: the flush that sent it is still
                // counting its records.
                if (!fromFile) {
                    FlushFile();
                }
            } else if (WorthKeeping(result.Error())) {
                // Offline, signed out, shutting down or the server failing: kept for later.
                SaveOffline(report);
                outcome = CrashReportOutcome::SavedOffline;
            } else {
                spdlog::warn("The server refused a crash record: {}", Rx::ErrorMessage(result.Error()));
                outcome = CrashReportOutcome::Dropped;
            }
            if (done) {
                done(outcome);
            }
        });
}

void CrashReporter::SaveOffline(const Json& report) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(_file, ec);
    // dump escapes line breaks inside strings, so a record fills exactly one line, which the
    // getline loop in FlushFile relies on.
    const std::string line = report.dump() + "\n";
    // A file that does not exist yet sets ec, which skips the check. Otherwise the newest record
    // gives way: with 524000 bytes on disk, a 300-byte line would pass 524288 and is not written.
    if (!ec && size + line.size() > MaxFallbackBytes) {
        spdlog::warn("The offline crash log {} is full; a record is lost", _file.string());
        return;
    }
    std::filesystem::create_directories(_file.parent_path(), ec);
    std::ofstream out(_file, std::ios::app | std::ios::binary);
    out << line;
    if (!out) {
        spdlog::error("Could not write the offline crash log {}", _file.string());
    }
}

void CrashReporter::SendPending(std::function<void()> done) {
    _network->Post([this, done = std::move(done)]() mutable {
        if (done) {
            // Registered before the flush starts, because with nothing to send FlushFile calls the
            // waiters at once.
            _flushWaiters.push_back(std::move(done));
        }
        FlushFile();
    });
}

void CrashReporter::FlushFile() {
    if (_flushing) {
        return;  // the waiters hear when the flush under way ends
    }
    std::vector<Json> pending;
    if (std::ifstream in(_file, std::ios::binary); in) {
        std::string line;
        while (std::getline(in, line)) {
            // With exceptions turned off, a damaged line comes back as discarded and is skipped.
            Json report = Json::parse(line, nullptr, false);
            if (!report.is_discarded() && report.is_object()) {
                pending.push_back(std::move(report));
            }
        }
    }
    std::error_code ec;
    // Removed before anything is sent: SaveOffline appends the records that fail again, and a
    // later removal would delete those too.
    std::filesystem::remove(_file, ec);
    if (pending.empty()) {
        FinishFlush();
        return;
    }
    _flushing = true;
    // Holds the full count before the first Send, so an early completion cannot reach zero while
    // others are unsent. Three records count 3, 2, 1, 0, and the last one ends the flush.
    auto remaining = std::make_shared<std::size_t>(pending.size());
    for (auto& report : pending) {
        // One that fails again goes back into the file.
        Send(std::move(report), true, [this, remaining](CrashReportOutcome) {
            if (--*remaining == 0) {
                _flushing = false;
                FinishFlush();
            }
        });
    }
}

void CrashReporter::FinishFlush() {
    // The list is moved out first, so a waiter that registers another one does not change the list
    // being walked.
    auto waiters = std::move(_flushWaiters);
    _flushWaiters.clear();
    for (auto& waiter : waiters) {
        waiter();
    }
}

}  // namespace Whitmoor::Platform::Backend
