#pragma once
// A Midday decision: which token goes onto which tile. Both objects belong to the scene; the
// record only points at them.
#include "Scripts/Match/AI/IDetectiveTokenObject.h"
#include "Scripts/Match/AI/ITileObject.h"

namespace Whitmoor::Scripts::Match::AI {

struct InvestigationBehaviourEntity {
    IDetectiveTokenObject* tokenObject = nullptr;
    ITileObject* tileObject = nullptr;
};

}  // namespace Whitmoor::Scripts::Match::AI
