#pragma once
// Sent by the tutorial screen to have the match model cast the AI players' provisional votes.
namespace Whitmoor::Scripts::Match::Tutorial {

struct TutorialStartAIProvisionalVoteMessage {
    int Scenario = 0;
};

}  // namespace Whitmoor::Scripts::Match::Tutorial
