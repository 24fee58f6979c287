/*
 * Turns the end of a match into the result screen and carries out what the player chooses there.
 * The order of calls is enforced by state: OnMatchResultInit sets the match type and subscribes
 * the buttons, and OnMatchResult does nothing before that or after its first record. Button and
 * message subscriptions gather in _subscriptions, which OnDestroy disposes. Collaborators left
 * null in the settings are filled in by the constructor, except the scheduler, which Start takes
 * from the engine context if there is one.
 */
#include "Scripts/Match/Result/MatchResultController.h"

#include <exception>
#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/Render/Renderer.h"
#include "Platform/Engine/Render/ScreenCapture.h"
#include "Platform/Engine/Scene/DrawContext.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Localization/TermTable.h"
#include "Platform/Rx/MainThreadScheduler.h"
#include "Platform/Rx/MessageBroker.h"
#include "Platform/Services/DesktopStoreReviewService.h"
#include "Platform/Services/PicturesFolderSharer.h"
#include "Platform/Services/ProjectSettings.h"
#include "Platform/Services/SdlUrlOpener.h"
#include "Scripts/Common/Controller/StartMatchMakingMessage.h"
#include "Scripts/Common/Extensions/EnumExtensions.h"
#include "Scripts/Common/Shell/NodyGameEvents.h"
#include "Scripts/Common/StoreReview/StoreReviewPrompt.h"
#include "Scripts/Common/UI/LoadingCanvas.h"
#include "Scripts/Common/UI/PopUpCanvas.h"
#include "Scripts/Common/Util/AnimationQueue.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Scripts/Match/Result/MatchResultView.h"
#include "Scripts/Match/Result/MatchResultViewModel.h"
#include "Scripts/Match/Result/UseJackTicketPopUpView.h"

