#pragma once
// Sent by the tutorial screen to have the match controller record the night's forced skip.
namespace Whitmoor::Scripts::Match::Tutorial {

struct TutorialForceSkipCrimeMessage {
    int Scenario = 0;
};

}  // namespace Whitmoor::Scripts::Match::Tutorial
