/*
 * Checks the audio mixer without a sound card by choosing SDL's audio driver through the
 * environment. The dummy driver proves that the clips load with sensible lengths; a driver that
 * does not exist proves that playback state still advances while muted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Engine/Assets/AssetPaths.h"
#include "Platform/Engine/Audio/AudioMixer.h"
#include "Tests/Platform/Engine/HeadlessApp.h"

namespace Whitmoor::Platform::Engine {
namespace {

// The sixteen clips the sound manager plays, in its order.
const std::vector<std::string> ClipNames{
    "bgmTitle", "bgmMatchLowTempo", "bgmMatchUpTempo", "bgmWind",    "seBlood",  "seFootstep1", "seFootstep2",
    "seTyping", "seHorrorPiano",    "seFallDown",      "seYourTurn", "seImpact", "seGage",      "seWin",
    "seLose",   "seRankUp"};

TEST(AudioTest, EveryClipOfTheGameIsBuiltAndPlays) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The variable is set before the app exists, as SDL reads it when audio is initialised. Its
    // overwrite flag of 1 replaces what an earlier test in the process left there.
    Testing::HeadlessApp app({320, 180}, true);
    AudioMixer& audio = app.App().Audio();
    ASSERT_FALSE(audio.IsMuted()) << "the dummy driver opens";
    for (const auto& name : ClipNames) {
        const auto clip = audio.Clip(name);
        // A clip is returned even if its sound did not load, so the chunk inside it is what has to
        // be checked.
        EXPECT_NE(clip->chunk, nullptr) << name << " did not load";
        EXPECT_GT(clip->seconds, 0.04) << name;
        EXPECT_LT(clip->seconds, 30.0) << name;
    }
    EXPECT_GT(audio.Clip("bgmTitle")->seconds, 8.0) << "music loops are long enough to loop";
    EXPECT_LT(audio.Clip("seGage")->seconds, 0.1) << "a gauge tick fits ten times in a second";
}

TEST(AudioTest, WithoutADeviceEverythingCarriesOnMuted) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Testing::HeadlessApp app({320, 180}, true);
    AudioMixer& audio = app.App().Audio();
    EXPECT_TRUE(audio.IsMuted());
    std::vector<std::string> started;
    // Records each started effect by name, which is how one-shots can be observed with no sound.
    audio.Effects().Started.Subscribe([&](const std::string& name) { started.push_back(name); });

    AudioOutput& music = audio.Music();
    music.SetLoop(true);
    music.SetClip(audio.Clip("bgmWind"));
    music.SetVolume(0.4f);
    music.Play();
    EXPECT_TRUE(music.IsPlaying());
    music.Pause();
    EXPECT_FALSE(music.IsPlaying());
    music.UnPause();
    app.Frames(120);
    EXPECT_TRUE(music.IsPlaying()) << "a loop plays on";
    EXPECT_FLOAT_EQ(music.Volume(), 0.4f);

    audio.Effects().PlayOneShot(audio.Clip("seGage"));
    audio.Effects().PlayOneShot(audio.Clip("seGage"));
    // An unknown name still gives a clip that can be played, so a missing sound does not stop the
    // caller.
    audio.Effects().PlayOneShot(audio.Clip("seNoSuchClip"));
    // Starts are announced in order and not merged: seGage appears twice, and so does the unknown
    // clip once.
    EXPECT_EQ(started, (std::vector<std::string>{"seGage", "seGage", "seNoSuchClip"}));

    AudioOutput& effects = audio.Effects();
    effects.SetClip(audio.Clip("seImpact"));
    effects.Play();
    // No loop was set on this output, so 180 frames must outlast the clip.
    app.Frames(60 * 3);
    EXPECT_FALSE(effects.IsPlaying()) << "a clip that does not loop ends after its length";
}

}  // namespace
}  // namespace Whitmoor::Platform::Engine
