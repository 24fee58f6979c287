#pragma once
// The one AI behaviour: every decision is a uniform random pick among the legal options given.
// Never skips a crime by choice. Not thread-safe when built over a shared random source.
#include <string>
#include <vector>

#include "Scripts/Common/Random/IRandomSource.h"
#include "Scripts/Match/AI/IAI.h"

namespace Whitmoor::Scripts::Match::AI {

class Easy final : public IAI {
public:
    // Each decision draws from a fresh clock-seeded source.
    Easy() = default;
    // Every decision draws from random, which must outlive this behaviour (tools pass a seed).
    explicit Easy(Scripts::Common::Random::IRandomSource& random) : _random(&random) {}

    InvestigationBehaviourEntity BehaveInvestigation(const std::string& playerId,
                                                     const std::vector<Entities::TileEntity>& movableTiles,
                                                     const std::vector<ITileObject*>& tileObjects,
                                                     const TokenObjects& tokenObjects) override;
    CrimeBehaviorEntity BehaveCrime(const std::vector<Entities::TileEntity>& crimableTiles,
                                    bool canSkipCrime) override;
    VoteBehaviourEntity BehaveVote(const std::vector<std::string>& votableIds) override;

private:
    // Uniform in [0, count); an empty range throws.
    int Draw(int count);

    Scripts::Common::Random::IRandomSource* _random = nullptr;
};

}  // namespace Whitmoor::Scripts::Match::AI
