#pragma once
// One client of the backend: its settings, its network thread, the signed-in anonymous session,
// the document, function and parameter API, the listen connection, push messaging and crash
// reporting. Operations are asynchronous; their completions run on the network thread, and
// callers move results to their own threads. Thread-safe. Destroy it (or call Shutdown) from a
// thread other than the network thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Backend/AuthSession.h"
#include "Platform/Backend/BackendResult.h"
#include "Platform/Backend/BackendSettings.h"
#include "Platform/Backend/BackendUser.h"
#include "Platform/Backend/DependencyStatus.h"
#include "Platform/Backend/DocumentTypes.h"
#include "Platform/Backend/ICredentialStore.h"
#include "Platform/Backend/Json.h"
#include "Platform/Backend/ServerAddress.h"
#include "Platform/Rx/IScheduler.h"

namespace Whitmoor::Platform::Backend {

class ApiClient;
class CrashReporter;
class HttpTransport;
class ListenerConnection;
class MessagingService;
class NetworkThread;
class RemoteConfigService;

class BackendClient {
public:
    struct Options {
        // Runs reconnect and retry delays; null: the worker scheduler. Tests pass one on a
        // manual clock. Must outlive the client.
        Rx::IScheduler* Timers = nullptr;
    };

    // Reads the stored user at once (no request). Throws std::invalid_argument when the server
    // address does not parse.
    BackendClient(BackendSettings settings, std::shared_ptr<ICredentialStore> credentials);
    BackendClient(BackendSettings settings, std::shared_ptr<ICredentialStore> credentials, Options options);
    ~BackendClient();
    BackendClient(const BackendClient&) = delete;
    BackendClient& operator=(const BackendClient&) = delete;

    // The process's client, set up by the app at start; null until then.
    static void SetDefault(std::shared_ptr<BackendClient> client);
    static std::shared_ptr<BackendClient> Default();

    const BackendSettings& Settings() const { return _settings; }
    const ServerAddress& Server() const { return _server; }

    AuthSession& Auth() { return *_auth; }
    // Completes with the current user without a request when one is signed in; sign-ins asked
    // for while one is under way share its answer.
    void SignInAnonymously(Completion<BackendUserPtr> done);

    // The settings are complete and the server answers its health check. Always a value.
    void CheckDependencies(Completion<DependencyStatus> done);

    // Documents, addressed by their whole path ("matches/ID"). A missing document reads as a
    // snapshot with Exists false.
    void GetDocument(const std::string& path, Completion<DocumentSnapshot> done);
    void SetDocument(const std::string& path, Json data, Completion<WriteAck> done);
    // updates: {"a.b.c": value, ...}; NOT_FOUND when the document does not exist.
    void UpdateDocument(const std::string& path, Json updates, Completion<WriteAck> done);
    void DeleteDocument(const std::string& path, Completion<WriteAck> done);
    void AddDocument(const std::string& collectionPath, Json data, Completion<WriteAck> done);
    void RunQuery(const DocumentQuery& query, Completion<std::vector<QueryDocument>> done);

    // The function's result; sent to the functions emulator when the settings say so.
    void CallFunction(const std::string& name, Json data, Completion<Json> done);

    // STORAGE_URL/PROJECT_ID/PATH; no request.
    std::string PublicStorageUri(const std::string& objectPath) const;
    bool IsReachable() const;

    RemoteConfigService& RemoteConfig() { return *_remoteConfig; }
    ListenerConnection& Listener() { return *_listener; }
    MessagingService& Messaging() { return *_messaging; }
    CrashReporter& Crashes() { return *_crashes; }

    // HTTP requests sent so far, sign-ins included (diagnostics and tests).
    std::uint64_t RequestsSent() const;
    // Requests sent whose completion has not run yet.
    std::uint64_t RequestsInFlight() const;

    // Cancels what is in flight (completions run, cancelled), closes the socket, stops the
    // network thread. Idempotent; the destructor calls it.
    void Shutdown();

private:
    void FinishSignIn(BackendResult<BackendUserPtr> result);

    const BackendSettings _settings;
    const ServerAddress _server;
    std::optional<ServerAddress> _functionsServer;
    std::shared_ptr<ICredentialStore> _credentials;
    std::shared_ptr<NetworkThread> _network;
    std::unique_ptr<AuthSession> _auth;
    std::unique_ptr<HttpTransport> _transport;
    std::unique_ptr<ApiClient> _api;
    std::unique_ptr<RemoteConfigService> _remoteConfig;
    std::unique_ptr<ListenerConnection> _listener;
    std::unique_ptr<MessagingService> _messaging;
    std::unique_ptr<CrashReporter> _crashes;

    std::mutex _signInMutex;
    bool _signingIn = false;
    std::vector<Completion<BackendUserPtr>> _signInWaiters;
    std::once_flag _shutdown;
};

}  // namespace Whitmoor::Platform::Backend
