/*
 * Supplies the shared steps of a boss fight, mostly working on counters that the caller owns.
 * Colour travels through colourA and colourB of the core: the reset clears them, the timeout blink
 * and then the hit blink overwrite them, and the copy to the parts has to come last to carry the
 * result. The outcome travels through the globals BossTimedOut, BossDefeated and StageEndState.
 */
#include "bosses/boss_framework.h"

#include "kit/kit_output.h"
#include "level/level.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_state.h"
#include "math/angles.h"
#include "modules/game_modules.h"
#include "objects/player_records.h"
#include "sound/sfx.h"

int32_t BossTimer[6];

namespace {

constexpr int kFanfareTrack = 15;

bool ShipDying() { return Ship.dyingCounter != 0; }

} // namespace

bool StartStageClear()
{
    if (!BossDefeated || ShipDying() || StageEndState != 0) {
        return false;
    }
    StageEndState = 1;
    return true;
}

int StartBossSfx(const GameObject& o, int effect)
{
    const int slot = Output.allocSfxSlot();
    const int32_t x = o.x / 512 + o.width / 2;
    if (slot < 0) {
        BossSfxSlot = 255;
        Output.playSfx(effect, x, 255);
        return -1;
    }
    BossSfxSlot = static_cast<uint8_t>(slot);
    return Output.playSfxOnSlot(slot, effect, x, 255);
}

void BlinkBeforeTimeout(GameObject& o, uint32_t counter, int32_t timeoutSeconds)
{
    // T is a divisor below, so it is kept at 1 or more.
    const uint32_t T = static_cast<uint32_t>(GameTweak.boss_timeout_blink_time > 0 ? GameTweak.boss_timeout_blink_time : 1);
    const uint32_t N = static_cast<uint32_t>(GameTweak.boss_timeout_blink_num);
    if (int64_t(counter) < int64_t(timeoutSeconds) * 60 - T) {
        return;
    }
    // One blink spans 512 phase steps. With T = 120 and N = 4, 30 frames advance the phase by 30 *
    // 4 * 512 / 120 = 512, so four blinks fit into the 120 frames.
    const uint32_t phase = ((counter - T) * N * 512 / T) % 512;
    const uint32_t v = SquareWave[phase] > 0 ? 255 : 0;
    // With v = 255 this gives colourA 0xFF000000 and colourB 0xFF7F00; with v = 0 it gives the
    // same colours as BossResetColours.
    o.colourA = 0xFFFFFFFFu - v * 0x010101u;
    o.colourB = ((v << 9) | (v & ~1u)) << 7;
}

void BossMusicAndAlarm(int boss, const BossTweakVars& t)
{
    int32_t& timer = BossTimer[boss];
    // The count goes up before the compares, so counting from 0 a music_start_time of 0 is never
    // met. Holding at 10000 keeps the earlier times from matching a second time.
    if (timer < 10000) {
        ++timer;
    }
    if (timer == t.music_start_time) {
        Output.playMusic(2 * LevelIndex + 1, GameTweak.boss_music_fade_speed[0], GameTweak.boss_music_fade_speed[1], 0);
        BossMusicRunning = 1;
        BossMusicFrames = 0;
    }
    if (timer == t.alarm_sfx_time || timer == t.alarm_sfx_time + GameTweak.alarm_sfx_time2) {
        Output.playSfx(SfxAlarm, ActiveLevel.scrollX + 320, 255);
    }
}

void BossResetColours(GameObject& core)
{
    core.colourA = 0xFFFFFFFFu;
    core.colourB = 0;
}

bool BossTimeoutStep(GameObject& core, uint16_t& counter, const BossTweakVars& t, GameObject& hitTaker)
{
    ++counter;
    BlinkBeforeTimeout(core, counter, t.timeout);
    // Tested for equality, so the steps below run in the one frame that reaches the limit: 180
    // seconds are frame 10800. The counter has 16 bits, which makes 1092 seconds (65520 frames)
    // the longest timeout it can reach.
    if (int32_t(counter) != t.timeout * 60) {
        return false;
    }
    BossTimedOut = 1;
    hitTaker.SetEnergy(0);
    Modules.destroyPod();
    Modules.destroyPad(Pads[0]);
    Modules.destroyPad(Pads[1]);
    return true;
}

