#pragma once
// Sent by the match model once every AI player has cast its provisional vote.
namespace Whitmoor::Scripts::Match::Tutorial {

struct TutorialEndAIProvisionalVoteMessage {
    int Scenario = 0;
};

}  // namespace Whitmoor::Scripts::Match::Tutorial
