/*
 * Renders the game's music loops and sound effects from oscillators, filtered noise and simple
 * instrument models. MakeClip looks a name up in a table and runs its recipe, which mixes notes
 * and noise into a buffer, adds effects and sets the final level. Looping clips wrap or crossfade
 * what runs past their end, while one-shot clips fade out. Recipes that need randomness start
 * their own generator from a fixed seed, so no state passes between clips. Within a recipe the
 * order of random draws matters: a sound added or moved changes those after it.
 */
#include "Tools/SoundSynth/Clips.h"

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <stdexcept>
#include <string>

namespace Whitmoor::Tools::SoundSynth {

namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;

using Triad = std::array<int, 3>;  // MIDI notes

// Each of the three notes sounds twice, tuned slightly down and slightly up, so the six saws beat
// against each other and sound wide. The buffer is 1.2 seconds longer than the notes, matching the
// last envelope value, so the tail has room.
Buffer Pad(const Triad& chord, double seconds, double cutoff) {
    Buffer out = Silence(seconds + 1.2);
    const Envelope envelope{0.5, 0.6, 0.8, 1.2};
    for (const int note : chord) {
        for (const double detune : {-7.0, 7.0}) {
            Mix(out, Tone(Wave::Saw, MidiToFrequency(note), seconds, envelope, detune), 0.0, 0.12f);
        }
    }
    LowPass(out, [cutoff](double) { return cutoff; });
    return out;
}

Buffer Kick(Rng& rng) {
    Buffer out = Silence(0.35);
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        // The pitch falls from 135 Hz towards 45 Hz, most of it within the first 0.03 seconds,
        // which gives the drum its punch.
        const double f = 45.0 + 90.0 * std::exp(-t / 0.03);
        // The phase adds up frequency sample by sample, counted in cycles. Multiplying a changing
        // frequency by the time instead would bend the pitch wrongly.
        phase += f / SampleRate;
        out[i] = static_cast<float>(std::sin(TwoPi * phase) * std::exp(-t / 0.12));
    }
    // A very short burst of noise stands for the beater striking the skin.
    Buffer click = Noise(0.01, rng);
    DecayExp(click, 0.002);
    Mix(out, click, 0.0, 0.3f);
    return out;
}

Buffer Snare(Rng& rng) {
    // Noise around 2200 Hz makes the rattle, and the short 185 Hz tone mixed in below gives the
    // drum its body.
    Buffer out = Noise(0.25, rng);
    BandPass(
        out, [](double) { return 2200.0; }, 0.8);
    DecayExp(out, 0.05);
    Buffer body = Tone(Wave::Sine, 185.0, 0.08, Envelope{0.001, 0.05, 0.2, 0.05});
    Mix(out, body, 0.0, 0.5f);
    return out;
}

Buffer HiHat(Rng& rng, double length) {
    Buffer out = Noise(length, rng);
    HighPass(out, 7000.0);
    // The decay follows the length: a 0.04-second hat uses 0.01 and a 0.08-second one 0.02, so
    // both die away in proportion.
    DecayExp(out, length / 4.0);
    return out;
}

Buffer Tick(Rng& rng) {
    Buffer out = Noise(0.012, rng);
    HighPass(out, 3000.0);
    DecayExp(out, 0.002);
    // A faint high tone under the noise makes the tick sound like metal.
    Buffer ring = Tone(Wave::Sine, 2600.0, 0.015, Envelope{0.0005, 0.01, 0.1, 0.01});
    Mix(out, ring, 0.0, 0.4f);
    return out;
}

// A short brass-like note: a saw whose filter opens with the attack.
Buffer Brass(double frequency, double seconds) {
    Buffer out = Tone(Wave::Saw, frequency, seconds, Envelope{0.03, 0.15, 0.75, 0.25});
    // A second saw, slightly out of tune with the first, thickens the note.
    Buffer second = Tone(Wave::Saw, frequency, seconds, Envelope{0.03, 0.15, 0.75, 0.25}, 6.0);
    Mix(out, second, 0.0, 0.8f);
    // The cutoff rises from 2 to 7 times the note's frequency over the first 0.08 seconds, then
    // stays. At 440 Hz that is 880 to 3080 Hz. Tying it to the frequency keeps high and low notes
    // equally bright.
    LowPass(
        out, [frequency](double t) { return frequency * (2.0 + 5.0 * std::min(1.0, t / 0.08)); }, 1.2);
    return out;
}

