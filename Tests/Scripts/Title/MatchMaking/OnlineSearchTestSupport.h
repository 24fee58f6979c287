#pragma once
// The main thread of the matchmaking and room tests: a scheduler on a clock of the test's own, so
// a join time-out can be reached by moving the clock, drained together with the wrappers' main
// thread while a test waits. Settings for a search as one of the test players.
#include <chrono>
#include <functional>
#include <string>

#include "Platform/Rx/ManualClock.h"
#include "Scripts/Title/MatchMaking/OnlineSearchSettings.h"
#include "Tests/Platform/Backend/TestWaiter.h"
#include "Tests/Scripts/Match/Models/OnlineMatchTestSupport.h"

namespace Whitmoor::Tests {

class SearchMainThread {
public:
    SignalingScheduler& Scheduler() { return _scheduler; }

    bool WaitUntil(const std::function<bool()>& condition) {
        auto& env = WrapperTestEnvironment::Get();
        return _scheduler.WaitUntil([&] {
            env.MainThread().RunDue();
            return condition();
        });
    }
    // Lets every reply and snapshot already on its way arrive: one more round trip to the server
    // as the given player, waited for here.
    void Settle(OnlinePlayers& players, const OnlinePlayer& as, const std::string& matchId) {
        players.ActAs(as);
        bool done = false;
        auto probe =
            Scripts::Common::FirebaseWrappers::FirebaseFirestoreClient::GetOne<
                Scripts::Match::Entities::MatchEntity>(
                Scripts::Match::Models::OnlineMatchModel::MatchesCollectionName, matchId)
                .Subscribe([&](const auto&) { done = true; }, [&](std::exception_ptr) { done = true; });
        WaitUntil([&] { return done; });
        for (int i = 0; i < 3; ++i) {
            WrapperTestEnvironment::Get().MainThread().RunDue();
            _scheduler.RunDue();
        }
    }
    void Advance(std::chrono::milliseconds step) { _scheduler.AdvanceBy(step); }

    Scripts::Title::MatchMaking::OnlineSearchSettings SettingsFor(const OnlinePlayer& player) {
        Scripts::Title::MatchMaking::OnlineSearchSettings settings;
        settings.MainThread = &_scheduler;
        settings.MyId = player.Id();
        settings.AppVersion = OnlinePlayers::AppVersion;
        settings.Localize = [](const std::string& key) { return "T:" + key; };
        settings.ReportError = [](std::exception_ptr) {};
        return settings;
    }

private:
    Platform::Rx::ManualClock _clock;
    SignalingScheduler _scheduler{_clock, WrapperTestEnvironment::Get().Waiter()};
};

}  // namespace Whitmoor::Tests
