/*
 * Checks operator input and passes it on to the store, parameters, messaging, crash reports and
 * storage folder, which it holds by reference and which must outlive it. PostNews does the most:
 * it checks the texts, settles the id, stores a picture if there is one and then writes the
 * document. Bad input is reported as ApiError(InvalidArgument).
 */
#include "Server/Admin/AdminCommands.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "Server/Core/ApiError.h"
#include "Server/Core/ResourcePath.h"
#include "Server/Core/SecureRandom.h"

namespace Whitmoor::Server::Admin {

using Core::ApiError;
using Core::ErrorStatus;
using Store::WriteOp;

namespace {

// "pt-BR" and "zh_Hant" pass, "en US" does not. The cast matters: isalnum is undefined for a
// negative char, which a byte of non-ASCII text can be.
bool IsLanguageCode(const std::string& code) {
    if (code.empty() || code.size() > 16) {
        return false;
    }
    return std::all_of(code.begin(), code.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

}  // namespace

AdminCommands::AdminCommands(Store::IDocumentStore& store, Core::RemoteParameters& parameters,
                             Core::PushMessaging& messaging, Core::CrashReports& crashReports,
                             const Core::StorageFolder& storage)
    : _store(store),
      _parameters(parameters),
      _messaging(messaging),
      _crashReports(crashReports),
      _storage(storage) {}

void AdminCommands::SetParameter(const std::string& name, const std::string& value) {
    _parameters.Set(name, value);
}

// Splits at the first "=", so "en=a=b" gives ("en", "a=b"). "=Hello" is refused because its code
// is empty.
std::pair<std::string, std::string> AdminCommands::SplitLanguageText(const std::string& item) {
    auto eq = item.find('=');
    if (eq == std::string::npos || !IsLanguageCode(item.substr(0, eq))) {
        throw ApiError(ErrorStatus::InvalidArgument, fmt::format("Expected LANGUAGE=TEXT, got \"{}\"", item));
    }
    return {item.substr(0, eq), item.substr(eq + 1)};
}

std::string AdminCommands::PostNews(const NewsPost& post) {
    if (post.Titles.empty()) {
        throw ApiError(ErrorStatus::InvalidArgument, "A news item needs a title in at least one language");
    }
    for (const auto& [code, text] : post.Titles) {
        if (!IsLanguageCode(code)) {
            throw ApiError(ErrorStatus::InvalidArgument, fmt::format("Invalid language code \"{}\"", code));
        }
        if (!post.Bodies.count(code)) {
            throw ApiError(ErrorStatus::InvalidArgument,
                           fmt::format("The news item has a title but no body in \"{}\"", code));
        }
    }
    // Together with the loop above this makes both maps hold the same codes, so the codes of
    // Bodies need no check of their own.
    for (const auto& [code, text] : post.Bodies) {
        if (!post.Titles.count(code)) {
            throw ApiError(ErrorStatus::InvalidArgument,
                           fmt::format("The news item has a body but no title in \"{}\"", code));
        }
    }
    std::string id = post.Id.empty() ? Core::SecureRandom::Alphanumeric(20) : post.Id;
    // A given id is checked before it becomes part of the storage path and the document path
    // below.
    if (!Core::ResourcePath::IsValidSegment(id)) {
        throw ApiError(ErrorStatus::InvalidArgument, "Invalid news id");
    }
    std::string imagePath = post.ImagePath;
    // A picture file takes precedence over ImagePath. Its extension is lowered first, so
    // "Photo.PNG" is accepted and stored as news/ID.png.
    if (post.Picture) {
        std::string ext = post.Picture->extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext != ".png" && ext != ".jpg" && ext != ".jpeg" && ext != ".svg") {
            throw ApiError(ErrorStatus::InvalidArgument,
                           "A news picture is a .png, .jpg, .jpeg or .svg file");
        }
        if (!std::filesystem::is_regular_file(*post.Picture)) {
            throw ApiError(ErrorStatus::InvalidArgument,
                           fmt::format("No such picture: {}", post.Picture->string()));
        }
        imagePath = fmt::format("news/{}{}", id, ext);
        // The picture goes in before the document that names it, so a reader who follows a new
        // item's imagePath finds the file. If Put throws, no document is written.
        _storage.Put(imagePath, *post.Picture);
    }
    Json title = Json::object();
    Json body = Json::object();
    for (const auto& [code, text] : post.Titles)
        title[code] = text;
    for (const auto& [code, text] : post.Bodies)
        body[code] = text;
    Json item = Json::object();
    item["id"] = id;
    if (!imagePath.empty()) {
        item["imagePath"] = imagePath;
    }
    // This is a marker object, not a time; no clock is read here.
    item["updatedAt"] = Json{{"$serverTimestamp", true}};
    item["title"] = std::move(title);
    item["body"] = std::move(body);
    _store.Write(WriteOp{WriteOp::Kind::Set, "news/" + id, item, std::nullopt});
    return id;
}

std::string AdminCommands::Push(const std::string& playerId, const Json& message) {
    return _messaging.Push(playerId, message);
}

std::vector<Json> AdminCommands::CrashReports(int limit) {
    if (limit < 1 || limit > 1000) {
        throw ApiError(ErrorStatus::InvalidArgument, "The limit is 1 to 1000");
    }
    return _crashReports.Recent(limit);
}

}  // namespace Whitmoor::Server::Admin
