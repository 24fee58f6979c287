#pragma once
// The own client's presence during an online match: sends heartbeats (each with up to five
// attempts) and counts the seconds since the last one that got through, so the player learns of
// a lost connection even when nobody else can tell them. Main thread: the 1-s check loop and the
// heartbeat results run on the scene's scheduler given at construction.
//
// Use: construct when the match's presence starts (it sends the first heartbeat at once, then
// starts the check loop); call UpdateIsAlive with the latest match's phase every 5 s; watch
// MyClientStatus; Dispose when the match scene ends. A disconnected report is final: the loop
// stops and the caller leaves the match.
#include <memory>
#include <string>
#include <utility>

#include "Platform/Rx/CompositeDisposable.h"
#include "Platform/Rx/IScheduler.h"
#include "Platform/Rx/Observable.h"
#include "Platform/Rx/SerialDisposable.h"
#include "Platform/Rx/Subject.h"
#include "Scripts/Match/ConnectionStatus/ConnectionStatusModel.h"

namespace Whitmoor::Scripts::Match::ConnectionStatus {

// The own client's state: first unstable, second disconnected (never both).
using MyClientStatusValue = std::pair<bool, bool>;

class ConnectionStatusViewModel {
public:
    // Seconds between the heartbeats the caller sends.
    static constexpr int _checkInterval = 5;
    // Ticks (1 s each) without a successful heartbeat after which the client is unstable, and
    // after which it counts as disconnected.
    static constexpr int _unstableThreshold = 15;
    static constexpr int _disconnectThreshold = 30;
    static constexpr int HeartbeatAttempts = 5;

    // Sends the first heartbeat with matchPhase (a phase text); the check loop starts when it
    // succeeds or its last attempt has failed. mainThread must outlive this object; model null:
    // the backend's.
    ConnectionStatusViewModel(std::string matchId, std::string myId, const std::string& matchPhase,
                              Platform::Rx::IScheduler& mainThread,
                              std::shared_ptr<const ConnectionStatusModel> model = nullptr);
    ~ConnectionStatusViewModel();
    ConnectionStatusViewModel(const ConnectionStatusViewModel&) = delete;
    ConnectionStatusViewModel& operator=(const ConnectionStatusViewModel&) = delete;

    // Each check's (unstable, disconnected), and (false, false) after every successful heartbeat.
    // No current value.
    Platform::Rx::Observable<MyClientStatusValue> MyClientStatus() const {
        return _myClientStatus.AsObservable();
    }

    // One heartbeat; abandons the previous one if it is still pending (a write already sent is
    // not withdrawn). A success resets the count; the fifth failure is logged and reported.
    void UpdateIsAlive(const std::string& matchPhase);
    // Stops the loop and abandons the pending heartbeat. Safe to call twice.
    void Dispose();

    // Ticks since the last successful heartbeat (tests and diagnostics).
    int NoResponseCount() const { return _noResponseCount; }
    bool IsChecking() const { return _isChecking; }

private:
    Platform::Rx::Observable<bool> Heartbeat(const std::string& matchPhase) const;
    void StartCheckLoop();
    void Check();

    std::string _matchId;
    std::string _myId;
    Platform::Rx::IScheduler& _mainThread;
    std::shared_ptr<const ConnectionStatusModel> _model;
    int _noResponseCount = 0;
    Platform::Rx::Subject<MyClientStatusValue> _myClientStatus;
    Platform::Rx::SerialDisposable _pendingHeartbeat;
    Platform::Rx::SerialDisposable _checkLoop;
    bool _isChecking = false;
    // The loop starts once per match: once it has reported disconnected, that stands.
    bool _hasStartedChecking = false;
    bool _isDisposed = false;
};

}  // namespace Whitmoor::Scripts::Match::ConnectionStatus
