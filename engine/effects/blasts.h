// Explosions: small animated records of the explosions bank (slot 2) kept
// in their own pool, so that a dying object can leave many of them without
// taking object slots; and the explosion sounds, which rotate through their
// variants so that repeated explosions do not sound alike.
//
// Callers (the shared enemy behaviours, the player side, the bosses) spawn
// blasts and play the sounds directly through this header.
#pragma once

#include <cstdint>

struct Drawable;
struct GameObject;

constexpr int kBlastPoolSize = 128;
constexpr int kBlastSizeCount = 3;

// Blast sizes: 0 the full explosion (76 x 76), 1 the mid-size one (128 x
// 128), 2 the small hit flash.
enum BlastSizeId : int {
    BlastLarge = 0,
    BlastMid = 1,
    BlastHit = 2,
};

// Callers centre a blast on a point by moving it up and left by these.
constexpr int32_t kBlastLargeHalf = 38;
constexpr int32_t kBlastMidHalf = 64;

struct Blast {
    int16_t x;      // level px, left edge
    int16_t y;      // level px, top edge
    uint8_t timer;  // steps until the next frame
    uint8_t period; // steps per frame
    uint8_t framesLeft;
    uint8_t frame; // in the explosions bank
    uint16_t depth;
};

struct BlastPool {
    Blast blasts[kBlastPoolSize];
    uint32_t live[4]; // bit b of word w: blast 32w + b
};

struct BlastSize {
    const char* animation;
    uint8_t period;
    uint8_t frames;
    uint8_t depthOffset;
    uint8_t firstFrame; // these three from the animation, by InitBlastSizes
    uint16_t width;
    uint16_t height;
};

extern BlastPool Blasts;
extern BlastSize BlastSizes[kBlastSizeCount];

// Looks the three animations up in bank slot 2 once per run (fatal error 19
// when one is missing); ClearBlastSizesFlag makes the next call look again.
void InitBlastSizes();
void ClearBlastSizesFlag();
bool BlastSizesReady();

// Empties the pool (every level start and restart).
void ResetBlasts();
// Starts a blast at (x, y) level px on the depth layer; a full pool drops it
// silently. Returns the blast's index, or -1 when it was dropped.
int SpawnBlast(int32_t x, int32_t y, int layer, int size);
// A size-0 (size-1) blast centred on the object, on its depth layer.
void SpawnBlastAtCentre(const Drawable& object);
void SpawnMidBlastAtCentre(const Drawable& object);
// One logic step of every live blast.
void UpdateBlasts();
// The foreground pass draws the blasts, the background pass their cores.
void DrawBlasts();
void DrawBlastCores();
int LiveBlastCount();

// Explosion sounds at x (level px): the inorganic and the organic variants,
// each rotating through its own cycler (cleared with the per-level object
// state). A cycler outside 0..3 throws Exception.
void PlayExploSfx(int32_t x, int32_t volume);
void PlayOrganicExploSfx(int32_t x, int32_t volume);
// PlayExploSfx at the object's centre x with volume 256.
void PlayExploSfxAtObject(const Drawable& object);

// The sound of a hit on an enemy: group 0 an ordinary enemy, 1 an inorganic
// boss, 2 an organic boss (another group throws Exception). A throttle of 16
// entries (aged by the object pass) keeps one object from playing the same
// hit sound again within the group's period.
void PlayEnemyHitSfx(Drawable& hitter, GameObject& object, int32_t x, int group);
