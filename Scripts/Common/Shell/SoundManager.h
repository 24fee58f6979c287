#pragma once
// The game's sound player, one for the process: music on one output (looping, with fades looked
// at once per frame, 0.01 of volume per frame), effects on the other (overlapping one-shots), the
// footstep loop, and the gauge ticks of the rank-point gauge. Volumes start from the stored
// preferences. Main thread only.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Engine/Audio/AudioClip.h"
#include "Platform/Engine/Scene/PersistentSingleton.h"
#include "Platform/Tween/Sequence.h"
#include "Scripts/Common/Shell/SoundTypes.h"

namespace Whitmoor::Platform::Engine {
class AudioOutput;
}  // namespace Whitmoor::Platform::Engine

namespace Whitmoor::Scripts::Common::Shell {

class SoundManager : public Platform::Engine::PersistentSingleton<SoundManager> {
public:
    static constexpr float FadeStep = 0.01f;
    static constexpr int GageTicks = 10;
    static constexpr float GageInterval = 0.1f;
    // The clips, in the order the fields are declared.
    static constexpr std::array<const char*, 16> ClipNames{
        "bgmTitle",    "bgmMatchLowTempo", "bgmMatchUpTempo", "bgmWind",       "seBlood",
        "seFootstep1", "seFootstep2",      "seTyping",        "seHorrorPiano", "seFallDown",
        "seYourTurn",  "seImpact",         "seGage",          "seWin",         "seLose",
        "seRankUp"};

    explicit SoundManager(std::string name = "SoundManager") : PersistentSingleton(std::move(name)) {}

    // Throws WhitmoorException "Should define BGMType" for None or an unknown value.
    void PlayBGM(BGMType type);
    void FadeInBGM(BGMType type);
    void FadeOutBGM();
    void FadeOutAndPlayNextBGM(BGMType type);
    void StopBGM();
    void PauseBGM();
    void ResumeBGM();
    // Act on the outputs only; the settings screen stores the values.
    void SetBGMVolume(float volume);
    void SetSEVolume(float volume);
    // Throws WhitmoorException "Should define SEType" for an unknown value.
    void PlaySE(SEType type);
    void PlayFootstepSE();
    void PauseFootstepSE();
    // Ten gauge ticks 0.1 s apart from its start; paused, for the caller to join to its own
    // animation.
    std::shared_ptr<Platform::Tween::Sequence> PlayGageSE();

    std::optional<BGMType> CurrentBGM() const { return _currentBGM; }
    bool IsFadingIn() const { return _isFadingInBGM; }
    bool IsFadingOut() const { return _isFadingOutBGM; }
    Platform::Engine::AudioOutput& Music() { return *_bgmAudioSource; }
    Platform::Engine::AudioOutput& Effects() { return *_seAudioSource; }
    const std::shared_ptr<Platform::Tween::Sequence>& FootstepLoop() const { return _footstepLoop; }

protected:
    void Awake() override;
    void Update(double deltaSeconds) override;

private:
    std::shared_ptr<const Platform::Engine::AudioClip> Clip(const char* name) const;
    std::shared_ptr<const Platform::Engine::AudioClip> ClipOf(BGMType type) const;
    std::shared_ptr<const Platform::Engine::AudioClip> ClipOf(SEType type) const;
    void PlayOnce(const char* clipName);

    std::array<std::shared_ptr<const Platform::Engine::AudioClip>, 16> _clips;
    Platform::Engine::AudioOutput* _seAudioSource = nullptr;
    Platform::Engine::AudioOutput* _bgmAudioSource = nullptr;
    std::optional<BGMType> _currentBGM;
    std::shared_ptr<Platform::Tween::Sequence> _footstepLoop;
    bool _isFadingInBGM = false;
    bool _isFadingOutBGM = false;
    float _maxBGMVolume = 0.5f;
    BGMType _nextBgm = BGMType::None;
};

}  // namespace Whitmoor::Scripts::Common::Shell
