/*
 * Serialises float samples as a RIFF file: a 44-byte header whose sizes come from the sample
 * count, then the samples, all through helpers that emit the low byte first whatever the host's
 * byte order.
 */
#include "Tools/SoundSynth/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

namespace Whitmoor::Tools::SoundSynth {

namespace {

void Put16(std::ofstream& out, std::uint16_t value) {
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
    out.write(bytes, 2);
}

void Put32(std::ofstream& out, std::uint32_t value) {
    Put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

void WriteWav(const std::filesystem::path& path, const Buffer& samples, int sampleRate) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw std::runtime_error("Cannot write " + path.string());
    }
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so 100 samples give 36 + 200 = 236.
    Put32(out, 36 + dataBytes);
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, static_cast<std::uint32_t>(sampleRate));
    Put32(out, static_cast<std::uint32_t>(sampleRate * 2));
    // Bytes per frame, then bits per sample; a change of width or channel count must also reach
    // the byte rate above.
    Put16(out, 2);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, dataBytes);
    for (const float sample : samples) {
        // Rounds to nearest, so 0.5 becomes 16384 and -1.0 becomes -32767.
        const auto value = static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
        Put16(out, static_cast<std::uint16_t>(value));
    }
    if (!out) {
        throw std::runtime_error("Cannot write " + path.string());
    }
}

}  // namespace Whitmoor::Tools::SoundSynth