Buffer MakeTitle() {
    // A minor, 80 beats a minute, eight bars: a slow pad, a music box and a soft bass.
    constexpr double beat = 0.75;
    const std::array<Triad, 8> chords{{{57, 60, 64},
                                       {53, 57, 60},
                                       {50, 53, 57},
                                       {52, 56, 59},
                                       {57, 60, 64},
                                       {53, 57, 60},
                                       {55, 59, 62},
                                       {52, 56, 59}}};
    Rng rng(11);
    // Eight bars of four beats at 0.75 seconds make a loop of exactly 24 seconds.
    Buffer out = Silence(beat * 32);
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        const double start = static_cast<double>(bar) * beat * 4;
        const Triad& chord = chords[bar];
        // The pad lasts 4.2 seconds in a 3-second bar. In the last bar its tail passes the end of
        // the loop, so it has to wrap round to the start to leave no gap at the seam.
        MixWrapped(out, Pad(chord, beat * 4, 1400.0), start, 0.5f);
        MixWrapped(
            out, Tone(Wave::Sine, MidiToFrequency(chord[0] - 24), beat * 1.8, Envelope{0.02, 0.4, 0.6, 0.4}),
            start, 0.35f);
        MixWrapped(
            out, Tone(Wave::Sine, MidiToFrequency(chord[0] - 24), beat * 1.8, Envelope{0.02, 0.4, 0.6, 0.4}),
            start + beat * 2, 0.3f);
        // The music box: the chord climbing and falling in eighth notes, an octave up.
        const std::array<int, 8> pattern{0, 1, 2, 3, 4, 3, 2, 1};
        for (std::size_t step = 0; step < pattern.size(); ++step) {
            const int index = pattern[step];
            // Indexes 3 and 4 run past the triad, so they take its first two notes an octave
            // higher. For the chord 57, 60, 64 index 0 gives 69, index 3 gives 81 and index 4
            // gives 84.
            const int note = chord[static_cast<std::size_t>(index % 3)] + 12 * (1 + index / 3);
            // The louder first note marks the start of the bar.
            const float gain = step == 0 ? 0.22f : 0.14f;
            MixWrapped(out, Bell(MidiToFrequency(note), 1.4, 0.6),
                       start + static_cast<double>(step) * beat / 2, gain);
        }
        // A high note now and then, like a distant bell tower.
        if (bar % 4 == 3) {
            // Sounds in the fourth and eighth bars. The second of these rings past the end of the
            // loop and wraps.
            MixWrapped(out, Bell(MidiToFrequency(chord[2] + 24), 3.0, 0.4), start + beat * 3.5, 0.08f);
        }
    }
    // The last argument is true for the music loops and false for the one-shot clips, whose echo
    // has no start to run into.
    Reverb(out, 0.85, 0.45, true);
    // The level is set last, because every voice and the echo change the peak.
    Normalize(out, 0.7f);
    return out;
}

