#include "audio/AudioSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/runtime/Math.h"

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
double Cosine(double cycles) {
    return Sine(cycles + 0.25);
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
    return 440.0 * Mathf::Pow(2.0, (note - 69) / 12.0);
}

// Linear attack, exponential decay, and a linear release that reaches
// exactly zero at the end, so a note never ends in a step.
double Envelope(double t, double length, double attack, double decayTime, double release) {
    if (t < 0.0 || t >= length) return 0.0;
    double gain = t < attack ? t / attack : Mathf::Exp(-(t - attack) / decayTime);
    const double untilEnd = length - t;
    if (untilEnd < release) gain *= untilEnd / release;
    return gain;
}

// A timbre is a few sine partials: multiples of the note's frequency (not
// always whole: a bell's are not) and their weights.
struct Partial {
    double multiple, weight;
};
struct Timbre {
    const Partial* partials;
    int count;
};
constexpr Partial kBrightPartials[] = {{1, 1}, {2, 0.3}, {3, 0.15}};
constexpr Partial kSoftPartials[] = {{1, 1}, {3, -1.0 / 9.0}, {5, 1.0 / 25.0}};
constexpr Partial kBassPartials[] = {{1, 1}, {2, 0.25}};
constexpr Partial kBellPartials[] = {{1, 1}, {2.76, 0.3}, {5.4, 0.1}};
constexpr Partial kBrassPartials[] = {{1, 1}, {2, 0.55}, {3, 0.35}, {4, 0.18}};
constexpr Partial kHollowPartials[] = {{1, 1}, {3, 1.0 / 3.0}, {5, 1.0 / 5.0}};
constexpr Timbre kBright{kBrightPartials, 3};
constexpr Timbre kSoft{kSoftPartials, 3};
constexpr Timbre kBass{kBassPartials, 2};
constexpr Timbre kBell{kBellPartials, 3};
constexpr Timbre kBrass{kBrassPartials, 4};
constexpr Timbre kHollow{kHollowPartials, 3};

struct NoteShape {
    Timbre timbre;
    double attack;     // seconds
    double decayTime;  // seconds for the level to fall to 1/e
    double release;    // seconds
    bool operator==(const NoteShape& o) const {
        return timbre.partials == o.timbre.partials && attack == o.attack && decayTime == o.decayTime &&
               release == o.release;
    }
};

// A note as made once, for the notes a tune plays again and again.
struct MadeNote {
    double hz, level;
    int frames;
    NoteShape shape;
    std::vector<double> wave;
};

// A buffer of interleaved frames being mixed.
struct Mix {
    std::vector<double> samples;
    int channels = 1;
    std::vector<MadeNote> made;  // every note made for this buffer
    Mix(int frames, int channelCount)
        : samples(static_cast<size_t>(frames) * static_cast<size_t>(channelCount), 0.0),
          channels(channelCount) {}
    int Frames() const { return static_cast<int>(samples.size()) / channels; }
    // The first frame and the number of frames of a sound from `startSeconds`
    // lasting `lengthSeconds`, cut at the buffer's end.
    std::pair<int, int> Span(double startSeconds, double lengthSeconds) const {
        const int first = std::max(0, static_cast<int>(std::lround(startSeconds * AudioSynth::kSampleRate)));
        return {first, std::min(Frames() - first,
                                static_cast<int>(std::lround(lengthSeconds * AudioSynth::kSampleRate)))};
    }
    void Add(int frame, double value, double leftGain = 1.0, double rightGain = 1.0) {
        if (channels == 1) {
            samples[static_cast<size_t>(frame)] += value;
        } else {
            samples[static_cast<size_t>(frame) * 2] += value * leftGain;
            samples[static_cast<size_t>(frame) * 2 + 1] += value * rightGain;
        }
    }
};

const std::vector<double>& NoteWave(Mix& mix, double hz, double level, int count, const NoteShape& shape);

