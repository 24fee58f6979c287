/*
 * Builds the whole server as one Parts object and drives its life: the constructor wires up store,
 * services, router, listen hub and HTTP front, Start opens the network and then a sweeper thread,
 * and Stop ends both. The accessors hand out references into Parts, so these are valid only as
 * long as the WhitmoorServer. The sweeper shares SweepMutex, SweepStop and SweepStopping with
 * Stop. The destructor calls Stop, so the thread is joined before Parts goes away.
 */
#include "Server/Api/WhitmoorServer.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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
    // Members initialise in declaration order, so everything after Config must read Config and not
    // the parameter, which has been moved from by then. A null store means one is opened from
    // Config.StoreUrl.
    Parts(Core::ServerConfig config, std::unique_ptr<Store::IDocumentStore> store)
        : Config(std::move(config)),
          StoreHandle(store ? std::move(store)
                            : Store::OpenDocumentStore(Config.StoreUrl, Config.Limits.HistoryBytes)),
          Auth(*StoreHandle),
          Parameters(*StoreHandle, Config.Parameters),
          Storage(Config.StorageFolder, Config.ProjectId),
          CrashReports(*StoreHandle),
          Messaging(*StoreHandle, Config.ProjectId, Config.Limits.MessagingTokensPerPlayer),
          Admin(*StoreHandle, Parameters, Messaging, CrashReports, Storage),
          Documents(*StoreHandle, Policy, Config.Limits),
          Router(ApiServices{*StoreHandle, Auth, Documents, Functions, Parameters, Storage, CrashReports,
                             Messaging, Admin, Config.AdminKey, Config.Limits}),
          Hub(*StoreHandle),
          Http(HttpServerOptions{Config.Bind, Config.Port, Config.IoThreads, Config.WorkerThreads,
                                 Config.ListenBufferBytes, Config.TlsCertificate, Config.TlsPrivateKey,
                                 Config.Limits},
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

    // Expired push messages go, once a minute (more often when they are kept for less).
    void SweepLoop() {
        const std::chrono::seconds retention(Config.Limits.MessageRetentionSeconds);
        // A retention of 3600 s gives a 60 s interval, and one of 10 s gives 10 s. The first sweep
        // comes after one full interval, not at once.
        const auto interval = std::min<std::chrono::seconds>(std::chrono::seconds(60), retention);
        std::unique_lock lock(SweepMutex);
        // wait_for returns false on a timeout, which runs a sweep, and true once SweepStopping is
        // set, which ends the loop. It tests the flag before sleeping, so a stop signalled during
        // a sweep is still seen.
        while (!SweepStop.wait_for(lock, interval, [this] { return SweepStopping; })) {
            // The store work runs unlocked, so Stop can set its flag without waiting for a
            // deletion to finish.
            lock.unlock();
            try {
                if (auto deleted = Messaging.DeleteExpired(retention); deleted > 0) {
                    spdlog::info("Deleted {} expired push messages", deleted);
                }
            } catch (const std::exception& e) {
                spdlog::warn("Expired push messages not deleted: {}", e.what());
            }
            lock.lock();
        }
    }
    std::mutex SweepMutex;
    std::condition_variable SweepStop;
    bool SweepStopping = false;
    std::thread Sweeper;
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
HttpServer& WhitmoorServer::Network() {
    return _parts->Http;
}
const Core::ServerConfig& WhitmoorServer::Config() const {
    return _parts->Config;
}

std::uint16_t WhitmoorServer::Start() {
    _parts->Http.Start();
    // Assigning to a std::thread that is still joinable terminates the process, so a running
    // sweeper is left alone.
    if (!_parts->Sweeper.joinable()) {
        // The raw pointer stays valid because Stop joins this thread before _parts is released.
        _parts->Sweeper = std::thread([parts = _parts.get()] { parts->SweepLoop(); });
    }
    spdlog::info("Serving on {} with store {}{}", LocalUrl(), _parts->Config.StoreUrlForLog(),
                 _parts->Config.AdminKey.empty() ? "" : "; admin endpoints enabled");
    return _parts->Http.Port();
}

// Takes the port from Http rather than Config, because a configured port of 0 is replaced by the
// one actually bound.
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
    {
        // Setting the flag under the mutex keeps it from falling between the sweeper's test and
        // its sleep, where the notification would be lost and the join could last a whole
        // interval.
        std::lock_guard lock(_parts->SweepMutex);
        _parts->SweepStopping = true;
    }
    _parts->SweepStop.notify_all();
    // Stop runs again from the destructor after RunUntilStopped, and a thread can be joined only
    // once.
    if (_parts->Sweeper.joinable()) {
        _parts->Sweeper.join();
    }
}

}  // namespace Whitmoor::Server::Api
