/*
 * Answers the profile requests by handing reads and renames to the player profiles and, for the
 * home reply, adding the caller's season record and one news item. The profile is fetched before
 * the record, because the record is read with the profile's name.
 */
#include "Server/Game/HomeService.h"

#include "Server/Core/ApiError.h"
#include "Server/Core/ResourcePath.h"
#include "Server/Game/FunctionInput.h"
#include "Server/Game/GamePaths.h"
#include "Server/Game/RecordBook.h"

namespace Whitmoor::Server::Game {

namespace {
constexpr int MaxSeason = 9999;
}

Json HomeService::GetHome(const std::string& callerId, const Json& data) const {
    const int season = FunctionInput(data).Int("season", 0, MaxSeason);
    const auto profile = _profiles.Ensure(callerId);
    auto& store = _context.Store();
    const auto record = RecordBook::Read(store, season, "Rank", callerId, profile.Name).Record;
    Json home{{"player", profile.ToReply()}, {"record", record.ToJson()}};
    const auto news = store.RunQuery(Store::Query{GamePaths::News, {}, {{"updatedAt", true}}, 1});
    if (!news.empty()) {
        Json item = news.front().Data;
        // An id stored inside the news item wins; the document's path supplies one only when it is
        // missing.
        if (!item.contains("id")) {
            item["id"] = Core::ResourcePath::Document(news.front().Path).Id();
        }
        home["latestNewsItem"] = std::move(item);
    }
    return home;
}

Json HomeService::LookUp(const std::string& callerId) const {
    return _profiles.Ensure(callerId).ToReply();
}

Json HomeService::UpdateName(const std::string& callerId, const Json& data) const {
    // The order matters: the tests for an object and for the member come before the indexing,
    // which is undefined for an absent key on a const object.
    if (!data.is_object() || !data.contains("name") || !data["name"].is_string()) {
        throw Core::ApiError(Core::ErrorStatus::InvalidArgument, "\"name\" must be a text");
    }
    return _profiles.Rename(callerId, data["name"].get<std::string>()).ToReply();
}

}  // namespace Whitmoor::Server::Game
