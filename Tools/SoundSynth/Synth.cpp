/*
 * Builds sounds as mono float buffers and reshapes them in place. Generators such as Tone, Bell,
 * Piano and Pluck size a buffer through SamplesFor and fill it sample by sample from the time or a
 * running phase; filters, fades, mixing, reverb and level functions then rewrite a buffer they are
 * handed. Filter and delay state lives only for one call, so nothing carries over between buffers.
 * The only state shared across calls is the caller's Rng, so the order of calls that draw from it
 * decides the samples they produce.
 */
#include "Tools/SoundSynth/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace Whitmoor::Tools::SoundSynth {

namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;

// Derives time from the index instead of adding up steps, so rounding errors don't accumulate over
// a long buffer. The cast keeps the division from being an integer one, which would give 0 for the
// first 44100 samples.
double Time(std::size_t i) {
    return static_cast<double>(i) / SampleRate;
}

double Oscillator(Wave wave, double phase) {
    // Keeps only the fraction of a cycle, so callers may let the phase grow without wrapping it.
    // At a quarter cycle the triangle is at 0, and at half a cycle it peaks at 1.
    const double p = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine:
            return std::sin(TwoPi * p);
        case Wave::Triangle:
            return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
        case Wave::Saw:
            return 2.0 * p - 1.0;
        case Wave::Square:
            return p < 0.5 ? 1.0 : -1.0;
    }
    // Reached only by a value outside the enumerators.
    return 0.0;
}