// Adds one note, panned by gains per channel; a note running past the end
// of the buffer is shortened so that its release still ends it.
void AddNote(Mix& mix, double startSeconds, double lengthSeconds, double hz, double level,
             const NoteShape& shape, double leftGain = 1.0, double rightGain = 1.0) {
    const auto [first, count] = mix.Span(startSeconds, lengthSeconds);
    if (count <= 0) return;
    const std::vector<double>& wave = NoteWave(mix, hz, level, count, shape);
    double* out = mix.samples.data() + static_cast<size_t>(first) * static_cast<size_t>(mix.channels);
    if (mix.channels == 1) {
        for (int i = 0; i < count; ++i) out[i] += wave[static_cast<size_t>(i)];
    } else {
        for (int i = 0; i < count; ++i) {
            out[2 * static_cast<size_t>(i)] += wave[static_cast<size_t>(i)] * leftGain;
            out[2 * i + 1] += wave[static_cast<size_t>(i)] * rightGain;
        }
    }
}

// The samples of a note `count` frames long, made on first use: a tune
// plays the same notes again and again. The music is minutes of notes in
// all, so this is the synthesiser's inner loop: each partial is a set of
// phasors turned by a fixed step (no sine per sample), kLanes of them a frame
// apart so that the processor works on that many frames at once, and the
// decay is likewise a fixed factor per frame.
constexpr int kLanes = 4;
const std::vector<double>& NoteWave(Mix& mix, double hz, double level, int count, const NoteShape& shape) {
    for (const MadeNote& m : mix.made)
        if (m.hz == hz && m.level == level && m.frames == count && m.shape == shape) return m.wave;
    const double rate = AudioSynth::kSampleRate;
    MadeNote& made = mix.made.emplace_back(MadeNote{hz, level, count, shape, {}});
    std::vector<double>& wave = made.wave;
    wave.assign(static_cast<size_t>(count), 0.0);
    for (int k = 0; k < shape.timbre.count; ++k) {
        const double cycles = hz * shape.timbre.partials[k].multiple / rate;  // per frame
        if (cycles >= 0.45) continue;                                         // above what the rate holds
        const double weight = shape.timbre.partials[k].weight * level;
        double re[kLanes], im[kLanes];
        for (int j = 0; j < kLanes; ++j) re[j] = Cosine(cycles * j), im[j] = Sine(cycles * j);
        const double stepRe = Cosine(cycles * kLanes), stepIm = Sine(cycles * kLanes);
        int i = 0;
        for (; i + kLanes <= count; i += kLanes)
            for (int j = 0; j < kLanes; ++j) {
                wave[static_cast<size_t>(i) + static_cast<size_t>(j)] += weight * im[j];
                const double r = re[j] * stepRe - im[j] * stepIm;
                im[j] = im[j] * stepRe + re[j] * stepIm;
                re[j] = r;
            }
        for (int j = 0; i < count; ++i, ++j) wave[static_cast<size_t>(i)] += weight * im[j];
    }
    // The envelope: a linear attack, then the decay from 1, then the release.
    const int attackFrames = std::max(1, static_cast<int>(std::lround(shape.attack * rate)));
    const int releaseFrames = std::max(1, static_cast<int>(std::lround(shape.release * rate)));
    const double decayStep = Mathf::Exp(-1.0 / (shape.decayTime * rate));
    int i = 0;
    for (; i < std::min(attackFrames, count); ++i)
        wave[static_cast<size_t>(i)] *= static_cast<double>(i) / attackFrames;
    double gain[kLanes];
    gain[0] = 1.0;
    for (int j = 1; j < kLanes; ++j) gain[j] = gain[j - 1] * decayStep;
    const double gainStep = gain[kLanes - 1] * decayStep;
    for (; i + kLanes <= count; i += kLanes)
        for (int j = 0; j < kLanes; ++j) {
            wave[static_cast<size_t>(i) + static_cast<size_t>(j)] *= gain[j];
            gain[j] *= gainStep;
        }
    for (int j = 0; i < count; ++i, ++j) wave[static_cast<size_t>(i)] *= gain[j];
    for (i = std::max(0, count - releaseFrames); i < count; ++i)
        wave[static_cast<size_t>(i)] *= static_cast<double>(count - 1 - i) / releaseFrames;
    return wave;
}

