/*
 * Plays the sound effects through the one sound system it owns. One-shots go through PlaySfx onto
 * the next rotating channel; longer sounds take a slot from AllocSfxSlot, start with
 * PlaySfxOnSlot, follow their object with UpdateSfxSlot and end with StopSfxSlot. Both ways read
 * the effectVolume bytes, which stay 0 until UpdateSfxVolumes has run and must be worked out again
 * when tuning or the option changes. UpdateSound, once a frame, reopens the start limits and lets
 * the damping recover.
 */
#include "sound/sfx.h"

#include <algorithm>
#include <cstdio>

#include "fatal.h"
#include "save/options.h"
#include "sound/sfx_tweak.h"
#include "sound/sound.h"

namespace {

snd::System* System = nullptr;
snd::Sound* Sounds[SfxCount] = {};
SfxState State = {};

// The sound pointers are cleared along with the system because they belong to it.
[[noreturn]] void SoundStartFailed(snd::Result r, int sub)
{
    std::printf("FMOD error! (%d) %s\n", static_cast<int>(r), snd::ErrorString(r));
    std::fflush(stdout);
    if (System) {
        System->release();
        System = nullptr;
    }
    std::fill(std::begin(Sounds), std::end(Sounds), nullptr);
    Fatal(3, sub);
}

void CheckId(int id)
{
    if (id < 0 || id >= SfxCount) {
        Fatal(21, 0);
    }
}

void CheckSlot(int slot)
{
    if (slot < 0 || slot >= kSfxSlotCount) {
        Fatal(21, 0);
    }
}

// Volumes of the game's calls are 0..255, and 256 for explosions at full
// level (still at most 255 after the shift); larger ones are taken as 256.
int32_t ClampVolume(int32_t volume) { return std::clamp<int32_t>(volume, 0, 256); }

void ClearSlots()
{
    for (SfxSlot& s : State.slots) {
        s.used = 0;
        s.channel = nullptr;
        s.effect = -1;
    }
}

// Scaled in whole numbers first: tuning 255 at volume 256 gives 255 and so exactly 1.0.
float SlotVolume(int id, int32_t volume)
{
    return static_cast<float>((State.effectVolume[id] * ClampVolume(volume)) >> 8) / 255.0f;
}

} // namespace

const SfxState& GetSfxState() { return State; }
snd::System* SoundSystem() { return System; }

snd::Sound* SfxSound(int id) { return id >= 0 && id < SfxCount ? Sounds[id] : nullptr; }

// Maps the distance 0..width from the listener's x to -1..1: with width 640, 160 gives -0.5 and
// 320 the centre. The early returns also catch a width of 0 before the division.
float SfxPan(int32_t x, int32_t listenerX, int32_t width)
{
    int64_t d = static_cast<int64_t>(x) - listenerX;
    if (d <= 0) {
        return -1.0f;
    }
    if (d >= width) {
        return 1.0f;
    }
    return static_cast<float>(static_cast<double>(d) * 2.0 / width - 1.0);
}

void InitSound() { InitSoundWithOutput(SoundOutputConfig{}); }

void InitSoundWithOutput(const SoundOutputConfig& config)
{
    // Channel pointers from an earlier system must not be used with the new one.
    ClearSlots();
    snd::Result r = snd::System_Create(&System);
    if (r != snd::Ok) {
        SoundStartFailed(r, 0);
    }
    if (config.offline) {
        System->setOutput(snd::OutputType::Offline);
        System->setOfflineFeederThread(config.feederThread);
    }
    System->setSoftwareFormat(config.rate);
    r = System->init(kSoundChannelCount, 0, nullptr);
    if (r != snd::Ok) {
        SoundStartFailed(r, 1);
    }
    for (int i = 0; i < SfxCount; ++i) {
        char path[64];
        // Relative to the working folder, so the program folder must have been entered before.
        std::snprintf(path, sizeof path, "../_sfx/%s.wav", kSfxTable[i].name);
        r = System->createSound(path, snd::ModeDefault, nullptr, &Sounds[i]);
        if (r != snd::Ok) {
            SoundStartFailed(r, 2);
        }
    }
    std::fill(std::begin(State.playCount), std::end(State.playCount), 0);
    std::fill(std::begin(State.damping), std::end(State.damping), 256);
    State.nextChannel = kSfxFirstRotating;
    ClearSlots();
}

void ShutdownSound()
{
    if (System) {
        System->release();
    }
    System = nullptr;
    std::fill(std::begin(Sounds), std::end(Sounds), nullptr);
    ClearSlots();
}

