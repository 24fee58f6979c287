/*
 * Tests cold streams, the operators that transform and combine them, and how they end. Most tests
 * subscribe a Recorder to a chain, drive the source, and compare the recorded values, errors and
 * completions. Sources are either producers that send everything inside Subscribe, or Subjects
 * that the test feeds step by step when the order between two streams matters. Single-stream
 * operators and retry counts run as parameter tables, while timing uses a manual clock, so no test
 * waits for real time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Rx/MainThreadScheduler.h"
#include "Platform/Rx/ManualClock.h"
#include "Platform/Rx/Observable.h"
#include "Platform/Rx/Subject.h"
#include "Tests/Platform/Rx/Recorder.h"

namespace Whitmoor::Platform::Rx {
namespace {

using Testing::Recorder;

// Sends the values and the completion synchronously, inside Subscribe. The vector is captured by
// copy because the producer runs later, once per subscription. The loop does not look at whether
// the subscriber has had enough, so operators such as Take must ignore the surplus themselves.
Observable<int> FromValues(std::vector<int> values) {
    return Observable<int>::Create([values](const Subscriber<int>& down) {
        for (int v : values) {
            down.OnNext(v);
        }
        down.OnCompleted();
        return Disposable();
    });
}

TEST(ObservableTest, EachSubscriptionRunsTheProducerAnew) {
    int produced = 0;
    auto request = Observable<int>::Create([&produced](const Subscriber<int>& down) {
        down.OnNext(++produced);
        down.OnCompleted();
        return Disposable();
    });
    Recorder<int> first;
    Recorder<int> second;
    request.Subscribe(first.Observe());
    request.Subscribe(second.Observe());
    EXPECT_EQ(produced, 2);
    EXPECT_EQ(first.values, std::vector<int>({1}));
    EXPECT_EQ(second.values, std::vector<int>({2}));

    int built = 0;
    // Defer postpones even the building of the stream: its factory runs once per subscription, so
    // two subscriptions leave built at 2.
    auto deferred = Observable<int>::Defer([&built] { return Observable<int>::Return(++built); });
    EXPECT_EQ(built, 0) << "nothing is built before a subscription";
    deferred.Subscribe([](int) {});
    deferred.Subscribe([](int) {});
    EXPECT_EQ(built, 2);
}

// One row of the operator table: the operator under test as a function from stream to stream, and
// what must come out of it. With an error set, the expected values are those sent before the
// failure.
struct OperatorCase {
    std::string name;
    std::function<Observable<int>(Observable<int>)> apply;
    std::vector<int> expected;
    std::string error = "";  // empty: the stream completes
};

class OperatorTest : public testing::TestWithParam<OperatorCase> {};

TEST_P(OperatorTest, SendsTheExpectedValuesThenEnds) {
    const auto& c = GetParam();
    Recorder<int> recorder;
    // All rows share this input. The repeated 2 and the returning 1 are there to tell apart
    // operators that filter, stop early or compare neighbours.
    c.apply(FromValues({1, 2, 2, 3, 1, 4})).Subscribe(recorder.Observe());
    EXPECT_EQ(recorder.values, c.expected);
    if (c.error.empty()) {
        EXPECT_EQ(recorder.completions, 1);
        EXPECT_TRUE(recorder.errors.empty());
    } else {
        // A stream ends once, by completion or by error, so a failed one must not complete as
        // well.
        EXPECT_EQ(recorder.completions, 0);
        EXPECT_EQ(recorder.errors, std::vector<std::string>({c.error}));
    }
}

// Some rows follow from the input 1, 2, 2, 3, 1, 4 as follows. TakeWhile stops for good at 3, so
// the later 1 is not sent. DistinctUntilChanged drops only the second 2, as it compares
// neighbours; the later 1 stays. Merge sends 9 last because the first source finishes inside its
// own subscription. FirstOfNothing skips more than there is, and First turns an empty stream into
// an error, whereas Take(0) simply completes.
INSTANTIATE_TEST_SUITE_P(
    Operators, OperatorTest,
    testing::Values(
        OperatorCase{"Select",
                     [](auto s) { return s.Select([](int v) { return v * 10; }); },
                     {10, 20, 20, 30, 10, 40}},
        OperatorCase{
            "SelectChangesType",
            [](auto s) {
                // Goes from int to string and back. Every input has one digit, so each length is
                // 1.
                return s.Select([](int v) { return std::to_string(v); }).Select([](const std::string& t) {
                    return static_cast<int>(t.size());
                });
            },
            {1, 1, 1, 1, 1, 1}},
        OperatorCase{"Where", [](auto s) { return s.Where([](int v) { return v % 2 == 0; }); }, {2, 2, 4}},
        OperatorCase{"Take", [](auto s) { return s.Take(2); }, {1, 2}},
        OperatorCase{"TakeNone", [](auto s) { return s.Take(0); }, {}},
        OperatorCase{"TakeMoreThanThere", [](auto s) { return s.Take(10); }, {1, 2, 2, 3, 1, 4}},
        OperatorCase{"TakeWhile", [](auto s) { return s.TakeWhile([](int v) { return v < 3; }); }, {1, 2, 2}},
        OperatorCase{"First", [](auto s) { return s.First(); }, {1}},
        OperatorCase{"Skip", [](auto s) { return s.Skip(4); }, {1, 4}},
        OperatorCase{
            "DistinctUntilChanged", [](auto s) { return s.DistinctUntilChanged(); }, {1, 2, 3, 1, 4}},
        OperatorCase{
            "Merge", [](auto s) { return s.Merge(Observable<int>::Return(9)); }, {1, 2, 2, 3, 1, 4, 9}},
        OperatorCase{"SelectMany",
                     [](auto s) { return s.Take(2).SelectMany([](int v) {
                                      // Each inner stream finishes synchronously before the next
                                      // outer value arrives, which is why the pairs do not mix.
                                      return FromValues({v, -v});
                                  }); },
                     {1, -1, 2, -2}},
        OperatorCase{"SelectorThrows",
                     [](auto s) {
                         return s.Select([](int v) {
                             // An exception from the selector becomes the stream's error and does
                             // not escape Subscribe. The 1 and 4 after the 3 are not delivered.
                             if (v == 3) {
                                 throw std::runtime_error("no threes");
                             }
                             return v;
                         });
                     },
                     {1, 2, 2},
                     "no threes"},
        OperatorCase{"PredicateThrows",
                     [](auto s) {
                         return s.Where([](int v) -> bool {
                             if (v == 2) {
                                 throw std::runtime_error("no twos");
                             }
                             return true;
                         });
                     },
                     {1},
                     "no twos"},
        OperatorCase{"CatchGoesOnWithTheFallback",
                     [](auto s) {
                         // Take lets 1 through and completes, then the merged stream fails. Catch
                         // swaps in a stream holding the length of "lost", hence 1, 4.
                         return s.Take(1)
                             .Merge(Observable<int>::Throw(MakeError("lost")))
                             .Catch([](std::exception_ptr error) {
                                 return Observable<int>::Return(static_cast<int>(ErrorMessage(error).size()));
                             });
                     },
                     {1, 4}},
        OperatorCase{"FirstOfNothing",
                     [](auto s) { return s.Skip(100).First(); },
                     {},
                     "Sequence contains no elements"}),
    [](const testing::TestParamInfo<OperatorCase>& info) { return info.param.name; });

TEST(ObservableTest, EndingOrDisposingReleasesTheUpstreamSubscription) {
    Subject<int> subject;
    Recorder<int> taken;
    // No handle is kept: Take itself must leave the subject after its first value.
    subject.AsObservable().Take(1).Subscribe(taken.Observe());
    Recorder<int> disposed;
    auto handle = subject.AsObservable().Select([](int v) { return v; }).Subscribe(disposed.Observe());
    EXPECT_TRUE(subject.HasObservers());

    subject.OnNext(1);
    handle.Dispose();
    subject.OnNext(2);

    EXPECT_EQ(taken.values, std::vector<int>({1}));
    EXPECT_EQ(disposed.values, std::vector<int>({1}));
    EXPECT_FALSE(subject.HasObservers()) << "both subscriptions must have left the subject";
    EXPECT_EQ(disposed.completions, 0) << "disposing is not completion";
}

// One row of the retry table. The expected subscriptions are the smaller of attempts and
// failuresBeforeSuccess + 1: with 3 attempts and 1 failure the second succeeds, giving 2. A
// failure count of 100 is simply more than the attempts allowed.
struct RetryCase {
    std::string name;
    int attempts;  // 0: Retry() without end
    int failuresBeforeSuccess;
    int expectedSubscriptions;
    bool expectSuccess;
};

class RetryTest : public testing::TestWithParam<RetryCase> {};

TEST_P(RetryTest, SubscribesAtMostTheTotalNumberOfAttempts) {
    const auto& c = GetParam();
    int subscriptions = 0;
    // A request that fails at once (synchronously) until its failures are used up.
    auto request = Observable<int>::Defer([&] {
        // Retry subscribes again to the same stream, and Defer runs this factory each time, so the
        // counter is the number of the current attempt.
        ++subscriptions;
        if (subscriptions <= c.failuresBeforeSuccess) {
            return Observable<int>::Throw(MakeError("attempt " + std::to_string(subscriptions) + " failed"));
        }
        return Observable<int>::Return(42);
    });
    Recorder<int> recorder;
    (c.attempts == 0 ? request.Retry() : request.Retry(c.attempts)).Subscribe(recorder.Observe());

    EXPECT_EQ(subscriptions, c.expectedSubscriptions);
    if (c.expectSuccess) {
        EXPECT_EQ(recorder.values, std::vector<int>({42}));
        EXPECT_EQ(recorder.completions, 1);
    } else {
        // The message carries the attempt number, so this tells the last error from an earlier
        // one: three attempts must end with "attempt 3 failed".
        EXPECT_EQ(recorder.errors,
                  std::vector<std::string>({"attempt " + std::to_string(c.attempts) + " failed"}))
            << "the last attempt's error reaches the subscriber";
    }
}

INSTANTIATE_TEST_SUITE_P(Attempts, RetryTest,
                         testing::Values(RetryCase{"ThreeAllFail", 3, 100, 3, false},
                                         RetryCase{"ThreeSecondSucceeds", 3, 1, 2, true},
                                         RetryCase{"ThreeThirdSucceeds", 3, 2, 3, true},
                                         RetryCase{"OneIsNoRetry", 1, 100, 1, false},
                                         RetryCase{"FiveAllFail", 5, 100, 5, false},
                                         // Many synchronous failures must not grow the stack.
                                         RetryCase{"WithoutEndUntilSuccess", 0, 100000, 100001, true}),
                         [](const testing::TestParamInfo<RetryCase>& info) { return info.param.name; });

TEST(ObservableTest, RetryResubscribesAfterEachLateFailure) {
    ManualClock clock;
    MainThreadScheduler scheduler(clock);
    std::vector<double> subscribedAt;
    // A request answered with a failure one second after it is sent.
    auto request = Observable<int>::Defer([&] {
        // The attempts start at 0, 1 and 2 seconds, each when the previous one fails. The third
        // fails at 3 seconds and its error goes through, so the rest of the 10 seconds adds
        // nothing.
        subscribedAt.push_back(clock.NowSeconds());
        return Timer(std::chrono::seconds(1), scheduler).SelectMany([](std::int64_t) {
            return Observable<int>::Throw(MakeError("timed out"));
        });
    });
    Recorder<int> recorder;
    request.Retry(3).Subscribe(recorder.Observe());
    scheduler.AdvanceBy(10.0);
    EXPECT_EQ(subscribedAt, std::vector<double>({0.0, 1.0, 2.0}));
    EXPECT_EQ(recorder.errors, std::vector<std::string>({"timed out"}));
    // A count of zero is refused when Retry is called, without any subscription.
    EXPECT_THROW(request.Retry(0), std::invalid_argument);
}

TEST(ObservableTest, ZipPairsValuesByPosition) {
    Subject<int> numbers;
    Subject<std::string> letters;
    Recorder<std::pair<int, std::string>> recorder;
    numbers.AsObservable().Zip(letters.AsObservable()).Subscribe(recorder.Observe());

    // 1 and 2 wait in line until letters arrive: "a" takes 1, "b" takes 2, and 3 is left over when
    // numbers completes.
    numbers.OnNext(1);
    numbers.OnNext(2);
    letters.OnNext("a");
    numbers.OnNext(3);
    letters.OnNext("b");
    numbers.OnCompleted();
    EXPECT_EQ(recorder.completions, 0) << "3 still waits for its partner";
    letters.OnNext("c");

    using Pair = std::pair<int, std::string>;
    EXPECT_EQ(recorder.values, std::vector<Pair>({{1, "a"}, {2, "b"}, {3, "c"}}));
    EXPECT_EQ(recorder.completions, 1) << "nothing more can pair once the ended side is drained";
    EXPECT_FALSE(letters.HasObservers());
}

TEST(ObservableTest, ZipWithASelectorEndsAtOnceWhenAnEndedSideHasNothingWaiting) {
    Subject<int> left;
    Recorder<int> recorder;
    // Return has already ended with its 10 still waiting. The 5 uses it up, so no further pair is
    // possible and the result completes although left is still open.
    left.AsObservable()
        .Zip(Observable<int>::Return(10), [](int a, int b) { return a + b; })
        .Subscribe(recorder.Observe());
    left.OnNext(5);
    EXPECT_EQ(recorder.values, std::vector<int>({15}));
    EXPECT_EQ(recorder.completions, 1);
}

TEST(ObservableTest, MergeInterleavesAndEndsWithTheLastSourceOrTheFirstError) {
    Subject<int> a;
    Subject<int> b;
    Recorder<int> recorder;
    a.AsObservable().Merge(b.AsObservable()).Subscribe(recorder.Observe());
    a.OnNext(1);
    b.OnNext(2);
    // One source ending is not enough; b must still get its 3 through.
    a.OnCompleted();
    b.OnNext(3);
    EXPECT_EQ(recorder.completions, 0);
    b.OnCompleted();
    EXPECT_EQ(recorder.values, std::vector<int>({1, 2, 3}));
    EXPECT_EQ(recorder.completions, 1);

    Subject<int> c;
    Subject<int> d;
    Recorder<int> failed;
    c.AsObservable().Merge(d.AsObservable()).Subscribe(failed.Observe());
    c.OnError(MakeError("broken"));
    EXPECT_EQ(failed.errors, std::vector<std::string>({"broken"}));
    EXPECT_FALSE(d.HasObservers()) << "the other source is released with the merge";
}

TEST(ObservableTest, SelectManyEndsWhenTheOuterAndEveryInnerStreamHaveEnded) {
    Subject<int> outer;
    Subject<int> inner;
    Recorder<int> recorder;
    // The lambda holds a copy of inner, which shares its subscribers with the original used below.
    // Both outer values subscribe to it, so the single 2 comes out as 1 * 2 and 10 * 2.
    outer.AsObservable()
        .SelectMany([inner](int v) { return inner.AsObservable().Select([v](int w) { return v * w; }); })
        .Subscribe(recorder.Observe());
    outer.OnNext(1);
    outer.OnNext(10);
    inner.OnNext(2);
    outer.OnCompleted();
    // The outer stream is over but two inner ones are still running, so the result must stay open.
    EXPECT_EQ(recorder.completions, 0);
    inner.OnCompleted();
    EXPECT_EQ(recorder.values, std::vector<int>({2, 20}));
    EXPECT_EQ(recorder.completions, 1);
}

}  // namespace
}  // namespace Whitmoor::Platform::Rx