Buffer MakeMatchLowTempo() {
    // D minor, 72 beats a minute: a ticking clock, plucked bass and a low pad that waits.
    constexpr double beat = 60.0 / 72.0;
    // The final chord has 55 on top where the fourth has 52. This makes it a dominant seventh,
    // which pulls back to the D minor at the start of the loop.
    const std::array<Triad, 8> chords{{{50, 53, 57},
                                       {46, 50, 53},
                                       {43, 46, 50},
                                       {45, 49, 52},
                                       {50, 53, 57},
                                       {46, 50, 53},
                                       {43, 46, 50},
                                       {45, 49, 55}}};
    Rng rng(23);
    Buffer out = Silence(beat * 32);
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        const double start = static_cast<double>(bar) * beat * 4;
        const Triad& chord = chords[bar];
        MixWrapped(out, Pad(chord, beat * 4, 700.0), start, 0.45f);
        for (int b = 0; b < 4; ++b) {
            // Eight ticks to a bar: the first is the loudest, the other beats are softer and the
            // half beats barely heard.
            MixWrapped(out, Tick(rng), start + b * beat, b == 0 ? 0.16f : 0.1f);
            MixWrapped(out, Tick(rng), start + b * beat + beat / 2, 0.05f);
        }
        const double root = MidiToFrequency(chord[0] - 12);
        MixWrapped(out, Pluck(root, 1.2, 0.996, rng), start, 0.5f);
        MixWrapped(out, Pluck(root, 1.0, 0.996, rng), start + beat * 2, 0.4f);
        // One and a half times the root is a fifth above it. Coming half a beat before the bar
        // ends, it leads into the next.
        MixWrapped(out, Pluck(root * 1.5, 0.8, 0.995, rng), start + beat * 3.5, 0.3f);
        // A piano note on the first beat, sometimes answered.
        MixWrapped(out, Piano(MidiToFrequency(chord[2] + 12), 2.5, rng), start, 0.18f);
        // The answering note comes in every second bar, so the phrase spans two.
        if (bar % 2 == 1) {
            MixWrapped(out, Piano(MidiToFrequency(chord[1] + 12), 2.0, rng), start + beat * 2.5, 0.12f);
        }
    }
    Reverb(out, 0.7, 0.35, true);
    Normalize(out, 0.7f);
    return out;
}

Buffer MakeMatchUpTempo() {
    // E minor, 128 beats a minute: a driving bass line, drums and string stabs for the votes.
    constexpr double beat = 60.0 / 128.0;
    const std::array<Triad, 8> chords{{{52, 55, 59},
                                       {48, 52, 55},
                                       {45, 48, 52},
                                       {47, 51, 54},
                                       {52, 55, 59},
                                       {48, 52, 55},
                                       {45, 48, 52},
                                       {47, 51, 54}}};
    // Semitones above the root for the eight half-beat steps: 7 is a fifth and 12 an octave.
    const std::array<int, 8> bassPattern{0, 0, 12, 0, 7, 0, 12, 7};
    Rng rng(37);
    Buffer out = Silence(beat * 32);
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        const double start = static_cast<double>(bar) * beat * 4;
        const Triad& chord = chords[bar];
        for (std::size_t step = 0; step < bassPattern.size(); ++step) {
            const double f = MidiToFrequency(chord[0] - 24 + bassPattern[step]);
            Buffer note = Tone(Wave::Saw, f, beat * 0.4, Envelope{0.005, 0.08, 0.5, 0.05});
            // The cutoff follows the note at four times its frequency, so the jumps in the bass
            // line do not change its tone.
            LowPass(note, [f](double) { return f * 4.0; });
            MixWrapped(out, note, start + static_cast<double>(step) * beat / 2, 0.35f);
            // The hats between the beats are longer and louder than those on them, which drives
            // the rhythm forward.
            MixWrapped(out, HiHat(rng, step % 2 == 0 ? 0.04 : 0.08),
                       start + static_cast<double>(step) * beat / 2, step % 2 == 0 ? 0.05f : 0.08f);
        }
        // Kicks fall on the first and third beats with a quick extra one half a beat later; the
        // snare answers on the second and fourth.
        MixWrapped(out, Kick(rng), start, 0.6f);
        MixWrapped(out, Kick(rng), start + beat * 2, 0.55f);
        MixWrapped(out, Kick(rng), start + beat * 2.5, 0.35f);
        MixWrapped(out, Snare(rng), start + beat, 0.3f);
        MixWrapped(out, Snare(rng), start + beat * 3, 0.3f);
        for (const double at : {0.0, 1.5, 3.0}) {
            // The chord is gathered in a buffer of its own so that one filter pass covers its
            // three notes without touching the rest of the mix.
            Buffer stab = Silence(beat * 0.6);
            for (const int note : chord) {
                Mix(stab,
                    Tone(Wave::Saw, MidiToFrequency(note + 12), beat * 0.3, Envelope{0.005, 0.1, 0.4, 0.1}),
                    0.0, 0.15f);
            }
            LowPass(stab, [](double) { return 2500.0; });
            MixWrapped(out, stab, start + at * beat, 0.5f);
        }
    }
    Reverb(out, 0.5, 0.2, true);
    // Clipping changes the peak, so it has to come before the level is set.
    SoftClip(out, 1.3f);
    Normalize(out, 0.7f);
    return out;
}

