/*
 * Exercises the time-shifting and thread-hopping operators against a clock that the tests move by
 * hand, so nothing sleeps and the expected times are exact. A test subscribes first, then drives
 * the scheduler with AdvanceBy, which moves time on, or RunDue, which delivers queued work, and
 * finally compares what arrived with what was expected. The fixture's clock serves both the
 * scheduler and the recorded stamps, so a value's stamp is the time the scheduler had reached when
 * it delivered that value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Rx/MainThreadScheduler.h"
#include "Platform/Rx/ManualClock.h"
#include "Platform/Rx/Observable.h"
#include "Platform/Rx/Subject.h"
#include "Tests/Platform/Rx/Recorder.h"

namespace Whitmoor::Platform::Rx {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Testing::Recorder;

class TimeOperatorTest : public testing::Test {
protected:
    // Must stay above the scheduler: members are built in declaration order, and the scheduler is
    // constructed from this clock.
    ManualClock clock;
    MainThreadScheduler scheduler{clock};

    // Records each value with the clock time it arrived at, in whole milliseconds.
    template <class T>
    std::function<void(const T&)> Stamp(std::vector<std::pair<long long, T>>& into) {
        // The callback keeps references to the fixture and to the caller's vector, so that vector
        // has to outlive the subscription.
        return [this, &into](const T& value) {
            into.emplace_back(std::chrono::duration_cast<milliseconds>(clock.Now()).count(), value);
        };
    }
};

TEST_F(TimeOperatorTest, TimerTicksOnceAtItsDueTimeThenCompletes) {
    Recorder<std::int64_t> recorder;
    Timer(seconds(2), scheduler).Subscribe(recorder.Observe());
    // Stops one millisecond short of the due time; the next advance of 0.001 lands on it, so the
    // boundary is checked from both sides.
    scheduler.AdvanceBy(1.999);
    EXPECT_TRUE(recorder.values.empty());
    scheduler.AdvanceBy(0.001);
    EXPECT_EQ(recorder.values, std::vector<std::int64_t>({0}));
    EXPECT_EQ(recorder.completions, 1);
}

TEST_F(TimeOperatorTest, IntervalTicksEveryPeriodUntilDisposed) {
    std::vector<std::pair<long long, std::int64_t>> ticks;
    auto handle = Interval(seconds(2), scheduler).Subscribe(Stamp<std::int64_t>(ticks));
    // A single advance spans five periods, yet each tick is stamped with its own due time instead
    // of 10000. The clock therefore has to step to each due item while AdvanceBy runs, and the
    // tick due exactly at the end is included.
    scheduler.AdvanceBy(10.0);
    handle.Dispose();
    // Another ten seconds would add ticks 5 to 9 if disposal had not stopped the interval.
    scheduler.AdvanceBy(10.0);
    using Tick = std::pair<long long, std::int64_t>;
    EXPECT_EQ(ticks, std::vector<Tick>({{2000, 0}, {4000, 1}, {6000, 2}, {8000, 3}, {10000, 4}}));
    EXPECT_EQ(scheduler.PendingCount(), 0u) << "a disposed interval leaves nothing behind";
}

TEST_F(TimeOperatorTest, RepeatingTimerWithNoDelayTicksAtTheNextRunThenEveryPeriod) {
    std::vector<std::pair<long long, std::int64_t>> ticks;
    auto handle =
        Timer(Duration::zero(), milliseconds(100), scheduler).Take(3).Subscribe(Stamp<std::int64_t>(ticks));
    EXPECT_TRUE(ticks.empty()) << "the first tick waits for the scheduler to run";
    // One second has room for eleven ticks, at 0, 100 and so on up to 1000, so it is Take that
    // ends the list at three. The first is stamped 0 because it is already due when the run
    // begins.
    scheduler.AdvanceBy(1.0);
    using Tick = std::pair<long long, std::int64_t>;
    EXPECT_EQ(ticks, std::vector<Tick>({{0, 0}, {100, 1}, {200, 2}}));
    EXPECT_EQ(scheduler.PendingCount(), 0u) << "Take(3) cancels the timer";
}

TEST_F(TimeOperatorTest, DelayShiftsValuesAndCompletionButNotAnError) {
    Subject<int> subject;
    std::vector<std::pair<long long, int>> values;
    // No clock time here is negative, so -1 would show that completion never came.
    long long completedAtMs = -1;
    subject.AsObservable().Delay(milliseconds(500), scheduler).Subscribe(Stamp<int>(values), [&] {
        // Dividing one duration by another gives a plain number, here the count of milliseconds.
        completedAtMs = clock.Now() / milliseconds(1);
    });
    subject.OnNext(1);
    // Value 1, sent at 0, is due at 500. Value 2 and the completion are both sent at 200 and fall
    // due together at 700, where the value has to go first.
    scheduler.AdvanceBy(0.2);
    subject.OnNext(2);
    subject.OnCompleted();
    scheduler.AdvanceBy(2.0);
    using Value = std::pair<long long, int>;
    EXPECT_EQ(values, std::vector<Value>({{500, 1}, {700, 2}}));
    EXPECT_EQ(completedAtMs, 700) << "completion arrives after the last delayed value";

    Subject<int> failing;
    Recorder<int> failed;
    failing.AsObservable().Delay(milliseconds(500), scheduler).Subscribe(failed.Observe());
    failing.OnNext(3);
    failing.OnError(MakeError("down"));
    // No time passes here, so the error has to arrive without the 500 ms delay while value 3 is
    // still waiting.
    scheduler.RunDue();
    EXPECT_EQ(failed.errors, std::vector<std::string>({"down"}));
    scheduler.AdvanceBy(1.0);
    EXPECT_TRUE(failed.values.empty()) << "an error drops the values still waiting";
}

// Arrival times double as the values sent, so passedMs tells both which values got through and
// when they were sent.
struct ThrottleCase {
    std::string name;
    std::vector<int> arrivalsMs;
    int windowMs;
    std::vector<int> passedMs;
};

// Adds the parameter to the existing fixture through WithParamInterface; TestWithParam would bring
// in a second testing::Test base.
class ThrottleFirstTest : public TimeOperatorTest, public testing::WithParamInterface<ThrottleCase> {};

// In the first case, 0 opens a window up to 1000, so 500 and 999 are dropped. 1000 lies on the
// edge, passes and opens the next window, which drops 1500 but not 2100. In the second case 900 is
// dropped without restarting the window; if it did restart it, 1800 would come only 900 ms later
// and be dropped too.
TEST_P(ThrottleFirstTest, LetsTheFirstValueOfEachWindowThrough) {
    const auto& c = GetParam();
    Subject<int> taps;
    std::vector<int> passed;
    taps.AsObservable().ThrottleFirst(milliseconds(c.windowMs), scheduler).Subscribe([&passed](int at) {
        passed.push_back(at);
    });
    for (int at : c.arrivalsMs) {
        // Everything is scheduled while the clock is still at 0, so each delay is also the
        // absolute arrival time. The loop variable is captured by value because the callback runs
        // after the loop has ended.
        scheduler.Schedule(milliseconds(at), [&taps, at] { taps.OnNext(at); });
    }
    scheduler.AdvanceBy(60.0);
    EXPECT_EQ(passed, c.passedMs);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ThrottleFirstTest,
    testing::Values(
        ThrottleCase{
            "ValuesInsideTheWindowAreDropped", {0, 500, 999, 1000, 1500, 2100}, 1000, {0, 1000, 2100}},
        ThrottleCase{"TheWindowStartsAtTheLastValueSentNotTheLastSeen", {0, 900, 1800}, 1000, {0, 1800}},
        ThrottleCase{"SpacedValuesAllPass", {0, 1200, 2400}, 1000, {0, 1200, 2400}},
        ThrottleCase{"ABurstKeepsItsFirst", {5000, 5000, 5000}, 1000, {5000}},
        ThrottleCase{"ZeroWindowPassesEverything", {0, 0, 10}, 0, {0, 0, 10}}),
    [](const testing::TestParamInfo<ThrottleCase>& info) { return info.param.name; });

TEST_F(TimeOperatorTest, ObserveOnMovesValuesFromAnotherThreadToTheDrainingThreadInOrder) {
    Subject<int> fromBackend;
    std::vector<int> values;
    std::vector<std::thread::id> threads;
    int completions = 0;
    fromBackend.AsObservable().ObserveOn(scheduler).Subscribe(
        [&](int v) {
            values.push_back(v);
            threads.push_back(std::this_thread::get_id());
        },
        [&] { ++completions; });
    std::thread network([&fromBackend] {
        for (int i = 0; i < 100; ++i) {
            fromBackend.OnNext(i);
        }
        fromBackend.OnCompleted();
    });
    // Joining first means all hundred values and the completion have been sent before the check
    // below, and that no other thread is running while the vectors are read.
    network.join();
    EXPECT_TRUE(values.empty()) << "nothing is delivered until the main thread drains its queue";

    scheduler.RunDue();
    // An empty list also counts as sorted, so the size is checked first and a mismatch ends the
    // test.
    ASSERT_EQ(values.size(), 100u);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(std::count(threads.begin(), threads.end(), std::this_thread::get_id()), 100);
    EXPECT_EQ(completions, 1);
}

TEST_F(TimeOperatorTest, ObserveOnDeliversNothingAfterDisposal) {
    Subject<int> subject;
    std::vector<int> values;
    auto handle = subject.AsObservable().ObserveOn(scheduler).Subscribe([&](int v) { values.push_back(v); });
    subject.OnNext(1);
    // Value 1 is already queued at this point, so disposal has to hold back a delivery in flight
    // as well as later values.
    handle.Dispose();
    scheduler.RunDue();
    EXPECT_TRUE(values.empty());
}

TEST_F(TimeOperatorTest, SubscribeOnSubscribesFromTheScheduler) {
    int subscriptions = 0;
    // The body runs once per subscription, which lets the counter show when the source is really
    // subscribed to. It has nothing to release, hence the empty Disposable.
    auto source = Observable<int>::Create([&](const Subscriber<int>& down) {
        ++subscriptions;
        down.OnNext(7);
        return Disposable();
    });
    std::vector<int> values;
    auto handle = source.SubscribeOn(scheduler).Subscribe([&](int v) { values.push_back(v); });
    EXPECT_EQ(subscriptions, 0);
    scheduler.RunDue();
    EXPECT_EQ(subscriptions, 1);
    EXPECT_EQ(values, std::vector<int>({7}));

    // A second subscription to the same source; the count stays at 1 only if its queued subscribe
    // step is dropped.
    auto cancelled = source.SubscribeOn(scheduler).Subscribe([](int) {});
    cancelled.Dispose();
    scheduler.RunDue();
    EXPECT_EQ(subscriptions, 1) << "disposed before the scheduler got to it";
    handle.Dispose();
}

}  // namespace
}  // namespace Whitmoor::Platform::Rx
