/*
 * Tracks playing, paused and position in its own fields and passes each change on to the mixer
 * channel only when the device is open. Play starts the output's clip, and Update finds out that
 * it ended: from the elapsed time when there is no sound, from the idle channel when there is.
 * One-shots run on channels borrowed from the mixer, whose numbers are kept so that a volume
 * change reaches them.
 */
#include "Platform/Engine/Audio/AudioOutput.h"

#include <algorithm>
#include <cmath>

#include "Platform/Engine/Audio/AudioMixer.h"

namespace Whitmoor::Platform::Engine {

namespace {

int MixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

AudioOutput::AudioOutput(AudioMixer& mixer, int channel) : _mixer(mixer), _channel(channel) {}

void AudioOutput::Play() {
    // Without a clip, Play amounts to Stop: the channel is halted and Started is not raised.
    _playing = _clip != nullptr;
    _paused = false;
    _position = 0.0;
    if (!_mixer.IsMuted()) {
        Mix_HaltChannel(_channel);
    }
    if (!_clip) {
        return;
    }
    if (!_mixer.IsMuted() && _clip->chunk) {
        Mix_Volume(_channel, MixerVolume(_volume));
        // The last argument counts repeats: -1 loops without end, 0 plays once.
        Mix_PlayChannel(_channel, _clip->chunk.get(), _loop ? -1 : 0);
    }
    Started.Invoke(_clip->name);
}

void AudioOutput::Stop() {
    _playing = false;
    _paused = false;
    _position = 0.0;
    if (!_mixer.IsMuted()) {
        Mix_HaltChannel(_channel);
    }
}

void AudioOutput::Pause() {
    if (!_playing) {
        return;
    }
    _paused = true;
    if (!_mixer.IsMuted()) {
        Mix_Pause(_channel);
    }
}

void AudioOutput::UnPause() {
    if (!_playing || !_paused) {
        return;
    }
    _paused = false;
    if (!_mixer.IsMuted()) {
        Mix_Resume(_channel);
    }
}

void AudioOutput::SetVolume(float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
    if (_mixer.IsMuted()) {
        return;
    }
    Mix_Volume(_channel, MixerVolume(_volume));
    std::erase_if(_oneShotChannels, [this](int channel) { return !_mixer.IsChannelPlaying(channel); });
    for (const int channel : _oneShotChannels) {
        Mix_Volume(channel, MixerVolume(_volume));
    }
}

void AudioOutput::PlayOneShot(const std::shared_ptr<const AudioClip>& clip) {
    if (!clip) {
        return;
    }
    if (!_mixer.IsMuted() && clip->chunk) {
        // Ended channels are removed before the new one starts; a reused number would otherwise be
        // listed twice.
        std::erase_if(_oneShotChannels, [this](int channel) { return !_mixer.IsChannelPlaying(channel); });
        const int channel = _mixer.PlayOnFreeChannel(*clip, _volume);
        if (channel >= 0) {
            _oneShotChannels.push_back(channel);
        }
    }
    // Raised even when no channel was free or the clip has no chunk, so listeners cannot take it
    // as proof of sound.
    Started.Invoke(clip->name);
}

void AudioOutput::Update(double deltaSeconds) {
    if (!_playing || _paused || !_clip) {
        return;
    }
    _position += deltaSeconds;
    if (_mixer.IsMuted() || !_clip->chunk) {
        // Elapsed time stands in for the sound: a 2.5 second clip ends on the first update that
        // brings the position to 2.5 or more, and a missing one, 0 seconds long, on the next
        // update. A looping clip runs until Stop.
        if (!_loop && _position >= _clip->seconds) {
            _playing = false;
        }
    } else if (!_mixer.IsChannelPlaying(_channel)) {
        _playing = false;
    }
}

}  // namespace Whitmoor::Platform::Engine
