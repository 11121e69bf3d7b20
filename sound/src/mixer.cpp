// The voice mixer: linear-interpolation resampling from 32.32 positions,
// Q15 gains with a short glide on changes, int32 accumulation.
#include "internal.h"

#include <algorithm>
#include <cmath>

namespace snd {

void PanGains(float volume, float pan, int32_t* left, int32_t* right)
{
    if (!(volume >= 0.0f)) {
        volume = 0.0f;
    }
    volume = std::min(volume, 1.0f);
    // std::clamp would hand a NaN straight through, and lrint has no usable result for one.
    if (std::isnan(pan)) {
        pan = 0.0f;
    }
    pan = std::clamp(pan, -1.0f, 1.0f);
    float l = volume * std::min(1.0f, 1.0f - pan);
    float r = volume * std::min(1.0f, 1.0f + pan);
    *left = static_cast<int32_t>(std::lrint(l * kGainOne));
    *right = static_cast<int32_t>(std::lrint(r * kGainOne));
}

void UpdateVoiceGain(Voice& v)
{
    int32_t l, r;
    PanGains(v.volume, v.pan, &l, &r);
    if (!v.mixedAny) {
        v.gainL = v.targetL = l;
        v.gainR = v.targetR = r;
        v.rampDone = kRampFrames;
        return;
    }
    if (l == v.targetL && r == v.targetR) {
        return;
    }
    // Starting from the current gain, not from the old target, keeps a change in mid-glide free of
    // jumps.
    v.rampFromL = v.gainL;
    v.rampFromR = v.gainR;
    v.targetL = l;
    v.targetR = r;
    v.rampDone = 0;
}

namespace {

// The product stays inside int32: the widest difference, 65535, times the largest fraction, 32767,
// is 2147385345.
inline int32_t Lerp(int32_t a, int32_t b, int32_t frac15) { return a + (((b - a) * frac15) >> 15); }

// The shift by 6 divides by kRampFrames (64), so the two must change together. At k = 64 the gain
// lands exactly on its target; fading from 32768 to 0, the first frame already has 32256.
inline void StepRamp(Voice& v)
{
    int k = ++v.rampDone;
    v.gainL = v.rampFromL + (((v.targetL - v.rampFromL) * k) >> 6);
    v.gainR = v.rampFromR + (((v.targetR - v.rampFromR) * k) >> 6);
}

// m frames whose source index idx and idx + 1 both lie inside d.
template <int CH, bool RAMP>
void Run(Voice& v, const int16_t* d, size_t m, int32_t* acc)
{
    uint64_t pos = v.pos;
    const uint64_t step = v.step;
    int32_t gl = v.gainL;
    int32_t gr = v.gainR;
    for (size_t i = 0; i < m; ++i) {
        if constexpr (RAMP) {
            StepRamp(v);
            gl = v.gainL;
            gr = v.gainR;
        }
        size_t idx = static_cast<size_t>(pos >> 32);
        // The top 15 bits of the 32-bit fraction: a quarter of a frame, 0x40000000, gives 8192.
        int32_t f = static_cast<int32_t>((pos >> 17) & 0x7FFF);
        if constexpr (CH == 1) {
            int32_t s = Lerp(d[idx], d[idx + 1], f);
            // A full-scale product is 2^30. After the shift a voice adds at most 2^15 in size, so
            // 4096 voices and their 4096 tails sum to 2^28 and cannot overflow acc.
            acc[2 * i] += (s * gl) >> 15;
            acc[2 * i + 1] += (s * gr) >> 15;
        } else {
            int32_t sl = Lerp(d[2 * idx], d[2 * idx + 2], f);
            int32_t sr = Lerp(d[2 * idx + 1], d[2 * idx + 3], f);
            acc[2 * i] += (sl * gl) >> 15;
            acc[2 * i + 1] += (sr * gr) >> 15;
        }
        pos += step;
    }
    v.pos = pos;
}

template <int CH>
void RunAny(Voice& v, const int16_t* d, size_t m, int32_t* acc)
{
    while (m > 0) {
        if (v.rampDone < kRampFrames) {
            size_t n = std::min<size_t>(m, static_cast<size_t>(kRampFrames - v.rampDone));
            Run<CH, true>(v, d, n, acc);
            acc += 2 * n;
            m -= n;
        } else {
            Run<CH, false>(v, d, m, acc);
            return;
        }
    }
}

void RunFrames(Voice& v, int ch, const int16_t* d, size_t m, int32_t* acc)
{
    if (ch == 1) {
        RunAny<1>(v, d, m, acc);
    } else {
        RunAny<2>(v, d, m, acc);
    }
}

// One frame at index idx of a, interpolating toward the frame b.
void OneFrame(Voice& v, int ch, const int16_t* a, const int16_t* b, int32_t* acc)
{
    if (v.rampDone < kRampFrames) {
        StepRamp(v);
    }
    int32_t f = static_cast<int32_t>((v.pos >> 17) & 0x7FFF);
    if (ch == 1) {
        int32_t s = Lerp(a[0], b[0], f);
        acc[0] += (s * v.gainL) >> 15;
        acc[1] += (s * v.gainR) >> 15;
    } else {
        acc[0] += (Lerp(a[0], b[0], f) * v.gainL) >> 15;
        acc[1] += (Lerp(a[1], b[1], f) * v.gainR) >> 15;
    }
    v.pos += v.step;
}

// How many frames from pos keep idx + 1 below end (end >= 1).
size_t FramesBefore(uint64_t pos, uint64_t step, uint64_t end, size_t cap)
{
    uint64_t limit = (end - 1) << 32;
    if (pos >= limit) {
        return 0;
    }
    // Rounded up, as a position just short of limit still counts: from 0 with a step of 2 frames
    // and end 10, 9 / 2 gives 5 frames, at 0, 2, 4, 6 and 8. A step of 0 would divide by zero;
    // playSound rules it out.
    uint64_t m = (limit - pos + step - 1) / step;
    return static_cast<size_t>(std::min<uint64_t>(m, cap));
}

void EndVoice(Voice& v)
{
    v.bound = false;
    v.data = nullptr;
    // The sound pointer stays for CollectEndedLocked, and sweep keeps playSound from picking the
    // channel as free in the meantime.
    if (v.stream) {
        v.stream = nullptr;
        v.sweep = true; // the stream's sound is freed off the audio thread
    } else {
        v.sound = nullptr;
    }
}

void MixMemory(Voice& v, int32_t* acc, size_t frames)
{
    const SampleData& sd = *v.data;
    const int ch = sd.channels;
    const int16_t* d = sd.pcm.data();
    size_t done = 0;
    while (done < frames) {
        // Worked out again on each turn, because a wrap may use up the last repeat; the voice then
        // plays past loopEnd to the end of the sound.
        bool looping = sd.loop && v.loopCount != 0;
        uint64_t end = looping ? sd.loopEnd : sd.frames;
        uint64_t idx = v.pos >> 32;
        if (idx >= end) {
            if (!looping) {
                EndVoice(v);
                return;
            }
            uint64_t span = sd.loopEnd - sd.loopStart;
            // Goes back by whole loop lengths and keeps the fraction: with a loop from 100 to 200,
            // index 230 becomes 130.
            uint64_t back = (idx - sd.loopStart) / span * span;
            v.pos -= back << 32;
            if (v.loopCount > 0) {
                --v.loopCount;
            }
            continue;
        }
        size_t m = FramesBefore(v.pos, v.step, end, frames - done);
        if (m == 0) {
            const int16_t* a = d + idx * ch;
            // The last frame leans toward the loop's first one to smooth the seam; without a loop
            // it holds its own value.
            const int16_t* b = looping ? d + sd.loopStart * ch : a;
            OneFrame(v, ch, a, b, acc + 2 * done);
            ++done;
            continue;
        }
        RunFrames(v, ch, d, m, acc + 2 * done);
        done += m;
    }
}

void MixStream(Voice& v, int32_t* acc, size_t frames, int16_t* scratch)
{
    StreamState& s = *v.stream;
    const int ch = s.channels();
    // The most output frames whose source span fits in scratch: at a step of 24 source frames,
    // 4094 / 24 gives 170.
    const size_t blockCap = static_cast<size_t>(std::max<uint64_t>(1, ((kScratchFrames - 2) << 32) / v.step));
    size_t done = 0;
    while (done < frames) {
        size_t want = std::min(frames - done, blockCap);
        uint64_t frac = v.pos & 0xFFFFFFFFull;
        size_t needed = static_cast<size_t>((frac + (want - 1) * v.step) >> 32) + 2;
        size_t got = s.Peek(0, std::min(needed, kScratchFrames), scratch);
        if (got == 0) {
            if (s.Drained()) {
                EndVoice(v);
            }
            return; // ended, or the feeder is behind: silence, position kept
        }
        size_t m = FramesBefore(v.pos, v.step, got, want);
        if (m == 0) {
            // Only the frame at the read point is in hand: it is played
            // (toward itself) when no further frame can come, else the
            // feeder is behind and the rest of the block stays silent.
            if (!(s.Ended() && s.Available() == 1)) {
                return;
            }
            OneFrame(v, ch, scratch, scratch, acc + 2 * done);
            ++done;
        } else {
            RunFrames(v, ch, scratch, m, acc + 2 * done);
            done += m;
        }
        // Whole frames move into the ring's read point and only the fraction stays in pos, which
        // is why getInfo asks the stream itself for its position.
        size_t whole = static_cast<size_t>(v.pos >> 32);
        s.Consume(whole);
        v.pos &= 0xFFFFFFFFull;
    }
}

} // namespace

void MixVoice(Voice& v, int32_t* acc, size_t frames, int16_t* scratch)
{
    if (!v.bound || v.paused || frames == 0) {
        return;
    }
    // Set only past the pause test, so a voice started paused can still have its gains changed
    // without a glide.
    v.mixedAny = true;
    if (v.stream) {
        MixStream(v, acc, frames, scratch);
    } else if (v.data) {
        MixMemory(v, acc, frames);
    }
}

} // namespace snd
