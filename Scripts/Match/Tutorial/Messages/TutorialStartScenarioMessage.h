#pragma once
// Sent by the match controller to show a step (step 0 when the match starts).
namespace Whitmoor::Scripts::Match::Tutorial {

struct TutorialStartScenarioMessage {
    int Scenario = 0;
};

}  // namespace Whitmoor::Scripts::Match::Tutorial
