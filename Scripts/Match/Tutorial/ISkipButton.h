#pragma once
// The night's skip-crime button as the tutorial sees it: shown and made usable only in the skip
// step. The match scene's button implements it. Main thread.

namespace Whitmoor::Scripts::Match::Tutorial {

class ISkipButton {
public:
    virtual ~ISkipButton() = default;
    virtual void SetVisible(bool isVisible) = 0;
    virtual void SetInteractable(bool isInteractable) = 0;
};

}  // namespace Whitmoor::Scripts::Match::Tutorial
