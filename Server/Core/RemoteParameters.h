#pragma once
// Remote parameters: texts holding JSON, defaults from the config file, overridden by values an
// operator sets while the server runs. Set values live in the store ("_config/parameters"), so
// every instance on one database serves the same values. Thread-safe.
#include <string>

#include <nlohmann/json.hpp>

#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Core {

using Json = nlohmann::ordered_json;

class RemoteParameters {
public:
    // defaults: {"maintenance": TEXT, "app_version": TEXT, ...}, every value a text.
    RemoteParameters(Store::IDocumentStore& store, Json defaults);

    // {"maintenance": TEXT, "app_version": TEXT, ...}: defaults in their order, then set values.
    Json All() const;
    // Throws ApiError(InvalidArgument) for a name that is not 1 to 64 characters of [A-Za-z0-9_]
    // or a value that is not JSON text.
    void Set(const std::string& name, const std::string& value);

    static constexpr const char* DocumentPath = "_config/parameters";

private:
    Store::IDocumentStore& _store;
    Json _defaults;
};

}  // namespace Whitmoor::Server::Core
