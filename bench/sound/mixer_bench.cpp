// CPU time to mix one second of 48 kHz stereo output from 64 playing
// channels (sources at 22,050 and 44,100 Hz, so every one is resampled,
// each with its own pan and volume), and the same 64 sounds summed by
// SDL_MixAudioFormat when they are already at 48 kHz stereo. The ratio of
// the two is printed last.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sound/sound.h"

namespace {

constexpr int kVoices = 64;
constexpr int kRate = 48000;

// Mono sine of frames / rate seconds. The phase is computed from i each time, so no rounding error
// builds up over a long tone.
std::vector<int16_t> Tone(uint32_t rate, double freq, uint32_t frames)
{
    std::vector<int16_t> v(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        v[i] = static_cast<int16_t>(std::lround(6000.0 * std::sin(2.0 * M_PI * freq * i / rate)));
    }
    return v;
}

// Writes a 44-byte PCM header and then the samples. Integers go out in the machine's own byte
// order, which matches the format on a little-endian host only.
void WriteWav(const std::filesystem::path& p, uint32_t rate, const std::vector<int16_t>& mono)
{
    auto put32 = [](std::ofstream& f, uint32_t x) { f.write(reinterpret_cast<const char*>(&x), 4); };
    auto put16 = [](std::ofstream& f, uint16_t x) { f.write(reinterpret_cast<const char*>(&x), 2); };
    std::ofstream f(p, std::ios::binary);
    uint32_t bytes = static_cast<uint32_t>(mono.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes, hence 36 and not 44: two seconds at 44,100 Hz are
    // 176,400 data bytes, and 176,436 is stored.
    put32(f, 36 + bytes);
    f.write("WAVEfmt ", 8);
    // A 16-byte format block: PCM, one channel, the rate, bytes per second, 2 bytes per frame, 16
    // bits per sample. The 2s and the 16 must change with the sample type or channel count.
    put32(f, 16);
    put16(f, 1);
    put16(f, 1);
    put32(f, rate);
    put32(f, rate * 2);
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, bytes);
    f.write(reinterpret_cast<const char*>(mono.data()), bytes);
}

uint32_t SourceRate(int i) { return i % 2 ? 44100 : 22050; }
// From 110 Hz for voice 0 to 1,181 Hz for voice 63. Both benchmarks use it, so they mix the same
// pitches.
double SourceFreq(int i) { return 110.0 + 17.0 * i; }

// Filled by RatioReporter while the benchmarks run and read by main afterwards; a side that did
// not run stays 0.
struct Times {
    double ours = 0;
    double sdl = 0;
} g_times;

void BM_Mix64Channels(benchmark::State& state)
{
    // The process id keeps two runs at the same time from sharing a directory.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("sound_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    snd::System* sys = nullptr;
    snd::System_Create(&sys);
    sys->setOutput(snd::OutputType::Offline);
    sys->setSoftwareFormat(kRate);
    sys->init(65, 0, nullptr);
    for (int i = 0; i < kVoices; ++i) {
        std::filesystem::path p = dir / ("v" + std::to_string(i) + ".wav");
        // Two seconds of a whole-number frequency hold complete cycles, so the loop joins without
        // a jump.
        WriteWav(p, SourceRate(i), Tone(SourceRate(i), SourceFreq(i), SourceRate(i) * 2));
        snd::Sound* s = nullptr;
        if (sys->createSound(p.c_str(), snd::ModeLoopNormal, nullptr, &s) != snd::Ok) {
            state.SkipWithError("cannot load a sound");
            return;
        }
        snd::Channel* ch = nullptr;
        sys->getChannel(i, &ch);
        // Started paused, so pan and volume are in place before the channel is released below.
        sys->playSound(s, ch, true, &ch);
        // Pan runs from -1.0 for voice 0 to 0.96875 for voice 63, and volume from 0.3 to 0.93, so
        // no two voices share their settings.
        ch->setPan(static_cast<float>(i) / 32.0f - 1.0f);
        ch->setVolume(0.3f + 0.01f * i);
        ch->setPaused(false);
    }
    std::filesystem::remove_all(dir);
    std::vector<int16_t> out(kRate * 2);
    for (auto _ : state) {
        // kRate stereo frames are one second of output, which is why the buffer holds twice kRate
        // samples.
        sys->renderOffline(out.data(), kRate);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    snd::ChannelInfo info;
    snd::Channel* ch = nullptr;
    sys->getChannel(63, &ch);
    ch->getInfo(&info);
    // A channel that had ended would leave less to mix and make the time look too good, so the
    // result is then reported as an error.
    if (!info.playing) {
        state.SkipWithError("a channel stopped");
    }
    sys->release();
    state.SetLabel("1 s of output per iteration");
}

void BM_SdlMixAudioFormat64(benchmark::State& state)
{
    // The same tones, already at 48 kHz stereo.
    std::vector<std::vector<int16_t>> sources(kVoices);
    for (int i = 0; i < kVoices; ++i) {
        std::vector<int16_t> mono = Tone(kRate, SourceFreq(i), kRate);
        sources[static_cast<size_t>(i)].resize(kRate * 2);
        // The mono sample goes to both sides in advance, leaving the baseline no resampling or
        // panning to do.
        for (int f = 0; f < kRate; ++f) {
            sources[static_cast<size_t>(i)][2 * f] = mono[f];
            sources[static_cast<size_t>(i)][2 * f + 1] = mono[f];
        }
    }
    std::vector<int16_t> out(kRate * 2);
    const Uint32 bytes = static_cast<Uint32>(out.size() * 2);
    for (auto _ : state) {
        // SDL_MixAudioFormat adds to what the buffer holds, so without clearing it the sums of
        // earlier iterations would pile up to the clipping limit.
        std::fill(out.begin(), out.end(), 0);
        for (int i = 0; i < kVoices; ++i) {
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                               reinterpret_cast<const Uint8*>(sources[static_cast<size_t>(i)].data()), AUDIO_S16SYS,
                               bytes, SDL_MIX_MAXVOLUME);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel("1 s of output per iteration");
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Prints the normal table first, then picks the two CPU times out of the runs. With
    // repetitions, the last one reported is kept.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Aggregate rows such as mean or median, and runs without iterations, must not
            // overwrite a measured time.
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) {
                continue;
            }
            double cpu = r.GetAdjustedCPUTime(); // in the run's time unit (ms)
            // Searched as a part of the name, since the library can append options to it. Renaming
            // either benchmark means changing these strings too.
            if (r.benchmark_name().find("Mix64Channels") != std::string::npos) {
                g_times.ours = cpu;
            } else if (r.benchmark_name().find("SdlMixAudioFormat64") != std::string::npos) {
                g_times.sdl = cpu;
            }
        }
    }
};

} // namespace

BENCHMARK(BM_Mix64Channels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlMixAudioFormat64)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // Must run with this reporter and before the lines below, which otherwise would print zeros.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("our mixer: %.3f ms CPU per second of output (goal < 10 ms)\n", g_times.ours);
    std::printf("SDL_MixAudioFormat baseline: %.3f ms CPU per second of output\n", g_times.sdl);
    // Zero when the baseline was filtered out; there is no ratio to print then.
    if (g_times.sdl > 0) {
        std::printf("ratio ours / SDL_MixAudioFormat = %.2f (goal <= 2)\n", g_times.ours / g_times.sdl);
    }
    return 0;
}