Buffer MakeWind() {
    // Gusts of filtered noise whose curves repeat within the loop, blended across the seam.
    constexpr double length = 14.0;
    // Noise never repeats, so two extra seconds are made for blending the end of the loop into its
    // beginning.
    constexpr double fade = 2.0;
    Rng rng(41);
    Buffer gusts = Noise(length + fade, rng);
    BandPass(
        gusts,
        [](double t) {
            // The two swings add up to at most 480, so the centre stays at 40 Hz or above. Their
            // periods of 7 and 3.5 seconds fit the 14-second loop a whole number of times, so the
            // curve meets itself at the seam.
            return 520.0 + 300.0 * std::sin(TwoPi * t / 7.0) + 180.0 * std::sin(TwoPi * t / 3.5 + 1.0);
        },
        1.8);
    Shape(gusts, [](double t) {
        // The gain stays between 0.1 and 1, so the wind drops but does not stop. The 1.75-second
        // flutter also fits the loop, eight times.
        return 0.55 + 0.35 * std::sin(TwoPi * t / 7.0 + 0.5) + 0.1 * std::sin(TwoPi * t / 1.75);
    });
    Buffer whistle = Noise(length + fade, rng);
    // A very narrow band turns the noise into something close to a tone.
    BandPass(
        whistle, [](double t) { return 1100.0 + 250.0 * std::sin(TwoPi * t / 14.0); }, 25.0);
    // Cutting off the negative half of the sine leaves the whistle silent for half of each
    // 7-second cycle.
    Shape(whistle, [](double t) { return std::max(0.0, std::sin(TwoPi * t / 7.0)); });
    Buffer rumble = Noise(length + fade, rng);
    LowPass(rumble, [](double) { return 160.0; });
    Buffer out = Silence(length + fade);
    Mix(out, gusts, 0.0, 1.0f);
    Mix(out, whistle, 0.0, 1.5f);
    Mix(out, rumble, 0.0, 1.2f);
    // The blend comes before the level is set, since overlapping two stretches of noise can move
    // the peak.
    CrossfadeLoop(out, length, fade);
    Normalize(out, 0.6f);
    return out;
}

Buffer MakeBlood() {
    Rng rng(53);
    Buffer out = Noise(0.8, rng);
    // The cutoff falls quickly from 1800 Hz towards 300 Hz, so a bright splash turns dull.
    LowPass(
        out, [](double t) { return 300.0 + 1500.0 * std::exp(-t / 0.05); }, 1.5);
    DecayExp(out, 0.12);
    for (int drop = 0; drop < 4; ++drop) {
        Buffer blip = Silence(0.06);
        double phase = 0.0;
        // The four drops start at 900, 780, 660 and 540 Hz.
        const double base = 900.0 - drop * 120.0;
        for (std::size_t i = 0; i < blip.size(); ++i) {
            const double t = static_cast<double>(i) / SampleRate;
            // Within a drop the pitch rises by 12,000 Hz a second, so the first goes from 900 to
            // about 1620 Hz in its 0.06 seconds. The upward chirp is what sounds like liquid.
            phase += (base + 1200.0 * t * 10.0) / SampleRate;
            blip[i] = static_cast<float>(std::sin(TwoPi * phase) * std::exp(-t / 0.015));
        }
        // The drops begin at 0.18, 0.31, 0.44 and 0.57 seconds, so the last ends within the
        // 0.8-second clip.
        Mix(out, blip, 0.18 + drop * 0.13, 0.25f);
    }
    Normalize(out, 0.8f);
    return out;
}

