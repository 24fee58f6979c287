/*
 * Turns backend failures into one translated text while the detail goes to the log and the crash
 * report, builds the message that prepares an online match from its match entity, and shows the
 * search error pop-up. ConnectionFailed goes through LogAndRecord, so a caller that publishes its
 * text need not log the error as well. The pop-up translates its own title but shows the message
 * as given, so callers pass it already translated.
 */
#include "Scripts/Title/MatchMaking/OnlineSearchSettings.h"

#include <spdlog/spdlog.h>

#include "Platform/Backend/CrashReporter.h"
#include "Platform/Rx/Errors.h"
#include "Scripts/Common/UI/PopUpCanvas.h"
#include "Scripts/Match/Entities/MatchEntity.h"

namespace Whitmoor::Scripts::Title::MatchMaking {

void OnlineSearchSettings::LogAndRecord(const std::string& what, const std::exception_ptr& error) const {
    spdlog::error("{} failed: {}", what, Platform::Rx::ErrorMessage(error));
    // An installed handler replaces the crash reporter rather than adding to it, so an error is
    // not recorded twice.
    if (ReportError) {
        ReportError(error);
    } else {
        Platform::Backend::CrashReporter::Record(error);
    }
}

std::string OnlineSearchSettings::ConnectionFailed(const std::string& what,
                                                   const std::exception_ptr& error) const {
    LogAndRecord(what, error);
    return Translate(ConnectionFailedTerm);
}

Scripts::Common::Controller::PrepareOnlineMatchMessage MakePrepareOnlineMatchMessage(
    const Match::Entities::MatchEntity& match, Scripts::Common::Constants::MatchType matchType,
    bool showEmoji) {
    Scripts::Common::Controller::PrepareOnlineMatchMessage message;
    message.MatchId = match.Id;
    message.MatchType = matchType;
    message.NumPlayer = match.NumPlayers;
    message.IsReturned = false;
    message.ShowEmoji = showEmoji;
    return message;
}

void ShowSearchErrorPopUp(const OnlineSearchSettings& settings, const std::string& message,
                          std::function<void()> onOk) {
    auto* popUp = Scripts::Common::UI::PopUpCanvas::Instance();
    if (popUp == nullptr) {
        return;
    }
    popUp->SetTitleBodyActions(settings.Translate(OnlineSearchSettings::ErrorTitleTerm), message,
                               Scripts::Common::UI::PopUpAction("OK", [popUp, onOk = std::move(onOk)] {
                                   // The callback may be empty, as RoomController passes it; the
                                   // button then only hides the pop-up.
                                   if (onOk) {
                                       onOk();
                                   }
                                   popUp->Hide();
                               }));
    popUp->Show();
}

}  // namespace Whitmoor::Scripts::Title::MatchMaking
