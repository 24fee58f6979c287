#pragma once
// One audio output with its own volume (the game has a music output and an effects output): a
// clip of its own that can loop, pause and resume, and one-shot clips that overlap each other.
// Keeps its state even when muted, so game logic and tests see the same behaviour without a
// device. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/Audio/AudioClip.h"
#include "Platform/Engine/Core/Event.h"

namespace Whitmoor::Platform::Engine {

class AudioMixer;

class AudioOutput {
public:
    AudioOutput(AudioMixer& mixer, int channel);
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    void SetClip(std::shared_ptr<const AudioClip> clip) { _clip = std::move(clip); }
    const std::shared_ptr<const AudioClip>& Clip() const { return _clip; }
    void SetLoop(bool loop) { _loop = loop; }
    bool Loop() const { return _loop; }

    // Plays the output's clip from its start.
    void Play();
    void Stop();
    void Pause();
    // Continues a paused clip where it stopped.
    void UnPause();
    bool IsPlaying() const { return _playing && !_paused; }
    bool IsPaused() const { return _paused; }

    // 0..1, clamped; applies at once to everything this output is playing.
    void SetVolume(float volume);
    float Volume() const { return _volume; }

    // Plays a clip once beside whatever plays already.
    void PlayOneShot(const std::shared_ptr<const AudioClip>& clip);

    // Raised with the clip's name whenever this output starts a clip (muted or not).
    Event<std::string> Started;

    // Advances the muted stand-in of playback; called once per frame.
    void Update(double deltaSeconds);

private:
    AudioMixer& _mixer;
    int _channel;
    std::shared_ptr<const AudioClip> _clip;
    bool _loop = false;
    bool _playing = false;
    bool _paused = false;
    float _volume = 1.0f;
    double _position = 0.0;
    std::vector<int> _oneShotChannels;
};

}  // namespace Whitmoor::Platform::Engine
