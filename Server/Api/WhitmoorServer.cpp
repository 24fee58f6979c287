#include "Server/Api/WhitmoorServer.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Server/Access/DefaultAccessRules.h"
#include "Server/Admin/AdminCommands.h"
#include "Server/Api/ApiRouter.h"
#include "Server/Api/DocumentService.h"
#include "Server/Api/HttpServer.h"
#include "Server/Api/ListenHub.h"
#include "Server/Core/AuthService.h"
#include "Server/Core/CrashReports.h"
#include "Server/Core/RemoteParameters.h"
#include "Server/Core/StorageFolder.h"

namespace Whitmoor::Server::Api {

// Declared in the order they depend on each other; destroyed in reverse.
struct WhitmoorServer::Parts {
    Parts(Core::ServerConfig config, std::unique_ptr<Store::IDocumentStore> store)
        : Config(std::move(config)),
          StoreHandle(store ? std::move(store) : Store::OpenDocumentStore(Config.StoreUrl)),
          Auth(*StoreHandle),
          Parameters(*StoreHandle, Config.Parameters),
          Storage(Config.StorageFolder, Config.ProjectId),
          CrashReports(*StoreHandle),
          Messaging(*StoreHandle, Config.ProjectId),
          Admin(*StoreHandle, Parameters, Messaging, CrashReports, Storage),
          Documents(*StoreHandle, Policy),
          Router(ApiServices{*StoreHandle, Auth, Documents, Functions, Parameters, Storage, CrashReports,
                             Messaging, Admin, Config.AdminKey}),
          Hub(*StoreHandle),
          Http(HttpServerOptions{Config.Bind, Config.Port, Config.IoThreads, Config.WorkerThreads,
                                 Config.ListenBufferBytes, Config.TlsCertificate, Config.TlsPrivateKey},
               Router, Hub, Documents) {
        Access::DefaultAccessRules::AddTo(Policy);
    }

    Core::ServerConfig Config;
    std::unique_ptr<Store::IDocumentStore> StoreHandle;
    Core::AuthService Auth;
    Core::FunctionRegistry Functions;
    Access::AccessPolicy Policy;
    Core::RemoteParameters Parameters;
    Core::StorageFolder Storage;
    Core::CrashReports CrashReports;
    Core::PushMessaging Messaging;
    Admin::AdminCommands Admin;
    DocumentService Documents;
    ApiRouter Router;
    ListenHub Hub;
    HttpServer Http;
};

WhitmoorServer::WhitmoorServer(Core::ServerConfig config, std::unique_ptr<Store::IDocumentStore> store)
    : _parts(std::make_unique<Parts>(std::move(config), std::move(store))) {}

WhitmoorServer::~WhitmoorServer() {
    Stop();
}

Core::FunctionRegistry& WhitmoorServer::Functions() {
    return _parts->Functions;
}
Access::AccessPolicy& WhitmoorServer::Access() {
    return _parts->Policy;
}
Store::IDocumentStore& WhitmoorServer::Store() {
    return *_parts->StoreHandle;
}
Core::PushMessaging& WhitmoorServer::Messaging() {
    return _parts->Messaging;
}
ListenHub& WhitmoorServer::Hub() {
    return _parts->Hub;
}
const Core::ServerConfig& WhitmoorServer::Config() const {
    return _parts->Config;
}

std::uint16_t WhitmoorServer::Start() {
    _parts->Http.Start();
    spdlog::info("Serving on {} with store {}{}", LocalUrl(), _parts->Config.StoreUrlForLog(),
                 _parts->Config.AdminKey.empty() ? "" : "; admin endpoints enabled");
    return _parts->Http.Port();
}

std::string WhitmoorServer::LocalUrl() const {
    return fmt::format("{}://{}:{}", _parts->Http.Tls() ? "https" : "http", _parts->Config.Bind,
                       _parts->Http.Port());
}

void WhitmoorServer::RunUntilStopped() {
    _parts->Http.WaitForStopRequest();
    Stop();
}

void WhitmoorServer::RequestStop() {
    _parts->Http.RequestStop();
}

void WhitmoorServer::Stop() {
    _parts->Http.Stop();
}

}  // namespace Whitmoor::Server::Api
