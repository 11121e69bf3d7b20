// The sound system's calls: creation, sounds and streams, channels by index,
// the mix of all channels, the feeder thread and offline rendering.
#include "internal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <new>

namespace snd {

const char* ErrorString(Result result)
{
    switch (result) {
    case Ok: return "No errors.";
    case ErrFileNotFound: return "File not found.";
    case ErrFileBad: return "Not a RIFF/WAVE file, or a malformed chunk.";
    case ErrFormat: return "Unsupported audio format (PCM 8/16/24/32-bit or float, mono or stereo).";
    case ErrFileEof: return "The file is cut short before its format or sample data.";
    case ErrFileRead: return "A read from the file failed.";
    case ErrInvalidParam: return "An invalid parameter was passed.";
    case ErrUninitialized: return "The sound system is not initialised.";
    case ErrInitialized: return "Only allowed before the sound system is initialised.";
    case ErrOutputInit: return "The audio output could not be opened.";
    case ErrMemory: return "Out of memory.";
    case ErrNotOffline: return "The sound system does not render offline.";
    }
    // Reached by a value outside the enum, such as a cast integer, which keeps the result from
    // ever being null.
    return "Unknown error.";
}

// ---- System creation and set-up -------------------------------------------

Result System_Create(System** system)
{
    if (!system) {
        return ErrInvalidParam;
    }
    *system = nullptr;
    System* s = new (std::nothrow) System;
    if (!s) {
        return ErrMemory;
    }
    // The other methods use impl_ without testing it, so a System is handed out only once both
    // objects exist.
    s->impl_ = new (std::nothrow) SystemImpl;
    if (!s->impl_) {
        delete s;
        return ErrMemory;
    }
    s->impl_->self = s;
    *system = s;
    return Ok;
}

Result System::setOutput(OutputType type)
{
    if (impl_->initialized) {
        return ErrInitialized;
    }
    impl_->outputType = type;
    return Ok;
}

Result System::setSoftwareFormat(int rate)
{
    if (impl_->initialized) {
        return ErrInitialized;
    }
    // The rate is the divisor of every voice's step in playSound, so zero must never get in.
    if (rate < 8000 || rate > 192000) {
        return ErrInvalidParam;
    }
    impl_->rate = rate;
    return Ok;
}

Result System::setOfflineFeederThread(bool on)
{
    if (impl_->initialized) {
        return ErrInitialized;
    }
    impl_->offlineFeederThread = on;
    return Ok;
}

Result System::init(int channelCount, unsigned flags, void* extra)
{
    SystemImpl& s = *impl_;
    if (s.initialized) {
        return ErrInitialized;
    }
    // The upper bound also keeps the mixer's int32 sums from overflowing when every voice is at
    // full scale.
    if (channelCount < 1 || channelCount > 4096) {
        return ErrInvalidParam;
    }
    // All per-channel storage is made here and keeps its size until release, so the Channel
    // pointers given out by getChannel and playSound stay valid that long.
    try {
        s.voices.assign(static_cast<size_t>(channelCount), Voice{});
        s.tails.assign(static_cast<size_t>(channelCount), Voice{});
        s.channels.assign(static_cast<size_t>(channelCount), Channel{});
        s.scratch.assign(kScratchFrames * 2, 0);
    } catch (...) {
        return ErrMemory;
    }
    for (int i = 0; i < channelCount; ++i) {
        s.channels[static_cast<size_t>(i)].system_ = this;
        s.channels[static_cast<size_t>(i)].index_ = i;
    }
    if (s.outputType == OutputType::Sdl) {
        s.output = MakeSdlOutput();
        // Started ahead of the device, because the callback may run before Open returns and
        // MixLocked reads feederRunning without taking feederLock.
        s.StartFeeder();
        int got = s.rate;
        Result r = s.output->Open(s.rate, &got, &SystemImpl::Pull, &s);
        // initialized is still false here, so after a failed open init can be called again, for
        // instance with another output.
        if (r != Ok) {
            s.StopFeeder();
            s.output.reset();
            return r;
        }
        {
            // The device may already be pulling at this point, so the state is changed under the
            // lock. The granted rate replaces the wanted one because playSound derives its steps
            // from it.
            std::lock_guard<std::mutex> lock(s.lock);
            s.rate = got;
            s.initialized = true;
        }
    } else {
        s.initialized = true;
        if (s.offlineFeederThread) {
            s.StartFeeder();
        }
    }
    return Ok;
}

int System::outputRate() const { return impl_->rate; }
int System::channelCount() const { return static_cast<int>(impl_->voices.size()); }

int System::soundCount() const
{
    std::lock_guard<std::mutex> lock(impl_->lock);
    return static_cast<int>(impl_->sounds.size());
}

// Shuts down in order of dependence: first the callback, then the feeder, then the voices, and
// only then the sounds they point to. The System and its channels are deleted too, so every
// System, Channel and Sound pointer the caller still holds is dead afterwards.
Result System::release()
{
    SystemImpl* s = impl_;
    if (s->output) {
        s->output->Close(); // the callback no longer runs after this
        s->output.reset();
    }
    s->StopFeeder();
    std::vector<Sound*> all;
    {
        std::lock_guard<std::mutex> lock(s->lock);
        for (Voice& v : s->voices) {
            v = Voice{};
        }
        for (Voice& t : s->tails) {
            t = Voice{};
        }
        all.swap(s->sounds);
    }
    for (Sound* snd : all) {
        delete snd->impl_;
        delete snd;
    }
    delete s;
    delete this;
    return Ok;
}

// ---- Sounds and streams ------------------------------------------------------

namespace {

Result LoadSample(const char* path, unsigned mode, SampleData* out)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        return ErrFileNotFound;
    }
    std::vector<uint8_t> bytes;
    Result r = Ok;
    try {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            bytes.insert(bytes.end(), buf, buf + n);
        }
        // fread returns 0 both at the end of the file and on an error; only ferror tells them
        // apart.
        if (std::ferror(f)) {
            r = ErrFileRead;
        }
    } catch (...) {
        // Caught here rather than left to escape, so that the file is still closed below.
        r = ErrMemory;
    }
    std::fclose(f);
    if (r != Ok) {
        return r;
    }
    wav::MemorySource src(bytes.data(), bytes.size());
    wav::Info info;
    r = wav::Parse(src, &info);
    if (r != Ok) {
        return r;
    }
    try {
        out->pcm.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.format.channels));
    } catch (...) {
        return ErrMemory;
    }
    wav::DecodeFrames(info.format, bytes.data() + info.dataOffset, static_cast<size_t>(info.frames), out->pcm.data());
    out->channels = info.format.channels;
    out->rate = info.format.rate;
    out->frames = info.frames;
    // The same rule as in StreamState::Open: ModeLoopOff wins over everything, even when
    // ModeLoopNormal is set with it, and an empty sound never loops.
    if ((mode & ModeLoopOff) == 0 && ((mode & ModeLoopNormal) != 0 || info.hasLoop) && info.frames > 0) {
        out->loop = true;
        out->loopStart = info.hasLoop ? info.loopStart : 0;
        out->loopEnd = info.hasLoop ? info.loopEnd : info.frames;
    }
    return Ok;
}

} // namespace

