/*
 * Runs a count-down timer on a hand-moved clock and compares the values it publishes and the
 * moment it completes. The scheduler's AdvanceBy moves time and runs the ticks that fall due,
 * while the clock's Advance lets time pass with no tick run. After a start the first tick repeats
 * the current value and the others follow 0.1 s apart. The first tick to find less than zero left
 * completes the timer instead of publishing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Platform/Rx/MainThreadScheduler.h"
#include "Platform/Rx/ManualClock.h"
#include "Scripts/Common/Util/CountDownTimer.h"

namespace Whitmoor::Scripts::Common::Util {
namespace {

using Platform::Rx::MainThreadScheduler;
using Platform::Rx::ManualClock;

class CountDownTimerTest : public testing::Test {
protected:
    ManualClock clock;
    // Built on the clock, which therefore has to be declared before it.
    MainThreadScheduler scheduler{clock};
    std::vector<float> published;
    std::vector<double> completedAt;
    Platform::Rx::Disposable subscription;

    void Watch(CountDownTimer& timer) {
        subscription = timer.TimeLeft().Subscribe([this](float v) { published.push_back(v); },
                                                  [this] { completedAt.push_back(clock.NowSeconds()); });
    }
    void TearDown() override { subscription.Dispose(); }
};

TEST_F(CountDownTimerTest, LeftAloneItFallsByATenthEveryTickAndCompletesOnceWhenUsedUp) {
    CountDownTimer timer(15, scheduler);
    Watch(timer);
    EXPECT_EQ(published, std::vector<float>({15})) << "the limit is the first value, before any counting";
    scheduler.AdvanceBy(5.0);
    EXPECT_EQ(published.size(), 1u) << "construction does not start the count-down";

    const double start = clock.NowSeconds();
    timer.StartCountingDown();
    scheduler.AdvanceBy(30.0);

    ASSERT_EQ(published.size(), 1u + 151u) << "ticks at 0, 0.1, ..., 15.0 s";
    // Starts at 2 because the first two values are both 15: one from subscribing, one from the
    // tick at 0 s.
    for (std::size_t i = 2; i < published.size(); ++i) {
        ASSERT_NEAR(published[i - 1] - published[i], 0.1f, 1e-4) << "tick " << i;
    }
    EXPECT_GE(published.back(), 0.0f);
    EXPECT_LT(published.back(), 0.1f);
    ASSERT_EQ(completedAt.size(), 1u);
    // The tick at 15.0 s finds about zero left and still publishes it; the one at 15.1 s finds
    // about -0.1 and completes.
    EXPECT_NEAR(completedAt[0] - start, 15.1, 1e-9) << "the first tick past the limit completes it";
    EXPECT_EQ(scheduler.PendingCount(), 0u) << "the tick subscription is stopped";
    EXPECT_TRUE(timer.IsCompleted());
}

TEST_F(CountDownTimerTest, AStoppedTimerResumesFromWhereItStopped) {
    CountDownTimer timer(15, scheduler);
    Watch(timer);
    timer.StartCountingDown();
    scheduler.AdvanceBy(8.7);
    timer.StopCountingDown();
    // The ticks up to 8.7 s have used 8.7 of the 15 s, which leaves 6.3.
    EXPECT_NEAR(timer.CurrentTimeLeft(), 6.3f, 1e-4);
    const auto countBefore = published.size();
    scheduler.AdvanceBy(100.0);
    EXPECT_EQ(published.size(), countBefore) << "a stopped timer publishes nothing and does not complete";
    EXPECT_TRUE(completedAt.empty());

    const double restart = clock.NowSeconds();
    timer.StartCountingDown();
    scheduler.AdvanceBy(0.0);
    EXPECT_NEAR(published.back(), 6.3f, 1e-4) << "counts on from 6.3 s, not from the limit";
    scheduler.AdvanceBy(10.0);
    ASSERT_EQ(completedAt.size(), 1u);
    // It takes 6.3 s to reach zero and one more tick of 0.1 s to pass it.
    EXPECT_NEAR(completedAt[0] - restart, 6.4, 1e-4);
}

TEST_F(CountDownTimerTest, ResetThenStartCountsFromTheFullLimitAgain) {
    CountDownTimer timer(10, scheduler);
    Watch(timer);
    timer.StartCountingDown();
    scheduler.AdvanceBy(4.0);
    // Reset publishes the full limit within the call and stops the count, so a new start is
    // needed.
    timer.Reset();
    EXPECT_FLOAT_EQ(published.back(), 10.0f);
    EXPECT_FALSE(timer.IsCounting());
    const double restart = clock.NowSeconds();
    timer.StartCountingDown();
    scheduler.AdvanceBy(20.0);
    ASSERT_EQ(completedAt.size(), 1u);
    EXPECT_NEAR(completedAt[0] - restart, 10.1, 1e-6);
}

TEST_F(CountDownTimerTest, RestartingARunningTimerGoesOnWithoutAGapOrACompletion) {
    CountDownTimer timer(15, scheduler);
    Watch(timer);
    const double start = clock.NowSeconds();
    timer.StartCountingDown();
    scheduler.AdvanceBy(2.05);  // last tick at 2.0 s
    const float before = published.back();
    timer.StartCountingDown();
    EXPECT_TRUE(completedAt.empty());
    scheduler.AdvanceBy(0.0);
    EXPECT_NEAR(published.back(), before, 1e-4) << "restarts from the current value";
    scheduler.AdvanceBy(30.0);
    ASSERT_EQ(completedAt.size(), 1u);
    // The last tick before the restart had used 2.0 s, so 13.0 s remain and completion comes 13.1
    // s after the restart, at 15.15 s. The 0.05 s between that tick and the restart are not
    // counted.
    EXPECT_NEAR(completedAt[0] - start, 2.05 + 13.1, 1e-4) << "the restart kept the time already used";
}

TEST_F(CountDownTimerTest, LateTicksFindTheTimeUsedUpInsteadOfStretchingIt) {
    CountDownTimer timer(15, scheduler);
    Watch(timer);
    timer.StartCountingDown();
    scheduler.RunDue();
    // Only the clock moves, so the next tick finds 15 - 20 = -5 s left and completes. A timer that
    // counted its ticks instead of measuring time would have 14.9 s left here.
    clock.Advance(20.0);  // the app was in the background: no ticks ran
    scheduler.RunDue();
    EXPECT_EQ(published, std::vector<float>({15, 15})) << "the negative remainder is never published";
    EXPECT_EQ(completedAt.size(), 1u);
}

TEST_F(CountDownTimerTest, ACompletedTimerPublishesNothingMore) {
    CountDownTimer timer(1, scheduler);
    Watch(timer);
    timer.StartCountingDown();
    scheduler.AdvanceBy(5.0);
    ASSERT_EQ(completedAt.size(), 1u);
    const auto count = published.size();
    // Completion is final: neither the value of a reset nor a tick of a new start may reach the
    // subscriber, and no tick may stay pending.
    timer.Reset();
    timer.StartCountingDown();
    scheduler.AdvanceBy(5.0);
    EXPECT_EQ(published.size(), count);
    EXPECT_EQ(completedAt.size(), 1u);
    EXPECT_EQ(scheduler.PendingCount(), 0u);
}

TEST_F(CountDownTimerTest, DestroyingARunningTimerStopsItsTicks) {
    {
        // The inner scope destroys the timer after 1 s of 15 while the fixture's subscription
        // lives on. That subscriber must then get no further value, and no completion either.
        CountDownTimer timer(15, scheduler);
        Watch(timer);
        timer.StartCountingDown();
        scheduler.AdvanceBy(1.0);
    }
    const auto count = published.size();
    scheduler.AdvanceBy(30.0);
    EXPECT_EQ(published.size(), count);
    EXPECT_TRUE(completedAt.empty());
}

}  // namespace
}  // namespace Whitmoor::Scripts::Common::Util
