#pragma once
// Plays local matches to the end with an AI behaviour in every seat, the local seat's final vote
// included, for the command line, the tests and the benchmarks. Single-threaded: one thread owns
// a simulator and the records it steps.
#include <functional>
#include <memory>
#include <string>

#include "Scripts/Common/Random/IRandomSource.h"
#include "Scripts/Match/AI/IAI.h"
#include "Scripts/Match/Entities/MatchEntity.h"
#include "Scripts/Match/Entities/PositionEntity.h"
#include "Scripts/Title/Common/Rules.h"

namespace Whitmoor::Scripts::Match::Simulation {

// One move the simulator made, as the watch view describes it.
struct SimulationMove {
    enum class Kind { Place, Crime, Skip, ForceSkip, ProvisionalVote, FinalVote };
    Kind MoveKind = Kind::Place;
    // Who acted: the turn player, Jack at night, the voter in the final vote.
    std::string PlayerId;
    // The tile of a placement or a crime.
    Scripts::Match::Entities::PositionEntity Position;
    // The accused of a vote.
    std::string VotedId;
};

class MatchSimulator {
public:
    using Observer =
        std::function<void(const Scripts::Match::Entities::MatchEntity& after, const SimulationMove& move)>;

    // A match that has not ended after this many days is reported as stuck.
    static constexpr int MaxDays = 500;
    static inline const std::string LocalPlayerId = "player";
    static inline const std::string LocalPlayerName = "Player";

    // Every draw, of the seats and of every decision, comes from random, which must outlive this.
    explicit MatchSimulator(Scripts::Common::Random::IRandomSource& random,
                            const std::string& difficulty = "Easy");

    // The map's own player count: 4 for 4A, 5 for 5A, 6 for the others.
    static int PlayersForMap(Scripts::Title::Common::Rules::MapType mapType);

    Scripts::Match::Entities::MatchEntity NewSoloMatch(Scripts::Title::Common::Rules::MapType mapType) const;

    // Makes the next move of whoever acts now, in place; in the final vote that is localId's vote,
    // which ends the match. Throws WhitmoorException when the record is already over.
    SimulationMove Step(Scripts::Match::Entities::MatchEntity& match, const std::string& localId);

    // Steps until the "Result" phase, calling observer after every move.
    void PlayToEnd(Scripts::Match::Entities::MatchEntity& match, const std::string& localId,
                   const Observer& observer = {});

    // The solo result: the accused's seat becomes the most voted player, the detectives win exactly
    // when it is Jack, and only the voter gets a result detail.
    static void ApplySoloResult(Scripts::Match::Entities::MatchEntity& match, const std::string& voterId,
                                const std::string& votedId);

private:
    Scripts::Common::Random::IRandomSource& _random;
    std::unique_ptr<Scripts::Match::AI::IAI> _ai;
};

}  // namespace Whitmoor::Scripts::Match::Simulation