// Common path of createSound and createStream, which differ only in load. *sound is null after a
// failure past the first test, and a sound enters the list only once it is fully loaded, so nobody
// finds a half-built one there.
Result SystemImpl::NewSound(const char* path, Sound** sound, const std::function<Result(Sound::Impl&)>& load)
{
    if (!sound) {
        return ErrInvalidParam;
    }
    *sound = nullptr;
    if (!path) {
        return ErrInvalidParam;
    }
    if (!initialized) {
        return ErrUninitialized;
    }
    Sound* s = new (std::nothrow) Sound;
    Sound::Impl* si = s ? new (std::nothrow) Sound::Impl : nullptr;
    if (!si) {
        delete s;
        return ErrMemory;
    }
    si->system = self;
    // Runs without the lock, so mixing goes on while the file is read and decoded.
    Result r = load(*si);
    if (r != Ok) {
        delete si;
        delete s;
        return r;
    }
    s->impl_ = si;
    {
        std::lock_guard<std::mutex> l(lock);
        sounds.push_back(s);
    }
    *sound = s;
    return Ok;
}

Result System::createSound(const char* path, unsigned mode, const CreateInfo* info, Sound** sound)
{
    return impl_->NewSound(path, sound, [&](Sound::Impl& si) { return LoadSample(path, mode, &si.data); });
}

