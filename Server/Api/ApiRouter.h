#pragma once
// Maps each HTTP request to its endpoint and answers it: JSON in, JSON out, errors as
// {"error":{"status":S,"message":M}}. Knows nothing of sockets. Thread-safe; Handle blocks on
// the store, so the network layer calls it on worker threads.
#include <functional>
#include <optional>
#include <string>

#include "Server/Admin/AdminCommands.h"
#include "Server/Api/DocumentService.h"
#include "Server/Api/HttpExchange.h"
#include "Server/Core/AuthService.h"
#include "Server/Core/ByteBudget.h"
#include "Server/Core/CrashReports.h"
#include "Server/Core/ErrorStatus.h"
#include "Server/Core/FunctionRegistry.h"
#include "Server/Core/PushMessaging.h"
#include "Server/Core/RateLimiter.h"
#include "Server/Core/RemoteParameters.h"
#include "Server/Core/ServerLimits.h"
#include "Server/Core/StorageFolder.h"

namespace Whitmoor::Server::Api {

struct ApiServices {
    Store::IDocumentStore& Store;
    Core::AuthService& Auth;
    DocumentService& Documents;
    Core::FunctionRegistry& Functions;
    Core::RemoteParameters& Parameters;
    Core::StorageFolder& Storage;
    Core::CrashReports& CrashReports;
    Core::PushMessaging& Messaging;
    Admin::AdminCommands& Admin;
    std::string AdminKey;  // empty: the admin endpoints do not exist
    Core::ServerLimits Limits{};
};

class ApiRouter {
public:
    explicit ApiRouter(ApiServices services);

    HttpResponse Handle(const HttpRequest& request);
    // The user id of a valid "Bearer T" header; nullopt otherwise.
    std::optional<std::string> Authenticate(const std::string& authorizationHeader);

    static HttpResponse Error(Core::ErrorStatus status, const std::string& message);

private:
    HttpResponse Route(const HttpRequest& request, const std::string& path, const std::string& query);
    std::string RequireUser(const HttpRequest& request);
    HttpResponse Documents(const HttpRequest& request, const std::string& callerId, const std::string& rest);
    HttpResponse Query(const std::string& callerId, const Json& body);
    HttpResponse AdminEndpoint(const HttpRequest& request, const std::string& rest, const std::string& query);
    HttpResponse SignIn(const HttpRequest& request);
    ApiServices _services;
    // Anonymous sign-ins by client address.
    Core::RateLimiter _signIns;
    // Request bodies being parsed and handled at once.
    Core::ByteBudget _bodies;
};

}  // namespace Whitmoor::Server::Api
