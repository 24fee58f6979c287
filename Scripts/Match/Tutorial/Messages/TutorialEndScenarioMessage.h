#pragma once
// Sent by the match controller once the player has done what the step asked.
namespace Whitmoor::Scripts::Match::Tutorial {

struct TutorialEndScenarioMessage {
    int Scenario = 0;
};

}  // namespace Whitmoor::Scripts::Match::Tutorial