Result System::createStream(const char* path, unsigned mode, const CreateInfo* info, Sound** sound)
{
    uint32_t startMs = info ? info->initialPositionMs : 0;
    return impl_->NewSound(path, sound,
                           [&](Sound::Impl& si) { return StreamState::Open(path, mode, startMs, &si.stream); });
}

Result Sound::release()
{
    SystemImpl& s = *impl_->system->impl_;
    std::vector<Sound*> trash;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        for (Voice& v : s.voices) {
            if (v.sound == this) {
                // No trash is passed because this very sound is deleted below; putting it on a
                // list as well would free it twice.
                s.UnbindLocked(v, nullptr);
            }
        }
        // Tails carry no sound pointer, so they are found by their data. One left running would
        // read samples that are about to be freed.
        for (Voice& t : s.tails) {
            if (t.data == &impl_->data) {
                t = Voice{};
            }
        }
        s.RemoveSoundLocked(this);
    }
    // For a stream this drops one reference. If the feeder is filling it just now, its own
    // reference keeps the StreamState alive until that pass is over.
    delete impl_;
    delete this;
    return Ok;
}

uint32_t Sound::rate() const { return impl_->stream ? impl_->stream->rate() : impl_->data.rate; }
int Sound::channels() const { return impl_->stream ? impl_->stream->channels() : impl_->data.channels; }
uint64_t Sound::lengthFrames() const { return impl_->stream ? impl_->stream->lengthFrames() : impl_->data.frames; }
bool Sound::isStream() const { return impl_->stream != nullptr; }

// ---- Channels ------------------------------------------------------------------

void SystemImpl::RemoveSoundLocked(Sound* snd)
{
    auto it = std::find(sounds.begin(), sounds.end(), snd);
    if (it != sounds.end()) {
        sounds.erase(it);
    }
}

void SystemImpl::StartTailLocked(size_t index)
{
    const Voice& v = voices[index];
    // Only a voice that is being heard can click. Streams get no tail: their ring has a single
    // read point, and the stream may be deleted along with its channel.
    if (!v.bound || v.paused || !v.mixedAny || !v.data) {
        return;
    }
    // The copy keeps the position, step and gains, so the fade goes on exactly where the voice was
    // cut, from its current level down to 0.
    Voice t = v;
    t.sound = nullptr;
    t.rampFromL = t.gainL;
    t.rampFromR = t.gainR;
    t.targetL = 0;
    t.targetR = 0;
    t.rampDone = 0;
    tails[index] = t;
}

// With trash given, a played stream leaves the sound list and is handed over for deletion; without
// it, the stream is merely detached from its channel. Sounds in memory are never handed over, as
// they outlive their channels. Position, gains and pause state are left as they are, so playSound
// and stop reset the voice afterwards.
void SystemImpl::UnbindLocked(Voice& v, std::vector<Sound*>* trash)
{
    Sound* snd = v.sound;
    if (snd && snd->impl_->stream && trash) {
        // A played stream belongs to its channel: it goes with it.
        RemoveSoundLocked(snd);
        trash->push_back(snd);
    } else if (snd && snd->impl_->stream) {
        snd->impl_->boundChannel = -1;
    }
    v.bound = false;
    v.sound = nullptr;
    v.sweep = false;
    v.data = nullptr;
    v.stream = nullptr;
}

