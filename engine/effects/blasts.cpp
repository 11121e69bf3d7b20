/*
 * Runs the pool of explosion animations and plays explosion and hit sounds. SpawnBlast claims a
 * free bit in the live masks and fills the matching record from BlastSizes, UpdateBlasts steps its
 * frames and clears the bit at the end, and the two draw passes show the records whose bit is set.
 * InitBlastSizes has to run before the first spawn, since it supplies the first frame of each
 * size. The sounds take their variants from cyclers in LevelObjects, and hit sounds also pass a
 * throttle kept there.
 */
#include "effects/blasts.h"

#include <cstdint>

#include "Exception.h"
#include "banks/sprite_bank.h"
#include "draw/sprite_draw.h"
#include "effects/enemies_tweak.h"
#include "fatal.h"
#include "level/level.h"
#include "objects/objects.h"
#include "objects/player_records.h"
#include "sound/sfx.h"
#include "vantrel_qvd.h"

BlastPool Blasts;

namespace {

constexpr int kExplosionsSlot = 2;

// Steps per frame times frames gives the lifetime: 40 steps, 60 steps and 6 steps. The zeros at
// the end of each row are filled in by InitBlastSizes.
constexpr BlastSize kBlastSizeRows[kBlastSizeCount] = {
    {"explo", 2, 20, 2, 0, 0, 0},
    {"explo_mid", 3, 20, 1, 0, 0, 0},
    {"hit", 1, 6, 0, 0, 0, 0},
};

bool g_sizesReady = false;

// Each cycler plays its three variants with the middle one twice.
constexpr int kExploIds[4] = {SfxExploNorg1, SfxExploNorg2, SfxExploNorg3, SfxExploNorg2};
constexpr int kOrganicExploIds[4] = {SfxExploOrg1, SfxExploOrg2, SfxExploOrg3, SfxExploOrg2};
constexpr int kEnemyHitIds[4] = {SfxEhit1, SfxEhit2, SfxEhit3, SfxEhit2};
constexpr int kOrganicBossHitIds[4] = {SfxEhitBossOrg1, SfxEhitBossOrg2, SfxEhitBossOrg3, SfxEhitBossOrg2};

// The id of a four-step cycler, which then moves on.
int NextInCycle(uint8_t& cycler, const int (&ids)[4])
{
    // Tested before the lookup, so a bad cycler never indexes past the four ids.
    if (cycler > 3) {
        throw Exception();
    }
    const int id = ids[cycler];
    cycler = static_cast<uint8_t>((cycler + 1) & 3);
    return id;
}

// Weapon rows 3..6 (the beams and their trailing segments) are the beam
// kind. Only a player shot has a row here: the pod and the stand-in records
// of other hitters are never beams.
bool IsBeamHitter(const Drawable& hitter)
{
    // The addresses are compared as integers because the hitter may not belong to the shot array
    // at all. The cast to Drawable takes the address of that part of the first shot, which is what
    // a hitter reference points to.
    const uintptr_t first = reinterpret_cast<uintptr_t>(static_cast<const Drawable*>(&Shots.shots[0]));
    const uintptr_t at = reinterpret_cast<uintptr_t>(&hitter);
    if (at < first || (at - first) % sizeof(PlayerShot) != 0 || (at - first) / sizeof(PlayerShot) >= kShotPoolSize) {
        return false;
    }
    const uint8_t row = Shots.shots[(at - first) / sizeof(PlayerShot)].row;
    return row >= 3 && row <= 6;
}

template <typename Draw>
void DrawLiveBlasts(Draw draw)
{
    const Level& l = ActiveLevel;
    for (int w = 0; w < 4; ++w) {
        for (int b = 0; b < 32; ++b) {
            if (Blasts.live[w] & (1u << b)) {
                const Blast& blast = Blasts.blasts[32 * w + b];
                // Blasts are drawn in pool order, so which one ends up in front is left to the
                // depth set here.
                QVD_SetZ(blast.depth);
                draw(blast.frame, blast.x - l.scrollX, blast.y - l.cameraY, 0xFFFFFFFFu, 0u);
            }
        }
    }
}

} // namespace

BlastSize BlastSizes[kBlastSizeCount] = {kBlastSizeRows[0], kBlastSizeRows[1], kBlastSizeRows[2]};

void InitBlastSizes()
{
    if (g_sizesReady) {
        return;
    }
    for (int s = 0; s < kBlastSizeCount; ++s) {
        const Animation* a = FindAnimation(SpriteBanks[kExplosionsSlot], kBlastSizeRows[s].animation);
        BlastSizes[s] = kBlastSizeRows[s];
        BlastSizes[s].firstFrame = a->firstFrame;
        BlastSizes[s].width = a->width;
        BlastSizes[s].height = a->height;
    }
    // Set last, so a lookup that does not complete leaves the sizes marked as not ready.
    g_sizesReady = true;
}

void ClearBlastSizesFlag() { g_sizesReady = false; }

bool BlastSizesReady() { return g_sizesReady; }

void ResetBlasts() { Blasts = BlastPool{}; }

