/*
 * Builds the backend services around one network thread and offers the document, query, function
 * and sign-in operations on top of ApiClient. An operation shapes a path and JSON body, and
 * Convert wraps the typed completion so that the JSON answer, or its error, reaches the caller as
 * a BackendResult. Concurrent sign-ins are merged into one request through a waiter list guarded
 * by its own mutex. Construction and shutdown are ordered, because the services hold references to
 * one another.
 */
#include "Platform/Backend/BackendClient.h"

#include <spdlog/spdlog.h>

#include "Platform/Backend/ApiClient.h"
#include "Platform/Backend/BackendError.h"
#include "Platform/Backend/CrashReporter.h"
#include "Platform/Backend/HttpTransport.h"
#include "Platform/Backend/ListenerConnection.h"
#include "Platform/Backend/MessagingService.h"
#include "Platform/Backend/NetworkReachability.h"
#include "Platform/Backend/NetworkThread.h"
#include "Platform/Backend/RemoteConfigService.h"
#include "Platform/Backend/UrlPath.h"
#include "Platform/Rx/WorkerScheduler.h"

namespace Whitmoor::Platform::Backend {

namespace {

// A function-local static is built on first use, with thread-safe initialization, so it does not
// depend on the order in which globals are initialized.
std::mutex& DefaultMutex() {
    static std::mutex mutex;
    return mutex;
}

// Touch the slot only while holding DefaultMutex.
std::shared_ptr<BackendClient>& DefaultSlot() {
    static std::shared_ptr<BackendClient> client;
    return client;
}

// Adapts a typed completion to the JSON one that ApiClient::Send takes. Errors pass through
// unchanged; an exception from `convert`, such as a missing key, becomes a transport error, so
// converters may read required fields with at() and let it throw.
template <class T>
Completion<Json> Convert(Completion<T> done, std::function<T(const Json&)> convert) {
    return [done = std::move(done), convert = std::move(convert)](BackendResult<Json> result) {
        if (!result.Ok()) {
            done(BackendResult<T>::Failure(result.Error()));
            return;
        }
        // Declared outside the try so that `done` runs after it. An exception thrown by `done` is
        // then not mistaken for a bad answer, which would call `done` a second time.
        std::optional<T> value;
        try {
            value.emplace(convert(result.Value()));
        } catch (const std::exception& e) {
            done(BackendResult<T>::Failure(
                BackendError::Transport(std::string("The server's answer is not understood: ") + e.what())));
            return;
        }
        done(BackendResult<T>::Success(std::move(*value)));
    };
}

// Only `version` is required: without it at() throws and Convert reports a transport error. A
// missing id or update time becomes an empty string.
WriteAck ToWriteAck(const Json& body) {
    WriteAck ack;
    ack.Id = body.value("id", std::string());
    ack.Version = body.at("version").get<std::int64_t>();
    ack.UpdateTime = body.value("updateTime", std::string());
    return ack;
}

}  // namespace

BackendClient::BackendClient(BackendSettings settings, std::shared_ptr<ICredentialStore> credentials)
    : BackendClient(std::move(settings), std::move(credentials), Options{}) {}

// Members initialize in declaration order, so `_settings` must stay declared before `_server`,
// which parses its URL from the member; the parameter has been moved from by then.
BackendClient::BackendClient(BackendSettings settings, std::shared_ptr<ICredentialStore> credentials,
                             Options options)
    : _settings(std::move(settings)),
      _server(ServerAddress::Parse(_settings.ServerUrl)),
      _credentials(std::move(credentials)),
      _network(std::make_shared<NetworkThread>()) {
    // Both the switch and a host are needed. Otherwise this stays empty and CallFunction goes to
    // the default server.
    if (_settings.UseFunctionsEmulator && !_settings.FunctionsEmulatorHost.empty()) {
        _functionsServer = ServerAddress::Parse(_settings.FunctionsEmulatorHost);
    }
    Rx::IScheduler& timers = options.Timers != nullptr ? *options.Timers : Rx::WorkerScheduler::Instance();
    // Each service takes references to ones built above it, so this order matters. The header
    // declares them in the same order, which destroys the users before what they refer to.
    _auth = std::make_unique<AuthSession>(*_credentials);
    _transport = std::make_unique<HttpTransport>(_network, _settings);
    _api = std::make_unique<ApiClient>(_network, *_transport, _server, *_auth);
    _remoteConfig = std::make_unique<RemoteConfigService>(_network, *_api);
    _listener = std::make_unique<ListenerConnection>(_network, _settings, _server, *_auth, timers);
    _messaging = std::make_unique<MessagingService>(*_api, *_auth, *_listener, _settings, timers);
    _crashes = std::make_unique<CrashReporter>(_network, *_api, _settings);
}

BackendClient::~BackendClient() {
    // Must run while the members still exist, since pending completions capture `this`.
    Shutdown();
}

void BackendClient::Shutdown() {
    // A second thread calling at the same time waits here until the first has finished. Messaging
    // goes before the listener it refers to, and the network thread stops last because completions
    // run on it.
    std::call_once(_shutdown, [this] {
        _messaging->Shutdown();
        _listener->Shutdown();
        _transport->Shutdown();
        _network->Stop();
    });
}

void BackendClient::SetDefault(std::shared_ptr<BackendClient> client) {
    std::lock_guard lock(DefaultMutex());
    DefaultSlot() = std::move(client);
}

// Returns a shared copy, so a caller's client stays alive even if SetDefault replaces it
// meanwhile.
std::shared_ptr<BackendClient> BackendClient::Default() {
    std::lock_guard lock(DefaultMutex());
    return DefaultSlot();
}

std::uint64_t BackendClient::RequestsSent() const {
    return _api->RequestsSent();
}

// A request still counts while its completion is running, since ApiClient raises the answered
// count afterwards: 5 sent and 3 answered gives 2. The counts are unsigned, so a negative
// difference would wrap to a huge number.
std::uint64_t BackendClient::RequestsInFlight() const {
    // Answered is read first: a request answered between the two reads cannot show as negative.
    const auto answered = _api->RequestsAnswered();
    return _api->RequestsSent() - answered;
}

void BackendClient::SignInAnonymously(Completion<BackendUserPtr> done) {
    if (auto user = _auth->CurrentUser()) {
        _network->Post(
            [done = std::move(done), user] { done(BackendResult<BackendUserPtr>::Success(user)); });
        return;
    }
    {
        // The first caller queues itself and sends; later ones only queue. Three calls made before
        // the answer arrives cause one POST and three completions. The lock is released before
        // sending.
        std::lock_guard lock(_signInMutex);
        _signInWaiters.push_back(std::move(done));
        if (_signingIn) {
            return;
        }
        _signingIn = true;
    }
    // Authorized is false because there is no token yet; with true, Send would refuse the call as
    // not signed in.
    _api->Send(ApiClient::Call{"POST", "/v1/auth/anonymous", Json::object(), false, std::nullopt},
               [this](BackendResult<Json> result) {
                   if (!result.Ok()) {
                       FinishSignIn(BackendResult<BackendUserPtr>::Failure(result.Error()));
                       return;
                   }
                   const Json& body = result.Value();
                   // contains() comes before each lookup because operator[] on a const Json must
                   // not be given a missing key. An empty user id is refused too, as AuthSession
                   // would ignore it when loading the stored credentials.
                   if (!body.is_object() || !body.contains("userId") || !body["userId"].is_string() ||
                       !body.contains("token") || !body["token"].is_string() ||
                       body["userId"].get_ref<const std::string&>().empty()) {
                       FinishSignIn(BackendResult<BackendUserPtr>::Failure(
                           BackendError::Transport("The server's sign-in answer has no user id and token")));
                       return;
                   }
                   // Adopted before the waiters are told, so CurrentUser already reflects the
                   // sign-in when their completions run.
                   auto user = _auth->Adopt(StoredCredentials{body["userId"].get<std::string>(),
                                                              body["token"].get<std::string>()});
                   FinishSignIn(BackendResult<BackendUserPtr>::Success(user));
               });
}

void BackendClient::FinishSignIn(BackendResult<BackendUserPtr> result) {
    std::vector<Completion<BackendUserPtr>> waiters;
    {
        // Taking the list and clearing the flag under one lock means a caller either joins this
        // batch or starts a new request; none is left waiting. The waiters run unlocked, so one
        // may call SignInAnonymously again, for instance to retry after a failure.
        std::lock_guard lock(_signInMutex);
        waiters.swap(_signInWaiters);
        _signingIn = false;
    }
    for (auto& waiter : waiters) {
        waiter(result);
    }
}

// Incomplete settings are logged and reported without a request. Failures of the health check
// become a status as well, so `done` receives a success result on these paths.
void BackendClient::CheckDependencies(Completion<DependencyStatus> done) {
    if (!_settings.IsComplete()) {
        for (const auto& problem : _settings.Problems()) {
            spdlog::warn("Backend settings: {}", problem);
        }
        _network->Post([done = std::move(done)] {
            done(BackendResult<DependencyStatus>::Success(DependencyStatus::SettingsIncomplete));
        });
        return;
    }
    // Sent without authorization, so the check also works before anyone has signed in.
    _api->Send(ApiClient::Call{"GET", "/v1/health", std::nullopt, false, std::nullopt},
               [done = std::move(done)](BackendResult<Json> result) {
                   auto status = DependencyStatus::Available;
                   // A service error, say a 503, proves that something answered, hence Unhealthy;
                   // transport errors and cancellation give Unreachable. A 2xx answer must still
                   // say {"status":"ok"}: {"status":"down"} is Unhealthy.
                   if (!result.Ok()) {
                       const auto* failure = BackendError::Find(result.Error());
                       status = failure != nullptr && failure->IsServiceError()
                                    ? DependencyStatus::Unhealthy
                                    : DependencyStatus::Unreachable;
                   } else if (!result.Value().is_object() || result.Value().value("status", "") != "ok") {
                       status = DependencyStatus::Unhealthy;
                   }
                   done(BackendResult<DependencyStatus>::Success(status));
               });
}

void BackendClient::GetDocument(const std::string& path, Completion<DocumentSnapshot> done) {
    _api->Send(
        ApiClient::Call{"GET", "/v1/documents/" + EncodePathSegments(path), std::nullopt, true, std::nullopt},
        Convert<DocumentSnapshot>(std::move(done), [path](const Json& body) {
            DocumentSnapshot snapshot;
            snapshot.Path = path;
            // `exists` is required. When it is false the other fields are not read and keep their
            // defaults, and the result is still a success.
            snapshot.Exists = body.at("exists").get<bool>();
            if (snapshot.Exists) {
                snapshot.Version = body.at("version").get<std::int64_t>();
                snapshot.Data = body.at("data");
                snapshot.UpdateTime = body.value("updateTime", std::string());
            }
            return snapshot;
        }));
}

void BackendClient::SetDocument(const std::string& path, Json data, Completion<WriteAck> done) {
    // The doubled braces build the object {"data": ...}; a single pair would build a two-element
    // array.
    _api->Send(ApiClient::Call{"PUT", "/v1/documents/" + EncodePathSegments(path),
                               Json{{"data", std::move(data)}}, true, std::nullopt},
               Convert<WriteAck>(std::move(done), ToWriteAck));
}

void BackendClient::UpdateDocument(const std::string& path, Json updates, Completion<WriteAck> done) {
    _api->Send(ApiClient::Call{"PATCH", "/v1/documents/" + EncodePathSegments(path),
                               Json{{"updates", std::move(updates)}}, true, std::nullopt},
               Convert<WriteAck>(std::move(done), ToWriteAck));
}

void BackendClient::DeleteDocument(const std::string& path, Completion<WriteAck> done) {
    _api->Send(ApiClient::Call{"DELETE", "/v1/documents/" + EncodePathSegments(path), std::nullopt, true,
                               std::nullopt},
               Convert<WriteAck>(std::move(done), ToWriteAck));
}

// Posts to the collection's path rather than a document's; the id in the answer, if there is one,
// reaches the caller in WriteAck::Id.
void BackendClient::AddDocument(const std::string& collectionPath, Json data, Completion<WriteAck> done) {
    _api->Send(ApiClient::Call{"POST", "/v1/documents/" + EncodePathSegments(collectionPath),
                               Json{{"data", std::move(data)}}, true, std::nullopt},
               Convert<WriteAck>(std::move(done), ToWriteAck));
}

// Unset parts are left out of the body. Collection "matches" ordered by "score" descending with
// limit 10 gives
// {"collection":"matches","orderBy":[{"field":"score","direction":"desc"}],"limit":10}.
void BackendClient::RunQuery(const DocumentQuery& query, Completion<std::vector<QueryDocument>> done) {
    Json body = {{"collection", query.Collection}};
    if (!query.Where.empty()) {
        Json where = Json::array();
        for (const auto& filter : query.Where) {
            where.push_back(Json{{"field", filter.Field}, {"op", "=="}, {"value", filter.Value}});
        }
        body["where"] = std::move(where);
    }
    if (!query.OrderBy.empty()) {
        Json orderBy = Json::array();
        for (const auto& order : query.OrderBy) {
            orderBy.push_back(Json{{"field", order.Field}, {"direction", order.Descending ? "desc" : "asc"}});
        }
        body["orderBy"] = std::move(orderBy);
    }
    if (query.Limit) {
        body["limit"] = *query.Limit;
    }
    _api->Send(ApiClient::Call{"POST", "/v1/query", std::move(body), true, std::nullopt},
               Convert<std::vector<QueryDocument>>(std::move(done), [](const Json& answer) {
                   // One item without an id or data throws and fails the whole query, so callers
                   // do not get a partial list. A missing version reads as 0.
                   std::vector<QueryDocument> documents;
                   for (const auto& item : answer.at("documents")) {
                       QueryDocument document;
                       document.Id = item.at("id").get<std::string>();
                       document.Data = item.at("data");
                       document.UpdateTime = item.value("updateTime", std::string());
                       document.Version = item.value("version", std::int64_t{0});
                       documents.push_back(std::move(document));
                   }
                   return documents;
               }));
}

// Needs a signed-in user even when `_functionsServer` is set. In that case ApiClient does not let
// a 401 end the session. An answer without "result" becomes a transport error.
void BackendClient::CallFunction(const std::string& name, Json data, Completion<Json> done) {
    _api->Send(ApiClient::Call{"POST", "/v1/functions/" + EncodePathSegments(name),
                               Json{{"data", std::move(data)}}, true, _functionsServer},
               Convert<Json>(std::move(done), [](const Json& answer) { return answer.at("result"); }));
}

std::string BackendClient::PublicStorageUri(const std::string& objectPath) const {
    return _settings.PublicStorageUri(objectPath);
}

// Asks about the default server only, not the functions emulator.
bool BackendClient::IsReachable() const {
    return NetworkReachability::IsReachable(_server);
}

}  // namespace Whitmoor::Platform::Backend