void SystemImpl::CollectEndedLocked(std::vector<Sound*>* trash)
{
    for (Voice& v : voices) {
        if (v.sweep) {
            UnbindLocked(v, trash);
        }
    }
}

// Meant to be called without the lock: deleting a stream can close its file, and the audio
// callback would have to wait for that.
void SystemImpl::DeleteSounds(std::vector<Sound*>& trash)
{
    for (Sound* snd : trash) {
        delete snd->impl_;
        delete snd;
    }
    trash.clear();
}

Result System::getChannel(int index, Channel** channel)
{
    if (!channel) {
        return ErrInvalidParam;
    }
    *channel = nullptr;
    if (!impl_->initialized) {
        return ErrUninitialized;
    }
    if (index < 0 || index >= static_cast<int>(impl_->channels.size())) {
        return ErrInvalidParam;
    }
    *channel = &impl_->channels[static_cast<size_t>(index)];
    return Ok;
}

Result System::playSound(Sound* sound, Channel* reuse, bool paused, Channel** channel)
{
    if (channel) {
        *channel = nullptr;
    }
    SystemImpl& s = *impl_;
    if (!s.initialized) {
        return ErrUninitialized;
    }
    if (!sound || !sound->impl_ || sound->impl_->system != this || (reuse && reuse->system_ != this)) {
        return ErrInvalidParam;
    }
    std::vector<Sound*> trash;
    Result r = Ok;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        Sound::Impl& si = *sound->impl_;
        int index = reuse ? reuse->index_ : -1;
        if (index < 0) {
            for (size_t i = 0; i < s.voices.size(); ++i) {
                // A channel waiting to be swept still holds its ended stream, so the search passes
                // over it. When such a channel is asked for through reuse, UnbindLocked below
                // hands the old stream to trash.
                if (!s.voices[i].bound && !s.voices[i].sweep) {
                    index = static_cast<int>(i);
                    break;
                }
            }
        }
        if (index < 0) {
            r = ErrInvalidParam; // every channel is busy
        } else if (si.stream && si.boundChannel >= 0 && si.boundChannel != index) {
            r = ErrInvalidParam; // a stream plays on one channel at a time
        } else {
            Voice& v = s.voices[static_cast<size_t>(index)];
            if (v.sound == sound && si.stream) {
                r = ErrInvalidParam; // a stream cannot restart: it has been read ahead
            } else {
                // Must come before the unbind, which clears the data pointer that the tail copies.
                s.StartTailLocked(static_cast<size_t>(index));
                s.UnbindLocked(v, &trash);
                // A fresh voice also brings volume, pan and position back to their defaults, so
                // nothing carries over from the channel's previous sound.
                v = Voice{};
                v.bound = true;
                v.paused = paused;
                v.sound = sound;
                uint32_t rate;
                if (si.stream) {
                    v.stream = si.stream.get();
                    si.boundChannel = index;
                    rate = si.stream->rate();
                    // -1 matches the count a stream starts with, so the voice and the producer
                    // agree until setLoopCount changes both.
                    v.loopCount = si.stream->loops() ? -1 : 0;
                } else {
                    v.data = &si.data;
                    rate = si.data.rate;
                    v.loopCount = si.data.loop ? -1 : 0;
                }
                // Source frames per output frame in 32.32: a 44100 Hz sound on a 48000 Hz output
                // steps by 0.91875, and one at 96000 Hz by exactly 2.
                v.step = (static_cast<uint64_t>(rate) << 32) / static_cast<uint64_t>(s.rate);
                // A zero step would never advance, and the mixer divides by it.
                if (v.step == 0) {
                    v.step = 1;
                }
                // mixedAny is false in the fresh voice, so the gains snap to full and the attack
                // of the sound is not softened by a glide.
                UpdateVoiceGain(v);
                if (channel) {
                    *channel = &s.channels[static_cast<size_t>(index)];
                }
            }
        }
    }
    SystemImpl::DeleteSounds(trash);
    if (r == Ok) {
        // Fills the ring of a newly started stream soon, without waiting for the feeder's next
        // timed round.
        s.KickFeeder();
    }
    return r;
}

