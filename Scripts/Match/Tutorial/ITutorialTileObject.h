#pragma once
// What the tutorial needs of a board tile object: the tile it shows and a highlight that marks it
// as the one to pick. The match scene's tile objects implement it. Main thread.
#include "Scripts/Match/AI/ITileObject.h"

namespace Whitmoor::Scripts::Match::Tutorial {

class ITutorialTileObject : public AI::ITileObject {
public:
    virtual void StartHighlight() = 0;
    virtual void StopHighlight() = 0;
};

}  // namespace Whitmoor::Scripts::Match::Tutorial
