/*
 * Drives one client through a fixed series of backend calls and writes a line for each outcome.
 * Run does the work in order: settings, health, sign-in, document and listener, function call,
 * parameters, push token. Await turns each callback-style call into a blocking one, Snapshots
 * carries listener updates from the network thread to the waiting one, and Check prints the lines
 * and remembers whether something failed. A failed health check or sign-in ends the run, while
 * later failures are mostly recorded so that the remaining steps still report. RunBackendCheck
 * wraps it all, turning exceptions into an exit code and restoring the log level.
 */
#include "Apps/whitmoor-cli/BackendCheck.h"

#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <ostream>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <spdlog/spdlog.h>

#include "Platform/Backend/BackendClient.h"
#include "Platform/Backend/BackendError.h"
#include "Platform/Backend/DependencyStatus.h"
#include "Platform/Backend/ListenerConnection.h"
#include "Platform/Backend/MemoryCredentialStore.h"
#include "Platform/Backend/MessagingService.h"
#include "Platform/Backend/RemoteConfigService.h"
#include "Platform/Rx/Errors.h"

namespace Whitmoor::Apps::Cli {

namespace {

using Platform::Backend::BackendClient;
using Platform::Backend::BackendResult;
using Platform::Backend::Json;

// A step that did not finish in time.
class StepTimeout : public std::runtime_error {
public:
    StepTimeout() : std::runtime_error("no answer in time") {}
};

// Start is called with a completion callback and must begin the request. The calling thread then
// blocks until the callback has delivered a result or the timeout has passed. An error from the
// service comes back inside the BackendResult; only silence throws.
template <class T, class Start>
BackendResult<T> Await(std::chrono::milliseconds timeout, Start start) {
    // The promise is shared with the callback because an answer may still arrive after the timeout
    // has unwound this function. A promise on the stack would be gone by then.
    auto promise = std::make_shared<std::promise<BackendResult<T>>>();
    auto future = promise->get_future();
    start([promise](BackendResult<T> result) { promise->set_value(std::move(result)); });
    if (future.wait_for(timeout) != std::future_status::ready) {
        throw StepTimeout();
    }
    return future.get();
}

// A service error is printed with its status in front, as "status: message". Everything else,
// including an exception that holds no BackendError, falls back to the general error text.
std::string Describe(const std::exception_ptr& error) {
    const auto* failure = Platform::Backend::BackendError::Find(error);
    if (failure != nullptr && failure->IsServiceError()) {
        return fmt::format("{}: {}", failure->Status(), failure->what());
    }
    return Platform::Rx::ErrorMessage(error);
}

// The limit counts bytes of the original text, and the dots come on top of it: 200 bytes become
// the first 160 plus "...", 163 in all. Text of exactly 160 bytes is returned whole.
std::string Shorten(const std::string& text, std::size_t limit = 160) {
    return text.size() <= limit ? text : text.substr(0, limit) + "...";
}

// The snapshots one listen delivered, waited for by version.
class Snapshots {
public:
    void Add(const Platform::Backend::DocumentSnapshot& snapshot) {
        {
            std::lock_guard lock(_mutex);
            _seen.push_back(snapshot);
        }
        // Notified after the lock is released, so the woken waiter can take the mutex at once.
        _changed.notify_all();
    }
    // Returns the first snapshot, in arrival order, whose version is at least the one asked for,
    // or nullopt on timeout. With versions 0, 3 and 5 seen, waiting for 4 gives 5, so a listener
    // that skips intermediate versions still satisfies the wait.
    std::optional<Platform::Backend::DocumentSnapshot> WaitFor(std::int64_t version,
                                                               std::chrono::milliseconds timeout) {
        std::unique_lock lock(_mutex);
        std::optional<Platform::Backend::DocumentSnapshot> found;
        // The predicate is tested before the first sleep, so a snapshot that arrived earlier is
        // found without waiting. It runs with the mutex held, which makes reading _seen and
        // filling found safe against Add.
        _changed.wait_for(lock, timeout, [&] {
            for (const auto& snapshot : _seen) {
                if (snapshot.Version >= version) {
                    found = snapshot;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    std::vector<std::int64_t> Versions() const {
        std::lock_guard lock(_mutex);
        std::vector<std::int64_t> versions;
        for (const auto& snapshot : _seen) {
            versions.push_back(snapshot.Version);
        }
        return versions;
    }

private:
    // Mutable so that the const Versions can lock it too.
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    // Kept in arrival order and never trimmed, so a wait can be met by an old entry and a failure
    // can list everything seen.
    std::vector<Platform::Backend::DocumentSnapshot> _seen;
};

// Holds references only, so the options and the stream must outlive it.
class Check {
public:
    Check(const BackendCheckOptions& options, std::ostream& out) : _options(options), _out(out) {}

    void Line(const std::string& step, const std::string& text) {
        // Step names are padded to 11 columns and followed by a space, which lines the texts up:
        // "health" gets five padding spaces. A longer name would push its text right, not be cut.
        _out << fmt::format("{:<11} {}\n", step, text);
    }
    // Records the failure but does not stop the run; the caller decides whether to go on. The flag
    // is never cleared, so one failed step makes the final code 1.
    void Fail(const std::string& step, const std::string& text) {
        Line(step, "FAILED: " + text);
        _failed = true;
    }
    bool Failed() const { return _failed; }
    std::chrono::milliseconds Timeout() const { return _options.Timeout; }

private:
    const BackendCheckOptions& _options;
    std::ostream& _out;
    bool _failed = false;
};

int Run(const BackendCheckOptions& options, std::ostream& out, std::ostream& err) {
    Platform::Backend::BackendSettings settings;
    try {
        settings = Platform::Backend::BackendSettings::Load();
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return 2;
    }
    // Applied after loading, so a value given on the command line wins, while an empty one leaves
    // the loaded setting alone.
    if (!options.ServerUrl.empty()) {
        settings.ServerUrl = options.ServerUrl;
    }
    if (!options.TlsCaFile.empty()) {
        settings.TlsCaFile = options.TlsCaFile;
    }
    std::unique_ptr<BackendClient> client;
    try {
        client = std::make_unique<BackendClient>(
            settings, std::make_shared<Platform::Backend::MemoryCredentialStore>());
    } catch (const std::invalid_argument& e) {
        err << "--server: " << e.what() << '\n';
        return 2;
    }
    Check check(options, out);
    const auto timeout = check.Timeout();
    check.Line("server", fmt::format("{} (project {})", client->Server().Url(), settings.ProjectId));

    const auto health = Await<Platform::Backend::DependencyStatus>(
        timeout, [&](auto done) { client->CheckDependencies(done); });
    if (health.Value() != Platform::Backend::DependencyStatus::Available) {
        check.Fail("health", Platform::Backend::DependencyStatusName(health.Value()));
        return 1;
    }
    check.Line("health", "ok");

    const auto user = Await<Platform::Backend::BackendUserPtr>(
        timeout, [&](auto done) { client->SignInAnonymously(done); });
    if (!user.Ok()) {
        check.Fail("sign-in", Describe(user.Error()));
        return 1;
    }
    const std::string userId = user.Value()->UserId;
    check.Line("sign-in", "anonymous user " + userId);

    // For user "u1" the default path is "devices/check-u1" and the document id "check-u1".
    const std::string path = options.Document.empty() ? "devices/check-" + userId : options.Document;
    // Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole path becomes the
    // id.
    const std::string documentId = path.substr(path.rfind('/') + 1);
    // Shared with the callbacks, which run on the network thread until the client shuts down.
    auto snapshots = std::make_shared<Snapshots>();
    // Carries a refusal from the callback to expect, already turned into text. Sharing it keeps it
    // alive for as long as the callback exists.
    auto refusal = std::make_shared<std::promise<std::string>>();
    auto refused = refusal->get_future();
    Platform::Backend::ListenCallbacks callbacks;
    callbacks.Snapshot = [snapshots](const Platform::Backend::DocumentSnapshot& snapshot) {
        snapshots->Add(snapshot);
    };
    callbacks.Refused = [refusal](std::exception_ptr error) { refusal->set_value(Describe(error)); };
    const auto listenId = client->Listener().Listen(path, callbacks);

    // Returns the new version, or 0 once a failure has been reported. Callers therefore test for a
    // value above 0 before they wait for the matching snapshot.
    auto write = [&](const std::string& step, const Json& data) -> std::int64_t {
        const auto ack = Await<Platform::Backend::WriteAck>(
            timeout, [&](auto done) { client->SetDocument(path, data, done); });
        if (!ack.Ok()) {
            check.Fail(step, fmt::format("{}: {}", path, Describe(ack.Error())));
            return 0;
        }
        check.Line(step, fmt::format("{} version {}", path, ack.Value().Version));
        return ack.Value().Version;
    };
    auto expect = [&](std::int64_t version, const std::string& note) {
        // A zero wait only polls, so a listen already refused fails at once instead of using up
        // the timeout. The future can be read once; that holds because no caller uses expect again
        // after it has returned false.
        if (refused.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            check.Fail("listen", "refused: " + refused.get());
            return false;
        }
        auto snapshot = snapshots->WaitFor(version, timeout);
        if (!snapshot) {
            check.Fail("listen", fmt::format("no snapshot of version {} (saw {})", version,
                                             fmt::join(snapshots->Versions(), ", ")));
            return false;
        }
        check.Line("listen",
                   fmt::format("v{} {}{}", snapshot->Version,
                               snapshot->Exists ? Shorten(snapshot->Data.dump()) : "(no document)", note));
        return true;
    };

    const Json device = {{"id", documentId},
                         {"platform", settings.Platform},
                         {"locale", "en"},
                         {"token", ""},
                         {"playerId", userId},
                         {"createdAt", {{"$serverTimestamp", true}}},
                         {"updatedAt", {{"$serverTimestamp", true}}}};
    // The current state comes first, before anything is written.
    if (!expect(0, " (the current state)")) {
        client->Shutdown();
        return 1;
    }
    // Each stage needs the version of the one before, so a failure skips the rest of the document
    // steps. The short circuit also avoids waiting for a snapshot of a write that failed. The
    // function, parameter and messaging steps run either way.
    if (const auto first = write("write", device); first > 0 && expect(first, "")) {
        const auto updated = Await<Platform::Backend::WriteAck>(timeout, [&](auto done) {
            client->UpdateDocument(path, Json{{"locale", "ja"}}, done);
        });
        if (!updated.Ok()) {
            check.Fail("update", Describe(updated.Error()));
        } else {
            check.Line("update", fmt::format("locale=ja version {}", updated.Value().Version));
            if (expect(updated.Value().Version, "")) {
                // A network blip: the socket is cut, a write lands meanwhile, the listener resumes.
                client->Listener().Interrupt();
                Json again = device;
                // The update left the locale at "ja", so writing "en" again gives the resumed
                // listener a visible change to deliver.
                again["locale"] = "en";
                if (const auto resumed = write("resume", again); resumed > 0) {
                    // The result is not needed here: expect has already recorded a failure, and
                    // the list of versions is printed in both cases.
                    expect(resumed, " (after the cut socket reconnected)");
                    const auto versions = snapshots->Versions();
                    check.Line("versions", fmt::format("{}", fmt::join(versions, ", ")));
                }
            }
        }
    }
    client->Listener().Unlisten(listenId);

    // With exceptions turned off, a syntax error gives a discarded value. Bad --data then fails
    // this step alone and the later ones still run.
    Json data = Json::parse(options.FunctionData, nullptr, false);
    if (data.is_discarded() || !data.is_object()) {
        check.Fail("function", "--data is not a JSON object");
    } else {
        const auto reply =
            Await<Json>(timeout, [&](auto done) { client->CallFunction(options.Function, data, done); });
        if (reply.Ok()) {
            check.Line("function", fmt::format("{} -> {}", options.Function, Shorten(reply.Value().dump())));
        } else {
            check.Fail("function", fmt::format("{} -> {}", options.Function, Describe(reply.Error())));
        }
    }

    auto& config = client->RemoteConfig();
    const auto fetched =
        Await<bool>(timeout, [&](auto done) { config.Fetch(std::chrono::seconds(0), done); });
    // Activation is tried only after a successful fetch. In the else branch, fetched.Ok()
    // therefore means that activation was what failed.
    if (fetched.Ok() && Await<bool>(timeout, [&](auto done) { config.Activate(done); }).Ok()) {
        for (const char* key : {"maintenance", "app_version"}) {
            const auto value = config.GetString(key);
            check.Line("parameter", fmt::format("{} = {}", key, value ? Shorten(*value) : "(not set)"));
        }
    } else {
        check.Fail("parameters", fetched.Ok() ? "activation failed" : Describe(fetched.Error()));
    }

    auto token = std::make_shared<std::promise<std::size_t>>();
    auto tokenArrived = token->get_future();
    // Subscribed before registration is switched on, so a token that arrives immediately is not
    // missed. Take(1) matters because setting the promise a second time would throw. Only the
    // length is passed on, which keeps the token itself out of the report.
    auto subscription = client->Messaging().TokenReceived().Take(1).Subscribe(
        [token](const std::string& value) { token->set_value(value.size()); });
    client->Messaging().SetAutoTokenRegistration(true);
    if (tokenArrived.wait_for(timeout) == std::future_status::ready) {
        check.Line("messaging",
                   fmt::format("push token received ({} characters, not shown)", tokenArrived.get()));
    } else {
        check.Fail("messaging", "no push token");
    }
    subscription.Dispose();
    client->Shutdown();
    return check.Failed() ? 1 : 0;
}

}  // namespace

int RunBackendCheck(const BackendCheckOptions& options, std::ostream& out, std::ostream& err) {
    // The SDK logs to the console; unless asked, only its warnings join the report.
    const auto level = spdlog::get_level();
    if (!options.Verbose) {
        spdlog::set_level(spdlog::level::warn);
    }
    // Starts as failure, so both handlers below can print and leave it unchanged.
    int code = 1;
    try {
        code = Run(options, out, err);
    } catch (const StepTimeout&) {
        // Goes to the report stream, right after the last line that was printed, which shows how
        // far the run got. Other exceptions go to the error stream.
        out << "FAILED: a step got no answer within " << options.Timeout.count() << " ms\n";
    } catch (const std::exception& e) {
        err << e.what() << '\n';
    }
    // The level is global to the process, so it is put back after a normal run and after a caught
    // exception alike.
    spdlog::set_level(level);
    return code;
}

}  // namespace Whitmoor::Apps::Cli
