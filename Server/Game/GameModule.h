#pragma once
// The game's server logic inside whitmoor-server, in one piece: construct it on the server before
// the server starts (it registers the game's functions and access rules), then Start() the
// background loops (matchmaker, presence, final-vote deadlines, expiry). The loops run on one
// thread of their own, and on one instance at a time: with PostgreSQL the instance holding an
// advisory lock, with SQLite always this one. Stop() before the server is destroyed.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "Server/Api/WhitmoorServer.h"
#include "Server/Game/GameContext.h"
#include "Server/Game/GameSettings.h"
#include "Server/Game/HomeService.h"
#include "Server/Game/ILeaderLock.h"
#include "Server/Game/MatchSupervisor.h"
#include "Server/Game/Matchmaker.h"
#include "Server/Game/PlayerProfiles.h"
#include "Server/Game/ResultWriter.h"
#include "Server/Game/RoomService.h"
#include "Server/Game/TicketService.h"

namespace Whitmoor::Server::Game {

class GameModule {
public:
    GameModule(Api::WhitmoorServer& server, GameSettings settings = {});
    ~GameModule();
    GameModule(const GameModule&) = delete;
    GameModule& operator=(const GameModule&) = delete;

    // Runs the loops every LoopInterval, and checks a match at once when one of its final votes
    // arrives. Safe to call once; Stop() ends it.
    void Start();
    void Stop();

    // One pass of every loop, as the loop thread makes it; tests call it with a manual clock.
    // Returns false (and does nothing) when another instance leads. spread: see
    // Matchmaker::Run and MatchSupervisor::Run.
    bool Tick(std::chrono::milliseconds spread = std::chrono::milliseconds(0));
    bool IsLeader() const { return _leader; }

private:
    void RunLoop();
    void OnChange(const Store::ChangeEvent& event);

    GameContext _context;
    PlayerProfiles _profiles;
    HomeService _home;
    TicketService _tickets;
    RoomService _rooms;
    Matchmaker _matchmaker;
    ResultWriter _results;
    MatchSupervisor _supervisor;
    std::unique_ptr<ILeaderLock> _lock;

    // Serializes loop passes (the loop thread's, a test's Tick, the change-driven checks).
    std::mutex _workMutex;
    std::atomic<bool> _leader{false};
    TimePoint _lastExpiry{};

    std::mutex _loopMutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::set<std::string> _pending;
    std::thread _thread;
    std::unique_ptr<Store::IChangeSubscription> _subscription;
};

}  // namespace Whitmoor::Server::Game
