// Sound effects: the 37 effects, played panned by world position on the
// rotating channels 5..63, the five reserved slots 0..4 for long or looping
// sounds, the per-frame start limit and the group damping.
#pragma once

#include <cstdint>

namespace snd {
class System;
class Channel;
class Sound;
}

enum SfxId : int {
    SfxMenu1 = 0,
    SfxMenu2,
    SfxCharge,
    SfxExploShip,
    SfxPowerUp,
    SfxCheckpoint,
    SfxSoakUp,
    SfxExtraLife,
    SfxDoorOpen,
    SfxRauschen,
    SfxWasserblub,
    SfxEhit1,
    SfxEhit2,
    SfxEhit3,
    SfxEhitBossNorg,
    SfxEhitBossBeamNorg,
    SfxEhitBossOrg1,
    SfxEhitBossOrg2,
    SfxEhitBossOrg3,
    SfxEhitBossBeamOrg,
    SfxExploNorg1,
    SfxExploNorg2,
    SfxExploNorg3,
    SfxExploOrg1,
    SfxExploOrg2,
    SfxExploOrg3,
    SfxExploKiste1,
    SfxExploKiste2,
    SfxExploSchwOrg,
    SfxBossExplo34,
    SfxBossExplo1256,
    SfxAlarm,
    SfxKamikaze,
    SfxEmove1b,
    SfxEmove1e,
    SfxBossBeam,
    SfxReady,
    SfxCount
};

constexpr int kSfxSlotCount = 5;         // reserved channels 0..4
constexpr int kSfxFirstRotating = 5;     // one-shots rotate over 5..63
constexpr int kSfxLastRotating = 63;
constexpr int kMusicChannel = 64;
constexpr int kSoundChannelCount = 65;

struct SfxInfo {
    const char* name;
    uint8_t maxPerFrame;
    uint8_t group;
};
// The effects by id: file name (and tuning key), per-frame limit, group.
inline constexpr SfxInfo kSfxTable[SfxCount] = {
    {"menu1", 1, 0},
    {"menu2", 1, 1},
    {"charge", 1, 2},
    {"explo_ship", 1, 3},
    {"power_up", 1, 4},
    {"checkpoint", 1, 5},
    {"soak_up", 1, 6},
    {"extra_life", 1, 7},
    {"door_open", 1, 8},
    {"rauschen", 1, 9},
    {"wasserblub", 1, 10},
    {"ehit1", 1, 11},
    {"ehit2", 1, 11},
    {"ehit3", 1, 11},
    {"ehit_boss_norg", 1, 14},
    {"ehit_boss_beam_norg", 1, 15},
    {"ehit_boss_org1", 1, 16},
    {"ehit_boss_org2", 1, 16},
    {"ehit_boss_org3", 1, 16},
    {"ehit_boss_beam_org", 1, 19},
    {"explo_norg1", 5, 20},
    {"explo_norg2", 5, 20},
    {"explo_norg3", 5, 20},
    {"explo_org1", 5, 23},
    {"explo_org2", 5, 23},
    {"explo_org3", 5, 23},
    {"explo_kiste1", 5, 26},
    {"explo_kiste2", 5, 27},
    {"explo_schw_org", 1, 28},
    {"boss_explo34", 1, 29},
    {"boss_explo1256", 1, 30},
    {"alarm", 1, 31},
    {"kamikaze", 1, 32},
    {"emove1b", 1, 33},
    {"emove1e", 1, 34},
    {"boss_beam", 1, 35},
    {"ready", 1, 36},
};

struct SfxSlot {
    uint8_t used;
    snd::Channel* channel;  // none when stopped
    int32_t effect;         // -1 when none
};

// The effects' state, readable for the debug tools and tests.
struct SfxState {
    uint8_t effectVolume[SfxCount];
    uint8_t playCount[SfxCount];
    uint16_t damping[SfxCount];  // by group number; 256 is full volume, never below 16
    int32_t nextChannel;         // 5..63
    int32_t listenerX;           // camera x in pixels
    SfxSlot slots[kSfxSlotCount];
};
const SfxState& GetSfxState();

// How the sound system reaches the speakers.
struct SoundOutputConfig {
    bool offline = false;        // no device: the caller renders through SoundSystem()
    int rate = 48000;
    bool feederThread = false;   // offline only: feed streams on their own thread
};

// Start-up: creates the sound system and loads the effects from
// "../_sfx/%s.wav"; any failure prints "FMOD error! (%d) %s\n" and is fatal
// error 3 (sub-code 0 create, 1 init, 2 a sound).
void InitSound();
void InitSoundWithOutput(const SoundOutputConfig& config);
// Releases the sound system and every sound (tests; the game may skip it).
void ShutdownSound();
snd::System* SoundSystem();
// The loaded sound of an effect (null before start-up).
snd::Sound* SfxSound(int id);

void PlaySfx(int id, int32_t x, int32_t volume);
// The first free reserved slot, marked used, or -1.
int AllocSfxSlot();
// Starts an effect on the slot's own channel; returns the slot.
int PlaySfxOnSlot(int slot, int id, int32_t x, int32_t volume);
void UpdateSfxSlot(int slot, int32_t x, int32_t volume);
void StopSfxSlot(int slot);
void UpdateSfxVolumes();
// Once per frame in every frame loop.
void UpdateSound(int32_t listenerX);
// Stops channels 0..63 except the one given (-1: all); never the music.
void StopAllChannelsExcept(int channel);
// Start of a level run and of the front end: counts 0, slots free, rotation at 5.
void ResetSfxState();
void SetSfxListenerX(int32_t x);

// Pan of a one-shot (width 639) and of a slot sound (width 640).
float SfxPan(int32_t x, int32_t listenerX, int32_t width);
