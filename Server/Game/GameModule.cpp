/*
 * Connects the game's services to the server and drives their background work. The constructor
 * registers functions and access rules; Start then subscribes to store changes and launches a
 * thread that runs Tick at intervals and, between passes, checks the matches OnChange has queued.
 * _loopMutex guards the queue and the stop flag, while _workMutex keeps passes and single checks
 * from overlapping. Background work needs the leader lock, and Stop ends the thread before giving
 * that lock up.
 */
#include "Server/Game/GameModule.h"

#include <spdlog/spdlog.h>

#include <stdexcept>

#include "Server/Game/Access/GameAccessRules.h"
#include "Server/Game/AlwaysLeader.h"
#include "Server/Game/PostgresLeaderLock.h"

namespace Whitmoor::Server::Game {

namespace {
// How often idle rooms and left-behind tickets are looked for.
constexpr auto ExpiryInterval = std::chrono::seconds(10);

std::unique_ptr<ILeaderLock> MakeLock(Api::WhitmoorServer& server, const GameSettings& settings) {
    if (settings.Leader == GameSettings::LeaderMode::Always || server.Store().Kind() != "postgresql") {
        return std::make_unique<AlwaysLeader>();
    }
    const std::string connection =
        settings.LockConnection.empty() ? server.Config().StoreUrl : settings.LockConnection;
    // An empty or SQLite address cannot carry a PostgreSQL advisory lock, so construction fails
    // here rather than when a pass first asks for the lock.
    if (connection.empty() || connection.rfind("sqlite:", 0) == 0) {
        throw std::invalid_argument(
            "The game loops need the PostgreSQL connection of the store for their lock");
    }
    return std::make_unique<PostgresLeaderLock>(connection);
}
}  // namespace

// Members are built in declaration order: _context must come first, since the settings are moved
// into it and both the services and MakeLock use it.
GameModule::GameModule(Api::WhitmoorServer& server, GameSettings settings)
    : _context(server.Store(), std::move(settings)),
      _profiles(_context),
      _home(_context, _profiles),
      _tickets(_context, _profiles),
      _rooms(_context, _profiles),
      _matchmaker(_context),
      _results(_context),
      _supervisor(_context, _results),
      _lock(MakeLock(server, _context.Settings())) {
    // The handlers capture this, so the module must live as long as the server can call them.
    auto& functions = server.Functions();
    functions.Register("v1GetHome", [this](const Core::FunctionCall& call) {
        return _home.GetHome(call.CallerId, call.Data);
    });
    functions.Register("v1PlayerLookUp",
                       [this](const Core::FunctionCall& call) { return _home.LookUp(call.CallerId); });
    functions.Register("v1PlayerUpdateName", [this](const Core::FunctionCall& call) {
        return _home.UpdateName(call.CallerId, call.Data);
    });
    functions.Register("v1CreateTicket", [this](const Core::FunctionCall& call) {
        return _tickets.CreateTicket(call.CallerId, call.Data);
    });
    functions.Register("v2RoomCreate", [this](const Core::FunctionCall& call) {
        return _rooms.Create(call.CallerId, call.Data);
    });
    functions.Register("v1RoomJoin", [this](const Core::FunctionCall& call) {
        return _rooms.Join(call.CallerId, call.Data);
    });
    GameAccessRules::AddTo(server.Access(), server.Store(), _context.Settings().MaxEmotionMessages);
}

GameModule::~GameModule() {
    Stop();
}

void GameModule::Start() {
    std::lock_guard lock(_loopMutex);
    // A second Start does nothing, nor does one after Stop, since _stopping is never cleared.
    if (_thread.joinable() || _stopping) {
        return;
    }
    _subscription =
        _context.Store().SubscribeChanges([this](const Store::ChangeEvent& event) { OnChange(event); });
    _thread = std::thread([this] { RunLoop(); });
}

void GameModule::Stop() {
    _subscription.reset();
    {
        std::lock_guard lock(_loopMutex);
        _stopping = true;
    }
    _wake.notify_all();
    // Joining while holding _loopMutex would deadlock, because the loop needs it to see _stopping.
    if (_thread.joinable()) {
        _thread.join();
    }
    // Waits for a Tick running on another thread, so the lock is not released in the middle of a
    // pass.
    std::lock_guard work(_workMutex);
    _lock->Release();
    _leader = false;
}

void GameModule::OnChange(const Store::ChangeEvent& event) {
    // Only final votes need an answer sooner than the next pass; this runs for every write of the
    // whole server, so it looks no further than the phase.
    constexpr std::string_view prefix = "matches/";
    if (!event.Exists || event.Path.compare(0, prefix.size(), prefix) != 0) {
        return;
    }
    const auto phase = event.Data.find("phase");
    if (phase == event.Data.end() || *phase != "FinalVote") {
        return;
    }
    {
        std::lock_guard lock(_loopMutex);
        // The set merges repeats: three votes in "matches/m1" before the loop wakes leave one
        // entry, "m1".
        _pending.insert(event.Path.substr(prefix.size()));
    }
    _wake.notify_all();
}

bool GameModule::Tick(std::chrono::milliseconds spread) {
    std::lock_guard work(_workMutex);
    // Asked on every pass, since the lead can change between passes; the supervisor is reset only
    // when it does.
    if (!_lock->Hold()) {
        if (_leader) {
            _supervisor.Reset();
            _leader = false;
        }
        return false;
    }
    if (!_leader) {
        // Whatever was remembered may be stale: another instance may have led meanwhile.
        _supervisor.Reset();
        _leader = true;
    }
    // Guards each pass separately, so one that throws does not keep the later ones from running.
    auto guarded = [](const char* loop, auto&& pass) {
        try {
            pass();
        } catch (const std::exception& e) {
            spdlog::warn("The {} pass failed: {}", loop, e.what());
        }
    };
    guarded("matchmaking", [&] { _matchmaker.Run(spread); });
    guarded("match", [&] { _supervisor.Run(spread); });
    const TimePoint now = _context.Now();
    if (now - _lastExpiry >= ExpiryInterval) {
        // Set before the work, so a failed expiry waits another ten seconds for its next try.
        _lastExpiry = now;
        guarded("room expiry", [&] { _rooms.ExpireRooms(); });
        guarded("ticket expiry", [&] { _matchmaker.ExpireMatchedTickets(); });
    }
    return true;
}

void GameModule::RunLoop() {
    const auto interval = _context.Settings().LoopInterval;
    // Already due, so the first pass does not wait an interval.
    auto next = std::chrono::steady_clock::now();
    while (true) {
        std::set<std::string> pending;
        {
            std::unique_lock lock(_loopMutex);
            _wake.wait_until(lock, next, [&] { return _stopping || !_pending.empty(); });
            if (_stopping) {
                return;
            }
            pending.swap(_pending);
        }
        // Without the lead, the matches just taken from the queue are dropped.
        if (!pending.empty() && _leader) {
            std::lock_guard work(_workMutex);
            for (const auto& matchId : pending) {
                try {
                    _supervisor.RunOne(matchId);
                } catch (const std::exception& e) {
                    spdlog::warn("Checking match {} failed: {}", matchId, e.what());
                }
            }
        }
        if (std::chrono::steady_clock::now() >= next) {
            // Half the interval caps the spread: 1000 ms keeps the default 250 ms, 300 ms cuts it
            // to 150 ms. The next pass is timed from the end of this one, so a 400 ms pass at a
            // 1000 ms interval puts 1400 ms between starts.
            Tick(std::min(_context.Settings().PassSpread, interval / 2));
            next = std::chrono::steady_clock::now() + interval;
        }
    }
}

}  // namespace Whitmoor::Server::Game
