#pragma once
// One provisional or final vote.
#include <string>

namespace Whitmoor::Scripts::Match::Entities {

struct VoteEntity {
    std::string VoterId;
    std::string VotedId;

    VoteEntity Clone() const { return *this; }
    friend bool operator==(const VoteEntity&, const VoteEntity&) = default;
};

}  // namespace Whitmoor::Scripts::Match::Entities
