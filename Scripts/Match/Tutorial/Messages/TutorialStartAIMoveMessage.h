#pragma once
// Sent by the tutorial screen to have the match model play the step's scripted AI moves.
namespace Whitmoor::Scripts::Match::Tutorial {

struct TutorialStartAIMoveMessage {
    int Scenario = 0;
};

}  // namespace Whitmoor::Scripts::Match::Tutorial
