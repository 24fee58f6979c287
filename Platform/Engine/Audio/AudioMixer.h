#pragma once
// The audio device (SDL_mixer) and the clips loaded from the asset folders. Opening the device
// may fail (no sound card): the mixer then stays muted and everything else carries on. Owns the
// music output and the effects output. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Engine/Assets/AssetPaths.h"
#include "Platform/Engine/Audio/AudioClip.h"
#include "Platform/Engine/Audio/AudioOutput.h"

namespace Whitmoor::Platform::Engine {

class AudioMixer {
public:
    // `enable` false: muted from the start (tests that need no audio at all).
    AudioMixer(AssetPaths paths, bool enable);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    bool IsMuted() const { return !_open; }

    // "Sounds/<name>.wav"; loaded once. A missing clip warns once and gives a silent clip.
    std::shared_ptr<const AudioClip> Clip(std::string_view name);

    AudioOutput& Music() { return *_music; }
    AudioOutput& Effects() { return *_effects; }

    void Update(double deltaSeconds);

    // For the outputs: a free channel for a one-shot, or -1.
    int PlayOnFreeChannel(const AudioClip& clip, float volume);
    bool IsChannelPlaying(int channel) const;

private:
    AssetPaths _paths;
    bool _open = false;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> _clips;
    std::unique_ptr<AudioOutput> _effects;
    std::unique_ptr<AudioOutput> _music;
};

}  // namespace Whitmoor::Platform::Engine