// RBJ biquad; coefficients are refreshed every few samples when the cutoff moves.
struct Biquad {
    // Until a setter runs, these defaults pass the input through unchanged.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // The last two inputs and outputs. The setters leave them alone, so a cutoff can move in
    // mid-buffer without restarting the filter.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    void SetLowPass(double cutoff, double q) {
        // The clamp keeps the cutoff between 10 Hz and 19845 Hz, below half the sample rate,
        // whatever a caller's curve returns. A q of zero would divide by zero on the next line.
        const double w = TwoPi * std::clamp(cutoff, 10.0, SampleRate * 0.45) / SampleRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        // Dividing by a0 here lets Process skip that term. The three b values are balanced so that
        // a constant input comes out at its own level.
        b0 = (1.0 - c) / 2.0 / a0;
        b1 = (1.0 - c) / a0;
        b2 = b0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
    }
    void SetHighPass(double cutoff, double q) {
        const double w = TwoPi * std::clamp(cutoff, 10.0, SampleRate * 0.45) / SampleRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        b0 = (1.0 + c) / 2.0 / a0;
        // The b values add up to zero, so a constant offset is removed.
        b1 = -(1.0 + c) / a0;
        b2 = b0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
    }
    void SetBandPass(double centre, double q) {
        const double w = TwoPi * std::clamp(centre, 10.0, SampleRate * 0.45) / SampleRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        // The gain is 1 at the centre frequency; a higher q narrows the band around it without
        // raising that peak.
        b0 = alpha / a0;
        b1 = 0.0;
        b2 = -alpha / a0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double Process(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// A feedback delay line: an input first comes out length samples later, then repeats, quieter and
// duller each time round. The length must not be zero because the index wraps by modulo, and the
// feedback must stay below 1 or the echoes don't die away.
class Comb {
public:
    Comb(std::size_t length, double feedback, double damping)
        : _buffer(length, 0.0), _feedback(feedback), _damping(damping) {}
    double Process(double x) {
        const double out = _buffer[_index];
        // A one-pole low-pass inside the loop, so high frequencies fade sooner than low ones. With
        // damping 0.3 the store takes 70% of the new output and keeps 30% of its old value.
        _store = out * (1.0 - _damping) + _store * _damping;
        _buffer[_index] = x + _store * _feedback;
        _index = (_index + 1) % _buffer.size();
        return out;
    }

private:
    std::vector<double> _buffer;
    double _feedback;
    double _damping;
    double _store = 0.0;
    std::size_t _index = 0;
};

// Thickens the echoes coming from the combs. A single 1 gives -1 at once, then 1, 0.5, 0.25 and so
// on at multiples of length, which must not be zero.
class AllPass {
public:
    explicit AllPass(std::size_t length) : _buffer(length, 0.0) {}
    double Process(double x) {
        const double delayed = _buffer[_index];
        const double out = -x + delayed;
        _buffer[_index] = x + delayed * 0.5;
        _index = (_index + 1) % _buffer.size();
        return out;
    }

private:
    std::vector<double> _buffer;
    std::size_t _index = 0;
};

}  // namespace

std::size_t SamplesFor(double seconds) {
    // Negative times count as zero, so the cast to an unsigned type can't wrap. Rounding to the
    // nearest sample makes 0.03 s exactly 1323 samples.
    return static_cast<std::size_t>(std::llround(std::max(0.0, seconds) * SampleRate));
}

Buffer Silence(double seconds) {
    return Buffer(SamplesFor(seconds), 0.0f);
}

double MidiToFrequency(double note) {
    // Note 69 is 440 Hz and 12 notes double it, so 81 gives 880 Hz. Fractional notes work too.
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// The state must not be zero, since the shifts would then return zero for good; the constructor
// ensures this, and the steps map no other value to zero.
float Rng::Next() {
    // xorshift32
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    // Maps the 32-bit state onto a range centred on zero: a state of 2147483648 gives 0.
    return static_cast<float>(_state) / 2147483648.0f - 1.0f;
}

float Rng::Range(float low, float high) {
    return low + (Next() + 1.0f) * 0.5f * (high - low);
}

Buffer Tone(Wave wave, double frequency, double seconds, const Envelope& envelope, double detuneCents) {
    // The buffer is longer than the held time by the release, which matters when notes are placed
    // end to end.
    const double total = seconds + envelope.release;
    Buffer out(SamplesFor(total));
    const double f = frequency * std::pow(2.0, detuneCents / 1200.0);
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = Time(i);
        double level;
        // A zero attack or decay makes its branch unreachable, so neither division sees a zero.
        // With the default envelope, 0.055 s is halfway through the decay and gives 1 - 0.3 * 0.5
        // = 0.85.
        if (t < envelope.attack) {
            level = t / envelope.attack;
        } else if (t < envelope.attack + envelope.decay) {
            level = 1.0 - (1.0 - envelope.sustain) * (t - envelope.attack) / envelope.decay;
        } else {
            level = envelope.sustain;
        }
        // The release scales whatever level the envelope has reached, so a note let go during its
        // attack or decay doesn't jump to the sustain level.
        if (t > seconds) {
            level *= std::max(0.0, 1.0 - (t - seconds) / envelope.release);
        }
        out[i] = static_cast<float>(Oscillator(wave, phase) * level);
        phase += f / SampleRate;
    }
    return out;
}

Buffer Bell(double frequency, double seconds, double brightness) {
    // Partials of a small bar struck in the middle.
    static constexpr std::array<std::pair<double, double>, 5> partials{
        {{1.0, 1.0}, {2.76, 0.45}, {5.40, 0.25}, {8.93, 0.12}, {13.34, 0.06}}};
    Buffer out(SamplesFor(seconds));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = Time(i);
        double sum = 0.0;
        int k = 0;
        for (const auto& [ratio, gain] : partials) {
            // Higher partials die sooner. For a one-second bell the fundamental ends at exp(-2),
            // about 0.14, and the fifth partial at exp(-14). The 0.2 floor stops very short bells
            // from decaying too abruptly and avoids dividing by zero.
            const double decay = std::exp(-t * (2.0 + 3.0 * k) / std::max(0.2, seconds));
            // Brightness is raised to the partial's index, so it leaves the fundamental alone; 0.5
            // cuts the fifth partial to a sixteenth.
            sum += std::sin(TwoPi * frequency * ratio * t) * gain * std::pow(brightness, k) * decay;
            ++k;
        }
        const double attack = std::min(1.0, t / 0.002);
        out[i] = static_cast<float>(sum * attack * 0.6);
    }
    return out;
}

