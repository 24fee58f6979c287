/*
 * Two things drive one counter on the main-thread scheduler: a one-second tick raises it, and a
 * successful heartbeat sent through UpdateIsAlive sets it back to zero; both publish the resulting
 * state. The constructor's own heartbeat has a different job, which is to start the tick loop with
 * its outcome. If that outcome has not come by the first UpdateIsAlive, that call starts the loop
 * instead. Once the loop has ended, by a disconnect or by Dispose, it does not start again.
 */
#include "Scripts/Match/ConnectionStatus/ConnectionStatusViewModel.h"

#include <chrono>
#include <cstdint>
#include <exception>

#include <spdlog/spdlog.h>

#include "Platform/Backend/CrashReporter.h"
#include "Platform/Rx/Errors.h"
#include "Platform/Rx/Operators/Timer.h"

namespace Whitmoor::Scripts::Match::ConnectionStatus {

namespace Rx = Platform::Rx;

namespace {

constexpr auto CheckPeriod = std::chrono::seconds(1);

}  // namespace

// Subscribes in the body, when all members are built, because the callbacks reach them through
// this.
ConnectionStatusViewModel::ConnectionStatusViewModel(std::string matchId, std::string myId,
                                                     const std::string& matchPhase,
                                                     Rx::IScheduler& mainThread,
                                                     std::shared_ptr<const ConnectionStatusModel> model)
    : _matchId(std::move(matchId)),
      _myId(std::move(myId)),
      _mainThread(mainThread),
      _model(model ? std::move(model) : std::make_shared<const ConnectionStatusModel>()) {
    // The loop starts once the first heartbeat has an outcome, whichever it is.
    _pendingHeartbeat.Set(Heartbeat(matchPhase)
                              .Subscribe([this](const bool&) { StartCheckLoop(); },
                                         [this](std::exception_ptr) { StartCheckLoop(); }));
}

ConnectionStatusViewModel::~ConnectionStatusViewModel() {
    Dispose();
}

// Retry stands before ObserveOn, so failed attempts are repeated upstream and just the final
// outcome crosses to the main thread.
Rx::Observable<bool> ConnectionStatusViewModel::Heartbeat(const std::string& matchPhase) const {
    return _model->UpdateIsAlive(_matchId, _myId, matchPhase).Retry(HeartbeatAttempts).ObserveOn(_mainThread);
}

// Reached from either outcome of the first heartbeat and from UpdateIsAlive, so the flag keeps a
// later call from replacing the running timer or reviving one that has reported a disconnect.
void ConnectionStatusViewModel::StartCheckLoop() {
    if (_isDisposed || _hasStartedChecking) {
        return;
    }
    _hasStartedChecking = true;
    _isChecking = true;
    _checkLoop.Set(
        Rx::Interval(CheckPeriod, _mainThread).Subscribe([this](const std::int64_t&) { Check(); }));
}

// Both comparisons are strict: with no success in between, ticks 1 to 15 report stable, 16 to 30
// unstable, and tick 31 reports disconnected and ends the loop.
void ConnectionStatusViewModel::Check() {
    _noResponseCount += 1;
    if (_noResponseCount > _disconnectThreshold) {
        _isChecking = false;
        _checkLoop.Clear();
        _myClientStatus.OnNext({false, true});
        return;
    }
    _myClientStatus.OnNext({_noResponseCount > _unstableThreshold, false});
}

void ConnectionStatusViewModel::UpdateIsAlive(const std::string& matchPhase) {
    if (_isDisposed) {
        return;
    }
    // The first heartbeat starts the loop with its outcome; abandoned without one (it has gone
    // unanswered for a whole interval), the loop starts now, or a network that swallows requests
    // would never be noticed.
    StartCheckLoop();
    // Setting the new one abandons the previous heartbeat's outcome.
    _pendingHeartbeat.Set(Heartbeat(matchPhase)
                              .Subscribe(
                                  [this](const bool&) {
                                      _noResponseCount = 0;
                                      _myClientStatus.OnNext({false, false});
                                  },
                                  [](std::exception_ptr error) {
                                      spdlog::error("The heartbeat failed after {} attempts: {}",
                                                    HeartbeatAttempts, Rx::ErrorMessage(error));
                                      Platform::Backend::CrashReporter::Record(error);
                                  }));
}

void ConnectionStatusViewModel::Dispose() {
    if (_isDisposed) {
        return;
    }
    // Set first, so that a later UpdateIsAlive or StartCheckLoop returns before touching the
    // disposed subscriptions.
    _isDisposed = true;
    _isChecking = false;
    _pendingHeartbeat.Dispose();
    _checkLoop.Dispose();
}

}  // namespace Whitmoor::Scripts::Match::ConnectionStatus
