#pragma once
// What the AI needs of a detective token object: whose token it is. The match scene's token
// objects implement it.
#include <string>

namespace Whitmoor::Scripts::Match::AI {

class IDetectiveTokenObject {
public:
    virtual ~IDetectiveTokenObject() = default;
    virtual const std::string& GetPlayerId() const = 0;
};

}  // namespace Whitmoor::Scripts::Match::AI