Buffer Piano(double frequency, double seconds, Rng& rng) {
    Buffer out(SamplesFor(seconds));
    // Keeps the harmonics up to roughly 6000 Hz, between 1 and 12 of them: 1000 Hz gets 6, 440 Hz
    // gets 12. The frequency must be above zero.
    const int harmonics = std::max(1, std::min(12, static_cast<int>(6000.0 / frequency)));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = Time(i);
        double sum = 0.0;
        for (int h = 1; h <= harmonics; ++h) {
            // Slight stretch of the upper partials, as real strings have.
            const double f = frequency * h * (1.0 + 0.0004 * h * h);
            // The rate doesn't depend on the requested length, so a short note is cut while still
            // sounding. Notes above 400 Hz fade 1.5 times as fast.
            const double decay = std::exp(-t * (0.6 + 0.5 * h) * (frequency > 400 ? 1.5 : 1.0));
            sum += std::sin(TwoPi * f * t) * decay / h;
        }
        const double attack = std::min(1.0, t / 0.003);
        out[i] = static_cast<float>(sum * attack * 0.5);
    }
    // The hammer: a short knock of filtered noise.
    Buffer knock = Noise(0.03, rng);
    LowPass(knock, [frequency](double) { return std::min(4000.0, frequency * 6.0); });
    DecayExp(knock, 0.008);
    Mix(out, knock, 0.0, 0.3f);
    return out;
}

Buffer Pluck(double frequency, double seconds, double damping, Rng& rng) {
    // The ring holds one cycle, so pitch moves in whole-sample steps: 440 Hz gives 100 samples. At
    // least two are needed for a sample to have a neighbour to average with.
    const std::size_t period = std::max<std::size_t>(2, static_cast<std::size_t>(SampleRate / frequency));
    std::vector<double> ring(period);
    for (auto& v : ring) {
        v = rng.Next();
    }
    Buffer out(SamplesFor(seconds));
    std::size_t index = 0;
    for (auto& sample : out) {
        const std::size_t next = (index + 1) % period;
        const double value = ring[index];
        // Averaging neighbours on each trip round the ring wears away the high frequencies first,
        // turning the noise into a mellowing tone. A damping below 1 shortens the ring further.
        ring[index] = (value + ring[next]) * 0.5 * damping;
        sample = static_cast<float>(value);
        index = next;
    }
    return out;
}

Buffer Noise(double seconds, Rng& rng) {
    Buffer out(SamplesFor(seconds));
    for (auto& sample : out) {
        sample = rng.Next();
    }
    return out;
}

void DecayExp(Buffer& buffer, double timeConstant) {
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        // The knock in Piano uses 0.008, which leaves about 37% after 8 ms and 2% by its end at 30
        // ms.
        buffer[i] *= static_cast<float>(std::exp(-Time(i) / timeConstant));
    }
}

void Shape(Buffer& buffer, const std::function<double(double)>& gain) {
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] *= static_cast<float>(gain(Time(i)));
    }
}

void FadeEdges(Buffer& buffer, double fadeIn, double fadeOut) {
    // Fades longer than the buffer are cut to its size, and where the two overlap both gains
    // apply. A zero fade skips its loop, so nothing divides by zero.
    const std::size_t in = std::min(buffer.size(), SamplesFor(fadeIn));
    const std::size_t out = std::min(buffer.size(), SamplesFor(fadeOut));
    for (std::size_t i = 0; i < in; ++i) {
        buffer[i] *= static_cast<float>(i) / static_cast<float>(in);
    }
    for (std::size_t i = 0; i < out; ++i) {
        // Counts back from the end, so the very last sample gets a gain of 0.
        buffer[buffer.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
    }
}

void LowPass(Buffer& buffer, const std::function<double(double)>& cutoff, double resonance) {
    Biquad filter;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        // Updating every 32 samples, about 0.7 ms, saves calling the curve and the trigonometry
        // for each one. Index 0 qualifies, so the coefficients are set before the first sample is
        // filtered.
        if (i % 32 == 0) {
            filter.SetLowPass(cutoff(Time(i)), resonance);
        }
        buffer[i] = static_cast<float>(filter.Process(buffer[i]));
    }
}

void HighPass(Buffer& buffer, double cutoff) {
    Biquad filter;
    filter.SetHighPass(cutoff, 0.707);
    for (auto& sample : buffer) {
        sample = static_cast<float>(filter.Process(sample));
    }
}

void BandPass(Buffer& buffer, const std::function<double(double)>& centre, double q) {
    Biquad filter;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        if (i % 32 == 0) {
            filter.SetBandPass(centre(Time(i)), q);
        }
        buffer[i] = static_cast<float>(filter.Process(buffer[i]));
    }
}