int SpawnBlast(int32_t x, int32_t y, int layer, int size)
{
    if (size < 0 || size >= kBlastSizeCount) {
        Fatal(21, 0);
    }
    for (int w = 0; w < 4; ++w) {
        // A full word must be skipped, or the search below would find no clear bit and shift past
        // 31.
        if (Blasts.live[w] == 0xFFFFFFFFu) {
            continue;
        }
        int b = 0;
        while (Blasts.live[w] & (1u << b)) {
            ++b;
        }
        Blasts.live[w] |= 1u << b;
        const BlastSize& row = BlastSizes[size];
        Blast& blast = Blasts.blasts[32 * w + b];
        blast.x = static_cast<int16_t>(x);
        blast.y = static_cast<int16_t>(y);
        blast.frame = row.firstFrame;
        blast.timer = row.period;
        blast.period = row.period;
        blast.framesLeft = row.frames;
        // Every blast has its own depth: layer, size, then pool position.
        blast.depth = static_cast<uint16_t>(512 * (8 * layer + row.depthOffset + 13) + 128 * w + 4 * b);
        return 32 * w + b;
    }
    return -1;
}

void SpawnBlastAtCentre(const Drawable& o)
{
    // >> halves toward minus infinity, as for objects narrower than the blast
    const int32_t x = (o.x >> 9) + ((int32_t(o.width) - 2 * kBlastLargeHalf) >> 1);
    const int32_t y = (o.y >> 9) + ((int32_t(o.height) - 2 * kBlastLargeHalf) >> 1);
    SpawnBlast(x, y, o.depthLayer, BlastLarge);
}

void SpawnMidBlastAtCentre(const Drawable& o)
{
    const int32_t x = (o.x >> 9) + ((int32_t(o.width) - 2 * kBlastMidHalf) >> 1);
    const int32_t y = (o.y >> 9) + ((int32_t(o.height) - 2 * kBlastMidHalf) >> 1);
    SpawnBlast(x, y, o.depthLayer, BlastMid);
}

void UpdateBlasts()
{
    for (int w = 0; w < 4; ++w) {
        for (int b = 0; b < 32; ++b) {
            if (!(Blasts.live[w] & (1u << b))) {
                continue;
            }
            Blast& blast = Blasts.blasts[32 * w + b];
            // The timer is reduced before the test, so a period of n holds each frame for n steps;
            // a period of 0 would wrap to 255.
            if (--blast.timer != 0) {
                continue;
            }
            ++blast.frame;
            blast.timer = blast.period;
            // After the last frame blast.frame already points one past the animation, but clearing
            // the bit keeps it from being drawn and frees the place for SpawnBlast.
            if (--blast.framesLeft == 0) {
                Blasts.live[w] &= ~(1u << b);
            }
        }
    }
}

int LiveBlastCount()
{
    int n = 0;
    for (uint32_t word : Blasts.live) {
        n += __builtin_popcount(word);
    }
    return n;
}

void DrawBlasts()
{
    if (LiveBlastCount() == 0) {
        return; // nothing to draw: the bank state stays as it is
    }
    UseBankOpaque(&SpriteBanks[kExplosionsSlot]);
    DrawLiveBlasts(BlitFrame);
    CurrentBank = nullptr;
}

void DrawBlastCores()
{
    if (LiveBlastCount() == 0) {
        return;
    }
    UseBankOpaqueChecked(&SpriteBanks[kExplosionsSlot]);
    // DrawFrameCore stops with a fatal error on a frame outside the bank, where BlitFrame in
    // DrawBlasts would just skip it.
    DrawLiveBlasts(DrawFrameCore);
    CurrentBank = nullptr;
}

void PlayExploSfx(int32_t x, int32_t volume) { PlaySfx(NextInCycle(LevelObjects.exploSfxCycle, kExploIds), x, volume); }

void PlayOrganicExploSfx(int32_t x, int32_t volume)
{
    PlaySfx(NextInCycle(LevelObjects.organicExploSfxCycle, kOrganicExploIds), x, volume);
}

// width * 256 is half the width in units of 1/512 px: px 100 and width 32 give (51200 + 8192) >> 9
// = 116.
void PlayExploSfxAtObject(const Drawable& o) { PlayExploSfx((o.x + o.width * 256) >> 9, 256); }

void PlayEnemyHitSfx(Drawable& hitter, GameObject& object, int32_t x, int group)
{
    const bool beam = IsBeamHitter(hitter);
    int id = 0;
    int32_t period = 0;
    switch (group) {
    case 0:
        // The cycler moves on even if the throttle below then silences the hit. The throttle
        // compares ids, so a different variant counts as another sound.
        id = NextInCycle(LevelObjects.hitSfxAlternator[0], kEnemyHitIds);
        period = EnemiesTweak.enemy_hit_sfx_period;
        break;
    case 1:
        id = beam ? SfxEhitBossBeamNorg : SfxEhitBossNorg;
        period = EnemiesTweak.boss_hit_sfx_period;
        break;
    case 2:
        id = beam ? SfxEhitBossBeamOrg : NextInCycle(LevelObjects.hitSfxAlternator[1], kOrganicBossHitIds);
        period = EnemiesTweak.boss_hit_sfx_period;
        break;
    default:
        throw Exception();
    }
    const uint16_t slot = static_cast<uint16_t>(SlotOf(object));
    // The whole table is searched for a running entry before a free one is claimed; taking the
    // first free entry at once could miss a match further on and repeat the sound.
    for (HitSfxThrottle& t : LevelObjects.hitSfx) {
        if (t.timer != 0 && t.slot == slot && t.id == id) {
            if (group != 0 && beam) {
                t.timer = 5; // a boss under a beam stays quiet until the beam lets go
            }
            return;
        }
    }
    // When every entry is running, the hit makes no sound.
    for (HitSfxThrottle& t : LevelObjects.hitSfx) {
        if (t.timer == 0) {
            t.slot = slot;
            t.timer = static_cast<uint8_t>(period);
            t.id = static_cast<uint8_t>(id);
            PlaySfx(id, x, 255);
            return;
        }
    }
}