// A sine whose pitch slides from hz0 to hz1 (evenly in pitch) over its
// length, under the note envelope: pops, kicks.
void AddGlide(Mix& mix, double startSeconds, double lengthSeconds, double hz0, double hz1, double level,
              double attack, double decayTime, double release) {
    const auto [first, count] = mix.Span(startSeconds, lengthSeconds);
    double phase = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / AudioSynth::kSampleRate;
        const double hz = hz0 * Mathf::Pow(hz1 / hz0, t / lengthSeconds);
        mix.Add(first + i, level * Envelope(t, lengthSeconds, attack, decayTime, release) * Sine(phase));
        phase += hz / AudioSynth::kSampleRate;
    }
}

// Noise under an envelope, optionally through a low-pass whose corner moves
// from `fromHz` to `toHz`: whooshes, hats, cymbals, snares.
void AddNoise(Mix& mix, Noise& noise, double startSeconds, double lengthSeconds, double level, double attack,
              double decayTime, double release, double fromHz = 0.0, double toHz = 0.0) {
    const auto [first, count] = mix.Span(startSeconds, lengthSeconds);
    double filtered = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / AudioSynth::kSampleRate;
        double n = noise.Next();
        if (fromHz > 0.0) {
            const double corner = fromHz + (toHz - fromHz) * static_cast<double>(i) / count;
            filtered += (1.0 - Mathf::Exp(-kTwoPi * corner / AudioSynth::kSampleRate)) * (n - filtered);
            n = filtered;
        }
        mix.Add(first + i, level * n * Envelope(t, lengthSeconds, attack, decayTime, release));
    }
}

// To the nearest whole number, halves away from zero (lround without the
// library call: the music converts millions of samples).
std::int16_t ToSample(double v) {
    const double limited = std::clamp(v, -32767.0, 32767.0);
    return static_cast<std::int16_t>(limited < 0.0 ? limited - 0.5 : limited + 0.5);
}

// Scales the mix to the given peak (fraction of full scale) and converts it.
PcmClip ToPcm(const Mix& mix, double peak) {
    double loudest = 0.0;
    for (double v : mix.samples) loudest = std::max(loudest, std::fabs(v));
    const double gain = loudest > 0.0 ? peak * 32767.0 / loudest : 0.0;
    PcmClip clip;
    clip.channels = mix.channels;
    clip.sampleRate = AudioSynth::kSampleRate;
    clip.samples.resize(mix.samples.size());
    for (size_t i = 0; i < mix.samples.size(); ++i) clip.samples[i] = ToSample(mix.samples[i] * gain);
    return clip;
}

// ---- the music --------------------------------------------------------------

constexpr double kBeat = 60.0 / AudioSynth::kMusicBeatsPerMinute;  // seconds
constexpr int kBars = AudioSynth::kMusicBarsPerSection;
constexpr int kRest = -1;  // a melody's eighth that is silent
constexpr int kHold = -2;  // a melody's eighth that carries the note before on

enum class BassLine { Walking, Held };
enum class Chords { Stabs, Pad };

struct Section {
    int bassRoots[kBars];
    int chords[kBars][3];
    int melody[kBars][8];  // eighths
    BassLine bass;
    Chords chordStyle;
    bool hats;
    bool backbeat;  // a snare on beats 2 and 4
    bool fill;      // a snare run over the last bar's second half
};

constexpr Section kTune{{48, 43, 45, 41},
                        {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}},
                        {{76, 79, 84, 79, 76, 79, 81, 79},
                         {74, 79, 83, 79, 74, 79, 81, 83},
                         {72, 76, 81, 76, 84, 83, 81, 76},
                         {77, 81, 84, 81, 79, 76, 74, kRest}},
                        BassLine::Walking,
                        Chords::Stabs,
                        true,
                        false,
                        false};
constexpr Section kChorus{{48, 43, 45, 41},
                          {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}},
                          {{79, kHold, 84, kHold, 83, 81, 79, 76},
                           {79, kHold, 83, kHold, 81, 79, 74, kHold},
                           {76, 81, 84, kHold, 83, 81, 76, 79},
                           {77, 81, 84, 86, 84, kHold, 81, kRest}},
                          BassLine::Walking,
                          Chords::Stabs,
                          true,
                          true,
                          false};