void Mix(Buffer& target, const Buffer& source, double atSeconds, float gain) {
    const std::size_t start = SamplesFor(atSeconds);
    // The target never grows, so it must be made long enough beforehand. Sums aren't limited and
    // may pass 1; SoftClip or Normalize can bring them back.
    for (std::size_t i = 0; i < source.size() && start + i < target.size(); ++i) {
        target[start + i] += source[i] * gain;
    }
}

void MixWrapped(Buffer& target, const Buffer& source, double atSeconds, float gain) {
    // The modulo below would divide by zero.
    if (target.empty()) {
        return;
    }
    const std::size_t start = SamplesFor(atSeconds) % target.size();
    for (std::size_t i = 0; i < source.size(); ++i) {
        // With a target of 100 samples and a start of 90, a source of 30 puts its last 20 at the
        // beginning. A source longer than the target laps over itself.
        target[(start + i) % target.size()] += source[i] * gain;
    }
}

void Reverb(Buffer& buffer, double roomSize, double wet, bool loop) {
    static constexpr std::array<std::size_t, 4> combLengths{1557, 1617, 1491, 1422};
    static constexpr std::array<std::size_t, 2> allPassLengths{556, 441};
    std::vector<Comb> combs;
    for (const auto length : combLengths) {
        // A larger room means longer echoes: the feedback runs from 0.70 at size 0 to 0.98 at size
        // 1. The unequal comb lengths keep the echoes from falling together.
        combs.emplace_back(length, 0.70 + 0.28 * roomSize, 0.3);
    }
    std::vector<AllPass> allPasses;
    for (const auto length : allPassLengths) {
        allPasses.emplace_back(length);
    }
    const auto process = [&](float x) {
        double sum = 0.0;
        for (auto& comb : combs) {
            // The combs run side by side on the same input, and the quarter gain offsets summing
            // four of them. The all-passes then run in series.
            sum += comb.Process(x * 0.25);
        }
        for (auto& allPass : allPasses) {
            sum = allPass.Process(sum);
        }
        return sum;
    };
    if (loop) {
        // The output is dropped and the buffer left untouched; this pass only fills the delay
        // lines.
        for (const float x : buffer) {
            process(x);
        }
    }
    for (auto& sample : buffer) {
        // Half the dry sound remains even at full wet. The buffer keeps its length, so without
        // looping a tail needs silence at the end to ring into.
        sample = static_cast<float>(sample * (1.0 - wet * 0.5) + process(sample) * wet);
    }
}

void CrossfadeLoop(Buffer& buffer, double loopLength, double seconds) {
    const std::size_t length = SamplesFor(loopLength);
    const std::size_t fade = SamplesFor(seconds);
    // A 2 s loop with a 0.5 s fade needs 2.5 s of sound; missing samples are filled with silence.
    if (buffer.size() < length + fade) {
        buffer.resize(length + fade, 0.0f);
    }
    for (std::size_t i = 0; i < fade; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(fade);
        // The first sample becomes the one that originally followed the loop's last, so the jump
        // back continues the sound. The weight then moves to the original start.
        buffer[i] = buffer[i] * a + buffer[length + i] * (1.0f - a);
    }
    buffer.resize(length);
}

void SoftClip(Buffer& buffer, float drive) {
    for (auto& sample : buffer) {
        // Keeps samples within -1 to 1. Quiet ones are scaled by about the drive, while loud ones
        // are squeezed.
        sample = std::tanh(sample * drive);
    }
}

void Normalize(Buffer& buffer, float peak) {
    float max = 0.0f;
    for (const float sample : buffer) {
        max = std::max(max, std::abs(sample));
    }
    // A silent or empty buffer has no peak to scale from and would divide by zero.
    if (max <= 0.0f) {
        return;
    }
    // This raises quiet buffers as well as lowering loud ones: a maximum of 0.45 with a peak of
    // 0.9 doubles each sample. Later mixing or filtering can move the peak again.
    const float gain = peak / max;
    for (auto& sample : buffer) {
        sample *= gain;
    }
}

}  // namespace Whitmoor::Tools::SoundSynth
