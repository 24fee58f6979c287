#pragma once
// The small synthesiser behind the generated clips: mono float buffers, a few voices (tones, bells,
// a piano, noise), filters, a reverb and loop helpers. Deterministic: the same code gives the same
// samples on every build.

#include <cstdint>
#include <functional>
#include <vector>

namespace Whitmoor::Tools::SoundSynth {

constexpr int SampleRate = 44100;

using Buffer = std::vector<float>;

// Samples in `seconds` of sound.
std::size_t SamplesFor(double seconds);
Buffer Silence(double seconds);
double MidiToFrequency(double note);

// A small fixed-seed generator so that noise is the same on every build.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : _state(seed == 0 ? 1u : seed) {}
    // Uniform in [-1, 1).
    float Next();
    // Uniform in [low, high).
    float Range(float low, float high);

private:
    std::uint32_t _state;
};

enum class Wave { Sine, Triangle, Saw, Square };

struct Envelope {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.2;
};

// One note: `seconds` is the held time; the release is added after it.
Buffer Tone(Wave wave, double frequency, double seconds, const Envelope& envelope, double detuneCents = 0.0);
// A struck bell or music box: inharmonic partials with an exponential decay.
Buffer Bell(double frequency, double seconds, double brightness = 1.0);
// A piano-like string: harmonics that fade faster the higher they are, and a hammer knock.
Buffer Piano(double frequency, double seconds, Rng& rng);
// A plucked string (Karplus-Strong).
Buffer Pluck(double frequency, double seconds, double damping, Rng& rng);
Buffer Noise(double seconds, Rng& rng);

// Multiplies by exp(-t / timeConstant).
void DecayExp(Buffer& buffer, double timeConstant);
// Multiplies by the curve, evaluated at each sample's time in seconds.
void Shape(Buffer& buffer, const std::function<double(double)>& gain);
// Ramps the first and last `seconds` so a clip starts and ends without a click.
void FadeEdges(Buffer& buffer, double fadeIn, double fadeOut);

// Filters whose cutoff may follow a curve over time (seconds -> Hz).
void LowPass(Buffer& buffer, const std::function<double(double)>& cutoff, double resonance = 0.707);
void HighPass(Buffer& buffer, double cutoff);
void BandPass(Buffer& buffer, const std::function<double(double)>& centre, double q);

// Adds `source` into `target` at `atSeconds`, cut at the end of the target.
void Mix(Buffer& target, const Buffer& source, double atSeconds, float gain = 1.0f);
// Adds `source` at `atSeconds`, wrapping past the end to the start: for seamless loops.
void MixWrapped(Buffer& target, const Buffer& source, double atSeconds, float gain = 1.0f);

// A Schroeder reverb (combs and all-passes); `wet` 0..1. `loop` runs the buffer through twice and
// keeps the second pass, so the tail of the end rings into the start of a loop.
void Reverb(Buffer& buffer, double roomSize, double wet, bool loop);
// Blends the last `seconds` past `loopLength` into the start and cuts there, for loops made of noise.
void CrossfadeLoop(Buffer& buffer, double loopLength, double seconds);

// Soft saturation, then scales to the peak.
void SoftClip(Buffer& buffer, float drive);
void Normalize(Buffer& buffer, float peak);

}  // namespace Whitmoor::Tools::SoundSynth
