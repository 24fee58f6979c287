// The heads-up views first: their headers name the shared Common namespace in a way that the
// match rules' own Common namespace, once declared, would capture.
#include "Scripts/Match/EmotionChat/EmotionRootView.h"
#include "Scripts/Match/EmotionChat/EmotionView.h"
#include "Scripts/Match/UI/MatchPlayerView.h"
#include "Scripts/Match/UI/MatchView.h"

#include "Scripts/Match/EmotionChat/EmotionChatViewModel.h"
#include "Scripts/Match/MatchViewModel.h"
#include "Scripts/Match/Scene/MatchController.h"

#include "Platform/Engine/Board/BoardToken.h"
#include "Platform/Engine/Board/BoardView.h"
#include "Platform/Engine/UI/Button.h"
#include "Scripts/Match/Common/Constants.h"
#include "Scripts/Match/Objects/DetectiveTokenObject.h"

namespace Whitmoor::Scripts::Match::Scene {

using EmotionChat::EmotionChatViewModel;
using EmotionChat::EmotionRootView;
using EmotionChat::EmotionView;
using EmotionChat::EmotionViewEntity;

// Lets players send emotions and shows each one received as a balloon at the sender's token.
// StartEmotionChat creates the view-model and the chooser, and BindEmotionChat, which needs that
// view-model, adds one balloon view per player of the match record. From then on
// UpdateEmotionViews keeps the balloons at their tokens, while HideEmotionChat and
// DisposeEmotionChat take the chooser away. When the emoji are not active for the match type
// nothing is created, and the null and empty checks turn the later calls into no-ops.
void MatchController::StartEmotionChat() {
    if (!Match::Common::Constants::IsActiveEmoji(_matchType, _showEmoji)) {
        return;
    }
    _emotionChatViewModel =
        std::make_unique<EmotionChatViewModel>(_matchId, _viewModel->GetMyId(), *_mainThread);
    _emotionChatViewModel->StartListeningEmotionChat();

    _emotionRootView = &_view.EmotionArea().AddChild<EmotionRootView>();
    _emotionRootView->Initialize();
    // The handlers below hold these as raw pointers, so the subscriptions have to end before
    // either object does.
    auto* root = _emotionRootView;
    auto* chat = _emotionChatViewModel.get();
    _emotionChatSubscriptions.Add(root->OpenClicked.Subscribe([root] {
        root->ShowList();
        root->HideOpenButton();
    }));
    _emotionChatSubscriptions.Add(root->HideClicked.Subscribe([root, chat] {
        root->HideList();
        // Night may have closed the chooser meanwhile.
        if (chat->CanSend()) {
            root->ShowOpenButton();
        }
    }));
    _emotionChatSubscriptions.Add(root->EmotionClicked.Subscribe([root, chat](const int& number) {
        // The open button is not brought back here as it is on HideClicked: that is left to the
        // CanSendEmotion handler.
        root->HideList();
        chat->SendMessage(number);
    }));
    _emotionChatSubscriptions.Add(chat->CanSendEmotion().Subscribe([root](const bool& canSend) {
        // A false hides only the button, and an open list stays. A true while the list is open
        // changes nothing, since closing the list brings the button back.
        if (!canSend) {
            root->HideOpenButton();
        } else if (!root->IsListShown()) {
            root->ShowOpenButton();
        }
    }));
}

void MatchController::BindEmotionChat(const MatchEntity& match) {
    // A filled map means the views are already bound, so calls with later records add no second
    // set of views or subscription.
    if (!_emotionChatViewModel || !_emotionViews.empty()) {
        return;
    }
    // Under the chooser, so that an open list stays pressable over a balloon.
    for (const auto& [id, player] : match.Players) {
        auto& view = _view.EmotionArea().AddChild<EmotionView>("EmotionView_" + id);
        // The size is read before this view enters the map, so the views take indices 0, 1, 2 in
        // turn.
        view.SetSiblingIndex(_emotionViews.size());
        view.Initialize(player.PlayerName);
        _emotionViews[id] = &view;
    }
    _emotionChatSubscriptions.Add(
        _emotionChatViewModel->ReceivedNewEmotion().Subscribe([this](const EmotionViewEntity& emotion) {
            const auto view = _emotionViews.find(emotion.PlayerId);
            auto* token = TokenObject(emotion.PlayerId);
            if (view == _emotionViews.end() || token == nullptr) {
                return;
            }
            view->second->Show(emotion.EmotionId, token->Token().Position.Z);
        }));
}

void MatchController::ResetEmotionChatSending() {
    // DisposeEmotionChat leaves the pointer set, so the null check alone would let a late call
    // reach a disposed view-model.
    if (_emotionChatViewModel && !_isDisposed) {
        _emotionChatViewModel->ResetCanSendEmotion();
    }
}

void MatchController::HideEmotionChat() {
    if (_emotionRootView != nullptr) {
        _emotionRootView->HideList();
        _emotionRootView->HideOpenButton();
    }
}

void MatchController::UpdateEmotionViews() {
    if (_emotionViews.empty()) {
        return;
    }
    // Tokens waiting beside the board stand by the player panels: balloons keep off the names.
    std::vector<Platform::Engine::Rect> panels;
    for (auto* panel : _view.PlayerViews()) {
        // A panel that is hidden or fully transparent takes no room from the balloons.
        if (panel->IsActiveInHierarchy() && panel->EffectiveOpacity() > 0.0f) {
            panels.push_back(panel->Geometry().WorldBounds());
        }
    }
    for (const auto& [id, view] : _emotionViews) {
        auto* token = TokenObject(id);
        if (token == nullptr) {
            continue;
        }
        // Without a canvas point the balloon keeps its last position.
        if (const auto point =
                _board.WorldToCanvas(token->Anchor(Platform::Engine::Board::TokenAnchor::Top))) {
            view->SetPosition(*point, token->Token().Position.Z, panels);
        }
    }
}

void MatchController::DisposeEmotionChat() {
    _emotionChatSubscriptions.Dispose();
    // At the result or on an error the chooser leaves; when the scene goes, its views go with it.
    if (!IsDestroyed()) {
        HideEmotionChat();
    }
    if (_emotionChatViewModel) {
        _emotionChatViewModel->Dispose();
    }
}

}  // namespace Whitmoor::Scripts::Match::Scene