// The two footstep clips share this recipe. The seed changes the noise and the pitch changes the
// thump, so steps played in turn do not sound identical.
Buffer MakeFootstep(std::uint32_t seed, double pitch) {
    Rng rng(seed);
    Buffer out = Silence(0.35);
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        // The thump starts at 1.8 times the given pitch and settles within a few hundredths of a
        // second: 198 Hz down to 110 Hz for the first clip.
        phase += (pitch * (1.0 + 0.8 * std::exp(-t / 0.01))) / SampleRate;
        out[i] = static_cast<float>(std::sin(TwoPi * phase) * std::exp(-t / 0.035));
    }
    Buffer grit = Noise(0.12, rng);
    LowPass(grit, [](double t) { return 2800.0 * std::exp(-t / 0.04) + 400.0; });
    DecayExp(grit, 0.025);
    Mix(out, grit, 0.004, 0.7f);
    Buffer heel = Noise(0.05, rng);
    BandPass(
        heel, [](double) { return 1500.0; }, 2.0);
    DecayExp(heel, 0.01);
    // A second, quieter contact 0.06 seconds later makes the step roll instead of landing flat.
    Mix(out, heel, 0.06, 0.35f);
    Reverb(out, 0.3, 0.15, false);
    // The echo may still be sounding where the buffer ends, and the fade keeps that cut from
    // clicking.
    FadeEdges(out, 0.0005, 0.05);
    Normalize(out, 0.8f);
    return out;
}

Buffer MakeTyping() {
    // About a second of type bars striking paper, at the pace of the typed cut-in text.
    Rng rng(61);
    Buffer out = Silence(1.1);
    // The gaps vary between 0.08 and 0.13 seconds so the typing does not sound mechanical. The
    // last strike leaves 0.15 seconds for its own decay and the echo.
    const std::array<double, 10> times{0.0, 0.09, 0.21, 0.29, 0.41, 0.52, 0.6, 0.73, 0.84, 0.95};
    for (std::size_t k = 0; k < times.size(); ++k) {
        Buffer strike = Noise(0.03, rng);
        HighPass(strike, 2500.0);
        DecayExp(strike, 0.004);
        // A random pitch here and a random loudness below make each key sound a little different.
        Buffer body =
            Tone(Wave::Triangle, 220.0 + 30.0 * rng.Next(), 0.02, Envelope{0.001, 0.015, 0.2, 0.02});
        Mix(strike, body, 0.002, 0.6f);
        Mix(out, strike, times[k], 0.7f + 0.3f * rng.Next());
    }
    Reverb(out, 0.2, 0.1, false);
    FadeEdges(out, 0.0005, 0.05);
    Normalize(out, 0.75f);
    return out;
}

Buffer MakeHorrorPiano() {
    // A hammered cluster low on the keyboard: tritones and minor seconds that will not resolve.
    Rng rng(71);
    Buffer out = Silence(4.5);
    // The pairs 45 and 51, 46 and 52, and 52 and 58 are tritones; 45 and 46, and 51 and 52, are a
    // semitone apart.
    for (const int note : {33, 45, 46, 51, 52, 58}) {
        Mix(out, Piano(MidiToFrequency(note), 4.5, rng), 0.0, 0.3f);
    }
    // A quiet high note enters 0.02 seconds late, so it stands out from the cluster.
    Mix(out, Piano(MidiToFrequency(70), 3.0, rng), 0.02, 0.15f);
    Reverb(out, 0.9, 0.5, false);
    FadeEdges(out, 0.0005, 0.4);
    SoftClip(out, 1.5f);
    Normalize(out, 0.85f);
    return out;
}

Buffer MakeFallDown() {
    // Something heavy turning over: a falling whoosh, then the thud.
    Rng rng(83);
    Buffer out = Silence(1.4);
    Buffer whoosh = Noise(0.7, rng);
    BandPass(
        whoosh, [](double t) { return 2200.0 * std::exp(-t / 0.3) + 250.0; }, 1.5);
    // Half a sine wave over 0.7 seconds: silent at both ends and loudest at 0.35, so the whoosh
    // needs no fades of its own.
    Shape(whoosh, [](double t) { return std::sin(std::numbers::pi * t / 0.7); });
    Mix(out, whoosh, 0.0, 0.8f);
    Buffer thud = Silence(0.7);
    double phase = 0.0;
    for (std::size_t i = 0; i < thud.size(); ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        // The pitch drops from 120 Hz towards 50 Hz, slow enough to sound heavy.
        phase += (50.0 + 70.0 * std::exp(-t / 0.02)) / SampleRate;
        thud[i] = static_cast<float>(std::sin(TwoPi * phase) * std::exp(-t / 0.15));
    }
    Buffer crack = Noise(0.08, rng);
    LowPass(crack, [](double) { return 1800.0; });
    DecayExp(crack, 0.02);
    Mix(thud, crack, 0.0, 0.6f);
    // The thud starts at 0.62 seconds, before the whoosh ends at 0.7, so the two join without a
    // gap.
    Mix(out, thud, 0.62, 1.0f);
    Reverb(out, 0.5, 0.25, false);
    FadeEdges(out, 0.001, 0.2);
    Normalize(out, 0.85f);
    return out;
}