bool BossWaitOver(uint8_t& wait)
{
    if (wait != 0) {
        --wait;
        return false;
    }
    return true;
}

bool BossBelowBoundary(int32_t energy, int32_t startEnergy, int32_t boundaryPercent)
{
    // The product is taken in 64 bits so that a large start energy cannot overflow it. A start
    // energy of 4500 and a boundary of 40 give 1800, and 1800 itself already counts as below.
    return int64_t(energy) <= int64_t(startEnergy) * boundaryPercent / 100;
}

void BossHitBlink(GameObject& core, uint8_t& counter, int32_t blinkStrength)
{
    if (counter == 0) {
        return;
    }
    core.colourA = 0xFFFFFFFFu;
    core.colourB = static_cast<uint32_t>(blinkStrength & 0xFF) << 16;
    --counter;
}

void CopyColoursToParts(GameObject& core)
{
    for (ObjectRef ref : core.parts) {
        if (GameObject* p = Resolve(ref)) {
            p->colourA = core.colourA;
            p->colourB = core.colourB;
        }
    }
}

// An unforced call moves on before it reads: from a cursor of {0, 0} and a sequence of three
// states it returns states[1], then states[2], then follows next. To begin with states[0], pass
// the sequence as forced. Sequence numbers past the end are clamped to the last one, and an empty
// sequence or a count of 0 yields state 0.
uint8_t BossSelect(BossCursor& c, const BossSequence* seqs, int count, int forced)
{
    if (count <= 0) {
        return 0;
    }
    if (forced >= 0) {
        c.sequence = static_cast<uint8_t>(forced < count ? forced : count - 1);
        c.position = 0;
    } else {
        const BossSequence& s = seqs[c.sequence < count ? c.sequence : count - 1];
        if (c.position + 1 < s.length) {
            ++c.position;
        } else if (s.next < 0) {
            c.position = 0;
        } else {
            c.sequence = static_cast<uint8_t>(s.next < count ? s.next : count - 1);
            c.position = 0;
        }
    }
    const BossSequence& s = seqs[c.sequence < count ? c.sequence : count - 1];
    return s.length ? s.states[c.position < s.length ? c.position : 0] : 0;
}

void BossDeathBegin(GameObject& core, int effect)
{
    core.hittable = 0;
    for (ObjectRef ref : core.parts) {
        if (GameObject* p = Resolve(ref)) {
            p->hittable = 0;
        }
    }
    StartBossSfx(core, effect);
}

// The fanfare is tested before the count goes up and the quit time after it, so from 0 a fanfare
// time of 40 is met on the 41st call and a quit time of 50 on the 50th. The fanfare has only that
// one frame: if BossDefeated is still unset then, it is not played.
void BossDeathStep(GameObject& core, uint16_t& deathCounter, const BossTweakVars& t, const DeathSequence& seq)
{
    if (!ShipDying() && !BossDefeated) {
        BossDefeated = 1;
    }
    if (deathCounter == t.fanfare_start_time && BossDefeated) {
        Output.playMusic(kFanfareTrack, GameTweak.boss_music_fade_speed[2], 1024, 0);
    }
    if (deathCounter < t.explode_time) {
        DeathSequenceStep(core, deathCounter + 1, t.explode_time, seq);
        ++deathCounter;
        core.colourA = 0xFFFFFFFFu;
        core.colourB = 0;
    } else if (deathCounter < 0xFFFF) {
        // Held at 0xFFFF, since a wrap to 0 would run the destruction and the fanfare again.
        ++deathCounter;
    }
    if (deathCounter >= t.level_quit_time) {
        StartStageClear();
    }
}

void InstallBossFramework(GameModules&) { RegisterBossTweaks(); }
