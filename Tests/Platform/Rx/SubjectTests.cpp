#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Rx/BehaviorSubject.h"
#include "Platform/Rx/Subject.h"
#include "Tests/Platform/Rx/Recorder.h"

namespace Whitmoor::Platform::Rx {
namespace {

using Testing::Recorder;

TEST(SubjectTest, ALateSubscriberHearsOnlyLaterValuesAndAnEndedSubjectEndsItAtOnce) {
    Subject<int> subject;
    Recorder<int> early;
    subject.Subscribe(early.Observe());
    subject.OnNext(1);
    Recorder<int> late;
    subject.Subscribe(late.Observe());
    subject.OnNext(2);
    subject.OnCompleted();
    subject.OnNext(3);

    EXPECT_EQ(early.values, std::vector<int>({1, 2}));
    EXPECT_EQ(late.values, std::vector<int>({2}));
    EXPECT_EQ(early.completions, 1);
    Recorder<int> afterEnd;
    subject.Subscribe(afterEnd.Observe());
    EXPECT_EQ(afterEnd.completions, 1);

    Subject<int> failed;
    failed.OnError(MakeError("gone"));
    Recorder<int> afterError;
    failed.Subscribe(afterError.Observe());
    EXPECT_EQ(afterError.errors, std::vector<std::string>({"gone"}));
}

TEST(BehaviorSubjectTest, ReplaysTheCurrentValueToEachNewSubscriber) {
    BehaviorSubject<std::string> subject("first");
    Recorder<std::string> a;
    subject.Subscribe(a.Observe());
    subject.OnNext("second");
    Recorder<std::string> b;
    subject.Subscribe(b.Observe());
    subject.OnNext("third");

    EXPECT_EQ(a.values, std::vector<std::string>({"first", "second", "third"}));
    EXPECT_EQ(b.values, std::vector<std::string>({"second", "third"}));
    EXPECT_EQ(subject.Value(), "third");

    subject.OnCompleted();
    subject.OnNext("ignored");
    Recorder<std::string> afterEnd;
    subject.Subscribe(afterEnd.Observe());
    EXPECT_TRUE(afterEnd.values.empty()) << "an ended subject replays nothing";
    EXPECT_EQ(afterEnd.completions, 1);
    EXPECT_EQ(subject.Value(), "third");
}

TEST(BehaviorSubjectTest, ASubscriberMayPublishAndSubscribeFromItsOwnCallback) {
    BehaviorSubject<int> subject(0);
    std::vector<int> seen;
    Recorder<int> nested;
    subject.Subscribe([&](int v) {
        seen.push_back(v);
        if (v == 1) {
            subject.OnNext(2);
            subject.Subscribe(nested.Observe());
        }
    });
    subject.OnNext(1);
    EXPECT_EQ(seen, std::vector<int>({0, 1, 2}));
    EXPECT_EQ(nested.values, std::vector<int>({2}));
}

TEST(SubjectTest, PublicationsFromManyThreadsReachAnObserverOneAtATimeAndInEachThreadsOrder) {
    constexpr int Threads = 4;
    constexpr int PerThread = 2000;
    Subject<std::pair<int, int>> subject;
    std::atomic<bool> inside{false};
    std::atomic<int> overlaps{0};
    std::vector<int> lastOfThread(Threads, -1);
    int outOfOrder = 0;
    int received = 0;
    subject.Subscribe([&](const std::pair<int, int>& value) {
        if (inside.exchange(true)) {
            ++overlaps;
        }
        outOfOrder += value.second <= lastOfThread[value.first] ? 1 : 0;
        lastOfThread[value.first] = value.second;
        ++received;
        inside = false;
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&subject, t] {
            for (int i = 0; i < PerThread; ++i) {
                subject.OnNext({t, i});
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(received, Threads * PerThread);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(outOfOrder, 0);
}

TEST(BehaviorSubjectTest, SubscribingWhileAnotherThreadPublishesMissesAndReordersNothing) {
    constexpr int Count = 20000;
    BehaviorSubject<int> subject(0);
    std::thread publisher([&subject] {
        for (int i = 1; i <= Count; ++i) {
            subject.OnNext(i);
        }
    });
    std::vector<int> seen;
    // Subscribes somewhere in the middle of the run; what it hears must be gap-free from there.
    auto handle = subject.Subscribe([&seen](int v) { seen.push_back(v); });
    publisher.join();
    handle.Dispose();

    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), Count);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        ASSERT_EQ(seen[i], seen[i - 1] + 1) << "gap or reorder after value " << seen[i - 1];
    }
}

}  // namespace
}  // namespace Whitmoor::Platform::Rx
