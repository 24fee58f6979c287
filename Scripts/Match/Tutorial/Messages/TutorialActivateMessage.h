#pragma once
// Sent by the match controller when a match starts: whether this match is the tutorial.
namespace Whitmoor::Scripts::Match::Tutorial {

struct TutorialActivateMessage {
    bool IsActive = false;
};

}  // namespace Whitmoor::Scripts::Match::Tutorial