Buffer MakeYourTurn() {
    // Two bright chimes, a fifth apart.
    Buffer out = Silence(1.6);
    Mix(out, Bell(MidiToFrequency(88), 1.4, 0.7), 0.0, 0.5f);
    Mix(out, Bell(MidiToFrequency(95), 1.4, 0.7), 0.16, 0.5f);
    // A third, much quieter bell an octave above the first adds sparkle without sounding like
    // another note.
    Mix(out, Bell(MidiToFrequency(100), 1.0, 0.5), 0.32, 0.2f);
    Reverb(out, 0.6, 0.3, false);
    FadeEdges(out, 0.0005, 0.3);
    Normalize(out, 0.75f);
    return out;
}

Buffer MakeImpact() {
    Rng rng(97);
    Buffer out = Silence(2.2);
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        // The pitch sinks from 144 Hz towards 34 Hz over a longer time than in the thud of
        // MakeFallDown, which makes the hit seem larger.
        phase += (34.0 + 110.0 * std::exp(-t / 0.08)) / SampleRate;
        out[i] = static_cast<float>(std::sin(TwoPi * phase) * std::exp(-t / 0.6));
    }
    Buffer crack = Noise(0.4, rng);
    LowPass(crack, [](double t) { return 5000.0 * std::exp(-t / 0.05) + 200.0; });
    DecayExp(crack, 0.06);
    Mix(out, crack, 0.0, 0.8f);
    Reverb(out, 0.9, 0.4, false);
    // Clipping comes before the fade, so the loud start is driven hard and the ending still falls
    // to silence.
    SoftClip(out, 2.0f);
    FadeEdges(out, 0.0005, 0.5);
    Normalize(out, 0.9f);
    return out;
}

Buffer MakeGage() {
    Buffer out = Tone(Wave::Sine, 1760.0, 0.03, Envelope{0.001, 0.02, 0.3, 0.03});
    // The overtone is an octave up and half as long, so it colours just the start of the blip.
    Buffer overtone = Tone(Wave::Sine, 3520.0, 0.015, Envelope{0.001, 0.01, 0.2, 0.02});
    Mix(out, overtone, 0.0, 0.3f);
    FadeEdges(out, 0.0005, 0.01);
    Normalize(out, 0.6f);
    return out;
}

Buffer MakeWin() {
    // A short brass fanfare in C major ending on a held chord.
    Buffer out = Silence(2.8);
    const std::array<std::pair<int, double>, 4> calls{{{72, 0.0}, {76, 0.16}, {79, 0.32}, {84, 0.48}}};
    for (const auto& [note, at] : calls) {
        // The first three notes are short calls 0.16 seconds apart; the top one is held for 1.4
        // seconds.
        Mix(out, Brass(MidiToFrequency(note), note == 84 ? 1.4 : 0.12), at, 0.3f);
    }
    for (const int note : {60, 64, 67}) {
        // The chord enters at 0.48 with the top note and lasts as long, so they form one held
        // chord.
        Mix(out, Brass(MidiToFrequency(note), 1.4), 0.48, 0.2f);
    }
    Mix(out, Bell(MidiToFrequency(96), 1.5, 0.6), 0.48, 0.15f);
    Reverb(out, 0.7, 0.3, false);
    FadeEdges(out, 0.0005, 0.4);
    Normalize(out, 0.8f);
    return out;
}