constexpr Section kBridge{{45, 40, 41, 43},
                          {{57, 60, 64}, {55, 59, 64}, {53, 57, 60}, {55, 59, 62}},
                          {{76, kHold, 72, kHold, 74, kHold, 76, kHold},
                           {71, kHold, kHold, kHold, 67, kHold, 71, kHold},
                           {72, kHold, 69, kHold, 72, kHold, 77, kHold},
                           {74, kHold, kHold, kHold, 71, kHold, kRest, kRest}},
                          BassLine::Held,
                          Chords::Pad,
                          false,
                          false,
                          false};
constexpr Section kBuildUp{{41, 43, 40, 45},
                           {{53, 57, 60}, {55, 59, 62}, {52, 55, 59}, {57, 60, 64}},
                           {{72, 77, 81, 77, 72, 77, 81, 84},
                            {74, 79, 83, 79, 74, 79, 83, 86},
                            {76, 79, 83, 79, 76, 79, 83, 88},
                            {81, kHold, 84, kHold, 88, kHold, kRest, kRest}},
                           BassLine::Walking,
                           Chords::Stabs,
                           true,
                           true,
                           true};

// The sections as they sound: the tune comes back with bells (chord tones
// ringing high on the off-beats), and the bridge has them too.
struct Part {
    const Section* section;
    bool bells;
};
constexpr int kDistinctParts = 5;
constexpr Part kParts[kDistinctParts] = {
    {&kTune, false}, {&kChorus, false}, {&kTune, true}, {&kBridge, true}, {&kBuildUp, false}};
// Which part plays when.
constexpr int kOrder[AudioSynth::kMusicSections] = {0, 1, 2, 3, 4, 1};

// The mix's level to full scale: fixed, so the calm bridge stays calmer
// than the chorus (the loudest section peaks near 0.6 of full scale).
constexpr double kMusicGain = 0.6 * 32767.0 / 1.55;

struct Drums {
    Mix kick{0, 1}, snare{0, 1};
    Drums() {
        kick = Mix(AudioSynth::FramesFor(0.16), 1);
        AddGlide(kick, 0.0, 0.16, 130.0, 45.0, 1.0, 0.002, 0.07, 0.03);
        snare = Mix(AudioSynth::FramesFor(0.12), 1);
        Noise noise(0x5AA2EU);
        AddNoise(snare, noise, 0.0, 0.12, 0.8, 0.001, 0.045, 0.02, 2500.0, 1800.0);
        AddGlide(snare, 0.0, 0.08, 210.0, 160.0, 0.5, 0.001, 0.03, 0.02);
    }
};

// Adds a mono sound at a point of the stereo section, centred.
void AddSample(Mix& mix, const Mix& sound, double atSeconds, double level) {
    const int first = AudioSynth::FramesFor(atSeconds);
    const int count = std::min(sound.Frames(), mix.Frames() - first);
    for (int i = 0; i < count; ++i) mix.Add(first + i, level * sound.samples[static_cast<size_t>(i)]);
}