Result System::update()
{
    std::vector<Sound*> trash;
    {
        std::lock_guard<std::mutex> lock(impl_->lock);
        impl_->CollectEndedLocked(&trash);
    }
    SystemImpl::DeleteSounds(trash);
    return Ok;
}

namespace {
// Runs f on the channel's voice under the lock, so the mixer sees a change either whole or not at
// all. An idle channel skips f and still yields Ok. f must not take the lock again, since
// std::mutex is not recursive.
template <class F>
Result WithVoice(System* system, SystemImpl* s, int index, F f)
{
    if (!system) {
        return ErrInvalidParam;
    }
    std::lock_guard<std::mutex> lock(s->lock);
    Voice& v = s->voices[static_cast<size_t>(index)];
    if (v.bound) {
        f(v);
    }
    return Ok;
}
} // namespace

Result Channel::setPan(float pan)
{
    if (std::isnan(pan)) {
        pan = 0.0f;
    }
    pan = std::clamp(pan, -1.0f, 1.0f);
    return WithVoice(system_, system_ ? system_->impl_ : nullptr, index_, [&](Voice& v) {
        v.pan = pan;
        UpdateVoiceGain(v);
    });
}

Result Channel::setVolume(float volume)
{
    if (!(volume >= 0.0f)) {
        volume = 0.0f;
    }
    volume = std::min(volume, 1.0f);
    return WithVoice(system_, system_ ? system_->impl_ : nullptr, index_, [&](Voice& v) {
        v.volume = volume;
        UpdateVoiceGain(v);
    });
}

Result Channel::setLoopCount(int count)
{
    // The mixer treats any negative count as endless, so clamping only keeps what getInfo reports
    // to the documented -1.
    if (count < -1) {
        count = -1;
    }
    return WithVoice(system_, system_ ? system_->impl_ : nullptr, index_, [&](Voice& v) {
        v.loopCount = count;
        // A stream's wraps are made by Fill and not by the mixer, so the producer needs the count
        // too.
        if (v.stream) {
            v.stream->SetLoopCount(count);
        }
    });
}

Result Channel::setPaused(bool paused)
{
    SystemImpl* s = system_ ? system_->impl_ : nullptr;
    return WithVoice(system_, s, index_, [&](Voice& v) {
        // Without this, resuming a channel that already plays would drop its gain to 0 and fade it
        // in again.
        if (paused == v.paused) {
            return;
        }
        if (paused) {
            // Has to run before v.paused is set, because StartTailLocked ignores a paused voice.
            s->StartTailLocked(static_cast<size_t>(index_)); // the tail fades; the channel keeps its place
        } else if (v.mixedAny) {
            // The targets are left alone, so volume and pan set during the pause are what the
            // glide rises to. A voice that was never mixed skips this and starts at its set gains.
            v.rampFromL = v.gainL = 0; // resume from silence up to the set gains
            v.rampFromR = v.gainR = 0;
            v.rampDone = 0;
        }
        v.paused = paused;
    });
}

Result Channel::stop()
{
    if (!system_) {
        return ErrInvalidParam;
    }
    SystemImpl& s = *system_->impl_;
    std::vector<Sound*> trash;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        Voice& v = s.voices[static_cast<size_t>(index_)];
        // The tail is copied first, then the voice is unbound and reset. The stream it played, if
        // any, is deleted only after the lock is released.
        s.StartTailLocked(static_cast<size_t>(index_));
        s.UnbindLocked(v, &trash);
        v = Voice{};
    }
    SystemImpl::DeleteSounds(trash);
    return Ok;
}