Buffer MakeLose() {
    // A muted horn sinking by semitones over a low minor chord.
    Buffer out = Silence(3.2);
    const std::array<std::pair<int, double>, 4> fall{{{67, 0.0}, {66, 0.45}, {65, 0.9}, {64, 1.35}}};
    for (const auto& [note, at] : fall) {
        Buffer horn = Brass(MidiToFrequency(note), note == 64 ? 1.3 : 0.38);
        // The second filter caps the brightness that Brass lets through, which makes the horn
        // sound muted. The highest note would otherwise open to about 2700 Hz.
        LowPass(horn, [](double) { return 1200.0; });
        Mix(out, horn, at, 0.4f);
    }
    for (const int note : {48, 51, 55}) {
        // The chord waits for the last horn note at 1.35 seconds, so the fall lands on it.
        Mix(out, Tone(Wave::Triangle, MidiToFrequency(note), 1.6, Envelope{0.1, 0.3, 0.7, 0.8}), 1.35, 0.15f);
    }
    Reverb(out, 0.7, 0.3, false);
    FadeEdges(out, 0.0005, 0.5);
    Normalize(out, 0.8f);
    return out;
}

Buffer MakeRankUp() {
    // A quick climb of bells into a bright chord with a shimmer on top.
    Rng rng(109);
    Buffer out = Silence(3.0);
    const std::array<int, 7> climb{72, 76, 79, 84, 88, 91, 96};
    for (std::size_t k = 0; k < climb.size(); ++k) {
        // The bells start 0.07 seconds apart, the last at 0.42, just before the chord at 0.5. Each
        // rings for 1.2 seconds, so they overlap.
        Mix(out, Bell(MidiToFrequency(climb[k]), 1.2, 0.7), static_cast<double>(k) * 0.07, 0.25f);
    }
    for (const int note : {60, 64, 67, 72}) {
        Mix(out, Brass(MidiToFrequency(note), 1.5), 0.5, 0.15f);
    }
    Buffer shimmer = Noise(2.0, rng);
    HighPass(shimmer, 8000.0);
    // The noise fades while its gain swings between 0 and full twelve times a second, which makes
    // it glitter.
    Shape(shimmer, [](double t) { return std::exp(-t / 0.6) * (0.5 + 0.5 * std::sin(TwoPi * 12.0 * t)); });
    Mix(out, shimmer, 0.5, 0.08f);
    Reverb(out, 0.8, 0.35, false);
    FadeEdges(out, 0.0005, 0.5);
    Normalize(out, 0.8f);
    return out;
}

}  // namespace

// Built on the first call and then shared, so callers may keep the reference. The names must match
// the keys in MakeClip, or a caller that walks this list gets an exception.
const std::vector<std::string>& ClipNames() {
    static const std::vector<std::string> names{
        "bgmTitle",    "bgmMatchLowTempo", "bgmMatchUpTempo", "bgmWind",       "seBlood",
        "seFootstep1", "seFootstep2",      "seTyping",        "seHorrorPiano", "seFallDown",
        "seYourTurn",  "seImpact",         "seGage",          "seWin",         "seLose",
        "seRankUp"};
    return names;
}

Buffer MakeClip(std::string_view name) {
    // The transparent comparison lets a string_view be looked up without first making a string of
    // it.
    static const std::map<std::string, std::function<Buffer()>, std::less<>> recipes{
        {"bgmTitle", MakeTitle},
        {"bgmMatchLowTempo", MakeMatchLowTempo},
        {"bgmMatchUpTempo", MakeMatchUpTempo},
        {"bgmWind", MakeWind},
        {"seBlood", MakeBlood},
        {"seFootstep1", [] { return MakeFootstep(5, 110.0); }},
        {"seFootstep2", [] { return MakeFootstep(7, 95.0); }},
        {"seTyping", MakeTyping},
        {"seHorrorPiano", MakeHorrorPiano},
        {"seFallDown", MakeFallDown},
        {"seYourTurn", MakeYourTurn},
        {"seImpact", MakeImpact},
        {"seGage", MakeGage},
        {"seWin", MakeWin},
        {"seLose", MakeLose},
        {"seRankUp", MakeRankUp},
    };
    const auto found = recipes.find(name);
    // An unknown or empty name throws instead of returning silence, so a misspelt clip is noticed.
    if (found == recipes.end()) {
        throw std::invalid_argument("Unknown clip " + std::string(name));
    }
    // The table stores recipes and not sounds, so each call renders the clip again.
    return found->second();
}

}  // namespace Whitmoor::Tools::SoundSynth
