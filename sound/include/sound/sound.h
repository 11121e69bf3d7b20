// The game's sound system: sounds decoded into memory, streams read from
// their file by a feeder thread, and a software mixer over a fixed number of
// channels addressed by index.
//
// Results follow one rule: every call returns a Result, Ok (0) on success.
// Calls on a channel that is not playing are harmless no-ops that return Ok,
// so a caller that stops testing results after start-up is always safe.
//
// Threads: every call is made from one thread (the game's). The audio
// device's callback only mixes; the feeder thread only reads stream files.
#pragma once

#include <cstdint>

namespace snd {

enum Result : int {
    Ok = 0,
    ErrFileNotFound = 1,   // the file cannot be opened
    ErrFileBad = 2,        // not a RIFF/WAVE file, or a malformed chunk
    ErrFormat = 3,         // the audio format is not PCM or float, or has bad parameters
    ErrFileEof = 4,        // the file ends before its format or any sample data
    ErrFileRead = 5,       // a read from the file failed
    ErrInvalidParam = 6,   // a null pointer, a channel index out of range, a busy stream
    ErrUninitialized = 7,  // init has not been called (or failed)
    ErrInitialized = 8,    // the call is only allowed before init
    ErrOutputInit = 9,     // the audio output cannot be opened
    ErrMemory = 10,        // out of memory
    ErrNotOffline = 11,    // offline rendering asked of a system with another output
};

// A short English text for a result, never null.
const char* ErrorString(Result result);

// Creation modes of sounds and streams.
enum Mode : unsigned {
    ModeDefault = 0,       // loops only if the file carries a sample loop
    ModeLoopOff = 1,       // never loops, whatever the file says
    ModeLoopNormal = 2,    // loops forward: the file's sample loop, else the whole sound
};

// Extra creation parameters.
struct CreateInfo {
    uint32_t initialPositionMs = 0;  // streams: where playback starts
};

enum class OutputType {
    Sdl,      // SDL audio device (SDL_AUDIODRIVER picks the driver)
    Offline,  // no device, no thread: the caller renders frames by hand
};

// What a channel is doing, for tools and tests.
struct ChannelInfo {
    bool playing = false;   // bound to a sound that has not ended
    bool paused = false;
    bool isStream = false;
    const class Sound* sound = nullptr;
    float volume = 1.0f;    // as set (clamped to 0..1)
    float pan = 0.0f;       // as set (clamped to -1..1)
    int loopCount = 0;      // -1 for ever, 0 once, n: n more passes
    uint64_t position = 0;  // source frames played from the sound's start
};

class System;

class Sound {
public:
    // Frees the sound. A sound in memory stops the channels playing it first.
    // A stream that was handed to playSound belongs to its channel and is
    // released by the system when that channel stops or is reused; release
    // may still be called for a stream that was never played.
    Result release();

    uint32_t rate() const;       // source frames per second
    int channels() const;        // 1 or 2
    uint64_t lengthFrames() const;
    bool isStream() const;

private:
    friend class System;
    friend struct SystemImpl;
    Sound() = default;
    ~Sound() = default;
    struct Impl;
    Impl* impl_ = nullptr;
};

class Channel {
public:
    // Volume and pan changes of a channel already heard glide over 64
    // output frames; before its first frame they take effect at once.
    Result setPan(float pan);          // -1 left .. +1 right, balance law (centre is full on both sides)
    Result setLoopCount(int count);    // -1 for ever, 0 once, n: n repeats; only a looping sound loops
    Result setVolume(float volume);    // 0..1 linear gain, clamped
    // Pausing keeps the channel's place; resuming glides up from silence.
    Result setPaused(bool paused);
    // Stops and frees the channel at once. What it played (a sound in
    // memory) fades out over 64 output frames beside it, so a cut never
    // clicks; the same holds when playSound reuses a channel or a channel
    // is paused.
    Result stop();
    Result getInfo(ChannelInfo* info) const;
    bool isPlaying() const;
    int index() const { return index_; }

private:
    friend class System;
    friend struct SystemImpl;
    Channel() = default;
    System* system_ = nullptr;
    int index_ = 0;
};

class System {
public:
    // Output choice and mixing rate (only before init). The default is the
    // SDL device at 48,000 Hz; the device may grant another rate.
    Result setOutput(OutputType type);
    Result setSoftwareFormat(int rate);
    // Offline output only: run the stream feeder on its own thread, as the
    // device output always does, instead of inside renderOffline.
    Result setOfflineFeederThread(bool on);

    // Opens the output with the given number of channels (1..4096).
    Result init(int channelCount, unsigned flags, void* extra);

    // Decodes a whole WAV file into memory.
    Result createSound(const char* path, unsigned mode, const CreateInfo* info, Sound** sound);
    // Opens a WAV file for streaming; the feeder thread reads it while it plays.
    // The start position is taken into the stream (modulo its length when it
    // loops, else at most its end).
    Result createStream(const char* path, unsigned mode, const CreateInfo* info, Sound** sound);

    Result getChannel(int index, Channel** channel);
    // Starts a sound from its start (a stream from its start position).
    // With reuse set, that channel is taken, stopping whatever it played;
    // otherwise the first free channel. *channel receives the channel.
    Result playSound(Sound* sound, Channel* reuse, bool paused, Channel** channel);
    // Housekeeping: frees streams whose channels have ended. Playback never
    // depends on it being called.
    Result update();

    // Offline output: mixes the next frames (interleaved stereo int16).
    Result renderOffline(int16_t* out, uint32_t frames);
    // Offline output with the feeder thread: returns once the feeder has
    // completed a full pass that began after this call.
    Result waitForFeeder();

    int outputRate() const;
    int channelCount() const;
    // Sounds and streams alive (streams freed with their channel drop out).
    int soundCount() const;

    // Stops everything, closes the output, frees every sound.
    Result release();

private:
    friend Result System_Create(System** system);
    friend class Channel;
    friend class Sound;
    friend struct SystemImpl;
    System() = default;
    ~System() = default;
    struct SystemImpl* impl_ = nullptr;
};

Result System_Create(System** system);

} // namespace snd