namespace Whitmoor::Scripts::Match::Result {

using Scripts::Common::Shell::NodyGameEvents;

MatchResultController::MatchResultController(MatchResultView& view, UseJackTicketPopUpView& jackTicketPopUp,
                                             MatchResultSettings settings, std::string name)
    : Node(std::move(name)), _view(view), _jackTicketPopUp(jackTicketPopUp), _settings(std::move(settings)) {
    // The stand-by service is owned by this object while _settings holds a plain pointer to it, so
    // later code uses one pointer whoever the owner is. It refers to _ownOpener, which is declared
    // before it in the class and therefore destroyed after it.
    if (_settings.StoreReview == nullptr) {
        _ownOpener = std::make_unique<Platform::Services::SdlUrlOpener>();
        _ownStoreReview = std::make_unique<Platform::Services::DesktopStoreReviewService>(
            *_ownOpener, Platform::Services::ProjectSettings::ProjectUrl());
        _settings.StoreReview = _ownStoreReview.get();
    }
    if (_settings.Sharer == nullptr) {
        _ownSharer = std::make_unique<Platform::Services::PicturesFolderSharer>();
        _settings.Sharer = _ownSharer.get();
    }
    if (_settings.Broker == nullptr) {
        _settings.Broker = &Platform::Rx::MessageBroker::Default();
    }
    if (_settings.Queue == nullptr) {
        _settings.Queue = &Scripts::Common::Util::AnimationQueue::Instance();
    }
    // 1. The review rule and the replay file, before any message can arrive.
    _storeReviewManager =
        std::make_unique<Scripts::Common::StoreReview::StoreReviewManager>(_settings.Preferences);
    _viewModel = std::make_unique<MatchResultViewModel>(_settings.ReplayFolder);
}

// Defined here because the header only forward-declares types held by unique_ptr, and deleting
// them needs their full definitions.
MatchResultController::~MatchResultController() = default;

void MatchResultController::Start() {
    if (_settings.MainThread == nullptr) {
        auto* context = Context();
        // The cast gives the conditional a common type, IScheduler*, for the context's scheduler
        // and the process-wide one.
        _settings.MainThread = context != nullptr && context->scheduler != nullptr
                                   ? static_cast<Platform::Rx::IScheduler*>(context->scheduler)
                                   : &Platform::Rx::MainThreadScheduler::Instance();
    }
    if (_settings.Bind) {
        _subscriptions.Add(_settings.Bind(*this, *_settings.Broker, *_settings.MainThread));
    }
}

void MatchResultController::OnDestroy() {
    _subscriptions.Dispose();
}

void MatchResultController::OnMatchResultInit(MatchType matchType) {
    // A second run would subscribe every button again, and one press would then carry out its
    // action twice.
    if (_matchType) {
        return;
    }
    _matchType = matchType;
    _subscriptions.Add(_view.TitleButton().Clicked.Subscribe([this] { OnTitleButton(); }));
    _subscriptions.Add(_view.AgainButton().Clicked.Subscribe([this] { OnAgainButton(); }));
    _subscriptions.Add(_view.ShareButton().Clicked.Subscribe([this] { OnShareButton(); }));
    _subscriptions.Add(_jackTicketPopUp.NotUseClicked.Subscribe([this] { OnJackTicketChoice(false); }));
    _subscriptions.Add(_jackTicketPopUp.UseClicked.Subscribe([this] { OnJackTicketChoice(true); }));
    _subscriptions.Add(_jackTicketPopUp.BackgroundClicked.Subscribe([this] { _jackTicketPopUp.Hide(); }));
}

void MatchResultController::OnMatchResult(bool isReplay, const Entities::MatchEntity& match,
                                          const std::string& myId) {
    if (!_matchType || _hasResult) {
        return;
    }
    // Set before the work below, so a repeated record neither counts the win again nor queues a
    // second screen.
    _hasResult = true;
    _myId = myId;
    // 1. A win counts towards the review prompt, stored at once.
    if (const auto mine = match.Players.find(myId);
        mine != match.Players.end() && mine->second.ResultDetail && mine->second.ResultDetail->IsWin) {
        // A player id that is not in the record, or a player without a ResultDetail, counts as no
        // win.
        _storeReviewManager->IncrementWinCount();
    }
    // 2. Ended online matches go to the replay file, once: never a local match, never a replay.
    if (!isReplay && (match.Type == "Rank" || match.Type == "Room")) {
        try {
            _viewModel->SaveReplay(match);
        } catch (const std::exception& error) {
            // The result is still shown; only the replay is lost.
            spdlog::error("Cannot save the replay of match {}: {}", match.Id, error.what());
        }
    }
    // 3. The screen, after whatever presentation is still playing.
    _settings.Queue->AddToQueue(_view.ShowResult(match, myId, isReplay));
}

// Returns true when the prompt was put up; the title and again buttons then drop their own action,
// so that press is spent on the prompt. With no pop-up canvas to show it on, it returns false and
// the button works as usual.
bool MatchResultController::ShowStoreReviewIfDue() {
    if (!_storeReviewManager->ShouldShowPopUp()) {
        return false;
    }
    auto* popUp = Scripts::Common::UI::PopUpCanvas::Instance();
    if (popUp == nullptr) {
        return false;
    }
    Scripts::Common::StoreReview::StoreReviewPrompt::Show(
        *popUp, *_storeReviewManager, *_settings.StoreReview,
        [this](const std::string& key) { return Localize(key); });
    return true;
}

void MatchResultController::OnTitleButton() {
    if (ShowStoreReviewIfDue()) {
        return;
    }
    auto* context = Context();
    if (context == nullptr || context->scenes == nullptr || !context->scenes->IsRegistered(TitleSceneName)) {
        // Without a title scene (a program that plays one match) the overlay would never lift.
        spdlog::warn("No title scene to return to");
        return;
    }
    // The overlay is optional: the scene is loaded even when there is no loading canvas.
    if (auto* loading = Scripts::Common::UI::LoadingCanvas::Instance()) {
        loading->FadeOut(Scripts::Common::UI::LoadingCanvas::DefaultMessage);
    }
    context->scenes->LoadScene(TitleSceneName);
}

void MatchResultController::OnAgainButton() {
    if (ShowStoreReviewIfDue()) {
        return;
    }
    const auto type = _matchType.value_or(MatchType::Solo);
    // A room is left at once through a navigation event. A rank match only opens the pop-up here;
    // the search starts in OnJackTicketChoice once the player has picked.
    if (type == MatchType::Room) {
        Send(NodyGameEvents::MatchResultRoom);
    } else if (type == MatchType::Rank) {
        _jackTicketPopUp.Show();
    } else {
        throw Scripts::Common::WhitmoorException(
            fmt::format("Type must be Rank of Room: {0}", Scripts::Common::Extensions::GetDescription(type)));
    }
}

// Both answers start a search and differ only in the flag the message carries. A press on the
// pop-up's background does not come here: it just hides the pop-up, and no search begins.
void MatchResultController::OnJackTicketChoice(bool useJackTicket) {
    Send(NodyGameEvents::MatchResultStartMatchMaking);
    _settings.Broker->Publish(Scripts::Common::Controller::StartMatchMakingMessage{useJackTicket});
    _jackTicketPopUp.Hide();
}

void MatchResultController::OnShareButton() {
    // Presses during the delay are ignored. The callback clears the flag before it raises Shared,
    // so a listener may start the next share from there.
    if (_sharing) {
        return;
    }
    _sharing = true;
    // The names and any note from an earlier share are taken off the screen first, so that they
    // are not in the picture.
    _view.SetPlayerNameEnabled(false, _myId);
    _view.SetNote({}, false);
    // The hidden names need a frame on screen before the picture is taken.
    auto wait = Platform::Tween::Sequence::Create();
    if (auto* context = Context(); context != nullptr && context->tweens != nullptr) {
        wait = Platform::Tween::Sequence::Create(*context->tweens);
    }
    wait->AppendInterval(static_cast<float>(ShareDelaySeconds));
    wait->AppendCallback([this] {
        // The picture can be null, as CaptureScreen returns null without a complete engine
        // context. It is passed on as it is, and the outcome is read from the result alone.
        const auto picture = CaptureScreen();
        const auto result = _settings.Sharer->Share(picture.get(), Localize(ShareTextTerm));
        if (result.Ok) {
            // The format string comes from the term table at run time, so fmt::runtime is needed
            // to opt out of the compile-time check.
            _view.SetNote(fmt::format(fmt::runtime(Localize(SavedTerm)), result.SavedPath.string()), false);
        } else {
            spdlog::warn("Sharing the result failed: {}", result.Error);
            _view.SetNote(Localize(ShareFailedTerm), true);
        }
        _view.SetPlayerNameEnabled(true, _myId);
        _sharing = false;
        Shared.Invoke(result.Ok);
    });
    // Handed to the node because the callback holds a bare this and runs only after the 0.3 second
    // delay.
    Own(wait);
    wait->Play();
}

Platform::Engine::SurfacePtr MatchResultController::CaptureScreen() {
    if (_settings.CaptureScreen) {
        return _settings.CaptureScreen();
    }
    auto* context = Context();
    // Drawing the scene needs all four of these, so a context lacking one of them yields no
    // picture.
    if (context == nullptr || context->renderer == nullptr || context->text == nullptr ||
        context->sprites == nullptr || context->scenes == nullptr) {
        return nullptr;
    }
    // Drawn now rather than read from the last frame, which may not have been drawn (headless).
    context->renderer->BeginFrame(Platform::Engine::Color::Black());
    Platform::Engine::DrawContext draw{*context->renderer, *context->text, *context->sprites};
    context->scenes->Draw(draw);
    return Platform::Engine::ScreenCapture::Capture(context->renderer->Raw());
}

void MatchResultController::Send(std::string_view eventName) {
    // An event the graph does not declare switches no views, yet it is still raised on
    // NavigationSent, so listeners there hear every event.
    if (_navigation.IsDeclared(eventName)) {
        _navigation.Send(eventName);
    }
    NavigationSent.Invoke(std::string(eventName));
}

std::string MatchResultController::Localize(const std::string& key) const {
    return _settings.Localize ? _settings.Localize(key)
                              : Platform::Localization::TermTable::Instance().Get(key);
}

}  // namespace Whitmoor::Scripts::Match::Result
