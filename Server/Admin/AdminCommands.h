#pragma once
// Operator commands, run from the command line on the store directly or, when an admin key is
// configured, through /v1/admin/... Their writes reach live listeners like any other write.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Server/Core/CrashReports.h"
#include "Server/Core/PushMessaging.h"
#include "Server/Core/RemoteParameters.h"
#include "Server/Core/StorageFolder.h"
#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Admin {

using Json = nlohmann::ordered_json;

struct NewsPost {
    std::string Id;                                // empty: a new id
    std::map<std::string, std::string> Titles;     // language code -> text
    std::map<std::string, std::string> Bodies;     // language code -> text; the same codes as Titles
    std::optional<std::filesystem::path> Picture;  // a .png, .jpg, .jpeg or .svg file to publish
    std::string ImagePath;                         // or a path already in storage
};

class AdminCommands {
public:
    AdminCommands(Store::IDocumentStore& store, Core::RemoteParameters& parameters,
                  Core::PushMessaging& messaging, Core::CrashReports& crashReports,
                  const Core::StorageFolder& storage);

    void SetParameter(const std::string& name, const std::string& value);
    // Writes "news"/ID {id, imagePath?, updatedAt, title, body}; returns the id. Throws
    // ApiError(InvalidArgument) for bad input before anything is written.
    std::string PostNews(const NewsPost& post);
    std::string Push(const std::string& playerId, const Json& message);
    std::vector<Json> CrashReports(int limit);

    // "en=Hello" -> ("en", "Hello"); throws ApiError(InvalidArgument) without "=".
    static std::pair<std::string, std::string> SplitLanguageText(const std::string& item);

private:
    Store::IDocumentStore& _store;
    Core::RemoteParameters& _parameters;
    Core::PushMessaging& _messaging;
    Core::CrashReports& _crashReports;
    const Core::StorageFolder& _storage;
};

}  // namespace Whitmoor::Server::Admin
