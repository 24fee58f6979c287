#pragma once
// Remembers on the device that a rank match is under way, so that the next start-up can tell the
// player about a match left unfinished. Written when a rank match's first state arrives (not when
// returning to it from its result), cleared when it ends normally and when the next start-up
// completes. Kept in the stored preference "MatchInProgress". Main thread.
//
// Use: MatchInProgressManager::Instance().Initialize(match.Id, match.Day, match.Phase,
// match.TimeLimitInvestigation) for Rank matches only; Clear() when the match has ended.
#include <optional>
#include <string>

#include "Scripts/Common/MatchInProgress/MatchInProgressEntity.h"

namespace Whitmoor::Scripts::Common::Shell {
class UserPreferences;
}  // namespace Whitmoor::Scripts::Common::Shell

namespace Whitmoor::Scripts::Common::MatchInProgress {

class MatchInProgressManager {
public:
    // The process's manager, on the process's stored preferences; made on first use.
    static MatchInProgressManager& Instance();
    // A manager on given preferences (tests).
    explicit MatchInProgressManager(Shell::UserPreferences& preferences) : _preferences(&preferences) {}

    // Stores the marker, replacing any earlier one.
    void Initialize(const std::string& matchId, int day, const std::string& matchPhase, float timeLeft);
    // The stored marker; nothing when absent, cleared or unreadable (an unreadable one is cleared).
    std::optional<MatchInProgressEntity> GetMatchInProgress();
    // Removes the marker.
    void Clear();

private:
    Shell::UserPreferences* _preferences;
};

}  // namespace Whitmoor::Scripts::Common::MatchInProgress
