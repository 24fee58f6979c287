#pragma once
// Adds the tutorial's layer to a match scene: a canvas of its own over the match screen with the
// tutorial view and its controller, which finds a tile's and a vote button's place on screen
// through the board's camera, and the term lookup the script reads its messages with. Every match
// scene has it; it stays hidden unless the match is the tutorial. Main thread only.

#include <functional>
#include <string>

namespace Whitmoor::Platform::Engine {
class Scene;
namespace Board {
class BoardView;
}
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Platform::Rx {
class IScheduler;
class MessageBroker;
}  // namespace Whitmoor::Platform::Rx

namespace Whitmoor::Scripts::Match::UI {
class MatchView;
}  // namespace Whitmoor::Scripts::Match::UI

namespace Whitmoor::Scripts::Match::TutorialUI {

class TutorialController;

class TutorialScreen {
public:
    // Over the match screen (10), under the match-found screen (20).
    static constexpr int SortOrder = 15;
    // The vote marker's tip this far over the vote button, clear of the vote marks on it.
    static constexpr float VoteMarkerGap = 48.0f;

    // localize: term key -> text in the player's language; the term table's when empty. Null
    // scheduler and bus: the engine context's and the process-wide one.
    static TutorialController& Build(Platform::Engine::Scene& scene,
                                     Platform::Engine::Board::BoardView& board, UI::MatchView& matchView,
                                     std::function<std::string(const std::string&)> localize,
                                     Platform::Rx::MessageBroker* broker,
                                     Platform::Rx::IScheduler* mainThread);
};

}  // namespace Whitmoor::Scripts::Match::TutorialUI