void UpdateSfxVolumes()
{
    uint8_t option = GameOptions.sfxVolume;
    if (option > 3) {
        Fatal(21, 0);
    }
    // Options 0 to 3 give the factors 0, 85, 170 and 256. A tuning of 255 stays 255 at option 3
    // and becomes 84 at option 1.
    int32_t f = option * 256 / 3;
    for (int i = 0; i < SfxCount; ++i) {
        State.effectVolume[i] = static_cast<uint8_t>((SfxTweak.volume[static_cast<size_t>(i)] * f) >> 8);
    }
}

// A start beyond the effect's limit for this frame is dropped and changes nothing. Any other start
// counts, moves the rotation on and damps its group, even when no sound system exists.
void PlaySfx(int id, int32_t x, int32_t volume)
{
    CheckId(id);
    const SfxInfo& info = kSfxTable[id];
    if (State.playCount[id] >= info.maxPerFrame) {
        return;
    }
    ++State.playCount[id];
    uint16_t& damping = State.damping[info.group];
    if (System) {
        snd::Channel* ch = nullptr;
        System->getChannel(State.nextChannel, &ch);
        if (ch && System->playSound(Sounds[id], ch, true, &ch) == snd::Ok && ch) {
            ch->setPan(SfxPan(x, State.listenerX, 639));
            ch->setLoopCount(0);
            // The largest product, 255 * 256 * 256, fits in 32 bits and shifts down to 255. A
            // second start in the group, with damping 170, gets 169.
            uint32_t v = (static_cast<uint32_t>(State.effectVolume[id]) * damping * ClampVolume(volume)) >> 16;
            ch->setVolume(static_cast<float>(v / 255.0));
            ch->setPaused(false);
        }
    }
    State.nextChannel = State.nextChannel >= kSfxLastRotating ? kSfxFirstRotating : State.nextChannel + 1;
    // Several starts in one group get quieter: 256, 170, 113 and so on. The floor matters, because
    // a damping of 0 or 1 would never grow again in UpdateSound.
    damping = static_cast<uint16_t>(std::max(damping * 2 / 3, 16));
}

// The slot number is also the channel number. A result of -1 must not be passed on, since the slot
// functions treat it as fatal.
int AllocSfxSlot()
{
    for (int i = 0; i < kSfxSlotCount; ++i) {
        if (!State.slots[i].used) {
            State.slots[i].used = 1;
            return i;
        }
    }
    return -1;
}

// Does not mark the slot used; AllocSfxSlot has done that.
int PlaySfxOnSlot(int slot, int id, int32_t x, int32_t volume)
{
    CheckSlot(slot);
    CheckId(id);
    SfxSlot& s = State.slots[slot];
    s.effect = id;
    if (!System) {
        return slot;
    }
    snd::Channel* ch = nullptr;
    System->getChannel(slot, &ch);
    if (ch && System->playSound(Sounds[id], ch, true, &ch) == snd::Ok && ch) {
        s.channel = ch;
        ch->setPan(SfxPan(x, State.listenerX, 640));
        ch->setVolume(SlotVolume(id, volume));
        ch->setPaused(false);
    }
    return slot;
}

void UpdateSfxSlot(int slot, int32_t x, int32_t volume)
{
    CheckSlot(slot);
    SfxSlot& s = State.slots[slot];
    if (!s.channel || s.effect < 0) {
        return;
    }
    s.channel->setPan(SfxPan(x, State.listenerX, 640));
    s.channel->setVolume(SlotVolume(s.effect, volume));
}

// With the channel pointer cleared, further UpdateSfxSlot calls do nothing until the slot plays
// again.
void StopSfxSlot(int slot)
{
    CheckSlot(slot);
    SfxSlot& s = State.slots[slot];
    if (s.channel) {
        s.channel->stop();
    }
    s.channel = nullptr;
    s.used = 0;
}

void UpdateSound(int32_t listenerX)
{
    if (System) {
        System->update();
    }
    std::fill(std::begin(State.playCount), std::end(State.playCount), 0);
    State.listenerX = listenerX;
    // Half as much again each frame: from 16 a group is back at 256 after seven frames.
    for (uint16_t& d : State.damping) {
        d = static_cast<uint16_t>(std::min((d * 3) >> 1, 256));
    }
}

void StopAllChannelsExcept(int channel)
{
    // Ends below the music channel 64; -1 matches no channel, so everything in the range stops.
    for (int c = 0; c <= kSfxLastRotating; ++c) {
        if (c == channel) {
            continue;
        }
        if (c < kSfxSlotCount) {
            State.slots[c].used = 0;
        }
        if (System) {
            snd::Channel* ch = nullptr;
            System->getChannel(c, &ch);
            if (ch) {
                ch->stop();
            }
        }
    }
}

void ResetSfxState()
{
    std::fill(std::begin(State.playCount), std::end(State.playCount), 0);
    for (SfxSlot& s : State.slots) {
        s.used = 0;
    }
    State.nextChannel = kSfxFirstRotating;
}

void SetSfxListenerX(int32_t x) { State.listenerX = x; }