Result Channel::getInfo(ChannelInfo* info) const
{
    if (!info || !system_) {
        return ErrInvalidParam;
    }
    SystemImpl& s = *system_->impl_;
    std::lock_guard<std::mutex> lock(s.lock);
    const Voice& v = s.voices[static_cast<size_t>(index_)];
    *info = ChannelInfo{};
    if (!v.bound) {
        return Ok;
    }
    info->playing = true;
    info->paused = v.paused;
    info->isStream = v.stream != nullptr;
    info->sound = v.sound;
    info->volume = v.volume;
    info->pan = v.pan;
    info->loopCount = v.loopCount;
    // For a stream, pos holds just the fraction between two frames, so the whole frames come from
    // the stream.
    info->position = v.stream ? v.stream->Position() : (v.pos >> 32);
    return Ok;
}

bool Channel::isPlaying() const
{
    ChannelInfo info;
    return getInfo(&info) == Ok && info.playing;
}

// ---- Mixing ----------------------------------------------------------------------

void SystemImpl::MixLocked(int16_t* out, uint32_t frames)
{
    constexpr uint32_t kBlock = 512;
    if (acc.size() < kBlock * 2) {
        acc.assign(kBlock * 2, 0);
    }
    bool streamLow = false;
    while (frames > 0) {
        uint32_t n = std::min(frames, kBlock);
        std::fill(acc.begin(), acc.begin() + n * 2, 0);
        for (Voice& v : voices) {
            MixVoice(v, acc.data(), n, scratch.data());
            // Tested after mixing, because MixVoice clears the pointer when the stream ends in
            // this block.
            if (v.stream && v.stream->BelowHalf()) {
                streamLow = true;
            }
        }
        for (Voice& t : tails) {
            if (t.bound) {
                // A tail is mixed for no longer than its fade. When 40 frames are asked for at a
                // time, it takes 40 and then the remaining 24, and its slot is then cleared.
                MixVoice(t, acc.data(), std::min<uint32_t>(n, static_cast<uint32_t>(kRampFrames - t.rampDone)),
                         scratch.data());
                if (t.rampDone >= kRampFrames) {
                    t = Voice{};
                }
            }
        }
        for (uint32_t i = 0; i < n * 2; ++i) {
            // Loud mixes saturate instead of wrapping round: 30000 + 10000 comes out as 32767.
            out[i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
        }
        out += n * 2;
        frames -= n;
    }
    // feederKick is left alone, since setting it would need feederLock. A notify that finds the
    // feeder busy is lost, and the timed wait in FeederMain makes up for it.
    if (streamLow && feederRunning) {
        feederWake.notify_one(); // never blocks; the feeder tops the ring up
    }
}

void SystemImpl::Pull(void* user, int16_t* out, uint32_t frames)
{
    SystemImpl* s = static_cast<SystemImpl*>(user);
    std::lock_guard<std::mutex> lock(s->lock);
    s->MixLocked(out, frames);
}

Result System::renderOffline(int16_t* out, uint32_t frames)
{
    SystemImpl& s = *impl_;
    if (!s.initialized) {
        return ErrUninitialized;
    }
    if (s.outputType != OutputType::Offline) {
        return ErrNotOffline;
    }
    if (!out && frames > 0) {
        return ErrInvalidParam;
    }
    std::vector<Sound*> trash;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        if (!s.feederRunning) {
            // No feeder thread: top every stream up before each block, so
            // the result does not depend on timing.
            constexpr uint32_t kSlice = 4096;
            while (frames > 0) {
                // At equal rates a slice uses up 4096 of the ring's 65536 frames before the
                // streams are filled again.
                uint32_t n = std::min(frames, kSlice);
                for (Voice& v : s.voices) {
                    if (v.bound && v.stream) {
                        v.stream->Fill();
                    }
                }
                s.MixLocked(out, n);
                out += n * 2;
                frames -= n;
            }
        } else {
            s.MixLocked(out, frames);
        }
        // Without a feeder thread nothing else frees ended streams between calls to update.
        s.CollectEndedLocked(&trash);
    }
    SystemImpl::DeleteSounds(trash);
    return Ok;
}