void SynthesiseSection(const Section& s, bool bells, const Drums& drums, std::uint32_t seed, Mix& mix) {
    std::fill(mix.samples.begin(), mix.samples.end(), 0.0);
    const NoteShape walkingBass{kBass, 0.006, 0.35, 0.03};
    const NoteShape heldBass{kBass, 0.02, 1.4, 0.15};
    const NoteShape stab{kSoft, 0.004, 0.12, 0.02};
    const NoteShape pad{kSoft, 0.12, 1.6, 0.25};
    const NoteShape lead{kBright, 0.005, 0.18, 0.025};
    const NoteShape longLead{kBright, 0.01, 0.5, 0.06};
    const NoteShape bell{kBell, 0.002, 0.22, 0.03};
    const double barSeconds = kBeat * AudioSynth::kMusicBeatsPerBar;
    for (int bar = 0; bar < kBars; ++bar) {
        const double barStart = bar * barSeconds;
        const int root = s.bassRoots[bar];
        if (s.bass == BassLine::Walking) {
            // Root, octave, root, fifth.
            const int line[AudioSynth::kMusicBeatsPerBar] = {root, root + 12, root, root + 7};
            for (int beat = 0; beat < AudioSynth::kMusicBeatsPerBar; ++beat)
                AddNote(mix, barStart + beat * kBeat, 0.9 * kBeat, MidiToHz(line[beat]), 0.55, walkingBass);
        } else {
            AddNote(mix, barStart, 0.95 * barSeconds, MidiToHz(root), 0.6, heldBass);
        }
        for (int note : s.chords[bar]) {
            if (s.chordStyle == Chords::Stabs) {
                // On the off-beats, a little to the left.
                for (int beat = 0; beat < AudioSynth::kMusicBeatsPerBar; ++beat)
                    AddNote(mix, barStart + (beat + 0.5) * kBeat, 0.4 * kBeat, MidiToHz(note), 0.18, stab,
                            0.8, 0.5);
            } else {
                AddNote(mix, barStart, 0.95 * barSeconds, MidiToHz(note), 0.16, pad, 0.75, 0.6);
            }
        }
        if (bells) {
            // Chord tones two octaves up on the off-beats, a little to the right.
            const int pattern[AudioSynth::kMusicBeatsPerBar] = {0, 1, 2, 1};
            for (int beat = 0; beat < AudioSynth::kMusicBeatsPerBar; ++beat)
                AddNote(mix, barStart + (beat + 0.5) * kBeat, 0.45 * kBeat,
                        MidiToHz(s.chords[bar][pattern[beat]] + 24), 0.1, bell, 0.5, 0.85);
        }
        // The lead, a little to the right: each note lasts its eighths.
        for (int eighth = 0; eighth < 8; ++eighth) {
            const int note = s.melody[bar][eighth];
            if (note < 0) continue;
            int eighths = 1;
            while (eighth + eighths < 8 && s.melody[bar][eighth + eighths] == kHold) ++eighths;
            AddNote(mix, barStart + eighth * 0.5 * kBeat, (eighths - 0.1) * 0.5 * kBeat, MidiToHz(note), 0.35,
                    eighths > 1 ? longLead : lead, 0.55, 0.8);
        }
        // Drums: a soft kick on the strong beats (only the first in a calm
        // section), the backbeat, and a run of snares to end a build-up.
        for (int beat = 0; beat < AudioSynth::kMusicBeatsPerBar; beat += s.hats ? 2 : 4)
            AddSample(mix, drums.kick, barStart + beat * kBeat, 0.5);
        if (s.backbeat)
            for (int beat = 1; beat < AudioSynth::kMusicBeatsPerBar; beat += 2)
                AddSample(mix, drums.snare, barStart + beat * kBeat, 0.28);
        if (s.fill && bar == kBars - 1)
            for (int sixteenth = 8; sixteenth < 15; ++sixteenth)
                AddSample(mix, drums.snare, barStart + sixteenth * 0.25 * kBeat,
                          0.12 + 0.025 * (sixteenth - 8));
    }
    // Hi-hat ticks on every eighth, short enough to die out before the next.
    if (s.hats) {
        Noise noise(seed);
        for (int eighth = 0; eighth < kBars * AudioSynth::kMusicBeatsPerBar * 2; ++eighth)
            AddNoise(mix, noise, eighth * 0.5 * kBeat, 0.03, eighth % 2 == 0 ? 0.05 : 0.08, 0.0005, 0.008,
                     0.005);
    }
}

}  // namespace

int AudioSynth::FramesFor(double seconds) {
    return static_cast<int>(std::lround(seconds * kSampleRate));
}

int AudioSynth::MusicFrames() {
    return FramesFor(60.0 / kMusicBeatsPerMinute * kMusicBeatsPerBar * kMusicBarsPerSection) * kMusicSections;
}

