#pragma once
// Sent by the match model once the step's scripted AI moves are all on the board.
namespace Whitmoor::Scripts::Match::Tutorial {

struct TutorialEndAIMoveMessage {
    int Scenario = 0;
};

}  // namespace Whitmoor::Scripts::Match::Tutorial
