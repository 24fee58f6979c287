/*
 * Opens the sound device when asked to and hands clips and channels to two outputs, which call
 * back into the mixer. Whether the device is open is settled once, in the constructor, and the
 * rest of the code goes by that. A clip is looked up in the cache first, then on disk; an output
 * plays its chunk on its own channel or asks here for a free one. Update has to run once per frame
 * for the outputs to notice that a clip has ended.
 */
#include "Platform/Engine/Audio/AudioMixer.h"

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace Whitmoor::Platform::Engine {

namespace {

// These must stay 0 and 1, because Mix_ReserveChannels(2) sets aside the two lowest channels.
constexpr int MusicChannel = 0;
constexpr int EffectsChannel = 1;
constexpr int ChannelCount = 32;

// Reads the length from the file itself, which needs no open device, so muted clips have their
// real length too. An unreadable file counts as 0 seconds.
double WavSeconds(const std::string& path) {
    SDL_AudioSpec audioFormat;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(path.c_str(), &audioFormat, &buffer, &length) == nullptr) {
        return 0.0;
    }
    SDL_FreeWAV(buffer);
    // Bytes in one frame: 16-bit stereo gives 16 / 8 * 2 = 4, so 176400 bytes at 44100 Hz last 1.0
    // second.
    const int frameBytes = SDL_AUDIO_BITSIZE(audioFormat.format) / 8 * audioFormat.channels;
    return frameBytes > 0 && audioFormat.freq > 0 ? static_cast<double>(length) / frameBytes / audioFormat.freq : 0.0;
}

}  // namespace

AudioMixer::AudioMixer(AssetPaths paths, bool enable) : _paths(std::move(paths)) {
    if (enable) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            spdlog::warn("No audio ({}); carrying on muted", SDL_GetError());
        } else if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            spdlog::warn("Cannot open audio ({}); carrying on muted", Mix_GetError());
            // Undone here because the destructor quits the subsystem only when the device was
            // opened.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        } else {
            _open = true;
            Mix_AllocateChannels(ChannelCount);
            // The two outputs' own channels are never handed to one-shots.
            Mix_ReserveChannels(2);
        }
    }
    _effects = std::make_unique<AudioOutput>(*this, EffectsChannel);
    _music = std::make_unique<AudioOutput>(*this, MusicChannel);
}

AudioMixer::~AudioMixer() {
    _music.reset();
    _effects.reset();
    // Channels are halted before the clips go, since they may still be reading the chunks, and the
    // chunks are freed before Mix_CloseAudio.
    if (_open) {
        Mix_HaltChannel(-1);
    }
    _clips.clear();
    if (_open) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

std::shared_ptr<const AudioClip> AudioMixer::Clip(std::string_view name) {
    if (const auto found = _clips.find(name); found != _clips.end()) {
        return found->second;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(name);
    if (const auto path = _paths.Find("Sounds/" + std::string(name) + ".wav")) {
        clip->seconds = WavSeconds(path->string());
        if (_open) {
            if (Mix_Chunk* chunk = Mix_LoadWAV(path->c_str()); chunk != nullptr) {
                clip->chunk = std::shared_ptr<Mix_Chunk>(chunk, Mix_FreeChunk);
            } else {
                spdlog::warn("Cannot read sound {}: {}", path->string(), Mix_GetError());
            }
        }
    } else {
        spdlog::warn("Missing sound {}", name);
    }
    // A missing or unreadable sound is cached as well, so it warns once and is not searched for
    // again.
    _clips.emplace(std::string(name), clip);
    return clip;
}

void AudioMixer::Update(double deltaSeconds) {
    _music->Update(deltaSeconds);
    _effects->Update(deltaSeconds);
}

int AudioMixer::PlayOnFreeChannel(const AudioClip& clip, float volume) {
    if (!_open || !clip.chunk) {
        return -1;
    }
    // Takes an unreserved idle channel; with all 30 of them busy the result is -1 and the sound is
    // dropped.
    const int channel = Mix_PlayChannel(-1, clip.chunk.get(), 0);
    if (channel >= 0) {
        // Set after the start because the channel is known only then; it would otherwise keep the
        // volume of its last use.
        Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    }
    return channel;
}

bool AudioMixer::IsChannelPlaying(int channel) const {
    return _open && Mix_Playing(channel) != 0;
}

}  // namespace Whitmoor::Platform::Engine