PcmClip AudioSynth::Coin() {
    Mix mix(FramesFor(kCoinSeconds), 1);
    const NoteShape first{kBright, 0.002, 0.5, 0.006};
    const NoteShape second{kBright, 0.004, 0.09, 0.02};
    AddNote(mix, 0.0, 0.075, MidiToHz(83), 1.0, first);                  // B5
    AddNote(mix, 0.07, kCoinSeconds - 0.07, MidiToHz(88), 1.0, second);  // E6
    return ToPcm(mix, 0.7);
}

PcmClip AudioSynth::Build() {
    Mix mix(FramesFor(kBuildSeconds), 1);
    // Whoosh: noise through a low-pass whose corner rises from about 300 Hz
    // to 4 kHz, swelling in and out over its first half second.
    constexpr double kWhooshSeconds = 0.5;
    Noise noise(0x5EED1234U);
    double filtered = 0.0;
    const int whooshFrames = FramesFor(kWhooshSeconds);
    for (int frame = 0; frame < whooshFrames; ++frame) {
        const double progress = static_cast<double>(frame) / whooshFrames;
        const double corner = 300.0 + 3700.0 * progress;
        const double coefficient = 1.0 - Mathf::Exp(-kTwoPi * corner / kSampleRate);
        filtered += coefficient * (noise.Next() - filtered);
        mix.Add(frame, 0.9 * Sine(0.5 * progress) * filtered);
    }
    // Arpeggio C5 E5 G5 C6, each note a little later and all ringing out.
    const NoteShape shape{kBright, 0.005, 0.22, 0.05};
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        const double start = 0.07 * i;
        AddNote(mix, start, kBuildSeconds - start, MidiToHz(notes[i]), 0.5, shape);
    }
    return ToPcm(mix, 0.75);
}

PcmClip AudioSynth::Click() {
    Mix mix(FramesFor(kClickSeconds), 1);
    const NoteShape shape{kSoft, 0.0003, 0.005, 0.005};
    AddNote(mix, 0.0, kClickSeconds, 2000.0, 1.0, shape);
    Noise noise(0xC11C4U);
    AddNoise(mix, noise, 0.0, kClickSeconds, 0.3, 0.0003, 0.002, 0.005);
    return ToPcm(mix, 0.6);
}

PcmClip AudioSynth::Tap() {
    Mix mix(FramesFor(kTapSeconds), 1);
    // A pop: a quick fall in pitch, like a fingertip on a drum skin.
    AddGlide(mix, 0.0, kTapSeconds, 1150.0, 520.0, 1.0, 0.0015, 0.016, 0.015);
    Noise noise(0x7A9U);
    AddNoise(mix, noise, 0.0, 0.006, 0.12, 0.0005, 0.002, 0.002);
    return ToPcm(mix, 0.5);
}

PcmClip AudioSynth::Hire() {
    Mix mix(FramesFor(kHireSeconds), 1);
    // "Ta-da": G5, C6, then a bright C major chord that rings out.
    const NoteShape call{kBrass, 0.006, 0.12, 0.02};
    AddNote(mix, 0.0, 0.1, MidiToHz(79), 0.8, call);
    AddNote(mix, 0.1, 0.11, MidiToHz(84), 0.8, call);
    const NoteShape chord{kBrass, 0.01, 0.4, 0.12};
    for (int note : {72, 76, 79, 84}) AddNote(mix, 0.22, kHireSeconds - 0.22, MidiToHz(note), 0.35, chord);
    return ToPcm(mix, 0.75);
}

PcmClip AudioSynth::Unlock() {
    Mix mix(FramesFor(kUnlockSeconds), 1);
    // Up the C major chord in a rush, every note ringing on...
    const NoteShape run{kBright, 0.003, 0.45, 0.1};
    const int notes[] = {72, 76, 79, 84, 88, 91};
    for (int i = 0; i < 6; ++i) {
        const double start = 0.055 * i;
        AddNote(mix, start, kUnlockSeconds - start, MidiToHz(notes[i]), 0.3, run);
    }
    // ...into the full chord with a low root, over a cymbal that swells and fades.
    const NoteShape chord{kBrass, 0.02, 0.7, 0.2};
    for (int note : {48, 60, 64, 67, 72})
        AddNote(mix, 0.34, kUnlockSeconds - 0.34, MidiToHz(note), 0.3, chord);
    Noise noise(0xC7A5U);
    AddNoise(mix, noise, 0.32, kUnlockSeconds - 0.32, 0.35, 0.03, 0.45, 0.2, 6000.0, 3000.0);
    return ToPcm(mix, 0.8);
}

