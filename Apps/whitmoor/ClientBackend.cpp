/*
 * Brings up the client's backend connection in two stages. The constructor settles the server
 * address and the credential key, starting a local server if no address was given. Connect needs
 * both, and runs its steps in order: dependency check, anonymous sign-in, profile look-up, wrapper
 * configuration. Await turns the callback-based calls into blocking ones, and failures surface as
 * std::runtime_error. The destructor undoes the process-wide registrations that Connect made.
 */
#include "Apps/whitmoor/ClientBackend.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <future>
#include <stdexcept>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Apps/whitmoor/CredentialFile.h"
#include "Apps/whitmoor/LocalServer.h"
#include "Platform/Backend/BackendClient.h"
#include "Platform/Backend/BackendSettings.h"
#include "Platform/Backend/DependencyStatus.h"
#include "Platform/Rx/Errors.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseAppConfigurator.h"
#include "Scripts/Common/FirebaseWrappers/FirebaseThreads.h"

namespace Whitmoor::Apps::Client {

namespace {

using Platform::Backend::BackendClient;
using Platform::Backend::BackendResult;

// Starts an asynchronous call and blocks until its callback delivers a result. The callback must
// run inside start or on another thread, since this one is waiting, and at most once, since a
// second set_value would throw.
template <class T, class Start>
T Await(const std::string& what, std::chrono::milliseconds timeout, Start start) {
    // Shared with the callback, so an answer that arrives after the timeout still finds a live
    // promise although this function has already left.
    auto promise = std::make_shared<std::promise<BackendResult<T>>>();
    auto future = promise->get_future();
    start([promise](BackendResult<T> result) { promise->set_value(std::move(result)); });
    if (future.wait_for(timeout) != std::future_status::ready) {
        // Whole seconds, rounded down: 15000 ms reads as 15 s.
        throw std::runtime_error(fmt::format("{}: no answer within {} s", what, timeout.count() / 1000));
    }
    auto result = future.get();
    if (!result.Ok()) {
        throw std::runtime_error(fmt::format("{}: {}", what, Platform::Rx::ErrorMessage(result.Error())));
    }
    return std::move(result.Value());
}

// Reply member names are matched without regard to case.
std::string MemberText(const Platform::Backend::Json& object, const std::string& name) {
    if (!object.is_object()) {
        return {};
    }
    for (const auto& [key, value] : object.items()) {
        // The size test comes first because std::equal reads as many characters of name as key
        // has. "Name" matches "name"; a match whose value is not a string is passed over and the
        // search goes on.
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); }) &&
            value.is_string()) {
            return value.get<std::string>();
        }
    }
    return {};
}

}  // namespace

ClientBackend::ClientBackend(const std::optional<std::string>& serverUrl,
                             const std::filesystem::path& dataFolder)
    : _dataFolder(dataFolder) {
    if (serverUrl) {
        _serverUrl = *serverUrl;
        // The address doubles as the key, so credentials are looked up per server address.
        _credentialKey = *serverUrl;
    } else {
        const auto binary = LocalServer::FindBinary();
        if (!binary) {
            throw std::runtime_error(
                "No server given and whitmoor-server not found beside the client or on PATH; "
                "start one and pass --server URL, or set WHITMOOR_SERVER_BINARY");
        }
        _localServer = std::make_unique<LocalServer>(LocalServer::Options{*binary, dataFolder});
        _serverUrl = _localServer->Url();
        // The local server keeps one store in the data folder whatever port it gets.
        _credentialKey = "local";
        spdlog::info("Started a local server at {}", _serverUrl);
    }
}

void ClientBackend::Connect(Platform::Rx::IScheduler& mainThread, std::chrono::milliseconds timeout) {
    auto settings = Platform::Backend::BackendSettings::Load();
    settings.ServerUrl = _serverUrl;

    Scripts::Common::FirebaseWrappers::FirebaseThreads::SetMainThread(&mainThread);
    _client = std::make_shared<BackendClient>(settings,
                                              std::make_shared<CredentialFile>(_dataFolder, _credentialKey));
    BackendClient::SetDefault(_client);

    const std::string where = fmt::format("The server at {}", _serverUrl);
    const auto status = Await<Platform::Backend::DependencyStatus>(
        where, timeout, [&](auto done) { _client->CheckDependencies(std::move(done)); });
    // Await has already thrown if the call itself failed; this catches a call that succeeded but
    // reported an unusable server.
    if (status != Platform::Backend::DependencyStatus::Available) {
        throw std::runtime_error(
            fmt::format("{} is not usable ({})", where, Platform::Backend::DependencyStatusName(status)));
    }
    const auto user = Await<Platform::Backend::BackendUserPtr>(
        "Sign-in", timeout, [&](auto done) { _client->SignInAnonymously(std::move(done)); });
    _playerId = user->UserId;
    const auto profile = Await<Platform::Backend::Json>("The player profile", timeout, [&](auto done) {
        _client->CallFunction("v1PlayerLookUp", Platform::Backend::Json::object(), std::move(done));
    });
    _playerName = MemberText(profile, "name");
    // A reply without an id is accepted; only an id that is present and differs from the signed-in
    // player's is refused.
    if (const auto id = MemberText(profile, "id"); !id.empty() && id != _playerId) {
        throw std::runtime_error("The server answered with another player's profile");
    }

    // The wrappers use the configured client; wait until it is.
    std::atomic<int> configured{0};
    std::promise<void> answered;
    auto subscription =
        Scripts::Common::FirebaseWrappers::FirebaseAppConfigurator::Instance().Reset().Subscribe(
            [&](const bool& ok) {
                // 0 means no answer yet, 1 configured, 2 failed. exchange returns the previous
                // value, so only the first answer sets the promise; a second set_value would
                // throw.
                if (configured.exchange(ok ? 1 : 2) == 0) {
                    answered.set_value();
                }
            });
    // The wait comes first, so configured is read only once an answer is in. A timeout and a
    // failed configuration end in the same error.
    if (answered.get_future().wait_for(timeout) != std::future_status::ready || configured.load() != 1) {
        subscription.Dispose();
        throw std::runtime_error(fmt::format("{} could not be configured", where));
    }
}

// Also works when Connect never ran or threw part-way, as resetting an empty pointer does nothing.
ClientBackend::~ClientBackend() {
    // The client goes before the server, so nothing it still has in flight meets a closed port.
    Scripts::Common::FirebaseWrappers::FirebaseAppConfigurator::ResetInstanceForTests();
    BackendClient::SetDefault(nullptr);
    // Drops only this object's share. A copy taken through Client() keeps the client alive past
    // the local server, so holders must let go first.
    _client.reset();
    Scripts::Common::FirebaseWrappers::FirebaseThreads::SetMainThread(nullptr);
    _localServer.reset();
}

}  // namespace Whitmoor::Apps::Client
