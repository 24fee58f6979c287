/*
 * Tests the two hot sources: a subject that passes on only later values, and one that also replays
 * its current value to a new subscriber. The first tests fix what late subscribers hear and what
 * remains after the end. The others cover reentrant calls and threads: deliveries must not overlap
 * or lose order, a subscription made during publishing must have no gap, and two subjects that
 * feed each other must not deadlock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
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
    // Sent after completion, so neither recorder may show a 3.
    subject.OnNext(3);

    EXPECT_EQ(early.values, std::vector<int>({1, 2}));
    EXPECT_EQ(late.values, std::vector<int>({2}));
    EXPECT_EQ(early.completions, 1);
    Recorder<int> afterEnd;
    subject.Subscribe(afterEnd.Observe());
    EXPECT_EQ(afterEnd.completions, 1);

    // A subject that failed hands its error, not a completion, to whoever subscribes afterwards.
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
    // Value still answers after the end, and the ignored publication has not changed it.
    EXPECT_EQ(subject.Value(), "third");
}

TEST(BehaviorSubjectTest, ASubscriberMayPublishAndSubscribeFromItsOwnCallback) {
    BehaviorSubject<int> subject(0);
    std::vector<int> seen;
    Recorder<int> nested;
    subject.Subscribe([&](int v) {
        seen.push_back(v);
        if (v == 1) {
            // Publishes while the subject is still delivering 1. The current value is already 2
            // when nested subscribes, and nested must hear it exactly once, not both as a replay
            // and as a delivery.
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
    // Starts at -1 so that index 0 counts as in order. These plain variables have no lock: they
    // rely on the very rule under test, that the observer is called by one thread at a time.
    std::vector<int> lastOfThread(Threads, -1);
    int outOfOrder = 0;
    int received = 0;
    subject.Subscribe([&](const std::pair<int, int>& value) {
        // exchange returns the old value, so true means another call was still inside the
        // observer.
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
    // Read after the joins, so each delivery must have finished by the time the publishers have
    // returned.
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
    // Joining before the disposal lets the subscription hear the whole run, and makes seen
    // readable without a lock.
    publisher.join();
    handle.Dispose();

    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), Count);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        ASSERT_EQ(seen[i], seen[i - 1] + 1) << "gap or reorder after value " << seen[i - 1];
    }
}

// Each subject's observer publishes into the other subject. Both threads are held inside their
// first observer call until the other is inside too, so each publishes into the subject the other
// is delivering at that moment: with a lock held while observers run, that is a deadlock.
constexpr int Hops = 200;

TEST(SubjectTest, TwoThreadsPublishingIntoEachOthersSubjectsFinish) {
    struct Shared {
        Subject<int> first;
        Subject<int> second;
        std::latch bothInside{2};
        std::atomic<int> heardFirst{0};
        std::atomic<int> heardSecond{0};
    };
    auto shared = std::make_shared<Shared>();
    // The observer refers to Shared by plain reference. A shared_ptr stored in it would make
    // Shared own itself through its subjects and never be freed; the threads below hold the owning
    // pointers.
    const auto relay = [](Shared& s, Subject<int>& into, std::atomic<int>& heard) {
        return [&s, &into, &heard](int hopsLeft) {
            // Only the first call on each subject sees 0 and waits, so the latch is reached
            // exactly twice and later hops pass freely.
            if (heard++ == 0) {
                s.bothInside.arrive_and_wait();
            }
            if (hopsLeft > 0) {
                into.OnNext(hopsLeft - 1);
            }
        };
    };
    shared->first.Subscribe(relay(*shared, shared->second, shared->heardFirst));
    shared->second.Subscribe(relay(*shared, shared->first, shared->heardSecond));

    // Detached, so that a deadlock fails this test instead of hanging the program.
    std::promise<void> firstDone;
    std::promise<void> secondDone;
    auto first = firstDone.get_future();
    auto second = secondDone.get_future();
    // The thread owns a share of the state, so a failed assertion can leave the test while the
    // thread still runs. The lambda is mutable because set_value changes the promise it holds.
    std::thread([shared, done = std::move(firstDone)]() mutable {
        shared->first.OnNext(Hops);
        done.set_value();
    }).detach();
    std::thread([shared, done = std::move(secondDone)]() mutable {
        shared->second.OnNext(Hops);
        done.set_value();
    }).detach();
    ASSERT_EQ(first.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "deadlocked";
    ASSERT_EQ(second.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "deadlocked";
    // Every hop of both chains was delivered: Hops + 1 values start on each side and alternate.
    EXPECT_EQ(shared->heardFirst + shared->heardSecond, 2 * (Hops + 1));
}

}  // namespace
}  // namespace Whitmoor::Platform::Rx
