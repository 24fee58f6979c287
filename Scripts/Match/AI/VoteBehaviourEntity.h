#pragma once
// A provisional or final vote decision: the accused player's id.
#include <string>

namespace Whitmoor::Scripts::Match::AI {

struct VoteBehaviourEntity {
    std::string votedId;
};

}  // namespace Whitmoor::Scripts::Match::AI
