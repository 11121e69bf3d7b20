// Internals shared by the system, the mixer and the outputs.
#pragma once

#include "sound/sound.h"
#include "stream.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace snd {

// A sound decoded into memory: interleaved int16 at its own rate.
struct SampleData {
    std::vector<int16_t> pcm;
    int channels = 1;
    uint32_t rate = 0;
    uint64_t frames = 0;
    bool loop = false;        // loops when played (channel loop count permitting)
    uint64_t loopStart = 0;
    uint64_t loopEnd = 0;     // exclusive
};

struct Sound::Impl {
    System* system = nullptr;
    SampleData data;                      // sounds in memory
    std::shared_ptr<StreamState> stream;  // streams
    int boundChannel = -1;                // streams: the channel that owns it
};

constexpr int kRampFrames = 64;  // gain changes while audible glide over this many frames
constexpr int kGainOne = 1 << 15;

struct Voice {
    bool bound = false;        // playing (a sound that has not ended)
    bool paused = false;
    bool mixedAny = false;     // some frame has been mixed since the start
    Sound* sound = nullptr;    // still set after a stream ends, until it is swept
    bool sweep = false;        // a stream that ended by itself, to be freed off the audio thread
    const SampleData* data = nullptr;
    StreamState* stream = nullptr;
    uint64_t pos = 0;          // 32.32 source frames
    uint64_t step = 0;         // 32.32 source frames per output frame
    int loopCount = 0;
    float volume = 1.0f;
    float pan = 0.0f;
    int32_t gainL = kGainOne, gainR = kGainOne;       // current, Q15
    int32_t targetL = kGainOne, targetR = kGainOne;
    int32_t rampFromL = 0, rampFromR = 0;
    int rampDone = kRampFrames;                         // frames of the ramp already mixed
};

// Mixes one voice into acc (interleaved stereo, frames long). scratch holds
// at least kScratchFrames stereo frames for streams.
constexpr size_t kScratchFrames = 4096;
void MixVoice(Voice& v, int32_t* acc, size_t frames, int16_t* scratch);
// Sets the voice's target gains from its volume and pan; snaps when nothing
// of the voice has been heard yet, else glides.
void UpdateVoiceGain(Voice& v);
// Balance law in Q15 for a volume 0..1 and a pan -1..1.
void PanGains(float volume, float pan, int32_t* left, int32_t* right);

// An audio device that pulls mixed frames through a callback.
class Output {
public:
    using Pull = void (*)(void* user, int16_t* out, uint32_t frames);
    virtual ~Output() = default;
    virtual Result Open(int rate, int* gotRate, Pull pull, void* user) = 0;
    virtual void Close() = 0;
};
std::unique_ptr<Output> MakeSdlOutput();

struct SystemImpl {
    System* self = nullptr;
    OutputType outputType = OutputType::Sdl;
    int rate = 48000;
    bool offlineFeederThread = false;
    bool initialized = false;

    std::mutex lock;  // voices, channels' state and the sound list
    std::vector<Voice> voices;
    // Per channel: what it played before a stop, a reuse or a pause, faded
    // out over one glide so that cutting a sound never clicks.
    std::vector<Voice> tails;
    std::vector<Channel> channels;
    std::vector<Sound*> sounds;  // every live sound, for release
    std::vector<int32_t> acc;
    std::vector<int16_t> scratch;

    std::unique_ptr<Output> output;

    // Feeder thread.
    std::thread feeder;
    std::mutex feederLock;
    std::condition_variable feederWake;
    std::condition_variable feederDone;
    bool feederStop = false;
    bool feederKick = false;
    uint64_t feederPasses = 0;
    bool feederRunning = false;

    void MixLocked(int16_t* out, uint32_t frames);
    static void Pull(void* user, int16_t* out, uint32_t frames);
    void FeederMain();
    void StartFeeder();
    void StopFeeder();
    void KickFeeder();
    // Takes the streams of ended voices out; the caller deletes them unlocked.
    void CollectEndedLocked(std::vector<Sound*>* trash);
    // Unbinds a voice; a stream sound it played is handed to trash.
    void UnbindLocked(Voice& v, std::vector<Sound*>* trash);
    void RemoveSoundLocked(Sound* s);
    // Hands an audible sound in memory on a channel to the channel's tail.
    void StartTailLocked(size_t index);
    // Creates a sound, fills it by load and registers it.
    Result NewSound(const char* path, Sound** sound, const std::function<Result(Sound::Impl&)>& load);
    static void DeleteSounds(std::vector<Sound*>& trash);
};

} // namespace snd
