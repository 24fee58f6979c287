#pragma once
// The screen shown while a rank search or a room waits for its players: a message, the room's
// number, a row of seats (each an icon and a name, "Searching..." while empty) and a cancel button.
// Shared by matchmaking and rooms. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "Platform/Engine/Scene/Node.h"

namespace Whitmoor::Platform::Engine {
class Button;
class Text;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Common::UI {
class PlayerIconView;
}  // namespace Whitmoor::Scripts::Common::UI

namespace Whitmoor::Scripts::Title::MatchMaking {

class MatchMakingPlayerView : public Platform::Engine::Node {
public:
    static constexpr const char* SearchingText = "Searching...";
    static constexpr float AppearDuration = 1.0f;

    explicit MatchMakingPlayerView(std::string name = {});

    // Colours the icon by seat order when `order` is 0 or more; the animation grows the icon and
    // the name from nothing.
    void SetPlayer(const std::string& name, int order, bool animate);
    void SetSearching();

    Platform::Engine::Text& NameText() { return *_name; }
    Scripts::Common::UI::PlayerIconView& Icon() { return *_icon; }

private:
    Scripts::Common::UI::PlayerIconView* _icon;
    Platform::Engine::Text* _name;
};

class MatchMakingSearchingView : public Platform::Engine::Node {
public:
    static constexpr const char* MakingRoomTerm = "Whitmoor/MatchMakingMakingRoom";
    static constexpr const char* SearchingTerm = "Whitmoor/MatchMakingSearchingDetectives";
    static constexpr const char* WaitingTerm = "Whitmoor/MatchMakingWaitingDetectives";
    static constexpr const char* CancelTerm = "Common/Cancel";
    static constexpr const char* RoomIdPrefix = "Room ID : ";

    // `localize` looks up terms; the key itself when empty.
    explicit MatchMakingSearchingView(std::function<std::string(const std::string&)> localize = {},
                                      std::string name = "MatchMakingSearchingView");

    void SetFirstPlayerName(const std::string& name, int numPlayers, bool isRoom);
    // `names` in seat order; seats past them show "Searching...".
    void SetPlayers(const std::vector<std::string>& names, int numPlayers);
    void SetRoomId(const std::string& roomId);
    void SetWaitingForOpponent();

    Platform::Engine::Text& MessageText() { return *_message; }
    Platform::Engine::Text& RoomIdText() { return *_roomId; }
    Platform::Engine::Button& CancelButton() { return *_cancel; }
    std::vector<MatchMakingPlayerView*> Seats() const;

private:
    void ClearSeats();
    MatchMakingPlayerView& AddSeat(std::size_t index, std::size_t count);
    std::string Translate(const std::string& key) const { return _localize ? _localize(key) : key; }

    std::function<std::string(const std::string&)> _localize;
    Platform::Engine::Text* _message;
    Platform::Engine::Text* _roomId;
    Platform::Engine::Button* _cancel;
    Platform::Engine::Node* _grid;
    std::size_t _previousPlayerCount = 0;
};

}  // namespace Whitmoor::Scripts::Title::MatchMaking
