/*
 * Moves the scroll and camera of a level and creates its objects as they come into reach. A start
 * or restart calls LevelResetTo, which sets the position, then LevelPreSpawn, which needs that
 * position and sets the spawn cursor; LevelScrollStep then continues from the same cursor on each
 * step.
 */
#include "level/scroll.h"

#include <cstring>

#include "level/l4_base_tweak.h"
#include "levelrun/level_tweak.h"
#include "math/angles.h"
#include "objects/objects.h"

namespace {

constexpr int32_t kSpawnReach = 640;
constexpr uint8_t kTypeCheckpoint = 3;
constexpr uint8_t kTypeDimant = 95;
constexpr uint8_t kTypeSchmuckaServer = 111;

struct Margin {
    uint8_t type;
    int16_t margin;
};
constexpr Margin kMargins[] = {
    {5, 60},    {121, 66},  {2, 100},   {12, 100},  {87, 110},  {22, 115},  {138, 115}, {103, 122},
    {23, 140},  {116, 170}, {104, 175}, {28, 191},  {58, 200},  {37, 242},  {137, 256}, {24, 280},
    {90, 288},  {33, 320},  {35, 408},  {101, 529}, {117, 640}, {141, 640}, {153, 640}, {164, 640},
    {172, 640}, {174, 640}, {184, 640}, {193, 640}, {102, 673}, {34, 704},  {82, 924},  {36, 1126},
};

// Size class of each Dimant variant (p1 0..42): 0 large, 1 wide, 2 small.
constexpr uint8_t kDimantSizeClass[43] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0..9
    1, 1, 0, 0, 0, 0, 0, 1, 1, 1, // 10..19
    1, 2, 2, 2, 2, 2, 1, 1, 1, 1, // 20..29
    1, 1, 0, 0, 0, 1, 2, 2, 2, 2, // 30..39
    1, 2, 0,                      // 40..42
};
// Indexed by size class: variant 21 has class 2 and so margin 130.
constexpr int16_t kDimantMargins[3] = {229, 407, 130};

void Spawn(const EnemyPlacement& p)
{
    if (p.type == 0) {
        return;
    }
    SpawnRecord rec;
    rec.type = p.type;
    rec.p1 = p.p1;
    rec.p2 = p.p2;
    rec.p3 = p.p3;
    rec.p4 = p.p4;
    rec.flags = 0;
    // Added in 32 bits, so a trigger near 32767 with a positive offset does not wrap.
    SpawnObject(Objects.tail, int32_t(p.triggerX) + p.xOffset, p.y, rec); // a full pool drops it
}

} // namespace

int32_t PreSpawnMargin(uint8_t type, uint8_t p1)
{
    if (type == kTypeDimant) {
        return p1 < sizeof kDimantSizeClass ? kDimantMargins[kDimantSizeClass[p1]] : -1;
    }
    for (const Margin& m : kMargins) {
        if (m.type == type) {
            return m.margin;
        }
    }
    return -1;
}

void LevelScrollStep(Level& level, int32_t speed)
{
    const int32_t before = level.scrollXFine;
    level.scrollXFine += speed;
    level.scrollX = level.scrollXFine >> 9;
    // Both forms are clamped together so they stay in step. The delta below is taken afterwards
    // and so reports the real movement, 0 once the end is reached.
    if (level.scrollX > level.scrollEnd) {
        level.scrollX = level.scrollEnd;
        level.scrollXFine = level.scrollEnd * 512;
    }
    // Relies on the sort by trigger x. At scroll 1000 a trigger of 1639 is spawned and 1640 waits.
    // Empty records at the end have type 0 and create nothing.
    while (level.spawnIndex < uint32_t(kMaxPlacements) &&
           int32_t(level.placements[level.spawnIndex].triggerX) - level.scrollX < kSpawnReach) {
        Spawn(level.placements[level.spawnIndex]);
        ++level.spawnIndex;
    }
    for (LevelLayer& layer : level.layers) {
        LayerWindowAdvance(layer, level, level.scrollX);
    }
    level.scrollDelta = level.scrollXFine - before;

    const int32_t c = level.cameraYFine;
    if (level.levelIndex == 0) {
        if (level.cameraYFine < 0 && level.scrollX >= LevelTweak.anflug_x_offset) {
            level.cameraYFine += LevelTweak.anflug_speed;
            if (level.cameraYFine > 0) {
                level.cameraYFine = 0;
            }
        }
    } else if (level.levelIndex == 3) {
        // Outside this range the camera keeps its last offset. The mask wraps the phase to 0..511.
        if (level.scrollX >= 11500 && level.scrollX <= 21150) {
            level.cameraYFine = SineTable[level.wavePhase & 511] * L4BaseTweak.move_y_amplitude;
            level.wavePhase = static_cast<uint16_t>(level.wavePhase + L4BaseTweak.move_y_speed);
        }
    }
    level.cameraY = level.cameraYFine >> 9;
    level.cameraYDelta = level.cameraYFine - c;
}

// Layer scroll factors must be set before this call, since the windows are rebuilt with them. The
// spawn cursor is left alone.
void LevelResetTo(Level& level, int32_t x)
{
    std::memcpy(level.colMap, level.pristineColMap, sizeof level.colMap);
    level.scrollX = x;
    level.scrollXFine = x * 512;
    level.scrollDelta = 0;
    level.wavePhase = 0;
    for (LevelLayer& layer : level.layers) {
        LayerWindowReset(layer, level, x);
    }
    level.cameraYFine = 0;
    if (level.levelIndex == 0 && x <= LevelTweak.anflug_x_offset) {
        // Starts the camera at -84 px (84 * 512 = 43008); the scroll steps bring it up to 0.
        level.cameraYFine = -43008;
    }
    level.cameraY = level.cameraYFine >> 9;
    level.cameraYDelta = 0;
}

void LevelPreSpawn(Level& level)
{
    level.spawnIndex = 0;
    while (level.spawnIndex < uint32_t(kMaxPlacements)) {
        const EnemyPlacement& p = level.placements[level.spawnIndex];
        const int32_t d = int32_t(p.triggerX) - level.scrollX;
        bool qualifies;
        // Created however far behind the view its trigger lies.
        if (p.type == kTypeSchmuckaServer) {
            qualifies = d < kSpawnReach;
        } else {
            const int32_t margin = PreSpawnMargin(p.type, p.p1);
            if (margin >= 0) {
                // At scroll 2000 with margin 100 and no x offset, a trigger of 1900 still
                // qualifies and 1899 does not.
                qualifies = d < kSpawnReach && int32_t(p.triggerX) + p.xOffset - level.scrollX + margin >= 0;
            } else {
                // Types without a margin are created only at the very start of the level; on a
                // later restart those already passed are skipped.
                qualifies = level.scrollX == 0 && p.triggerX < kSpawnReach;
            }
        }
        if (qualifies) {
            Spawn(p);
        } else if (d >= kSpawnReach) {
            return; // the scroll steps take it from here
        }
        ++level.spawnIndex;
    }
}

int32_t CheckpointX(uint32_t n)
{
    int32_t value = 0;
    uint32_t count = 0;
    for (const EnemyPlacement& p : ActiveLevel.placements) {
        if (p.type != kTypeCheckpoint) {
            continue;
        }
        ++count;
        // Stops at the checkpoint after the wanted one, so value still holds the n-th. With
        // checkpoints at 3000 and 7000, n = 1 gives 3000.
        if (count > n) {
            break;
        }
        value = p.triggerX;
    }
    return value;
}
