/*
 * Each decision asks Draw for an index into the caller's list, so the order of that list decides
 * which option a given number picks. The decisions differ in what an empty list means: a crime
 * becomes a forced skip, while investigation and voting let Draw throw. Nothing is kept between
 * calls but the pointer to an optional random source.
 */
#include "Scripts/Match/AI/Easy.h"

#include <cstddef>
#include <memory>
#include <stdexcept>

#include "Scripts/Common/WhitmoorException.h"

namespace Whitmoor::Scripts::Match::AI {

int Easy::Draw(int count) {
    if (count <= 0) {
        // A well-formed match always offers a choice; an empty list is the caller's fault.
        throw std::out_of_range("Easy: nothing to choose from");
    }
    // The upper bound is exclusive: a count of 3 gives 0, 1 or 2, so the result can index the list
    // directly.
    if (_random != nullptr) {
        return _random->Range(0, count);
    }
    return Scripts::Common::Random::MakeClockSeededRandom()->Range(0, count);
}

InvestigationBehaviourEntity Easy::BehaveInvestigation(const std::string& playerId,
                                                       const std::vector<Entities::TileEntity>& movableTiles,
                                                       const std::vector<ITileObject*>& tileObjects,
                                                       const TokenObjects& tokenObjects) {
    const auto& destination =
        movableTiles.at(static_cast<std::size_t>(Draw(static_cast<int>(movableTiles.size()))));
    ITileObject* tileObject = nullptr;
    // Scan them all: with duplicates the last one wins, as the scene expects.
    for (ITileObject* candidate : tileObjects) {
        // Matches by board position, not by object identity, because the destination is a plain
        // record and the result needs the scene's object for it.
        if (candidate != nullptr &&
            candidate->GetTileEntity().Position.IsSamePosition(destination.Position)) {
            tileObject = candidate;
        }
    }
    if (tileObject == nullptr) {
        throw Scripts::Common::WhitmoorException("Invalid selection of tile");
    }
    return InvestigationBehaviourEntity{tokenObjects.at(playerId), tileObject};
}

CrimeBehaviorEntity Easy::BehaveCrime(const std::vector<Entities::TileEntity>& crimableTiles,
                                      bool /*canSkipCrime*/) {
    // Must come before Draw, which throws on a count of zero.
    if (crimableTiles.empty()) {
        return CrimeBehaviorEntity{std::nullopt, true};
    }
    return CrimeBehaviorEntity{
        crimableTiles.at(static_cast<std::size_t>(Draw(static_cast<int>(crimableTiles.size())))), false};
}

VoteBehaviourEntity Easy::BehaveVote(const std::vector<std::string>& votableIds) {
    return VoteBehaviourEntity{
        votableIds.at(static_cast<std::size_t>(Draw(static_cast<int>(votableIds.size()))))};
}

}  // namespace Whitmoor::Scripts::Match::AI