// ---- Feeder thread -----------------------------------------------------------------

void SystemImpl::StartFeeder()
{
    // The flags are set before the thread exists, so it sees them without further locking.
    feederStop = false;
    feederRunning = true;
    feeder = std::thread([this] { FeederMain(); });
}

void SystemImpl::StopFeeder()
{
    // Makes the call harmless when no feeder was started, as release does on an offline system.
    if (!feeder.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> l(feederLock);
        // Set under feederLock, so the feeder cannot test the flag, miss the change and then go to
        // sleep past the notify.
        feederStop = true;
    }
    feederWake.notify_all();
    feeder.join();
    feederRunning = false;
}

void SystemImpl::KickFeeder()
{
    if (!feederRunning) {
        return;
    }
    {
        std::lock_guard<std::mutex> l(feederLock);
        // The flag remembers a kick that arrives in the middle of a pass; the next round then
        // skips its wait.
        feederKick = true;
    }
    feederWake.notify_one();
}

// Each round waits for a kick or the timeout, collects ended streams and references to the live
// ones under the lock, then does the slow file work unlocked. Passes are counted only after the
// filling, which is what waitForFeeder relies on.
void SystemImpl::FeederMain()
{
    std::vector<std::shared_ptr<StreamState>> live;
    std::vector<Sound*> trash;
    for (;;) {
        {
            std::unique_lock<std::mutex> l(feederLock);
            // Tested before the wait as well, because a stop may be asked for while a pass is
            // running, when its notify wakes nobody.
            if (feederStop) {
                return;
            }
            if (!feederKick) {
                feederWake.wait_for(l, std::chrono::milliseconds(10));
            }
            feederKick = false;
            if (feederStop) {
                return;
            }
        }
        {
            std::lock_guard<std::mutex> l(lock);
            CollectEndedLocked(&trash);
            live.clear();
            for (Voice& v : voices) {
                if (v.bound && v.sound && v.sound->impl_->stream) {
                    // Copying the shared_ptr keeps the stream alive through Fill even if the game
                    // releases its sound meanwhile.
                    live.push_back(v.sound->impl_->stream);
                }
            }
        }
        DeleteSounds(trash);  // closes files of ended streams, off the audio thread
        for (auto& st : live) {
            st->Fill();
        }
        live.clear();         // a stream released meanwhile is freed here
        {
            std::lock_guard<std::mutex> l(feederLock);
            ++feederPasses;
        }
        feederDone.notify_all();
    }
}

Result System::waitForFeeder()
{
    SystemImpl& s = *impl_;
    if (!s.feederRunning) {
        return ErrInvalidParam;
    }
    std::unique_lock<std::mutex> l(s.feederLock);
    // With 7 passes done, the 8th may already be running, so only the 9th is sure to have begun
    // after the call.
    uint64_t target = s.feederPasses + 2; // the pass under way may have begun before the call
    s.feederKick = true;
    s.feederWake.notify_one();
    while (s.feederPasses < target) {
        // The feeder clears the flag at the start of each pass, so it is set again on every turn
        // to spare the second pass the timed wait.
        s.feederKick = true;
        s.feederWake.notify_one();
        // The wait gives up feederLock, without which the feeder could neither start a pass nor
        // count it.
        s.feederDone.wait(l);
    }
    return Ok;
}

} // namespace snd
