/*
 * Generates game sounds from nothing but a name: effects are picked by matching that name, music
 * is composed from numbers drawn from its hash. Both allocate a silent buffer of doubles, let Tone
 * and NoiseBurst add layers into it, and hand the mix to ToSound, which clamps it and converts it
 * to 16-bit samples. Because the layers add up, their order within a sound does not matter for its
 * character, but the buffer must be sized first, since writes past its end are dropped. EncodeWav
 * then turns a finished Sound into file bytes, including its loop points.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "canvas.h"

namespace datakit {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Linear congruential generator whose state wraps modulo 2^32, so one seed gives one fixed
// sequence.
struct Noise {
    uint32_t s;
    double Next()
    {
        s = s * 1664525u + 1013904223u;
        // Drops the low 8 bits, the least random ones in such a generator. The 24 bits left run
        // from 0 to 16777215, which maps to -1.0 up to just below 1.0.
        return static_cast<double>(s >> 8) / 8388608.0 - 1.0;
    }
};

std::vector<double> Buffer(double seconds)
{
    return std::vector<double>(static_cast<size_t>(seconds * kSampleRate), 0.0);
}

// Clamping comes before the cast because summed layers may exceed 1.0, and a value outside the
// int16_t range would not convert properly. Full scale becomes 32000, so 0.5 at gain 1.0 gives
// 16000.
Sound ToSound(const std::vector<double>& v, double gain)
{
    Sound s;
    s.samples.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        s.samples[i] = static_cast<int16_t>(std::clamp(v[i] * gain, -1.0, 1.0) * 32000.0);
    }
    return s;
}

// A tone sweeping from f0 to f1 with an exponential decay; wave 0 sine,
// 1 square, 2 triangle.
void Tone(std::vector<double>& out, double start, double length, double f0, double f1, double decay, int wave, double amp)
{
    const size_t a = static_cast<size_t>(start * kSampleRate);
    const size_t n = static_cast<size_t>(length * kSampleRate);
    double phase = 0;
    // Stops at the buffer's end, so a note that runs over is cut instead of writing outside.
    for (size_t i = 0; i < n && a + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double f = f0 + (f1 - f0) * (static_cast<double>(i) / n);
        // Adds up the phase step by step, so a changing frequency bends the wave without jumps.
        // Computing it as f * t would make a sweep run at the wrong pitch.
        phase += f / kSampleRate;
        const double p = phase - std::floor(phase);
        double v = wave == 0 ? std::sin(2 * kPi * p) : wave == 1 ? (p < 0.5 ? 0.6 : -0.6) : (4 * std::fabs(p - 0.5) - 1);
        // Ramps up over the first 2.5 ms, and below ramps down over the last 200 samples, to avoid
        // clicks at the edges. In the release, i < n keeps the unsigned n - i at 1 or more.
        const double attack = std::min(1.0, t * 400);
        const double release = std::min(1.0, (n - i) / 200.0);
        out[a + i] += v * amp * std::exp(-t * decay) * attack * release;
    }
}

// Mixes in decaying noise. The seed fixes the noise pattern, so different seeds keep bursts from
// sounding identical.
void NoiseBurst(std::vector<double>& out, double start, double length, double decay, double lowpass, double amp, uint32_t seed)
{
    Noise rnd{seed};
    const size_t a = static_cast<size_t>(start * kSampleRate);
    const size_t n = static_cast<size_t>(length * kSampleRate);
    double y = 0;
    for (size_t i = 0; i < n && a + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // One-pole low-pass filter: y moves by the fraction lowpass towards each new random value.
        // A small fraction such as 0.02 leaves a dull rumble, while 0.9 passes nearly all the
        // hiss.
        y += (rnd.Next() - y) * lowpass;
        const double release = std::min(1.0, (n - i) / 300.0);
        out[a + i] += y * amp * std::exp(-t * decay) * release;
    }
}

// Equal temperament: 12 semitones double the frequency, so 12 gives 880 Hz, -12 gives 220 Hz and 3
// about 523 Hz.
double NoteHz(int semitonesFromA4)
{
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

} // namespace

// Chooses a recipe by exact name or by prefix, where rfind(prefix, 0) == 0 means "starts with".
// The first match wins, so special names must stay ahead of the prefixes that also cover them.
Sound SynthesizeEffect(const std::string& name)
{
    const uint32_t h = Hash(name);
    std::vector<double> v;
    bool loop = false;
    if (name == "menu1" || name == "menu2") {
        v = Buffer(0.12);
        Tone(v, 0, 0.12, name == "menu1" ? 880 : 660, name == "menu1" ? 880 : 660, 25, 2, 0.6);
    } else if (name == "charge") {
        v = Buffer(1.0);
        // Whole-number frequencies complete whole cycles in the one-second buffer, so the phase at
        // the loop's end meets the phase at its start.
        Tone(v, 0, 1.0, 220, 220, 0, 0, 0.35);
        Tone(v, 0, 1.0, 331, 331, 0, 0, 0.25);
        loop = true;
    } else if (name == "explo_ship" || name.rfind("boss_explo", 0) == 0) {
        // Must precede the "explo" test below, which would also accept "explo_ship".
        v = Buffer(1.2);
        NoiseBurst(v, 0, 1.2, 2.5, 0.08, 1.0, h);
        Tone(v, 0, 0.8, 90, 30, 3, 0, 0.6);
    } else if (name.rfind("explo", 0) == 0) {
        // Uses the last character as a digit: a name ending in 2 gets noise decay 8 and a tone
        // starting at 120 Hz, so higher digits sound shorter and deeper.
        const int k = name.back() - '0';
        v = Buffer(0.5);
        // "norg" contains "org", hence the second search: only names with "org" and without "norg"
        // get the duller 0.05 filter.
        NoiseBurst(v, 0, 0.5, 6 + k, name.find("org") != std::string::npos && name.find("norg") == std::string::npos ? 0.05 : 0.2, 0.9, h);
        Tone(v, 0, 0.3, 160 - 20 * k, 50, 8, 0, 0.4);
    } else if (name == "power_up" || name == "extra_life" || name == "checkpoint") {
        v = Buffer(0.5);
        const int steps[] = {0, 4, 7, 12};
        const int base = name == "power_up" ? 3 : name == "extra_life" ? 8 : -2;
        // Plays a rising major arpeggio. Notes start 0.09 s apart but last 0.16 s, so neighbours
        // overlap, and the last ends at 0.43 s, inside the buffer.
        for (int i = 0; i < 4; ++i) {
            const double f = NoteHz(base + steps[i]);
            Tone(v, i * 0.09, 0.16, f, f, 12, 2, 0.45);
        }
    } else if (name == "soak_up") {
        v = Buffer(0.25);
        Tone(v, 0, 0.25, 300, 1200, 6, 0, 0.5);
    } else if (name == "door_open") {
        v = Buffer(0.7);
        Tone(v, 0, 0.7, 70, 110, 1, 1, 0.3);
        NoiseBurst(v, 0, 0.7, 2, 0.02, 0.5, h);
    } else if (name == "rauschen") {
        v = Buffer(1.0);
        NoiseBurst(v, 0, 1.0, 0, 0.3, 0.35, h);
        loop = true;
    } else if (name == "wasserblub") {
        v = Buffer(0.3);
        Tone(v, 0, 0.12, 400, 900, 10, 0, 0.5);
        Tone(v, 0.12, 0.15, 500, 1100, 12, 0, 0.4);
    } else if (name.rfind("ehit", 0) == 0) {
        const bool boss = name.find("boss") != std::string::npos;
        const bool beam = name.find("beam") != std::string::npos;
        v = Buffer(0.09);
        // Without "boss" in the name, the last character sets the pitch as a digit: 1 starts at
        // 1400 Hz.
        Tone(v, 0, 0.09, boss ? 300 : 1200 + 200 * (name.back() - '0'), boss ? 200 : 600, 30, beam ? 1 : 2, 0.5);
        NoiseBurst(v, 0, 0.05, 40, 0.5, 0.3, h);
    } else if (name == "alarm") {
        v = Buffer(1.0);
        Tone(v, 0, 0.5, 700, 700, 0, 1, 0.3);
        Tone(v, 0.5, 0.5, 520, 520, 0, 1, 0.3);
        loop = true;
    } else if (name == "kamikaze") {
        v = Buffer(0.6);
        Tone(v, 0, 0.6, 1400, 200, 1, 1, 0.3);
    } else if (name == "emove1b" || name == "emove1e") {
        v = Buffer(name == "emove1b" ? 0.5 : 0.3);
        Tone(v, 0, v.size() / double(kSampleRate), name == "emove1b" ? 90 : 140, name == "emove1b" ? 140 : 70, 1, 1, 0.3);
        loop = name == "emove1b";
    } else if (name == "boss_beam") {
        v = Buffer(1.0);
        Tone(v, 0, 1.0, 110, 110, 0, 1, 0.25);
        Tone(v, 0, 1.0, 167, 167, 0, 0, 0.3);
        NoiseBurst(v, 0, 1.0, 0, 0.4, 0.1, h);
        loop = true;
    } else if (name == "ready") {
        v = Buffer(0.6);
        Tone(v, 0, 0.2, 523, 523, 8, 2, 0.5);
        Tone(v, 0.2, 0.4, 784, 784, 6, 2, 0.5);
    } else {
        v = Buffer(0.15);
        // The hash sets the pitches, 400 to 1199 Hz falling or rising to 300 to 799 Hz, so unknown
        // names still tend to differ.
        Tone(v, 0, 0.15, 400 + h % 800, 300 + h % 500, 15, 2, 0.5);
    }
    Sound s = ToSound(v, 1.0);
    if (loop) {
        s.loop = true;
        s.loopStart = 0;
        s.loopEnd = static_cast<uint32_t>(s.samples.size());
    }
    return s;
}

// Composes on a grid of eighth notes, eight to a bar: bass on each beat, a repeated motif above it
// and, for some tracks, drums.
Sound SynthesizeMusic(const std::string& trackName, int seconds)
{
    const uint32_t h = Hash(trackName, 99);
    Noise rnd{h};
    const int bpm = 100 + static_cast<int>(h % 50);
    const double beat = 60.0 / bpm;
    const double eighth = beat / 2;
    // Rounds down to whole 16-step motifs, with one motif as the minimum, so the loop never cuts a
    // motif. At 120 bpm an eighth lasts 0.25 s: 30 seconds give 120 steps, rounded to 112, or 28
    // s.
    const int totalEighths = std::max(16, static_cast<int>(seconds / eighth) / 16 * 16);
    std::vector<double> v(static_cast<size_t>(totalEighths * eighth * kSampleRate) + 1, 0.0);
    // A scale per track: major, minor, dorian or pentatonic, and its key.
    static const int scales[4][7] = {{0, 2, 4, 5, 7, 9, 11}, {0, 2, 3, 5, 7, 8, 10}, {0, 2, 3, 5, 7, 9, 10}, {0, 2, 4, 7, 9, 12, 14}};
    const int* scale = scales[(h >> 4) % 4];
    // Gives -12 to -1 semitones from A4, so the key note lies between A3 and G sharp 4.
    const int key = static_cast<int>((h >> 8) % 12) - 12;
    const bool sad = trackName == "gameover";
    const int chords[4] = {0, sad ? 5 : 3, 4, sad ? 3 : 0};
    // A two-bar motif repeated with variations.
    int motif[16];
    int degree = 0;
    for (int i = 0; i < 16; ++i) {
        // Random walk over scale degrees: the cast truncates towards zero, giving steps of -3 to
        // 3. Each position draws twice from rnd, so adding or reordering draws changes the tune of
        // every track.
        degree = std::clamp(degree + static_cast<int>(rnd.Next() * 3.5), -2, 9);
        // -100 marks a rest, well outside the clamped degrees. The walk still moves on beneath it.
        motif[i] = (rnd.Next() > 0.75) ? -100 : degree;
    }
    for (int e = 0; e < totalEighths; ++e) {
        const double t = e * eighth;
        const int bar = e / 8;
        const int chord = chords[bar % 4];
        if (e % 2 == 0) {
            const int root = key - 12 + scale[chord % 7];
            Tone(v, t, beat * 0.95, NoteHz(root), NoteHz(root), 2.5, 2, 0.28);
        }
        int d = motif[e % 16];
        // Rests are filtered before the shift below, which raises every second pass of the motif
        // by two degrees.
        if (d > -100) {
            if ((bar / 2) % 2 == 1) d += 2;
            // Turns a degree into semitones across octaves. Degree 9 is one octave plus scale[2].
            // For -1, d / 7 truncates to 0 and the index wraps to 6, so the extra -12 is needed:
            // in major, 11 - 12 = -1.
            const int semis = key + 12 * (d / 7) + scale[((d % 7) + 7) % 7] + (d < 0 ? -12 : 0);
            Tone(v, t, eighth * 0.9, NoteHz(semis), NoteHz(semis), 4, (h >> 12) % 2 == 0 ? 1 : 0, 0.18);
        }
        if (trackName != "credits" && trackName != "gameover") {
            // Low drum on beats 1 and 3, noise on beats 2 and 4, and a faint tick on each eighth.
            // Adding e to the seed varies the noise from hit to hit.
            if (e % 4 == 0) Tone(v, t, 0.12, 120, 40, 25, 0, 0.5);
            if (e % 4 == 2) NoiseBurst(v, t, 0.08, 40, 0.6, 0.25, h + e);
            NoiseBurst(v, t, 0.03, 80, 0.9, 0.06, h * 3 + e);
        }
    }
    Sound s = ToSound(v, 0.9);
    s.loop = true;
    s.loopEnd = static_cast<uint32_t>(s.samples.size());
    return s;
}

// Writes the chunks in order, with multi-byte values little-endian by shifting, whatever the
// host's byte order.
std::vector<uint8_t> EncodeWav(const Sound& sound)
{
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { out.push_back(static_cast<uint8_t>(v)); out.push_back(static_cast<uint8_t>(v >> 8)); };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    const uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
    const uint32_t smplBytes = sound.loop ? 36 + 24 : 0;
    tag("RIFF");
    // Counts everything after this field: 100 samples without a loop give 4 + 24 + 8 + 200 = 236.
    // A loop adds 68, and the total must follow any change to the chunks below.
    u32(4 + 8 + 16 + 8 + dataBytes + (sound.loop ? 8 + smplBytes : 0));
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(kSampleRate);
    u32(kSampleRate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (int16_t s : sound.samples) {
        u16(static_cast<uint16_t>(s));
    }
    if (sound.loop) {
        tag("smpl");
        u32(smplBytes);
        u32(0);                                   // manufacturer
        u32(0);                                   // product
        u32(1000000000u / kSampleRate);           // sample period in ns
        u32(60);                                  // MIDI unity note
        u32(0);                                   // pitch fraction
        u32(0);                                   // SMPTE format
        u32(0);                                   // SMPTE offset
        u32(1);                                   // one loop
        u32(0);                                   // sampler data
        u32(0);                                   // cue point id
        u32(0);                                   // forward loop
        u32(sound.loopStart);
        // The guard keeps an end of 0 from wrapping to 4294967295.
        u32(sound.loopEnd > 0 ? sound.loopEnd - 1 : 0); // stored inclusive
        u32(0);                                   // fraction
        u32(0);                                   // play count: endless
    }
    return out;
}

} // namespace datakit
