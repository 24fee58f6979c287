#pragma once
// The whole server in one object: the store, the services on it, the access policy, the router,
// the listen hub and the network front. main() builds one from the config and runs it; tests
// start one in-process on an ephemeral port. Add functions and access rules before Start.
#include <cstdint>
#include <memory>

#include "Server/Access/AccessPolicy.h"
#include "Server/Core/FunctionRegistry.h"
#include "Server/Core/PushMessaging.h"
#include "Server/Core/ServerConfig.h"
#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Api {

class HttpServer;
class ListenHub;

class WhitmoorServer {
public:
    // Uses the given store, or opens config.StoreUrl when it is null. The config must have had
    // ResolveDefaults called.
    explicit WhitmoorServer(Core::ServerConfig config,
                            std::unique_ptr<Store::IDocumentStore> store = nullptr);
    ~WhitmoorServer();

    Core::FunctionRegistry& Functions();
    Access::AccessPolicy& Access();
    Store::IDocumentStore& Store();
    Core::PushMessaging& Messaging();
    ListenHub& Hub();
    HttpServer& Network();
    const Core::ServerConfig& Config() const;

    // Binds and serves; returns the port (the ephemeral one when the config asks for port 0).
    std::uint16_t Start();
    // "http://127.0.0.1:PORT" (https with TLS).
    std::string LocalUrl() const;
    // Blocks until SIGINT or SIGTERM (or RequestStop), then stops cleanly.
    void RunUntilStopped();
    void RequestStop();
    void Stop();

private:
    struct Parts;
    std::unique_ptr<Parts> _parts;
};

}  // namespace Whitmoor::Server::Api
