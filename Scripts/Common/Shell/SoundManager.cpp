/*
 * Plays music and effects through two mixer outputs and moves music fades along once per Update.
 * Awake has to run first: it looks up the clips, takes the outputs, applies the stored volumes and
 * builds the footstep loop. The play methods turn an enum value into a clip name and that name
 * into a clip. The fade methods set flags that Update then works through, and a finished fade-out
 * can start the next track through PlayBGM.
 */
#include "Scripts/Common/Shell/SoundManager.h"

#include <algorithm>
#include <cstring>

#include "Platform/Engine/App/EngineContext.h"
#include "Platform/Engine/Audio/AudioMixer.h"
#include "Platform/Engine/Audio/AudioOutput.h"
#include "Platform/Tween/TweenRunner.h"
#include "Scripts/Common/Shell/UserPreferences.h"
#include "Scripts/Common/WhitmoorException.h"

namespace Whitmoor::Scripts::Common::Shell {

namespace {

const char* BGMClipName(BGMType type) {
    switch (type) {
        case BGMType::Title:
            return "bgmTitle";
        case BGMType::MatchLowTempo:
            return "bgmMatchLowTempo";
        case BGMType::MatchUpTempo:
            return "bgmMatchUpTempo";
        case BGMType::Wind:
            return "bgmWind";
        case BGMType::None:
            break;
    }
    // None leaves the switch and lands here, as does a number outside the enum, so asking for a
    // clip of "no music" throws.
    throw WhitmoorException("Should define BGMType");
}

const char* SEClipName(SEType type) {
    switch (type) {
        case SEType::Blood:
            return "seBlood";
        case SEType::HorrorPiano:
            return "seHorrorPiano";
        case SEType::Typing:
            return "seTyping";
        case SEType::FallDown:
            return "seFallDown";
        case SEType::YourTurn:
            return "seYourTurn";
        case SEType::Impact:
            return "seImpact";
        case SEType::Win:
            return "seWin";
        case SEType::Lose:
            return "seLose";
        case SEType::RankUp:
            return "seRankUp";
    }
    throw WhitmoorException("Should define SEType");
}

}  // namespace

void SoundManager::Awake() {
    PersistentSingleton::Awake();
    // A duplicate stops here with both output pointers still null, which is the case that Update
    // and PlayOnce test for.
    if (IsDuplicate()) {
        return;
    }
    auto* context = Context();
    auto& mixer = *context->audio;
    // Index i of _clips belongs to index i of ClipNames; Clip() depends on this pairing.
    for (std::size_t i = 0; i < ClipNames.size(); ++i) {
        _clips[i] = mixer.Clip(ClipNames[i]);
    }
    _seAudioSource = &mixer.Effects();
    _bgmAudioSource = &mixer.Music();
    UserPreferences::Attach(*context->preferences);
    const auto& preferences = UserPreferences::Instance();
    _bgmAudioSource->SetLoop(true);
    _bgmAudioSource->SetVolume(preferences.GetBGMVolume());
    _seAudioSource->SetVolume(preferences.GetSEVolume());
    _maxBGMVolume = preferences.GetBGMVolume();

    _footstepLoop = Platform::Tween::Sequence::Create(*context->tweens);
    // One round lasts two seconds: the first step sounds at 0 s, the second at 1 s, and the
    // closing interval puts the next round's first step at 2 s.
    _footstepLoop->AppendCallback([this] { PlayOnce("seFootstep1"); })
        .AppendInterval(1.0f)
        .AppendCallback([this] { PlayOnce("seFootstep2"); })
        .AppendInterval(1.0f)
        .SetLoops(Platform::Tween::Sequence::Forever);
    Own(_footstepLoop);
}

std::shared_ptr<const Platform::Engine::AudioClip> SoundManager::Clip(const char* name) const {
    for (std::size_t i = 0; i < ClipNames.size(); ++i) {
        // Compares the text, not the pointers; a name that isn't in ClipNames gives null.
        if (std::strcmp(ClipNames[i], name) == 0) {
            return _clips[i];
        }
    }
    return nullptr;
}

std::shared_ptr<const Platform::Engine::AudioClip> SoundManager::ClipOf(BGMType type) const {
    return Clip(BGMClipName(type));
}

std::shared_ptr<const Platform::Engine::AudioClip> SoundManager::ClipOf(SEType type) const {
    return Clip(SEClipName(type));
}

void SoundManager::PlayOnce(const char* clipName) {
    if (_seAudioSource != nullptr) {
        _seAudioSource->PlayOneShot(Clip(clipName));
    }
}

void SoundManager::PlayBGM(BGMType type) {
    // Resolved before anything changes, so the throw for None leaves _currentBGM and the output as
    // they were.
    auto clip = ClipOf(type);
    _currentBGM = type;
    _bgmAudioSource->SetClip(std::move(clip));
    _bgmAudioSource->Stop();
    _bgmAudioSource->Play();
}

void SoundManager::FadeInBGM(BGMType type) {
    // Read again here so that a volume stored since Awake becomes the target of this fade.
    _maxBGMVolume = UserPreferences::Instance().GetBGMVolume();
    _isFadingInBGM = true;
    _bgmAudioSource->SetVolume(0.0f);
    PlayBGM(type);
}

void SoundManager::FadeOutBGM() {
    _isFadingOutBGM = true;
    _nextBgm = BGMType::None;
}

void SoundManager::FadeOutAndPlayNextBGM(BGMType type) {
    _isFadingOutBGM = true;
    _nextBgm = type;
}

void SoundManager::StopBGM() {
    _bgmAudioSource->Stop();
}

void SoundManager::PauseBGM() {
    _bgmAudioSource->Pause();
}

void SoundManager::ResumeBGM() {
    // Only a paused output is unpaused; one in another state is started with Play.
    if (_bgmAudioSource->IsPaused()) {
        _bgmAudioSource->UnPause();
    } else {
        _bgmAudioSource->Play();
    }
}

void SoundManager::SetBGMVolume(float volume) {
    // A running fade reads its volume back from the output, so it carries on from the value set
    // here.
    _bgmAudioSource->SetVolume(volume);
}

void SoundManager::SetSEVolume(float volume) {
    _seAudioSource->SetVolume(volume);
}

void SoundManager::PlaySE(SEType type) {
    _seAudioSource->PlayOneShot(ClipOf(type));
}

void SoundManager::PlayFootstepSE() {
    _footstepLoop->Play();
}

void SoundManager::PauseFootstepSE() {
    _footstepLoop->Pause();
}

std::shared_ptr<Platform::Tween::Sequence> SoundManager::PlayGageSE() {
    auto sequence = Platform::Tween::Sequence::Create(*Context()->tweens);
    std::weak_ptr<Node> self = Weak();
    // With 10 ticks at 0.1 s the callbacks sit at 0.0, 0.1 and so on up to 0.9 s.
    for (int i = 0; i < GageTicks; ++i) {
        sequence->InsertCallback(static_cast<float>(i) * GageInterval, [self, this] {
            // The caller holds the sequence and may keep it longer than this node lives, so the
            // weak pointer is tested before this is used.
            if (!self.expired()) {
                PlayOnce("seGage");
            }
        });
    }
    return sequence;
}

void SoundManager::Update(double /*deltaSeconds*/) {
    if (_bgmAudioSource == nullptr) {
        return;
    }
    if (_isFadingOutBGM) {
        // The step is per call, not per second: from 0.5 the fade takes about 50 updates whatever
        // the frame rate.
        const float volume = _bgmAudioSource->Volume() - FadeStep;
        _bgmAudioSource->SetVolume(volume);
        if (volume <= 0.0f) {
            _bgmAudioSource->Stop();
            _isFadingOutBGM = false;
            // Restored only after Stop, so the old track isn't heard again at full volume and the
            // next one starts at the stored level.
            _bgmAudioSource->SetVolume(UserPreferences::Instance().GetBGMVolume());
            if (_nextBgm != BGMType::None) {
                PlayBGM(_nextBgm);
            }
        }
    }
    if (_isFadingInBGM) {
        const float volume = _bgmAudioSource->Volume() + FadeStep;
        if (volume >= _maxBGMVolume) {
            // End exactly at the stored volume, not a rounding step past it.
            _bgmAudioSource->SetVolume(_maxBGMVolume);
            _isFadingInBGM = false;
        } else {
            _bgmAudioSource->SetVolume(volume);
        }
    }
}

}  // namespace Whitmoor::Scripts::Common::Shell
