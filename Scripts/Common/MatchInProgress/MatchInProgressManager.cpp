/*
 * Keeps a single match marker as a JSON object in the user preferences and turns it back into an
 * entity on request. No copy is held here: each call goes to the preferences, where Clear
 * overwrites the marker with a JSON null. The writer and the reader both spell out the four keys,
 * so these must change together.
 */
#include "Scripts/Common/MatchInProgress/MatchInProgressManager.h"

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "Scripts/Common/Shell/UserPreferences.h"

namespace Whitmoor::Scripts::Common::MatchInProgress {

using Shell::UserPreferences;

MatchInProgressManager& MatchInProgressManager::Instance() {
    // Bound to the preferences instance, which follows whichever store the app attaches.
    static MatchInProgressManager manager(UserPreferences::Instance());
    return manager;
}

void MatchInProgressManager::Initialize(const std::string& matchId, int day, const std::string& matchPhase,
                                        float timeLeft) {
    _preferences->SetMatchInProgress(nlohmann::ordered_json{
        {"MatchId", matchId}, {"TimeLeft", timeLeft}, {"MatchPhase", matchPhase}, {"Day", day}});
}

std::optional<MatchInProgressEntity> MatchInProgressManager::GetMatchInProgress() {
    const auto json = _preferences->GetMatchInProgress();
    if (!json) {
        return std::nullopt;
    }
    // at() throws for a missing key and get() for a wrong type, such as a Day stored as text; both
    // land in the handler below, so a half-filled entity is never returned.
    try {
        return MatchInProgressEntity{json->at("MatchId").get<std::string>(),
                                     json->at("TimeLeft").get<float>(),
                                     json->at("MatchPhase").get<std::string>(), json->at("Day").get<int>()};
    } catch (const nlohmann::json::exception& e) {
        // A record of another shape is as good as none.
        spdlog::warn("Clearing an unreadable match-in-progress marker: {}", e.what());
        Clear();
        return std::nullopt;
    }
}

void MatchInProgressManager::Clear() {
    _preferences->SetMatchInProgress(nlohmann::ordered_json(nullptr));
}

}  // namespace Whitmoor::Scripts::Common::MatchInProgress
