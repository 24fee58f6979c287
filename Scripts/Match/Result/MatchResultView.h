#pragma once
// The result screen: who won from the local player's side, the rank-point gauge of a rank match
// (which stops at the next rank's border, shows the rank-up dialog, and after its button runs on
// from that border), the list of every seat with its identity, and the buttons that leave. ShowResult
// builds the presentation for the animation queue; the buttons are the result controller's.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Engine/Core/Event.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/UI/FadeBaseView.h"
#include "Scripts/Match/Entities/MatchEntity.h"

namespace Whitmoor::Platform::Engine {
class Button;
class Image;
class Slider;
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Match::Result {

class MatchResultDetailView;
class MatchResultPlayerCell;
class RankUpView;

class MatchResultView : public Scripts::Common::UI::FadeBaseView {
public:
    static constexpr float StartOffsetY = -200.0f;
    static constexpr float StartScale = 1.5f;
    static constexpr float RankAreaStartOffsetY = -50.0f;
    static constexpr float SoloListOffsetY = 90.0f;

    explicit MatchResultView(std::string name = "MatchResultView");

    // The sequence for a record in the "Result" phase; throws WhitmoorException "Invalid
    // match.Type: " + type for a type without a result screen, and as the ladder does for a rank
    // id outside it.
    std::shared_ptr<Platform::Tween::Sequence> ShowResult(const Entities::MatchEntity& match,
                                                          const std::string& myId, bool isReplay);
    // Shows or hides every name in the player list but the one of myId.
    void SetPlayerNameEnabled(bool enabled, const std::string& myId);
    // A short note under the list ("Saved: ..." or an error); empty hides it.
    void SetNote(const std::string& text, bool isError);
    // A view under this one that fades out while the result is shown and back when it is hidden:
    // the match's heads-up panels would print their names behind the rows.
    void Cover(Platform::Engine::Node& node);
    // False where no room screen waits for the players: a room result then has no again button.
    void SetRoomAgainAvailable(bool available) { _roomAgainAvailable = available; }

    std::shared_ptr<Platform::Tween::Sequence> Show() override;
    std::shared_ptr<Platform::Tween::Sequence> Hide() override;

    Platform::Engine::Button& TitleButton() { return *_titleButton; }
    Platform::Engine::Button& AgainButton() { return *_againButton; }
    Platform::Engine::Button& ShareButton() { return *_shareButton; }
    Platform::Engine::Button& HideButton() { return *_hideButton; }
    Platform::Engine::Button& ShowButton() { return *_showButton; }
    Platform::Engine::Button& DetailButton() { return *_detailButton; }
    Platform::Engine::Node& Inner() { return *_inner; }
    Platform::Engine::Node& ButtonArea() { return *_buttonArea; }
    Platform::Engine::Image& Background() { return *_background; }
    Platform::Engine::Image& BloodOverlay() { return *_bloodOverlay; }
    Platform::Engine::Text& TitleText() { return *_titleText; }
    Platform::Engine::Text& TitleShadow() { return *_titleShadow; }
    Platform::Engine::Image& SideIcon() { return *_sideIcon; }
    Platform::Engine::Node& RankArea() { return *_rankArea; }
    Platform::Engine::Slider& RankSlider() { return *_slider; }
    Platform::Engine::Text& DiffText() { return *_diffText; }
    Platform::Engine::Text& TotalText() { return *_totalText; }
    Platform::Engine::Image& CurrentRankImage() { return *_currentRankImage; }
    Platform::Engine::Image& NextRankImage() { return *_nextRankImage; }
    Platform::Engine::Node& PlayerList() { return *_playerList; }
    const std::vector<MatchResultPlayerCell*>& Cells() const { return _cells; }
    MatchResultDetailView& DetailView() { return *_detailView; }
    RankUpView& RankUp() { return *_rankUpView; }
    Platform::Engine::Text& NoteText() { return *_noteText; }
    // The local player's seat of the record shown.
    const std::optional<Entities::MatchPlayerEntity>& MyPlayer() const { return _myPlayer; }
    // The sequence the rank-up button started, once it has.
    const std::shared_ptr<Platform::Tween::Sequence>& RankUpSequence() const { return _rankUpSequence; }

    // The last sequence of a result has ended (after the rank-up button when there is one).
    Platform::Engine::Event<> Presented;

protected:
    void Awake() override;

private:
    using SequencePtr = std::shared_ptr<Platform::Tween::Sequence>;

    void SoloResult(Platform::Tween::Sequence& sequence, const Entities::MatchEntity& match, bool showAgain);
    void RankResult(Platform::Tween::Sequence& sequence, const Entities::MatchEntity& match, bool isReplay);
    void ResetPositions();
    // The covered views' fade, at the same time as the view's own.
    void JoinCoveredFade(Platform::Tween::Sequence& sequence, float to);
    void AppendSideIconAndTitle(Platform::Tween::Sequence& sequence);
    void AppendGauge(Platform::Tween::Sequence& sequence, int total, int previous, int updated,
                     const std::string& rankId, int lowerBorder, int upperBorder,
                     const std::string& nextRankId);
    void SetRankImages(const std::string& rankId, const std::string& nextRankId);
    void AppendPlayerList(Platform::Tween::Sequence& sequence, const Entities::MatchEntity& match, bool blue,
                          bool withRankImage);
    void AppendButtons(Platform::Tween::Sequence& sequence);
    // The again button shows or not; the buttons shown stand centred, with no gap for it.
    void SetAgainButtonShown(bool shown);
    void AppendMusic(Platform::Tween::Sequence& sequence);
    void OpenDetail(const std::string& playerId);
    bool IsWon() const;
    bool IsDetectiveSide() const;

    Platform::Engine::Image* _background = nullptr;
    Platform::Engine::Image* _bloodOverlay = nullptr;
    Platform::Engine::Node* _inner = nullptr;
    Platform::Engine::Text* _titleText = nullptr;
    Platform::Engine::Text* _titleShadow = nullptr;
    Platform::Engine::Node* _titleHolder = nullptr;
    Platform::Engine::Image* _sideIcon = nullptr;
    Platform::Engine::Node* _rankArea = nullptr;
    Platform::Engine::Slider* _slider = nullptr;
    Platform::Engine::Text* _diffText = nullptr;
    Platform::Engine::Text* _totalText = nullptr;
    Platform::Engine::Image* _currentRankImage = nullptr;
    Platform::Engine::Image* _nextRankImage = nullptr;
    Platform::Engine::Node* _playerList = nullptr;
    Platform::Engine::Node* _buttonArea = nullptr;
    Platform::Engine::Button* _titleButton = nullptr;
    Platform::Engine::Button* _againButton = nullptr;
    Platform::Engine::Button* _shareButton = nullptr;
    Platform::Engine::Button* _hideButton = nullptr;
    Platform::Engine::Button* _showButton = nullptr;
    Platform::Engine::Button* _detailButton = nullptr;
    Platform::Engine::Text* _noteText = nullptr;
    MatchResultDetailView* _detailView = nullptr;
    RankUpView* _rankUpView = nullptr;
    std::vector<MatchResultPlayerCell*> _cells;
    std::vector<std::weak_ptr<Platform::Engine::Node>> _covered;
    bool _roomAgainAvailable = true;
    std::optional<Entities::MatchPlayerEntity> _myPlayer;
    std::optional<Entities::MatchEntity> _match;
    SequencePtr _rankUpSequence;
    // What the rank-up dialog's button runs next; empty when it has nothing to continue.
    std::function<void()> _onRankUpButton;
};

}  // namespace Whitmoor::Scripts::Match::Result
