#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Engine/Audio/AudioOutput.h"
#include "Platform/Engine/Preferences/PreferenceStore.h"
#include "Platform/Engine/Scene/Scene.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/Shell/SoundManager.h"
#include "Scripts/Common/Shell/UserPreferences.h"
#include "Scripts/Common/WhitmoorException.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Scripts::Common::Shell {
namespace {

using Platform::Engine::Scene;
using Platform::Engine::Testing::HeadlessApp;

class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() {
        _app.App().Preferences().SetFloat("BGM", 0.3);
        _app.App().Scenes().Register("Second",
                                     [](Scene& scene) { scene.AddRoot<SoundManager>("SecondSound"); });
        _sound = &_app.App().Scenes().Current()->AddRoot<SoundManager>();
        _app.Frames();
    }

    // Frames until the music has stopped fading, at most `limit`.
    int FramesUntilFadesEnd(int limit = 200) {
        int frames = 0;
        while ((_sound->IsFadingIn() || _sound->IsFadingOut()) && frames < limit) {
            _app.Frames();
            ++frames;
        }
        return frames;
    }

    HeadlessApp _app;
    SoundManager* _sound = nullptr;
};

TEST_F(SoundManagerTest, StartsWithTheStoredVolumesAndLoopingMusic) {
    EXPECT_FLOAT_EQ(_sound->Music().Volume(), 0.3f);
    EXPECT_FLOAT_EQ(_sound->Effects().Volume(), 0.5f);
    EXPECT_TRUE(_sound->Music().Loop());
    EXPECT_FALSE(_sound->CurrentBGM().has_value());
}

TEST_F(SoundManagerTest, ASecondManagerFromALaterSceneDestroysItselfAndTheFirstPlaysOn) {
    _sound->PlayBGM(BGMType::Title);
    _app.App().Scenes().LoadScene("Second");
    _app.Frames(2);
    EXPECT_EQ(SoundManager::Instance(), _sound);
    EXPECT_EQ(_app.App().Scenes().Find("SecondSound"), nullptr);
    EXPECT_TRUE(_sound->Music().IsPlaying());
    EXPECT_EQ(_sound->Music().Clip()->name, "bgmTitle");
}

TEST_F(SoundManagerTest, FadingOutToTheNextMusicEndsAtTheStoredVolume) {
    _sound->PlayBGM(BGMType::MatchLowTempo);
    _sound->FadeOutAndPlayNextBGM(BGMType::Wind);
    const int frames = FramesUntilFadesEnd();
    EXPECT_NEAR(frames, 30, 1) << "0.01 a frame from 0.3";
    EXPECT_EQ(_sound->CurrentBGM(), BGMType::Wind);
    EXPECT_EQ(_sound->Music().Clip()->name, "bgmWind");
    EXPECT_TRUE(_sound->Music().IsPlaying());
    EXPECT_FLOAT_EQ(_sound->Music().Volume(), 0.3f);
}

TEST_F(SoundManagerTest, FadingOutEndsInSilenceWithTheVolumeRestored) {
    _sound->PlayBGM(BGMType::Title);
    _sound->FadeOutBGM();
    FramesUntilFadesEnd();
    EXPECT_FALSE(_sound->Music().IsPlaying());
    EXPECT_FLOAT_EQ(_sound->Music().Volume(), 0.3f) << "a later PlayBGM is heard at the stored volume";
    _sound->PlayBGM(BGMType::Title);
    EXPECT_TRUE(_sound->Music().IsPlaying());
}

TEST_F(SoundManagerTest, FadingInRisesFromSilenceToTheStoredVolume) {
    _sound->FadeInBGM(BGMType::MatchUpTempo);
    EXPECT_EQ(_sound->Music().Volume(), 0.0f);
    EXPECT_TRUE(_sound->Music().IsPlaying());
    const int frames = FramesUntilFadesEnd();
    EXPECT_NEAR(frames, 30, 1);
    EXPECT_FLOAT_EQ(_sound->Music().Volume(), 0.3f);
}

TEST_F(SoundManagerTest, UnknownTypesAreProgrammingErrors) {
    struct Case {
        std::function<void()> call;
        const char* message;
    };
    for (const Case& c : {Case{[&] { _sound->PlayBGM(BGMType::None); }, "Should define BGMType"},
                          Case{[&] { _sound->PlayBGM(static_cast<BGMType>(42)); }, "Should define BGMType"},
                          Case{[&] { _sound->PlaySE(static_cast<SEType>(42)); }, "Should define SEType"}}) {
        try {
            c.call();
            ADD_FAILURE() << "expected " << c.message;
        } catch (const WhitmoorException& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(SoundManagerTest, EffectsOverlapAndTheGaugeTicksTenTimesOnlyWhenRun) {
    std::vector<std::pair<std::string, double>> started;
    _sound->Effects().Started.Subscribe(
        [&](const std::string& clip) { started.emplace_back(clip, _app.App().Context().time); });
    _sound->PlaySE(SEType::Blood);
    _sound->PlaySE(SEType::Impact);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].first, "seImpact");
    started.clear();

    auto gauge = _sound->PlayGageSE();
    _app.Frames(30);
    EXPECT_TRUE(started.empty()) << "the gauge waits for its caller";
    auto owner = Platform::Tween::Sequence::Create(*_app.App().Context().tweens);
    owner->Join(gauge);
    owner->Play();
    _app.Frames(90);
    ASSERT_EQ(started.size(), 10u);
    for (std::size_t i = 0; i < started.size(); ++i) {
        EXPECT_EQ(started[i].first, "seGage");
        EXPECT_NEAR(started[i].second - started[0].second, 0.1 * static_cast<double>(i), 1.0 / 60.0 + 1e-9);
    }
}

TEST_F(SoundManagerTest, TheFootstepLoopAlternatesEverySecondWhilePlaying) {
    std::vector<std::string> started;
    _sound->Effects().Started.Subscribe([&](const std::string& clip) { started.push_back(clip); });
    _app.Frames(60);
    EXPECT_TRUE(started.empty()) << "made paused";
    _sound->PlayFootstepSE();
    _app.Frames(150);
    EXPECT_EQ(started, (std::vector<std::string>{"seFootstep1", "seFootstep2", "seFootstep1"}));
    _sound->PauseFootstepSE();
    _app.Frames(120);
    EXPECT_EQ(started.size(), 3u);
}

}  // namespace
}  // namespace Whitmoor::Scripts::Common::Shell
