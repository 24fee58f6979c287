#pragma once
// A player's vote button as the tutorial sees it: in the provisional-vote step all but one are
// made unusable. The match scene's vote views implement it. Main thread.

namespace Whitmoor::Scripts::Match::Tutorial {

class IVoteView {
public:
    virtual ~IVoteView() = default;
    virtual void SetInteractable(bool isInteractable) = 0;
};

}  // namespace Whitmoor::Scripts::Match::Tutorial
