/*
 * Tests the two schedulers: one that runs queued actions when its owner drains it, and one with a
 * thread of its own. The first is driven by a manual clock, so its timings are exact: Schedule
 * only queues, RunDue runs what is due now, and AdvanceBy moves the clock and runs what falls due
 * on the way. The worker test uses real time and therefore checks only order and a minimum delay.
 */
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Rx/MainThreadScheduler.h"
#include "Platform/Rx/ManualClock.h"
#include "Platform/Rx/RealClock.h"
#include "Platform/Rx/WorkerScheduler.h"

namespace Whitmoor::Platform::Rx {
namespace {

using std::chrono::milliseconds;

// The clock is declared before the scheduler because members are built in that order and the
// scheduler is constructed from it.
class MainThreadSchedulerTest : public testing::Test {
protected:
    ManualClock clock;
    MainThreadScheduler scheduler{clock};
    std::vector<std::string> log;

    // The time is read when the action runs, not when it is made, so an entry such as "a@100"
    // shows the clock in milliseconds at execution.
    std::function<void()> Log(std::string entry) {
        return [this, entry] { log.push_back(entry + "@" + std::to_string(clock.Now().count() / 1000000)); };
    }
};

TEST_F(MainThreadSchedulerTest, RunsInDueTimeOrderAndSameTimesInScheduleOrder) {
    scheduler.Schedule(milliseconds(300), Log("c"));
    scheduler.Schedule(milliseconds(100), Log("a"));
    scheduler.Schedule(milliseconds(100), Log("b"));
    scheduler.Schedule(Log("now"));
    EXPECT_TRUE(log.empty()) << "nothing runs inside Schedule";

    EXPECT_EQ(scheduler.RunDue(), 1u);
    // Stops one millisecond short of "c". The entries for 100 show that the clock pauses at each
    // due time instead of jumping straight to 299.
    scheduler.AdvanceBy(0.299);
    EXPECT_EQ(log, std::vector<std::string>({"now@0", "a@100", "b@100"}));
    scheduler.AdvanceBy(0.001);
    EXPECT_EQ(log.back(), "c@300") << "each timer runs at its own due time";
}

TEST_F(MainThreadSchedulerTest, RunDueTakesOnlyWhatWasQueuedBeforeItAndAtMostTheCap) {
    scheduler.SetMaxItemsPerRun(2);
    for (int i = 0; i < 5; ++i) {
        scheduler.Schedule(Log(std::to_string(i)));
    }
    // The sixth item in the queue. With a cap of 2, three runs empty it, and the action queued by
    // this one is left for a fourth.
    scheduler.Schedule([this] { scheduler.Schedule(Log("queued by an action")); });
    EXPECT_EQ(scheduler.RunDue(), 2u);
    EXPECT_EQ(scheduler.RunDue(), 2u);
    EXPECT_EQ(scheduler.RunDue(), 2u);
    EXPECT_EQ(log.size(), 5u);
    EXPECT_EQ(scheduler.RunDue(), 1u) << "work queued during a run waits for the next one";
    EXPECT_EQ(log.back(), "queued by an action@0");
}

TEST_F(MainThreadSchedulerTest, DisposingCancelsAScheduledAction) {
    auto handle = scheduler.Schedule(milliseconds(10), Log("cancelled"));
    scheduler.Schedule(milliseconds(20), Log("kept"));
    handle.Dispose();
    scheduler.AdvanceBy(1.0);
    EXPECT_EQ(log, std::vector<std::string>({"kept@20"}));
}

TEST_F(MainThreadSchedulerTest, PeriodicTicksStayOnTheirGridAndALateRunSkipsMissedTicks) {
    auto handle = scheduler.SchedulePeriodic(milliseconds(50), milliseconds(100), Log("tick"));
    scheduler.AdvanceBy(0.3);
    EXPECT_EQ(log, std::vector<std::string>({"tick@50", "tick@150", "tick@250"}));

    // Moves from 300 to 1300 ms, past the ticks due at 350 to 1250. They collapse into one late
    // tick, logged at the current time, and the next is due at 1350, not 1400.
    clock.Advance(1.0);  // a long frame: the clock moved without anybody draining the queue
    EXPECT_EQ(scheduler.RunDue(), 1u);
    EXPECT_EQ(scheduler.RunDue(), 0u) << "missed ticks are not run in a burst";
    EXPECT_EQ(log.back(), "tick@1300");
    EXPECT_EQ(scheduler.NextDueTime(), milliseconds(1350)) << "the next tick stays on the 50 + 100k grid";
    handle.Dispose();
    scheduler.AdvanceBy(1.0);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_THROW(scheduler.SchedulePeriodic(milliseconds(0), milliseconds(0), [] {}), std::invalid_argument);
}

TEST_F(MainThreadSchedulerTest, ActionsPostedFromOtherThreadsRunOnTheDrainingThreadInTheirOrder) {
    constexpr int Threads = 4;
    constexpr int PerThread = 250;
    std::vector<std::vector<int>> seen(Threads);
    std::vector<std::thread::id> ranOn;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                // t and i are copied because the action runs after the loops have moved on. The
                // vectors need no lock, as the actions run only on the thread that calls RunDue.
                scheduler.Schedule([&, t, i] {
                    seen[t].push_back(i);
                    ranOn.push_back(std::this_thread::get_id());
                });
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_TRUE(ranOn.empty());
    // Expects all 1000 actions from one call, so the scheduler's default cap must not be lower
    // than that.
    EXPECT_EQ(scheduler.RunDue(), static_cast<std::size_t>(Threads * PerThread));
    for (int t = 0; t < Threads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(PerThread));
        EXPECT_TRUE(std::is_sorted(seen[t].begin(), seen[t].end())) << "thread " << t << " reordered";
    }
    EXPECT_EQ(std::count(ranOn.begin(), ranOn.end(), std::this_thread::get_id()), Threads * PerThread);
}

TEST(MainThreadSchedulerClockTest, AdvanceByNeedsAManualClock) {
    RealClock clock;
    MainThreadScheduler scheduler(clock);
    // Real time cannot be moved by hand, so the call is refused; a manual clock in turn refuses to
    // go backwards.
    EXPECT_THROW(scheduler.AdvanceBy(1.0), std::logic_error);
    ManualClock manual;
    EXPECT_THROW(manual.Advance(-1.0), std::invalid_argument);
}

TEST(WorkerSchedulerTest, RunsActionsOnItsOwnThreadInOrderAndAfterTheirDelay) {
    WorkerScheduler worker;
    std::vector<int> order;
    std::promise<std::thread::id> done;
    const auto start = worker.Now();
    Duration delayedAt{};
    worker.Schedule(milliseconds(50), [&] {
        delayedAt = worker.Now();
        order.push_back(3);
        // Fulfilled last, so that waiting on the future also guarantees that order and delayedAt
        // are written before the test reads them.
        done.set_value(std::this_thread::get_id());
    });
    // Queued after the delayed action but due earlier, so 1 and 2 must overtake 3.
    worker.Schedule([&] { order.push_back(1); });
    worker.Schedule([&] { order.push_back(2); });
    const auto thread = done.get_future().get();

    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(order, std::vector<int>({1, 2, 3}));
    EXPECT_GE(delayedAt - start, milliseconds(50));
}

}  // namespace
}  // namespace Whitmoor::Platform::Rx
