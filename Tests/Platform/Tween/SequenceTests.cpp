/*
 * Plays sequences of tweens, pauses, callbacks and nested sequences through a runner and checks
 * the order and timing of what they do. A test builds the timeline first, calls Play, and then
 * feeds frame times to the runner, which moves whatever is playing. Tweens write their progress
 * into a shared map and callbacks append to a shared log, so the assertions read those two.
 * Building has to come before Play, because a started sequence refuses further steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Tween/Sequence.h"
#include "Platform/Tween/TweenRunner.h"
#include "Platform/Tween/ValueTween.h"

namespace Whitmoor::Platform::Tween {
namespace {

class SequenceTest : public testing::Test {
protected:
    TweenRunner runner;
    std::map<std::string, float> values;  // a key is absent until its tween has started
    std::vector<std::string> log;

    // A linear tween of values[name] from 0 to 1.
    std::shared_ptr<Tweenable> Track(const std::string& name, float duration) {
        // Running linearly from 0 to 1, the stored value is simply the fraction of the duration
        // played. The setter copies the name because it is called long after Track has returned.
        return ValueTween<float>::FromTo(
                   0, 1, [this, name](float v) { values[name] = v; }, duration)
            ->SetEase(Ease::Linear);
    }
    std::function<void()> Note(const std::string& entry) {
        return [this, entry] { log.push_back(entry); };
    }
    // Steps of 0.25 and 0.5 add up exactly in binary, so such frames land right on a step's time;
    // steps of 0.1 and 0.3 do not.
    void Frames(int count, double deltaTime) {
        for (int i = 0; i < count; ++i) {
            runner.Update(deltaTime);
        }
    }
};

TEST_F(SequenceTest, AppendJoinInsertAndIntervalsPlaceStepsOnTheTimeline) {
    auto sequence = Sequence::Create(runner);
    // Append starts at the current end, Join at the start of the step appended last, and Insert at
    // an absolute time. Neither b nor d reaches past the end, so only the appended steps count: 1
    // + 0.5 + 1 + 1 = 3.5.
    sequence
        ->Append(Track("a", 1))           // 0 .. 1
        .Join(Track("b", 0.5f))           // 0 .. 0.5, with a
        .AppendInterval(0.5f)             // pause 1 .. 1.5
        .Append(Track("c", 1))            // 1.5 .. 2.5
        .Insert(0.25f, Track("d", 0.5f))  // 0.25 .. 0.75
        .AppendInterval(1)                // pause 2.5 .. 3.5
        .Join(Track("e", 0.5f));          // joins the pause: 2.5 .. 3
    EXPECT_DOUBLE_EQ(sequence->Length(), 3.5);

    sequence->Play();
    Frames(2, 0.25);  // t = 0.5
    // At 0.5, a is halfway, b has just finished and d has played 0.25 of its 0.5 seconds.
    EXPECT_FLOAT_EQ(values["a"], 0.5f);
    EXPECT_FLOAT_EQ(values["b"], 1.0f);
    EXPECT_FLOAT_EQ(values["d"], 0.5f);
    // Asks with contains because values["c"] would insert a zero and make the tween look started.
    EXPECT_FALSE(values.contains("c"));
    Frames(4, 0.25);  // t = 1.5
    EXPECT_FLOAT_EQ(values["c"], 0.0f);
    Frames(3, 0.25);  // t = 2.25
    EXPECT_FLOAT_EQ(values["c"], 0.75f);
    EXPECT_FALSE(values.contains("e"));
    Frames(2, 0.25);  // t = 2.75
    EXPECT_FLOAT_EQ(values["e"], 0.5f);
    EXPECT_FALSE(sequence->IsComplete());
    Frames(3, 0.25);  // t = 3.5
    EXPECT_TRUE(sequence->IsComplete());
}

TEST_F(SequenceTest, CallbacksRunInTimeOrderAndSameTimesInTheOrderAdded) {
    auto sequence = Sequence::Create(runner);
    // Callbacks are added out of time order on purpose, and b and c share time 1 to show that ties
    // keep the order of adding. At time 1 the two-second move is at 0.5, which to_string prints
    // with six decimals.
    sequence->Append(Track("move", 2))
        .InsertCallback(1, Note("b at 1"))
        .InsertCallback(0.5f, Note("a at 0.5"))
        .InsertCallback(1, [this] { log.push_back("c at 1 sees move at " + std::to_string(values["move"])); })
        .AppendCallback(Note("d at the end"))
        .InsertCallback(0, Note("start"))
        .OnComplete(Note("complete"));

    sequence->Play();
    EXPECT_EQ(log, std::vector<std::string>({"start"})) << "what sits at 0 runs inside Play";
    // The frame runs well past the two-second end, so the sequence has to stop at each callback's
    // time and bring the tweens there before calling it.
    runner.Update(5.0);  // one long frame spans every callback
    EXPECT_EQ(log, std::vector<std::string>({"start", "a at 0.5", "b at 1", "c at 1 sees move at 0.500000",
                                             "d at the end", "complete"}))
        << "a callback sees the tweens as they are at its own time";
}

TEST_F(SequenceTest, AStepThatBeginsWithACallbackReadsWhatTheCallbackSet) {
    // Starts at 0, the tween's own end value: if the tween read its start before the callback ran,
    // the height would never leave 0. Read afterwards, it falls from 15 to 0 and is at 7.5
    // halfway.
    float height = 0;
    auto sequence = Sequence::Create(runner);
    sequence->AppendCallback([&height] { height = 15; })
        .Append(ValueTween<float>::To([&height] { return height; }, [&height](float v) { height = v; }, 0.0f,
                                      1.0f)
                    ->SetEase(Ease::Linear));
    sequence->Play();
    runner.Update(0.5);
    EXPECT_FLOAT_EQ(height, 7.5f) << "the fall starts from where the callback put it";
}

TEST_F(SequenceTest, CallbacksRunOnTheFrameThatReachesTheirTime) {
    auto sequence = Sequence::Create(runner);
    sequence->AppendInterval(1).AppendCallback(Note("at 1")).AppendInterval(1);
    sequence->Play();
    Frames(3, 0.3);  // 0.9
    EXPECT_TRUE(log.empty());
    Frames(1, 0.1);  // 1.0 as a sum of frames, a hair short in floating point
    // Reaching a time needs a small tolerance; an exact comparison would leave this callback to
    // the following frame.
    EXPECT_EQ(log.size(), 1u);

    auto looping = Sequence::Create(runner);
    looping->AppendCallback(Note("round starts")).AppendInterval(0.3f).SetLoops(2);
    looping->Play();
    Frames(3, 0.1);  // the second round starts at 0.3 = 0.1 + 0.1 + 0.1
    // The interval is a float, 0.3f, which is slightly more than 0.3, so three frames of 0.1 fall
    // about 0.00000001 short of it. Counting by name leaves out the "at 1" entry still in the log.
    EXPECT_EQ(std::count(log.begin(), log.end(), "round starts"), 2);
}

TEST_F(SequenceTest, ASequenceWithNoLengthCompletesInsidePlay) {
    auto empty = Sequence::Create(runner);
    empty->OnComplete(Note("empty complete"));
    empty->Play();
    auto callbacksOnly = Sequence::Create(runner);
    callbacksOnly->AppendCallback(Note("first"))
        .AppendCallback(Note("second"))
        .OnComplete(Note("callbacks complete"));
    // Play alone has to run both callbacks and then the completion, since no Update follows. The
    // count of 0 below shows that neither sequence stays with the runner.
    callbacksOnly->Play();
    EXPECT_EQ(log, std::vector<std::string>({"empty complete", "first", "second", "callbacks complete"}));
    EXPECT_TRUE(empty->IsComplete());
    EXPECT_EQ(runner.PlayingCount(), 0u);
}

TEST_F(SequenceTest, LoopsRestartFromTheBeginningAndCompleteAfterTheLastRound) {
    auto sequence = Sequence::Create(runner);
    // One round lasts 2 seconds, with step at 0 and step2 at 1. Times 2 and 4 both end a round and
    // start the next, so step must run there exactly once.
    sequence->AppendCallback(Note("step")).AppendInterval(1).AppendCallback(Note("step2")).AppendInterval(1);
    sequence->SetLoops(3).OnComplete(Note("complete"));
    sequence->Play();
    Frames(11, 0.5);  // 5.5 s: rounds start at 0, 2 and 4
    EXPECT_EQ(log, std::vector<std::string>({"step", "step2", "step", "step2", "step", "step2"}));
    // Reaches 6.0, the end of the third round: completion comes last, with no step of a fourth
    // round after it.
    Frames(1, 0.5);
    EXPECT_EQ(log.back(), "complete");
    EXPECT_DOUBLE_EQ(sequence->Elapsed(), 6.0);

    log.clear();
    auto forever = Sequence::Create(runner);
    forever->Append(Track("float", 1)).AppendCallback(Note("round")).SetLoops(Sequence::Forever);
    forever->Play();
    // A hundred rounds of one second fit in, each logging once at its end. The remaining 0.25
    // belongs to round 101, where the tween has started over from 0.
    runner.Update(100.25);  // one huge frame still plays every round in order
    EXPECT_EQ(log.size(), 100u);
    EXPECT_FLOAT_EQ(values["float"], 0.25f);
    EXPECT_TRUE(forever->IsPlaying());
}

TEST_F(SequenceTest, PauseHoldsTheTimelineAndPlayResumesIt) {
    auto sequence = Sequence::Create(runner);
    sequence->Append(Track("a", 2));
    sequence->Play();
    Frames(1, 0.5);
    sequence->Pause();
    // Two more seconds would finish the tween if the pause did not hold. It stays at 0.5 / 2 =
    // 0.25, and one more half second after resuming gives 1 / 2 = 0.5.
    Frames(4, 0.5);
    EXPECT_FLOAT_EQ(values["a"], 0.25f);
    sequence->Play();
    Frames(1, 0.5);
    EXPECT_FLOAT_EQ(values["a"], 0.5f);
}

TEST_F(SequenceTest, KillStopsAtOnceAndReportsTheEndThroughOnKill) {
    auto sequence = Sequence::Create(runner);
    sequence->AppendCallback(Note("start"))
        .Append(Track("a", 1))
        .AppendCallback([&] {
            log.push_back("kills itself");
            sequence->Kill();
        })
        .AppendCallback(Note("never"))
        .Append(Track("b", 1))
        .OnComplete(Note("complete"))
        .OnKill(Note("killed"));
    sequence->Play();
    // Ten seconds would cover every step, so the kill at time 1 has to break off the rest of the
    // same frame: "never" and b do not run, and OnKill is reported in place of OnComplete.
    runner.Update(10);
    EXPECT_EQ(log, std::vector<std::string>({"start", "kills itself", "killed"}));
    EXPECT_FALSE(values.contains("b"));
    EXPECT_TRUE(sequence->IsKilled());
    sequence->Play();
    sequence->Kill();
    EXPECT_EQ(log.size(), 3u) << "a killed sequence neither plays again nor reports twice";
    EXPECT_EQ(runner.PlayingCount(), 0u);
}

TEST_F(SequenceTest, NestedSequencesKeepTheirTimingAndCallbackOrderInsideTheirParent) {
    auto card = Sequence::Create(runner);
    card->AppendCallback(Note("card shown")).Append(Track("rise", 1)).AppendCallback(Note("card up"));
    auto hop = Sequence::Create(runner);
    hop->Append(Track("hop", 0.25f))
        .AppendCallback(Note("hop"))
        .SetLoops(2);  // hops at 0.25 and 0.5 of its own time

    auto parent = Sequence::Create(runner);
    // In the parent's time the card speaks at 0.5 and 1.5, and the hop at 0.75 and 1.0, so the
    // parent's own callback at 0.8 falls between the two hops. At 1.5 the card's last callback
    // comes before the parent's, which was added later. The joined hop ends at 1.0 and does not
    // lengthen the parent.
    parent->AppendInterval(0.5f)
        .Append(card)  // 0.5 .. 1.5
        .Join(hop)     // 0.5 .. 1.0
        .InsertCallback(0.8f, Note("parent at 0.8"))
        .AppendCallback(Note("parent end"));
    EXPECT_DOUBLE_EQ(parent->Length(), 1.5);
    parent->Play();
    runner.Update(3);
    EXPECT_EQ(log, std::vector<std::string>(
                       {"card shown", "hop", "parent at 0.8", "hop", "card up", "parent end"}));
    EXPECT_FLOAT_EQ(values["rise"], 1);
}

TEST_F(SequenceTest, ASequenceStartedByAnotherDuringAFrameMovesFromTheNextFrame) {
    auto second = Sequence::Create(runner);
    second->Append(Track("second", 1));
    auto first = Sequence::Create(runner);
    // Play is called here from inside the runner's Update, so the runner has to cope with a
    // newcomer while it is moving the others. The newcomer gets no share of the current frame and
    // stands at 0 until the next.
    first->AppendInterval(0.5f).AppendCallback([second] { second->Play(); });
    first->Play();
    runner.Update(0.5);
    EXPECT_FLOAT_EQ(values["second"], 0.0f);
    runner.Update(0.25);
    EXPECT_FLOAT_EQ(values["second"], 0.25f);
}

TEST_F(SequenceTest, MisuseIsRefused) {
    auto started = Sequence::Create(runner);
    started->Append(Track("a", 1));
    started->Play();
    EXPECT_THROW(started->Append(Track("b", 1)), std::logic_error) << "a started sequence is fixed";
    EXPECT_THROW(Sequence::Create(runner)->Append(started), std::logic_error);

    // An endless child has no end at which its parent could go on or complete, so it cannot be
    // nested.
    auto forever = Sequence::Create(runner);
    forever->AppendInterval(1).SetLoops(Sequence::Forever);
    EXPECT_THROW(Sequence::Create(runner)->Append(forever), std::logic_error);

    auto tween = Track("c", 1);
    // The first parent is not kept in a variable, yet the second Append must still be refused.
    Sequence::Create(runner)->Append(tween);
    EXPECT_THROW(Sequence::Create(runner)->Append(tween), std::logic_error) << "an item plays in one place";

    auto child = Sequence::Create(runner);
    Sequence::Create(runner)->Append(child);
    EXPECT_THROW(child->Play(), std::logic_error) << "a nested sequence plays with its parent";
}

}  // namespace
}  // namespace Whitmoor::Platform::Tween
