/*
 * Checks that sequences handed to one queue play strictly one after another, the next starting in
 * the same step in which the current one completes or is killed. The fixture drives time by hand:
 * Frames moves the clock and updates the runner, and the presentations write their start and end
 * times to a log. A subscriber records the queue's playing signal, so a test can compare what ran
 * with what was announced.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Tween/Sequence.h"
#include "Platform/Tween/TweenRunner.h"
#include "Scripts/Common/Util/AnimationQueue.h"

namespace Whitmoor::Scripts::Common::Util {
namespace {

using Platform::Tween::Sequence;
using Platform::Tween::TweenRunner;

class AnimationQueueTest : public testing::Test {
protected:
    TweenRunner runner;
    AnimationQueue queue;
    std::vector<std::string> log;
    std::vector<bool> playing;
    Platform::Rx::Disposable subscription;
    double now = 0;

    void SetUp() override {
        // The signal sends true for each sequence that gets its turn, not only on the change from
        // idle, and false once nothing is left: three sequences give true, true, true, false.
        subscription = queue.IsPlayingQueueSubject().Subscribe([this](bool p) { playing.push_back(p); });
    }
    void TearDown() override { subscription.Dispose(); }

    // A presentation that notes when it starts and ends, `length` seconds apart.
    std::shared_ptr<Sequence> Presentation(const std::string& name, float length) {
        auto sequence = Sequence::Create(runner);
        // The name is copied into both callbacks because they can run long after this call has
        // returned.
        sequence->AppendCallback([this, name] { log.push_back(name + " starts at " + Time()); })
            .AppendInterval(length)
            .AppendCallback([this, name] { log.push_back(name + " ends at " + Time()); });
        return sequence;
    }
    // The tests step by 0.25 or 0.5 s, which a double holds exactly, so the cast to whole
    // milliseconds loses nothing.
    std::string Time() const { return std::to_string(static_cast<int>(now * 1000)) + "ms"; }
    void Frames(int count, double deltaTime) {
        for (int i = 0; i < count; ++i) {
            // The clock moves first, so a callback run by the update sees the time at the end of
            // the frame.
            now += deltaTime;
            runner.Update(deltaTime);
        }
    }
};

TEST_F(AnimationQueueTest, SequencesQueuedInOneFramePlayOneAfterAnotherInOrder) {
    queue.AddToQueue(Presentation("a", 1));
    queue.AddToQueue(Presentation("b", 1));
    queue.AddToQueue(Presentation("c", 0.5f));
    // The first sequence started inside AddToQueue and no longer counts as waiting.
    EXPECT_EQ(queue.WaitingCount(), 2u);
    Frames(12, 0.25);

    EXPECT_EQ(log, std::vector<std::string>({"a starts at 0ms", "a ends at 1000ms", "b starts at 1000ms",
                                             "b ends at 2000ms", "c starts at 2000ms", "c ends at 2500ms"}));
    EXPECT_EQ(playing, std::vector<bool>({true, true, true, false}));
    EXPECT_FALSE(queue.IsPlayingQueue());
}

TEST_F(AnimationQueueTest, ASequenceQueuedWhileAnotherPlaysWaitsForItsEnd) {
    queue.AddToQueue(Presentation("first", 2));
    Frames(3, 0.5);  // 1.5 s into the first
    auto second = Presentation("second", 1);
    queue.AddToQueue(second);
    EXPECT_FALSE(second->IsPlaying()) << "held paused until its turn";
    Frames(1, 0.5);
    EXPECT_EQ(log.back(), "second starts at 2000ms");
    Frames(2, 0.5);
    EXPECT_EQ(playing, std::vector<bool>({true, true, false}));
}

TEST_F(AnimationQueueTest, AnEmptySequenceOnAnIdleQueuePassesAtOnce) {
    auto empty = Sequence::Create(runner);
    queue.AddToQueue(empty);
    EXPECT_EQ(playing, std::vector<bool>({true, false})) << "no frame is needed";
    EXPECT_TRUE(empty->IsComplete());

    auto callbacksOnly = Sequence::Create(runner);
    callbacksOnly->AppendCallback([this] { log.push_back("after everything queued so far"); });
    // The first callback of "busy" runs inside AddToQueue, so the log has one line before any
    // frame. The callback-only sequence must wait behind it although it takes no time itself.
    queue.AddToQueue(Presentation("busy", 1));
    queue.AddToQueue(callbacksOnly);
    EXPECT_TRUE(log.size() == 1u && log[0] == "busy starts at 0ms");
    Frames(4, 0.25);
    EXPECT_EQ(log.back(), "after everything queued so far");
}

TEST_F(AnimationQueueTest, QueuingReplacesTheSequencesOwnCompletionCallback) {
    auto sequence = Presentation("a", 1);
    // Set before queuing, this callback is overwritten by the queue's own, so its line must not
    // appear in the log.
    sequence->OnComplete([this] { log.push_back("own completion"); });
    queue.AddToQueue(sequence);
    Frames(4, 0.25);
    EXPECT_EQ(log.back(), "a ends at 1000ms");
    EXPECT_EQ(playing.back(), false);
}

TEST_F(AnimationQueueTest, KillingThePlayingSequenceReleasesTheQueueAtOnce) {
    auto doomed = Presentation("doomed", 10);
    queue.AddToQueue(doomed);
    queue.AddToQueue(Presentation("next", 1));
    Frames(2, 0.5);
    // Kill starts the next sequence before it returns, 1 s into the 10 s of the doomed one, whose
    // end callback is not run.
    doomed->Kill();  // its scene was unloaded
    EXPECT_EQ(log.back(), "next starts at 1000ms") << "a kill counts as completion";
    Frames(2, 0.5);
    EXPECT_EQ(log, std::vector<std::string>(
                       {"doomed starts at 0ms", "next starts at 1000ms", "next ends at 2000ms"}));
    EXPECT_EQ(playing, std::vector<bool>({true, true, false}));
}

TEST_F(AnimationQueueTest, ASequenceKilledWhileWaitingNeverPlays) {
    queue.AddToQueue(Presentation("first", 1));
    auto dropped = Presentation("dropped", 1);
    queue.AddToQueue(dropped);
    queue.AddToQueue(Presentation("last", 1));
    // The kill takes the sequence out of the waiting ones at once, from two to one, and no true is
    // announced for it later.
    dropped->Kill();
    EXPECT_EQ(queue.WaitingCount(), 1u);
    Frames(8, 0.25);
    EXPECT_EQ(log, std::vector<std::string>({"first starts at 0ms", "first ends at 1000ms",
                                             "last starts at 1000ms", "last ends at 2000ms"}));
    EXPECT_EQ(playing, std::vector<bool>({true, true, false}));
}

TEST_F(AnimationQueueTest, ASequenceKilledByItsOwnCallbackReleasesTheQueue) {
    auto selfKilling = Sequence::Create(runner);
    // Capturing by reference keeps the sequence from owning itself through its callback; the local
    // pointer outlives the frames run here. Without the release, the trailing 5 s would hold the
    // queue until 5.5 s.
    selfKilling->AppendInterval(0.5f)
        .AppendCallback([&selfKilling] { selfKilling->Kill(); })
        .AppendInterval(5);
    queue.AddToQueue(selfKilling);
    queue.AddToQueue(Presentation("after", 1));
    Frames(2, 0.25);
    EXPECT_EQ(log, std::vector<std::string>({"after starts at 500ms"}));
}

TEST_F(AnimationQueueTest, WorkQueuedFromACallbackOrASubscriberIsOrderedBehind) {
    auto presenter = Sequence::Create(runner);
    presenter->AppendCallback([this] {
        // A command whose result arrives at once and queues the next presentation.
        queue.AddToQueue(Presentation("result", 1));
        // Logged before the result starts: the presenter is still the current sequence, so the one
        // queued inside its callback waits until its 1 s interval is over.
        log.push_back("command sent");
    });
    presenter->AppendInterval(1);
    bool followedUp = false;
    auto followUp = queue.IsPlayingQueueSubject().Subscribe([this, &followedUp](bool p) {
        // Only the first false queues more work. Without the flag, the end of that work would
        // queue it again, without end.
        if (!p && !followedUp) {
            followedUp = true;
            queue.AddToQueue(Presentation("on idle", 0));
        }
    });
    queue.AddToQueue(presenter);
    Frames(8, 0.25);
    followUp.Dispose();
    EXPECT_EQ(log,
              std::vector<std::string>({"command sent", "result starts at 1000ms", "result ends at 2000ms",
                                        "on idle starts at 2000ms", "on idle ends at 2000ms"}));
    EXPECT_EQ(playing, std::vector<bool>({true, true, false, true, false}));
}

TEST_F(AnimationQueueTest, AThousandSequencesThatEndAtOnceDrainInOneStep) {
    queue.AddToQueue(Presentation("gate", 1));
    for (int i = 0; i < 1000; ++i) {
        queue.AddToQueue(Sequence::Create(runner));
    }
    Frames(4, 0.25);
    EXPECT_EQ(queue.WaitingCount(), 0u);
    // One true for the gate, one for each of the 1000 empty sequences and a single false at the
    // end make 1002.
    EXPECT_EQ(playing.size(), 1002u);
    EXPECT_EQ(playing.back(), false);
}

TEST(AnimationQueueInstanceTest, OneQueueServesTheWholeProcess) {
    EXPECT_EQ(&AnimationQueue::Instance(), &AnimationQueue::Instance());
}

}  // namespace
}  // namespace Whitmoor::Scripts::Common::Util
