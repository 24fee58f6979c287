/*
 * Builds the waiting screen in code and refills its row of seats as players arrive.
 * SetFirstPlayerName begins a wait by resetting the screen and the count of players already shown;
 * SetPlayers then rebuilds the row from a list of names and animates only those past that count.
 * Seats are not updated in place: both methods destroy and recreate the children of _grid, so
 * pointers from Seats() last only until the next such call.
 */
#include "Scripts/Title/MatchMaking/MatchMakingSearchingView.h"

#include <utility>

#include <fmt/format.h>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/Assets/SpriteLibrary.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Tweens.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/Shell/WhitmoorColors.h"
#include "Scripts/Common/UI/PlayerIconView.h"

namespace Whitmoor::Scripts::Title::MatchMaking {

namespace Engine = Platform::Engine;
using Scripts::Common::Shell::WhitmoorColors;

namespace {

// Also the spacing of the row: six seats of 260 fill the grid's width of 1560.
constexpr float SeatWidth = 260.0f;
constexpr float IconSize = 150.0f;
constexpr const char* MeepleFolder = "Sprites/Common/Loading";

}  // namespace

MatchMakingPlayerView::MatchMakingPlayerView(std::string name) : Node(std::move(name)) {
    SetSize({SeatWidth, IconSize + 80.0f});
    _icon = &AddChild<Scripts::Common::UI::PlayerIconView>("Icon");
    _icon->SetAnchor({0.5f, 1.0f});
    _icon->SetPivot({0.5f, 1.0f});
    _icon->SetSize({IconSize, IconSize});
    _icon->SetColor(0);
    // Hidden until SetPlayer, so an empty seat shows only its searching text.
    _icon->SetActive(false);
    _name = &AddChild<Engine::Text>("Name", SearchingText);
    _name->SetAnchor({0.5f, 0.0f});
    _name->SetPivot({0.5f, 0.0f});
    _name->SetSize({SeatWidth - 10.0f, 60.0f});
    _name->SetFontSize(30.0f);
    _name->SetColor(WhitmoorColors::TwilightOrange5());
    _name->SetAlignment(Engine::HorizontalAlign::Center, Engine::VerticalAlign::Middle);
}

// A negative order leaves the icon's colour and picture as they are, while the name is still set
// and the icon shown.
void MatchMakingPlayerView::SetPlayer(const std::string& name, int order, bool animate) {
    if (order >= 0) {
        _icon->SetColor(order);
        // The seat's meeple on its colour; the plain colour where the pictures are not loaded.
        auto* context = Context();
        // The remainder keeps the picture number within 1 to 6: order 0 gives meeple1, order 5
        // gives meeple6 and order 6 starts again at meeple1.
        const auto meeple = context != nullptr && context->sprites != nullptr
                                ? context->sprites->Load(MeepleFolder, fmt::format("meeple{}", order % 6 + 1))
                                : Engine::Sprite();
        _icon->Icon().SetActive(!meeple.IsEmpty());
        if (!meeple.IsEmpty()) {
            _icon->Icon().SetSprite(meeple);
            _icon->Icon().SetColor(Engine::Color::White());
        }
    }
    _name->SetText(name);
    _icon->SetActive(true);
    // Leaves before the scales are set to zero: without a context there are no tweens to grow the
    // seat back, and it would stay invisible.
    if (!animate || Context() == nullptr) {
        return;
    }
    _icon->SetScale(0.0f);
    _name->SetScale(0.0f);
    auto appear = Own(Platform::Tween::Sequence::Create(*Context()->tweens));
    appear->Append(
        Engine::Tweens::Scale(*_name, 1.0f, AppearDuration)->SetEase(Platform::Tween::Ease::OutBack));
    // Join runs the icon's growth alongside the name's, so the whole appearance takes one second,
    // not two.
    appear->Join(
        Engine::Tweens::Scale(*_icon, 1.0f, AppearDuration)->SetEase(Platform::Tween::Ease::OutBack));
    appear->Play();
}

// Leaves the icon alone. The callers below use it on newly added seats, whose icon is still
// hidden.
void MatchMakingPlayerView::SetSearching() {
    _name->SetText(SearchingText);
}

MatchMakingSearchingView::MatchMakingSearchingView(std::function<std::string(const std::string&)> localize,
                                                   std::string name)
    : Node(std::move(name)), _localize(std::move(localize)) {
    Stretch();
    auto& background = AddChild<Engine::Image>("Background");
    background.Stretch();
    background.SetColor(WhitmoorColors::MidnightBlue0());
    _message = &AddChild<Engine::Text>("Message");
    _message->SetAnchor({0.5f, 0.5f});
    _message->SetPosition({0.0f, 300.0f});
    _message->SetSize({1600.0f, 90.0f});
    _message->SetFontSize(54.0f);
    _message->SetColor(WhitmoorColors::TwilightOrange5());
    _message->SetAlignment(Engine::HorizontalAlign::Center, Engine::VerticalAlign::Middle);
    _roomId = &AddChild<Engine::Text>("RoomId");
    _roomId->SetAnchor({0.5f, 0.5f});
    _roomId->SetPosition({0.0f, 190.0f});
    _roomId->SetSize({1000.0f, 70.0f});
    _roomId->SetFontSize(44.0f);
    _roomId->SetColor(WhitmoorColors::TwilightOrange3());
    _roomId->SetAlignment(Engine::HorizontalAlign::Center, Engine::VerticalAlign::Middle);
    _roomId->SetActive(false);
    _grid = &AddChild<Engine::Node>("Seats");
    _grid->SetAnchor({0.5f, 0.5f});
    _grid->SetPosition({0.0f, -20.0f});
    _grid->SetSize({SeatWidth * 6, IconSize + 80.0f});
    _cancel = &AddChild<Engine::Button>("CancelButton", Translate(CancelTerm));
    _cancel->SetAnchor({0.5f, 0.5f});
    _cancel->SetPosition({0.0f, -330.0f});
    _cancel->SetSize({360.0f, 100.0f});
    _cancel->Background().SetColor(WhitmoorColors::MidnightBlue6());
    if (auto* label = _cancel->Label()) {
        label->SetFontSize(40.0f);
        label->SetColor(WhitmoorColors::TwilightOrange5());
    }
}

// Skips destroyed seats and children of other types; the rest come in child order, which is the
// order AddSeat created them in.
std::vector<MatchMakingPlayerView*> MatchMakingSearchingView::Seats() const {
    std::vector<MatchMakingPlayerView*> seats;
    for (const auto& child : _grid->Children()) {
        if (auto* seat = dynamic_cast<MatchMakingPlayerView*>(child.get()); seat && !seat->IsDestroyed()) {
            seats.push_back(seat);
        }
    }
    return seats;
}

// Relies on DestroyImmediate taking the child out of the grid at once; with a deferred removal the
// count would not fall and the loop would not end.
void MatchMakingSearchingView::ClearSeats() {
    while (_grid->ChildCount() > 0) {
        _grid->Child(_grid->ChildCount() - 1).DestroyImmediate();
    }
}

MatchMakingPlayerView& MatchMakingSearchingView::AddSeat(std::size_t index, std::size_t count) {
    auto& seat = _grid->AddChild<MatchMakingPlayerView>("Seat" + std::to_string(index + 1));
    seat.SetAnchor({0.5f, 0.5f});
    // Centred as a row, whatever the number of seats.
    const float offset = (static_cast<float>(index) - static_cast<float>(count - 1) / 2.0f) * SeatWidth;
    seat.SetPosition({offset, 0.0f});
    return seat;
}

void MatchMakingSearchingView::SetFirstPlayerName(const std::string& name, int numPlayers, bool isRoom) {
    _roomId->SetActive(false);
    // A room has no cancel button at first; SetRoomId or SetPlayers brings it back.
    _cancel->SetActive(!isRoom);
    _message->SetText(Translate(isRoom ? MakingRoomTerm : SearchingTerm));
    ClearSeats();
    _previousPlayerCount = 0;
    // Clamped before the cast, since a negative number would turn into a huge unsigned count.
    const auto count = static_cast<std::size_t>(std::max(numPlayers, 0));
    for (std::size_t i = 0; i < count; ++i) {
        auto& seat = AddSeat(i, count);
        if (i == 0) {
            seat.SetPlayer(name, 0, true);
        } else {
            seat.SetSearching();
        }
    }
}

void MatchMakingSearchingView::SetPlayers(const std::vector<std::string>& names, int numPlayers) {
    _cancel->SetActive(true);
    _message->SetText(Translate(SearchingTerm));
    ClearSeats();
    const auto count = static_cast<std::size_t>(std::max(numPlayers, 0));
    for (std::size_t j = 0; j < count; ++j) {
        auto& seat = AddSeat(j, count);
        if (j < names.size()) {
            // With two players already shown and three names now, seats 0 and 1 appear at once,
            // and only seat 2 is animated because 3 > 2.
            seat.SetPlayer(names[j], static_cast<int>(j), j + 1 > _previousPlayerCount);
        } else {
            seat.SetSearching();
        }
    }
    // Names beyond the last seat were not shown and so are not counted. A shorter list lowers the
    // count, so a seat that empties and fills again is animated again.
    _previousPlayerCount = std::min(names.size(), count);
}

void MatchMakingSearchingView::SetRoomId(const std::string& roomId) {
    _roomId->SetText(RoomIdPrefix + roomId);
    // Stays visible through later SetPlayers calls; SetFirstPlayerName hides it.
    _roomId->SetActive(true);
    _cancel->SetActive(true);
}

void MatchMakingSearchingView::SetWaitingForOpponent() {
    _message->SetText(Translate(WaitingTerm));
    // The player cannot cancel while the others are joining; the next SetFirstPlayerName for a
    // rank search shows the button again.
    _cancel->SetActive(false);
}

}  // namespace Whitmoor::Scripts::Title::MatchMaking
