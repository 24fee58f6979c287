#pragma once
// Writes mono 16-bit PCM WAV files, the format SDL_mixer reads without any codec.

#include <filesystem>

#include "Tools/SoundSynth/Synth.h"

namespace Whitmoor::Tools::SoundSynth {

// Clamps to [-1, 1]. Throws std::runtime_error when the file cannot be written.
void WriteWav(const std::filesystem::path& path, const Buffer& samples, int sampleRate = SampleRate);

}  // namespace Whitmoor::Tools::SoundSynth
