#pragma once
// Sent by the tutorial screen when a step's last message is up and the player must act.
namespace Whitmoor::Scripts::Match::Tutorial {

struct TutorialStartUserInteractionMessage {
    int Scenario = 0;
};

}  // namespace Whitmoor::Scripts::Match::Tutorial
