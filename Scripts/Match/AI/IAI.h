#pragma once
// An AI behaviour: decides the move of a seat no person plays right now. It only decides; the
// caller animates and applies the decision as an ordinary rule operation.
#include <string>
#include <vector>

#include "Scripts/Common/OrderedMap.h"
#include "Scripts/Match/AI/CrimeBehaviorEntity.h"
#include "Scripts/Match/AI/IDetectiveTokenObject.h"
#include "Scripts/Match/AI/ITileObject.h"
#include "Scripts/Match/AI/InvestigationBehaviourEntity.h"
#include "Scripts/Match/AI/VoteBehaviourEntity.h"
#include "Scripts/Match/Entities/TileEntity.h"

namespace Whitmoor::Scripts::Match::AI {

class IAI {
public:
    using TokenObjects = Scripts::Common::OrderedMap<std::string, IDetectiveTokenObject*>;

    virtual ~IAI() = default;

    // movableTiles is FindMovableTiles() of the latest record; tileObjects the board's tile
    // objects; tokenObjects the token objects keyed by player id.
    virtual InvestigationBehaviourEntity BehaveInvestigation(
        const std::string& playerId, const std::vector<Entities::TileEntity>& movableTiles,
        const std::vector<ITileObject*>& tileObjects, const TokenObjects& tokenObjects) = 0;
    // crimableTiles is FindCrimableTiles(), canSkipCrime is CanSkipCrime().
    virtual CrimeBehaviorEntity BehaveCrime(const std::vector<Entities::TileEntity>& crimableTiles,
                                            bool canSkipCrime) = 0;
    // votableIds is every player id but the voter's.
    virtual VoteBehaviourEntity BehaveVote(const std::vector<std::string>& votableIds) = 0;
};

}  // namespace Whitmoor::Scripts::Match::AI
