#pragma once
// Decides whether this instance runs the background loops now. Only the loop thread calls it.
namespace Whitmoor::Server::Game {

class ILeaderLock {
public:
    virtual ~ILeaderLock() = default;
    // True while this instance leads; tries to take the lead when it does not.
    virtual bool Hold() = 0;
    // Gives the lead up so another instance can take it at once.
    virtual void Release() = 0;
};

}  // namespace Whitmoor::Server::Game