PcmClip AudioSynth::Upgrade() {
    Mix mix(FramesFor(kUpgradeSeconds), 1);
    // Three bells climbing (E6, G6, C7) over a short rising shimmer.
    const NoteShape bell{kBell, 0.002, 0.25, 0.08};
    const int notes[] = {88, 91, 96};
    for (int i = 0; i < 3; ++i) {
        const double start = 0.09 * i;
        AddNote(mix, start, kUpgradeSeconds - start, MidiToHz(notes[i]), 0.6, bell);
    }
    Noise noise(0x0B1EU);
    AddNoise(mix, noise, 0.0, 0.4, 0.25, 0.15, 0.2, 0.1, 800.0, 6000.0);
    return ToPcm(mix, 0.7);
}

PcmClip AudioSynth::Refused() {
    Mix mix(FramesFor(kRefusedSeconds), 1);
    // D#4 falling to C4, hollow and short: a gentle "uh-uh", not an alarm.
    const NoteShape shape{kHollow, 0.006, 0.12, 0.03};
    AddNote(mix, 0.0, 0.14, MidiToHz(63), 1.0, shape);
    AddNote(mix, 0.15, kRefusedSeconds - 0.15, MidiToHz(60), 1.0, shape);
    return ToPcm(mix, 0.5);
}

PcmClip AudioSynth::Music() {
    const int sectionFrames = MusicFrames() / kMusicSections;
    const Drums drums;
    Mix section(sectionFrames, 2);
    PcmClip clip;
    clip.channels = 2;
    clip.sampleRate = kSampleRate;
    clip.samples.resize(static_cast<size_t>(MusicFrames()) * 2);
    const size_t sectionSamples = static_cast<size_t>(sectionFrames) * 2;
    for (int d = 0; d < kDistinctParts; ++d) {
        SynthesiseSection(*kParts[d].section, kParts[d].bells, drums, 0xBEA7U + static_cast<std::uint32_t>(d),
                          section);
        std::int16_t* first = nullptr;
        for (int at = 0; at < kMusicSections; ++at) {
            if (kOrder[at] != d) continue;
            std::int16_t* out = clip.samples.data() + static_cast<size_t>(at) * sectionSamples;
            if (first) {
                std::memcpy(out, first, sectionSamples * sizeof(std::int16_t));
                continue;
            }
            first = out;
            for (size_t i = 0; i < sectionSamples; ++i) out[i] = ToSample(section.samples[i] * kMusicGain);
        }
    }
    return clip;
}

namespace {
struct Kind {
    std::string_view name;
    PcmClip (*make)();
};
const Kind* FindKind(std::string_view name) {
    static constexpr Kind kKinds[] = {
        {"coin", AudioSynth::Coin},       {"build", AudioSynth::Build},     {"click", AudioSynth::Click},
        {"tap", AudioSynth::Tap},         {"hire", AudioSynth::Hire},       {"unlock", AudioSynth::Unlock},
        {"upgrade", AudioSynth::Upgrade}, {"refused", AudioSynth::Refused}, {"music", AudioSynth::Music}};
    for (const Kind& k : kKinds)
        if (k.name == name) return &k;
    return nullptr;
}
}  // namespace

bool AudioSynth::Make(std::string_view kind, PcmClip& out) {
    const Kind* k = FindKind(kind);
    if (k) out = k->make();
    return k != nullptr;
}

bool AudioSynth::IsKind(std::string_view kind) {
    return FindKind(kind) != nullptr;
}

std::string_view AudioSynth::KindList() {
    return "coin, build, click, tap, hire, unlock, upgrade, refused or music";
}

}  // namespace engine
