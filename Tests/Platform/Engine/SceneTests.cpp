/*
 * Checks how long scenes, nodes, subscriptions and tween sequences live. Scenes are registered as
 * builder functions; a load request takes effect in the next frame, when the old scene's objects
 * are released and the builder fills the new one. Probe writes its life-cycle calls to a log so
 * that their order can be compared. The other tests cover singletons that outlive their scene,
 * delayed destruction, and an animation queue whose running sequence is killed by a scene change.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Scene/PersistentSingleton.h"
#include "Platform/Engine/Scene/SceneManager.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Tweens.h"
#include "Platform/Rx/Subject.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/Util/AnimationQueue.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Platform::Engine {
namespace {

using Testing::HeadlessApp;

// Counts its frames and its release.
class Probe : public Node {
public:
    // The log is held by reference and is written to even during release, so it must outlive the
    // node.
    Probe(std::string name, std::vector<std::string>& log) : Node(std::move(name)), _log(log) {}
    int updates = 0;

protected:
    void Awake() override { _log.push_back(Name() + " awake"); }
    void Start() override { _log.push_back(Name() + " start"); }
    void Update(double) override { ++updates; }
    void OnDestroy() override { _log.push_back(Name() + " destroyed"); }

private:
    std::vector<std::string>& _log;
};

// The least a persistent singleton needs: the class passes itself to the base, which keeps the
// instance for that type.
class Sound : public PersistentSingleton<Sound> {
public:
    explicit Sound(std::string name) : PersistentSingleton(std::move(name)) {}
};

TEST(SceneLoading, ReplacesTheSceneAtTheNextFrameAndReleasesItsObjects) {
    // Declared before the app: its shutdown still releases objects that report here.
    std::vector<std::string> log;
    std::vector<std::string> loaded;
    Rx::Subject<int> events;
    int heard = 0;
    HeadlessApp app;
    auto& scenes = app.App().Scenes();
    scenes.SceneLoaded.Subscribe([&](const std::string& name) { loaded.push_back(name); });
    scenes.Register("TitleScene", [&](Scene& scene) {
        auto& probe = scene.AddRoot<Probe>("Title", log);
        // The node owns the subscription, so releasing the node ends it. Without this, the event
        // sent after the scene change would still be counted.
        probe.Own(events.AsObservable().Subscribe([&](int) { ++heard; }));
    });
    scenes.Register("MatchScene", [&](Scene& scene) { scene.AddRoot<Probe>("Match", log); });

    // This only records the request. The current scene stays usable until the frame ends the wait,
    // so a caller may ask for a load from inside that scene.
    scenes.LoadScene("TitleScene");
    EXPECT_EQ(scenes.Current()->Name(), "Test") << "nothing changes before the next frame";
    app.Frames();
    EXPECT_EQ(scenes.Current()->Name(), "TitleScene");
    ASSERT_NE(scenes.Find("Title"), nullptr);
    events.OnNext(1);
    EXPECT_EQ(heard, 1);

    scenes.LoadScene("MatchScene");
    app.Frames();
    EXPECT_EQ(scenes.Find("Title"), nullptr);
    ASSERT_NE(scenes.Find("Match"), nullptr);
    events.OnNext(2);
    EXPECT_EQ(heard, 1) << "the released object's subscription was disposed";
    EXPECT_EQ(loaded, (std::vector<std::string>{"TitleScene", "MatchScene"}));
    // The old scene's object is released before the new one wakes, so the two never overlap.
    EXPECT_EQ(log, (std::vector<std::string>{"Title awake", "Title start", "Title destroyed", "Match awake",
                                             "Match start"}));
    // An unknown name is refused at the call, where the caller can see it, and not in the next
    // frame.
    EXPECT_THROW(scenes.LoadScene("NoSuchScene"), std::invalid_argument);
}

TEST(SceneLoading, PersistentSingletonsSurviveAndDuplicatesRemoveThemselves) {
    // Collects what the builders made. The second entry removes itself from its scene, so it is
    // counted but must not be followed.
    std::vector<Sound*> made;
    HeadlessApp app;
    auto& scenes = app.App().Scenes();
    scenes.Register("A", [&](Scene& scene) { made.push_back(&scene.AddRoot<Sound>("SoundManager")); });
    scenes.Register("B", [&](Scene& scene) { made.push_back(&scene.AddRoot<Sound>("SoundManager")); });
    scenes.LoadScene("A");
    app.Frames();
    ASSERT_EQ(made.size(), 1u);
    Sound* first = made[0];
    EXPECT_EQ(Sound::Instance(), first);
    EXPECT_TRUE(first->IsPersistent());

    scenes.LoadScene("B");
    app.Frames();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(Sound::Instance(), first) << "the first one is still the instance";
    EXPECT_FALSE(first->IsDestroyed());
    EXPECT_EQ(scenes.Find("SoundManager"), first) << "only the first can be found";
    // Zero also shows that the surviving instance is not listed among the new scene's roots,
    // although Find still reaches it.
    EXPECT_EQ(scenes.Current()->Roots().size(), 0u) << "the copy removed itself from the new scene";
}

TEST(SceneLoading, DestroyWaitsForTheEndOfTheFrame) {
    std::vector<std::string> log;
    HeadlessApp app;
    auto& probe = app.Root().AddChild<Probe>("Probe", log);
    app.Frames();
    // Marks the node at once, but leaves it in the tree and findable until the frame finishes, so
    // code still working with it in the same frame does not lose it.
    probe.Destroy();
    EXPECT_TRUE(probe.IsDestroyed());
    EXPECT_EQ(log.back(), "Probe start") << "not released yet";
    EXPECT_NE(app.Root().Find("Probe"), nullptr);
    app.Frames();
    EXPECT_EQ(log.back(), "Probe destroyed");
    EXPECT_EQ(app.Root().Find("Probe"), nullptr);
}

// A scene left in the middle of a queued presentation kills its sequences; the animation queue
// hears the end and plays the next one instead of waiting for ever.
TEST(SceneLoading, ASceneLoadKillsItsSequencesAndTheAnimationQueueMovesOn) {
    // Declared before the app so that it outlives it: the app's scenes hold sequences whose end
    // the queue listens for.
    Scripts::Common::Util::AnimationQueue queue;
    bool nextPlayed = false;
    HeadlessApp app;
    auto& scenes = app.App().Scenes();
    // Set by the builder and valid while that scene is loaded; it must not be used after the
    // change to TitleScene.
    Image* image = nullptr;
    scenes.Register("MatchScene", [&](Scene& scene) {
        auto& canvas = scene.AddRoot<Canvas>("Canvas");
        image = &canvas.AddChild<Image>("Newspaper");
        auto sequence = Tween::Sequence::Create(app.App().Tweens());
        // Ten seconds is much longer than the 30 frames run below, so the fade is still under way
        // when the scene is left.
        sequence->Append(Tweens::Fade(*image, 0.0f, 10.0f));
        // Owning the sequence ties it to the image. This is what kills it when the scene is
        // released, and so what lets the queue go on.
        image->Own(sequence);
        queue.AddToQueue(sequence);
    });
    scenes.Register("TitleScene", [](Scene&) {});
    scenes.LoadScene("MatchScene");
    app.Frames();
    auto next = Tween::Sequence::Create(app.App().Tweens());
    // The callback comes first, so the flag is set as soon as the sequence starts, while the
    // interval after it keeps the queue busy a little longer.
    next->AppendCallback([&] { nextPlayed = true; });
    next->AppendInterval(0.1f);
    queue.AddToQueue(next);
    app.Frames(30);
    EXPECT_TRUE(queue.IsPlayingQueue());
    EXPECT_FALSE(nextPlayed) << "the first presentation is still playing";
    EXPECT_LT(image->Opacity(), 1.0f);

    scenes.LoadScene("TitleScene");
    app.Frames();
    EXPECT_TRUE(nextPlayed) << "the queue moved on when the scene's sequence was killed";
    // Enough frames for the 0.1 second interval to run out, after which the queue has nothing left
    // to play.
    app.Frames(10);
    EXPECT_FALSE(queue.IsPlayingQueue());
}

}  // namespace
}  // namespace Whitmoor::Platform::Engine
