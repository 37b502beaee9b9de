#include "platform/audio/AudioSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;

// Sine of a phase given in cycles, from a fixed polynomial so the clips do
// not depend on the C library's sine (error below 1e-6, far under 16-bit noise).
double Sine(double cycles) {
    double angle = kTwoPi * (cycles - std::floor(cycles + 0.5));  // [-pi, pi)
    if (angle > kHalfPi) angle = kPi - angle;
    if (angle < -kHalfPi) angle = -kPi - angle;
    const double a2 = angle * angle;
    return angle *
           (1.0 - a2 / 6.0 * (1.0 - a2 / 20.0 * (1.0 - a2 / 42.0 * (1.0 - a2 / 72.0 * (1.0 - a2 / 110.0)))));
}

// Small fixed-seed noise source: the same whoosh and hats on every run.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state(seed) {}
    double Next() {  // uniform in [-1, 1)
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t state;
};

double MidiToHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Linear attack, exponential decay, and a linear release that reaches
// exactly zero at the end, so a note never ends in a step.
double Envelope(double t, double length, double attack, double decayTime, double release) {
    if (t < 0.0 || t >= length) return 0.0;
    double gain = t < attack ? t / attack : std::exp(-(t - attack) / decayTime);
    const double untilEnd = length - t;
    if (untilEnd < release) gain *= untilEnd / release;
    return gain;
}

enum class Timbre { Bright, Soft, Bass };

double Wave(Timbre timbre, double cycles) {
    switch (timbre) {
        case Timbre::Bright:
            return Sine(cycles) + 0.3 * Sine(2.0 * cycles) + 0.15 * Sine(3.0 * cycles);
        case Timbre::Soft:
            return Sine(cycles) - Sine(3.0 * cycles) / 9.0 + Sine(5.0 * cycles) / 25.0;
        case Timbre::Bass:
            return Sine(cycles) + 0.25 * Sine(2.0 * cycles);
    }
    return 0.0;
}

struct NoteShape {
    Timbre timbre;
    double attack;     // seconds
    double decayTime;  // seconds for the level to fall to 1/e
    double release;    // seconds
};

// Adds one note into an interleaved float buffer, panned by gains per channel.
void AddNote(std::vector<double>& mix, int channels, double startSeconds, double lengthSeconds, double hz,
             double level, const NoteShape& shape, double leftGain = 1.0, double rightGain = 1.0) {
    const int frames = static_cast<int>(mix.size()) / channels;
    const int first = std::max(0, static_cast<int>(std::lround(startSeconds * AudioSynth::kSampleRate)));
    const int last =
        std::min(frames, first + static_cast<int>(std::lround(lengthSeconds * AudioSynth::kSampleRate)));
    for (int frame = first; frame < last; ++frame) {
        const double t = static_cast<double>(frame - first) / AudioSynth::kSampleRate;
        const double value = level *
                             Envelope(t, lengthSeconds, shape.attack, shape.decayTime, shape.release) *
                             Wave(shape.timbre, hz * t);
        if (channels == 1) {
            mix[static_cast<std::size_t>(frame)] += value;
        } else {
            mix[static_cast<std::size_t>(frame) * 2] += value * leftGain;
            mix[static_cast<std::size_t>(frame) * 2 + 1] += value * rightGain;
        }
    }
}

// Scales the mix to the given peak (fraction of full scale) and converts it.
PcmClip ToPcm(const std::vector<double>& mix, int channels, double peak) {
    double loudest = 0.0;
    for (double v : mix) loudest = std::max(loudest, std::fabs(v));
    const double gain = loudest > 0.0 ? peak * 32767.0 / loudest : 0.0;
    PcmClip clip;
    clip.channels = channels;
    clip.sampleRate = AudioSynth::kSampleRate;
    clip.samples.resize(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i) {
        clip.samples[i] = static_cast<std::int16_t>(std::lround(mix[i] * gain));
    }
    return clip;
}

}  // namespace

int AudioSynth::FramesFor(double seconds) {
    return static_cast<int>(std::lround(seconds * kSampleRate));
}

int AudioSynth::MusicFrames() {
    return FramesFor(60.0 / kMusicBeatsPerMinute * kMusicBeatsPerBar * kMusicBars);
}

PcmClip AudioSynth::Coin() {
    std::vector<double> mix(static_cast<std::size_t>(FramesFor(kCoinSeconds)), 0.0);
    const NoteShape first{Timbre::Bright, 0.002, 0.5, 0.006};
    const NoteShape second{Timbre::Bright, 0.004, 0.09, 0.02};
    AddNote(mix, 1, 0.0, 0.075, MidiToHz(83), 1.0, first);                  // B5
    AddNote(mix, 1, 0.07, kCoinSeconds - 0.07, MidiToHz(88), 1.0, second);  // E6
    return ToPcm(mix, 1, 0.7);
}

