#pragma once
// What the matchmaking and room view-models take from their surroundings: the main thread every
// reply and snapshot is handed to, the signed-in player, term lookup and crash reporting. Plain
// settings, read on the main thread.

#include <exception>
#include <functional>
#include <string>

#include "Scripts/Common/Controller/PrepareMatchMessages.h"

namespace Whitmoor::Platform::Rx {
class IScheduler;
class MessageBroker;
}  // namespace Whitmoor::Platform::Rx

namespace Whitmoor::Scripts::Match::Entities {
class MatchEntity;
}  // namespace Whitmoor::Scripts::Match::Entities

namespace Whitmoor::Scripts::Title::MatchMaking {

struct OnlineSearchSettings {
    static inline const std::string ConnectionFailedTerm = "Common/ConnectionFailed";
    static inline const std::string ErrorTitleTerm = "Common/ErrorTitle";

    // Required; must outlive the view-model.
    Platform::Rx::IScheduler* MainThread = nullptr;
    // The signed-in player (the anonymous user id).
    std::string MyId;
    // The app's version text, sent with a ticket (tickets pool by major.minor).
    std::string AppVersion;
    // The key itself when empty.
    std::function<std::string(const std::string&)> Localize;
    // The backend's crash reporter when empty.
    std::function<void(std::exception_ptr)> ReportError;

    std::string Translate(const std::string& key) const { return Localize ? Localize(key) : key; }
    // Logs the failure of `what`, records it as a non-fatal exception and gives the translated
    // "Common/ConnectionFailed" to publish.
    std::string ConnectionFailed(const std::string& what, const std::exception_ptr& error) const;
    // Logs and records only (a failed ticket deletion).
    void LogAndRecord(const std::string& what, const std::exception_ptr& error) const;
};

// What the matchmaking and room controllers take.
struct OnlineSearchControllerSettings {
    // MainThread is required: the scene's scheduler, which also runs the join timer.
    OnlineSearchSettings Search;
    // The process-wide bus when null.
    Platform::Rx::MessageBroker* Broker = nullptr;
    // The profile's name, shown on the first seat.
    std::string MyName;
    // The stored preference "ShowEmojiKey", handed to the match.
    bool ShowEmoji = true;
};

// What a search hands to the match preparation once its match is complete.
Scripts::Common::Controller::PrepareOnlineMatchMessage MakePrepareOnlineMatchMessage(
    const Match::Entities::MatchEntity& match, Scripts::Common::Constants::MatchType matchType,
    bool showEmoji);

// The error pop-up of a search: titled "Common/ErrorTitle", the message, one "OK" button that runs
// `onOk` and hides it. Nothing is shown when the process has no pop-up canvas.
void ShowSearchErrorPopUp(const OnlineSearchSettings& settings, const std::string& message,
                          std::function<void()> onOk);

}  // namespace Whitmoor::Scripts::Title::MatchMaking
