// Scrolling and spawning: the scroll and its clamp, spawning at the right
// step for several speeds, the restart spawn, checkpoints and the cameras.
#include "level/colmap.h"
#include "objects/object_type_ids.h"
#include "level/l4_base_tweak.h"
#include "level/scroll.h"
#include "levelrun/level_tweak.h"
#include "levels_fixture.h"
#include "math/angles.h"

namespace {

constexpr uint8_t kStar = ObjType::Star;
constexpr uint8_t kGlada = ObjType::Glada;
constexpr uint8_t kBalken = ObjType::Balken;

class ScrollTest : public LevelsTest {
protected:
    void SetUp() override
    {
        LevelsTest::SetUp();
        // The banks are picked for the LevelIndex in force here, before MakeLevel changes it, so a
        // type whose bank differs by level needs another LoadBankFor after MakeLevel.
        for (int type : {kStar, kGlada, kBalken}) {
            LoadBankFor(type);
        }
    }
    // A level of the given length and placements, loaded as level index `index`.
    void MakeLevel(uint16_t length, std::vector<zarn_writers::EnlRecord> records, int index = 1)
    {
        // The solid strip, 8 px high at the top of the whole level, gives the checkpoint test a
        // wall to clear and find restored. File names count from 1, so index 1 reads level2.lvl
        // and level2.enl; both must be on disk before LevelLoad runs.
        zarn_writers::LevelFileSpec spec(length);
        spec.SetSolid(0, 0, length, 8);
        WriteLevel(index + 1, spec);
        WriteBytes("level" + std::to_string(index + 1) + ".enl", zarn_writers::BuildEnlFile(records));
        LevelIndex = static_cast<uint8_t>(index);
        LevelLoad(ActiveLevel, index);
    }
    int LiveObjects() const { return static_cast<int>(Objects.count); }
    // Whole-pixel x of the live objects in list order, so a test can tell which placements were
    // created, not just how many. Positions carry 9 fraction bits, hence the shift.
    std::vector<int32_t> ObjectXs() const
    {
        std::vector<int32_t> xs;
        for (GameObject* o = Objects.head; o; o = o->next) {
            xs.push_back(o->x >> 9);
        }
        return xs;
    }
};

TEST_F(ScrollTest, OneStepAt1408ReachesTrigger641)
{
    // A record holds trigger, x offset from the trigger, y, an empty block and the type. A
    // placement is due once scrollX is greater than trigger - 640. One step of 1408 is 2.75 px, so
    // scrollX becomes 2: that passes 641 (2 > 1) but not 642 (2 > 2 fails).
    MakeLevel(4096, {{641, 0, 100, {}, kGlada}, {642, 0, 100, {}, kGlada}});
    LevelResetTo(ActiveLevel, 0);
    LevelPreSpawn(ActiveLevel);
    EXPECT_EQ(LiveObjects(), 0);
    LevelScrollStep(ActiveLevel, 1408);
    EXPECT_EQ(ActiveLevel.scrollX, 2);
    EXPECT_EQ(ActiveLevel.scrollXFine, 1408);
    EXPECT_EQ(ActiveLevel.scrollDelta, 1408);
    EXPECT_EQ(LiveObjects(), 1);
    EXPECT_EQ(ActiveLevel.spawnIndex, 1u);
}

TEST_F(ScrollTest, PlacementSpawnsAtTheRightStepForSeveralSpeeds)
{
    const int32_t trigger = 2000;
    // The speeds run from a fraction of a pixel to about 39 px a step. The object must appear at x
    // 2030 for each of them, since its position comes from the placement and not from how far the
    // scroll overshot.
    for (const int32_t speed : {1, 7, 512, 1408, 3000, 20000}) {
        SCOPED_TRACE(speed);
        ResetObjects(Objects);
        MakeLevel(8192, {{trigger, 30, 120, {}, kGlada}});
        LevelResetTo(ActiveLevel, 0);
        LevelPreSpawn(ActiveLevel);
        // First step n with ((speed * n) >> 9) > trigger - 640.
        int64_t expected = 1;
        // For trigger 2000 the scroll must reach 1361 px, or 696832 fine units. That takes 1361
        // steps at speed 512, 495 at 1408 and 35 at 20000.
        while (((speed * expected) >> 9) <= trigger - 640) {
            ++expected;
        }
        int64_t n = 0;
        // The cap ends the loop if nothing ever spawns. It must stay above 696832, the count
        // needed at speed 1.
        while (LiveObjects() == 0 && n < 2000000) {
            LevelScrollStep(ActiveLevel, speed);
            ++n;
        }
        EXPECT_EQ(n, expected);
        ASSERT_EQ(LiveObjects(), 1);
        EXPECT_EQ(Objects.head->x >> 9, trigger + 30);
        EXPECT_EQ(Objects.head->y >> 9, 120);
    }
}

TEST_F(ScrollTest, TypeZeroAdvancesTheCursorWithoutAnObject)
{
    MakeLevel(4096, {{100, 0, 0, {}, 0}, {200, 0, 0, {}, kGlada}});
    LevelResetTo(ActiveLevel, 500);
    // Rewinding the cursor makes both placements overdue at scroll 500. A single step at speed 0
    // must handle them both, so spawning depends on the position and not on movement.
    ActiveLevel.spawnIndex = 0;
    LevelScrollStep(ActiveLevel, 0);
    EXPECT_EQ(ActiveLevel.spawnIndex, 2u);
    EXPECT_EQ(LiveObjects(), 1);
}

TEST_F(ScrollTest, FullPoolDropsThePlacementButMovesOn)
{
    MakeLevel(4096, {{100, 0, 0, {}, kGlada}, {200, 0, 0, {}, kGlada}});
    // Uses up the pool, 512 objects, so that both placements find no room. The cursor must still
    // pass them, or they would hold up the placements behind them.
    while (AllocObject() != nullptr) {
    }
    LevelResetTo(ActiveLevel, 0);
    ActiveLevel.spawnIndex = 0;
    LevelScrollStep(ActiveLevel, 512);
    EXPECT_EQ(ActiveLevel.spawnIndex, 2u);
    EXPECT_EQ(Objects.count, 512u);
}

TEST_F(ScrollTest, ScrollStopsAtScrollEnd)
{
    // The scroll end is the length less 640, here 360. From 355 a step of 4096 would go 8 px to
    // 363; it is cut to 360, and scrollDelta reports the 5 px really moved, then 0 on further
    // steps.
    MakeLevel(1000, {});
    LevelResetTo(ActiveLevel, 355);
    LevelScrollStep(ActiveLevel, 4096);
    EXPECT_EQ(ActiveLevel.scrollX, 360);
    EXPECT_EQ(ActiveLevel.scrollXFine, 360 * 512);
    EXPECT_EQ(ActiveLevel.scrollDelta, 5 * 512);
    for (int i = 0; i < 3; ++i) {
        LevelScrollStep(ActiveLevel, 4096);
        EXPECT_EQ(ActiveLevel.scrollX, 360);
        EXPECT_EQ(ActiveLevel.scrollDelta, 0);
    }
}

TEST_F(ScrollTest, SpeedZeroStandsStill)
{
    MakeLevel(1000, {{700, 0, 0, {}, kGlada}});
    LevelResetTo(ActiveLevel, 0);
    LevelPreSpawn(ActiveLevel);
    for (int i = 0; i < 10; ++i) {
        LevelScrollStep(ActiveLevel, 0);
    }
    EXPECT_EQ(ActiveLevel.scrollXFine, 0);
    EXPECT_EQ(LiveObjects(), 0);
}

TEST_F(ScrollTest, PreSpawnAtTheLevelStart)
{
    // At scroll 0 the pre-spawn creates what lies below 640. The comparison is strict, so the
    // placement at exactly 640 stays for the first scrolled pixel.
    MakeLevel(4096, {{600, 0, 100, {}, kGlada}, {640, 0, 100, {}, kGlada}, {900, 0, 100, {}, kGlada}});
    LevelResetTo(ActiveLevel, 0);
    LevelPreSpawn(ActiveLevel);
    EXPECT_EQ(ObjectXs(), std::vector<int32_t>{600});
    EXPECT_EQ(ActiveLevel.spawnIndex, 1u); // waits on trigger 640
}

TEST_F(ScrollTest, PreSpawnAtARestartUsesTheMargins)
{
    MakeLevel(8192, {
                        {700, 100, 100, {}, kBalken},  // created at 800: 800 - 1000 + 242 >= 0
                        {700, 0, 100, {}, kBalken},    // created at 700: -300 + 242 < 0
                        {1200, 0, 100, {}, kGlada},    // no margin, not at scroll 0: skipped for good
                        {1700, 0, 100, {}, kGlada},    // too far: the loop stops here
                    });
    LevelResetTo(ActiveLevel, 1000);
    LevelPreSpawn(ActiveLevel);
    EXPECT_EQ(ObjectXs(), std::vector<int32_t>{800});
    EXPECT_EQ(ActiveLevel.spawnIndex, 3u);
    // The placement at 1700 needs a scroll above 1060. Standing at 1000 leaves it waiting, and the
    // jump to 3000 creates it, while the skipped one at 1200 does not come back.
    LevelScrollStep(ActiveLevel, 0);
    EXPECT_EQ(LiveObjects(), 1);
    LevelScrollStep(ActiveLevel, 512 * 2000);
    EXPECT_EQ(LiveObjects(), 2);
}

TEST_F(ScrollTest, PreSpawnMargins)
{
    // A result of -1 means the type has no margin and is not created by a restart in mid-level.
    // For type 95 the second argument selects among several margins.
    EXPECT_EQ(PreSpawnMargin(37, 0), 242);
    EXPECT_EQ(PreSpawnMargin(36, 0), 1126);
    EXPECT_EQ(PreSpawnMargin(14, 0), -1);
    EXPECT_EQ(PreSpawnMargin(95, 0), 229);  // large Dimant
    EXPECT_EQ(PreSpawnMargin(95, 10), 407); // wide
    EXPECT_EQ(PreSpawnMargin(95, 21), 130); // small
    EXPECT_EQ(PreSpawnMargin(95, 43), -1);  // no such row
}

TEST_F(ScrollTest, CheckpointsCountStarPlacements)
{
    // Checkpoint n is the trigger of the n-th star in file order, and other types in between do
    // not count. Number 0 is the level start, and a number past the last star gives the last star.
    MakeLevel(8192, {{500, 0, 0, {}, kGlada}, {3000, 0, 0, {}, kStar}, {5000, 0, 0, {}, kGlada}, {7000, 0, 0, {}, kStar}});
    EXPECT_EQ(CheckpointX(0), 0);
    EXPECT_EQ(CheckpointX(1), 3000);
    EXPECT_EQ(CheckpointX(2), 7000);
    EXPECT_EQ(CheckpointX(5), 7000);
}

TEST_F(ScrollTest, CheckpointRestartRestoresTheMapAndRespawns)
{
    MakeLevel(8192, {{3000, 0, 100, {}, kStar}, {3300, 0, 100, {}, kGlada}, {3700, 0, 100, {}, kGlada}});
    // The start is 2880, so the pre-spawn looks at triggers below 3520. It passes 3000 and 3300
    // and stops at 3700, which becomes due once the scroll exceeds 3060.
    const int32_t start = CheckpointX(1) - 120;
    LevelResetTo(ActiveLevel, start);
    LevelPreSpawn(ActiveLevel);
    EXPECT_EQ(LiveObjects(), 0); // nothing qualifies away from the level start
    EXPECT_EQ(ActiveLevel.spawnIndex, 2u); // waits on the placement at 3700
    // 200 steps of 1408 cover 550 px, to scroll 3430, well past the 3060 needed.
    for (int i = 0; i < 200; ++i) {
        LevelScrollStep(ActiveLevel, 1408);
    }
    EXPECT_EQ(LiveObjects(), 1);
    // An object opened a wall during the attempt; the restart restores it.
    ColMapClearRect(ActiveLevel, 3000, 0, 64, 8);
    EXPECT_FALSE(ColMapTestRect(ActiveLevel, 3000, 0, 64, 8));
    // The objects are cleared separately from the level reset. With the first attempt's object
    // still in the pool, the final count of 1 would prove nothing.
    ResetObjects(Objects);
    LevelResetTo(ActiveLevel, start);
    LevelPreSpawn(ActiveLevel);
    EXPECT_TRUE(ColMapTestRect(ActiveLevel, 3000, 0, 64, 8));
    EXPECT_EQ(ActiveLevel.scrollX, start);
    EXPECT_EQ(ActiveLevel.scrollDelta, 0);
    for (int i = 0; i < 200; ++i) {
        LevelScrollStep(ActiveLevel, 1408);
    }
    EXPECT_EQ(LiveObjects(), 1);
}

TEST_F(ScrollTest, LevelOneCameraComesDownFromAbove)
{
    MakeLevel(4096, {}, 0);
    // The start height applies only to a reset at the level start; a restart further on begins
    // with the camera at 0.
    LevelResetTo(ActiveLevel, 1000);
    EXPECT_EQ(ActiveLevel.cameraY, 0);
    LevelResetTo(ActiveLevel, 0);
    EXPECT_EQ(ActiveLevel.cameraY, -84);
    EXPECT_EQ(ActiveLevel.cameraYFine, -43008);
    int steps = 0;
    // The camera holds still until the scroll reaches x 40. The step that gets there already moves
    // it by 256, half a pixel, so the camera is worked out after the new scroll position.
    while (ActiveLevel.scrollX < 40) {
        EXPECT_EQ(ActiveLevel.cameraYFine, -43008);
        LevelScrollStep(ActiveLevel, 1408);
        ++steps;
    }
    EXPECT_EQ(ActiveLevel.cameraYFine, -43008 + 256); // the step that reached x 40
    LevelScrollStep(ActiveLevel, 1408);
    EXPECT_EQ(ActiveLevel.cameraYFine, -43008 + 2 * 256);
    EXPECT_EQ(ActiveLevel.cameraYDelta, 256);
    // The way from -43008 to 0 takes 168 steps of 256. These 200 steps go beyond that, which shows
    // that the camera stops at 0 and does not overshoot.
    for (int i = 0; i < 200; ++i) {
        LevelScrollStep(ActiveLevel, 1408);
    }
    EXPECT_EQ(ActiveLevel.cameraYFine, 0);
    EXPECT_EQ(ActiveLevel.cameraY, 0);
    EXPECT_GT(steps, 0);
}

TEST_F(ScrollTest, LevelFourCameraWavesInItsStretch)
{
    MakeLevel(24000, {}, 3);
    LevelResetTo(ActiveLevel, 11499);
    LevelScrollStep(ActiveLevel, 0);
    EXPECT_EQ(ActiveLevel.cameraYFine, 0);
    // This step reaches 11500, where the wave begins. The phase is used first and then advanced by
    // 16, so three steps read table entries 0, 16 and 32 and leave the phase at 48.
    LevelScrollStep(ActiveLevel, 512);
    EXPECT_EQ(ActiveLevel.cameraYFine, SineTable[0] * 5);
    LevelScrollStep(ActiveLevel, 512);
    EXPECT_EQ(ActiveLevel.cameraYFine, SineTable[16] * 5);
    LevelScrollStep(ActiveLevel, 512);
    EXPECT_EQ(ActiveLevel.cameraYFine, SineTable[32] * 5);
    EXPECT_EQ(ActiveLevel.cameraY, (SineTable[32] * 5) >> 9);
    EXPECT_EQ(ActiveLevel.wavePhase, 48);
    const int32_t last = ActiveLevel.cameraYFine;
    // Jumps past the end of the stretch by writing the fine position, from which the step derives
    // scrollX. The level is long enough that 21151 lies before its scroll end.
    ActiveLevel.scrollXFine = 21151 * 512;
    LevelScrollStep(ActiveLevel, 0);
    EXPECT_EQ(ActiveLevel.cameraYFine, last); // outside the stretch the camera stays
    EXPECT_EQ(ActiveLevel.cameraYDelta, 0);
}

} // namespace