PcmClip AudioSynth::Build() {
    std::vector<double> mix(static_cast<std::size_t>(FramesFor(kBuildSeconds)), 0.0);
    // Whoosh: noise through a low-pass whose corner rises from about 300 Hz
    // to 4 kHz, swelling in and out over its first half second.
    constexpr double kWhooshSeconds = 0.5;
    Noise noise(0x5EED1234U);
    double filtered = 0.0;
    const int whooshFrames = FramesFor(kWhooshSeconds);
    for (int frame = 0; frame < whooshFrames; ++frame) {
        const double progress = static_cast<double>(frame) / whooshFrames;
        const double corner = 300.0 + 3700.0 * progress;
        const double coefficient = 1.0 - std::exp(-kTwoPi * corner / kSampleRate);
        filtered += coefficient * (noise.Next() - filtered);
        mix[static_cast<std::size_t>(frame)] += 0.9 * Sine(0.5 * progress) * filtered;
    }
    // Arpeggio C5 E5 G5 C6, each note a little later and all ringing out.
    const NoteShape shape{Timbre::Bright, 0.005, 0.22, 0.05};
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        const double start = 0.07 * i;
        AddNote(mix, 1, start, kBuildSeconds - start, MidiToHz(notes[i]), 0.5, shape);
    }
    return ToPcm(mix, 1, 0.75);
}

PcmClip AudioSynth::Click() {
    std::vector<double> mix(static_cast<std::size_t>(FramesFor(kClickSeconds)), 0.0);
    const NoteShape shape{Timbre::Soft, 0.0003, 0.005, 0.005};
    AddNote(mix, 1, 0.0, kClickSeconds, 2000.0, 1.0, shape);
    Noise noise(0xC11C4U);
    const int frames = static_cast<int>(mix.size());
    for (int frame = 0; frame < frames; ++frame) {
        const double t = static_cast<double>(frame) / kSampleRate;
        mix[static_cast<std::size_t>(frame)] +=
            0.3 * noise.Next() * Envelope(t, kClickSeconds, 0.0003, 0.002, 0.005);
    }
    return ToPcm(mix, 1, 0.6);
}

PcmClip AudioSynth::MusicLoop() {
    constexpr double kBeat = 60.0 / kMusicBeatsPerMinute;  // seconds
    std::vector<double> mix(static_cast<std::size_t>(MusicFrames()) * 2, 0.0);

    // One chord per bar: C, G, Am, F (bass root, then the triad).
    const int bassRoots[kMusicBars] = {48, 43, 45, 41};
    const int chords[kMusicBars][3] = {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}};
    // Eighth-note melody, -1 a rest; the last eighth rests so the loop's end is quiet.
    const int melody[kMusicBars][8] = {
        {76, 79, 84, 79, 76, 79, 81, 79},
        {74, 79, 83, 79, 74, 79, 81, 83},
        {72, 76, 81, 76, 84, 83, 81, 76},
        {77, 81, 84, 81, 79, 76, 74, -1},
    };

    const NoteShape bass{Timbre::Bass, 0.006, 0.35, 0.03};
    const NoteShape chord{Timbre::Soft, 0.004, 0.12, 0.02};
    const NoteShape lead{Timbre::Bright, 0.005, 0.18, 0.025};
    for (int bar = 0; bar < kMusicBars; ++bar) {
        const double barStart = bar * kMusicBeatsPerBar * kBeat;
        // Bass: root, octave, root, fifth.
        const int bassLine[kMusicBeatsPerBar] = {bassRoots[bar], bassRoots[bar] + 12, bassRoots[bar],
                                                 bassRoots[bar] + 7};
        for (int beat = 0; beat < kMusicBeatsPerBar; ++beat) {
            const double start = barStart + beat * kBeat;
            AddNote(mix, 2, start, 0.9 * kBeat, MidiToHz(bassLine[beat]), 0.55, bass);
            // Chord stabs on the off-beats, a little to the left.
            for (int note : chords[bar]) {
                AddNote(mix, 2, start + 0.5 * kBeat, 0.4 * kBeat, MidiToHz(note), 0.18, chord, 0.8, 0.5);
            }
        }
        // Lead a little to the right.
        for (int eighth = 0; eighth < 8; ++eighth) {
            if (melody[bar][eighth] < 0) continue;
            AddNote(mix, 2, barStart + eighth * 0.5 * kBeat, 0.45 * kBeat, MidiToHz(melody[bar][eighth]),
                    0.35, lead, 0.55, 0.8);
        }
    }
    // Hi-hat ticks on every eighth, short enough to die out before the next.
    Noise noise(0xBEA7U);
    const int hatFrames = FramesFor(0.03);
    for (int eighth = 0; eighth < kMusicBars * kMusicBeatsPerBar * 2; ++eighth) {
        const int first = FramesFor(eighth * 0.5 * kBeat);
        const double level = eighth % 2 == 0 ? 0.05 : 0.08;
        for (int i = 0; i < hatFrames; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            const double value = level * noise.Next() * Envelope(t, 0.03, 0.0005, 0.008, 0.005);
            mix[static_cast<std::size_t>(first + i) * 2] += value;
            mix[static_cast<std::size_t>(first + i) * 2 + 1] += value;
        }
    }
    return ToPcm(mix, 2, 0.6);
}

}  // namespace engine
