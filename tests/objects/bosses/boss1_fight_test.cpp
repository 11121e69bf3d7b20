// Boss 1's fight as a whole: the core's parts, the attack order and its
// timings, the switch to the pincerless phase, the cut of a running salvo,
// the salvo's tables, the death and the stage clear, the timeout, and the
// spawns that a full pool skips.
#include "boss1_fixture.h"

#include "modules/game_modules.h"
#include "render/render_passes.h"

namespace boss1_test {
namespace {

constexpr int kBall = ObjType::Boss1_Kugel;
constexpr int kCharge = ObjType::Laser_Aufladung;
constexpr int kHoming = ObjType::Boss1_Homingshot_Big;
constexpr int kKnob = ObjType::Knubbelshot_Big;

using Boss1Fight = Boss1World;

TEST_F(Boss1Fight, InitBuildsTheBodyInListOrderWithItsOffsets)
{
    SpawnBoss(300);
    Lines got;
    for (GameObject* o = core_; o; o = o->next) {
        got.push_back(world::Format("%d@%d,%d d%d L%d", o->type, o->x >> 9, o->y >> 9, o->depthOffset, o->depthLayer));
    }
    EXPECT_EQ(got, (Lines{"141@300,0 d0 L4", "147@300,0 d0 L4", "147@300,240 d0 L4", "143@300,0 d0 L4",
                          "145@300,0 d0 L4", "148@300,0 d0 L4", "144@300,240 d-16 L4", "146@300,240 d0 L4",
                          "148@300,240 d0 L4", "142@487,192 d56 L4"}));
    EXPECT_EQ(BossScrollStop, 300 + 494 - 640);
    EXPECT_EQ(BossPresent, 1);
    EXPECT_EQ(W().homeX, 300);
    EXPECT_EQ(W().state, 1);
    EXPECT_EQ(core_->hittable, 0);
    EXPECT_EQ(core_->colourA, 0u);
    EXPECT_EQ(Ball()->Energy(), 4500);
    EXPECT_EQ(Ball()->hittable, 1);
    // Every part names the core; the slaves name their half, the extensions their slave.
    for (int i = 0; i < kBoss1Parts; ++i) {
        ASSERT_NE(Part(i), nullptr) << i;
        EXPECT_EQ(Resolve(Part(i)->owner), core_) << i;
    }
    GameObject* upperSlave = Part(kBoss1PincerUpper)->next;
    EXPECT_EQ(Resolve(upperSlave->owner), Part(kBoss1PincerUpper));
    EXPECT_EQ(Resolve(upperSlave->next->owner), upperSlave);
    Frame();
    EXPECT_EQ(Part(kBoss1SideUpper)->x >> 9, 300 + 313);
    EXPECT_EQ(Part(kBoss1SideUpper)->width, 181);
    EXPECT_EQ(Part(kBoss1SideLower)->frameOffset, 1);
}

TEST_F(Boss1Fight, ApproachWaitsUntilTheRightEdgeIsOnScreen)
{
    SpawnBoss(300); // right edge at 794
    RunTo(3);
    EXPECT_EQ(W().state, 1);
    ActiveLevel.scrollX = 153;
    Frame();
    EXPECT_EQ(W().state, 1);
    ActiveLevel.scrollX = 154;
    Frame();
    EXPECT_EQ(states_, (States{{5, 2}}));
}

// The attack order: sequence 0 (approach, initial wait), 1 (laser beam,
// pincers), 2 (laser beam, homing shots, pincers) repeated; at 40 % the
// pincers explode (3), then the pre-move and the homing laser again and
// again (4); at 0 the death (5).
TEST_F(Boss1Fight, SelectorWalksTheSequencesWithTheirTimings)
{
    SpawnBoss();
    Watch({kCharge, kHoming});
    RunTo(4899);
    Ball()->SetEnergy(1800); // in the laser beam of sequence 2: the switch comes at once
    RunTo(5700);
    PlaceShip(100, 42); // level with the upper muzzle: the upper salvo aims straight left
    RunTo(5800);
    PlaceShip(100, 405); // and with the lower one
    RunTo(6799);
    Ball()->SetEnergy(0);
    RunTo(6800);
    EXPECT_EQ(states_, (States{{1, 2},
                               {52, 3},
                               {203, 7},
                               {2399, 3},
                               {2550, 4},
                               {2676, 7},
                               {4872, 3},
                               {4900, 8},
                               {5631, 5},
                               {5667, 6},
                               {5947, 6},
                               {6227, 6},
                               {6507, 6},
                               {6787, 6},
                               {6800, 9}}));
    EXPECT_EQ(W().sequence, 5);
    // The laser beams of the ball, the homing shots and the homing lasers (p1 8).
    ASSERT_GE(spawns_.size(), 13u);
    std::vector<std::string> firstOnes(spawns_.begin(), spawns_.begin() + 13);
    EXPECT_EQ(firstOnes,
              (Lines{"103:6:p0,128:374,240", "2450:6:p0,128:374,240", "2572:150:p0,0:358,82", "2593:150:p1,0:358,348",
                     "2614:6:p0,128:374,240", "2645:150:p0,0:358,82", "2645:150:p1,0:358,348", "5719:6:p8,128:298,58",
                     "5740:6:p8,128:298,58", "5761:6:p8,128:298,58", "5833:6:p8,128:298,421", "5854:6:p8,128:298,421",
                     "5875:6:p8,128:298,421"}));
    // The pre-move ends within a pixel of home x - 40, the ball moved with the core.
    EXPECT_EQ(core_->x, 54768);
    EXPECT_EQ(Ball()->x, (kCoreX + 187) * 512 - (kCoreX * 512 - 54768));
}

TEST_F(Boss1Fight, PincersExplodeOnceAndTheSidesShowTheirBurntFrames)
{
    SpawnBoss();
    RunTo(99);
    Ball()->SetEnergy(1800);
    RunTo(100);
    EXPECT_EQ(states_.back(), (std::pair<int, int>{100, 8}));
    RunTo(111);
    EXPECT_EQ(core_->frameOffset, 0);
    Frame();
    EXPECT_EQ(core_->frameOffset, 1); // 29 steps of 21 frames close the pincers
    RunTo(700);
    EXPECT_EQ(core_->frameOffset, 29);
    EXPECT_EQ(Part(kBoss1PincerLower)->frameOffset, 29 + 31);
    // The explosion starts 21 + 11 frames after the last closing step, and
    // the pincers are gone 100 frames after that.
    RunTo(731);
    EXPECT_EQ(WorkB<Boss1PincerWork>(*Part(kBoss1PincerUpper)).exploding, 0);
    const size_t blastsBefore = Traced("SpawnBlast").size();
    Frame();
    EXPECT_EQ(WorkB<Boss1PincerWork>(*Part(kBoss1PincerUpper)).exploding, 1);
    EXPECT_EQ(WorkB<Boss1PincerWork>(*Part(kBoss1PincerLower)).exploding, 1);
    EXPECT_EQ(W().stepCounter, 1);
    RunTo(830);
    EXPECT_EQ(W().state, 8);
    EXPECT_GT(Traced("SpawnBlast").size(), blastsBefore);
    Frame();
    EXPECT_EQ(states_.back(), (std::pair<int, int>{831, 5}));
    EXPECT_EQ(core_->frameOffset, 30);
    Frame();
    EXPECT_EQ(Part(kBoss1PincerUpper)->frameOffset, 30);
    EXPECT_EQ(Part(kBoss1PincerLower)->frameOffset, 61);
    EXPECT_EQ(Part(kBoss1SideUpper)->frameOffset, 2);
    EXPECT_EQ(Part(kBoss1SideLower)->frameOffset, 3);
    EXPECT_EQ(Ball()->frameOffset, 30);
}

// Exactly 40 % switches, one point more does not; the switch does not break
// into sequence 0.
TEST_F(Boss1Fight, TheEnergySwitchComesAtFortyPercent)
{
    struct Case {
        int32_t energy;
        int atFrame;
        States want;
    };
    const Case cases[] = {
        {1800, 100, {{1, 2}, {52, 3}, {100, 8}}},
        {1801, 100, {{1, 2}, {52, 3}}},
        {1800, 30, {{1, 2}, {52, 8}}}, // during the initial wait: the switch waits for sequence 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.energy);
        Restart();
        SpawnBoss();
        RunTo(c.atFrame - 1);
        Ball()->SetEnergy(c.energy);
        RunTo(120);
        EXPECT_EQ(states_, c.want);
    }
}

// A drop to 40 % during the salvo cuts it to one more shot (the last row of
// the tables), and the pincers explode only once they are open and the
// core has stopped.
TEST_F(Boss1Fight, ASwitchDuringTheSalvoCutsItToOneMoreShot)
{
    Boss1TaktikZangen.shoot_table[0].fill(3);
    Boss1TaktikZangen.shoot_table[0][19] = 5;
    SpawnBoss();
    Watch({kKnob});
    RunTo(999);
    Ball()->SetEnergy(1800);
    RunTo(1678); // open again, but still moving: no switch yet
    EXPECT_EQ(W().state, 7);
    EXPECT_EQ(W().step, 62);
    EXPECT_EQ(core_->frameOffset, 0);
    EXPECT_EQ(W().speed, -1024);
    RunTo(1825);
    EXPECT_EQ(W().state, 7);
    EXPECT_EQ(W().speed, -8);
    RunTo(2000);
    EXPECT_EQ(spawns_, (Lines{"915:9:p128,255:1264,53", "946:9:p128,255:1294,53", "977:9:p128,255:1309,53",
                              "1008:9:p160,255:1311,53"}));
    EXPECT_EQ(states_, (States{{1, 2}, {52, 3}, {203, 7}, {1826, 8}}));
}

TEST_F(Boss1Fight, AFullSalvoFiresNumShotsEveryShootWaitPlusOneFrames)
{
    Boss1TaktikZangen.shoot_table[5].fill(1);
    Boss1TaktikZangen.num_shots = 3;
    SpawnBoss();
    Watch({kKnob});
    RunTo(1100);
    ASSERT_EQ(spawns_.size(), 3u);
    EXPECT_EQ(spawns_[0].substr(0, 12), "915:9:p96,1:");
    EXPECT_EQ(spawns_[1].substr(0, 12), "946:9:p96,1:");
    EXPECT_EQ(spawns_[2].substr(0, 12), "977:9:p96,1:");
}

// num_shots beyond the 48 rows of the tables is held at 48 (and below 1 at 1).
TEST_F(Boss1Fight, NumShotsIsClampedToTheTables)
{
    struct Case {
        int32_t numShots;
        size_t shots;
    };
    for (const Case c : {Case{200, 48}, Case{0, 1}, Case{-5, 1}, Case{48, 48}}) {
        SCOPED_TRACE(c.numShots);
        Restart();
        Boss1TaktikZangen.shoot_table[0].fill(3);
        Boss1TaktikZangen.num_shots = c.numShots;
        Boss1TaktikZangen.shoot_wait = 0;
        SpawnBoss();
        Watch({kKnob});
        RunTo(915 + 60);
        EXPECT_EQ(spawns_.size(), c.shots);
    }
}

// Codes 1..5 give -45 .. +45 degrees around straight left; any other code
// fires like code 1. Muzzles above y 240 sway one way, those below the other.
TEST_F(Boss1Fight, ShotTableCodesPickTheAngleAndTheMuzzle)
{
    const uint8_t codes[6] = {1, 2, 3, 4, 5, 9};
    for (int i = 0; i < 6; ++i) {
        Boss1TaktikZangen.shoot_table[i][0] = codes[i];
    }
    Boss1TaktikZangen.shoot_table[6][0] = 1;
    Boss1TaktikZangen.shoot_table[7][0] = 1;
    Boss1TaktikZangen.num_shots = 1;
    SpawnBoss();
    Watch({kKnob, kHoming});
    RunTo(915);
    // core x 1178 when the salvo fires; knob shots centred on the muzzles (28 x 28)
    EXPECT_EQ(spawns_, (Lines{"915:9:p96,255:1264,53", "915:9:p112,255:1272,92", "915:9:p128,255:1283,128",
                              "915:9:p144,1:1283,323", "915:9:p160,1:1272,359", "915:9:p96,1:1264,398",
                              "915:150:p0,0:1390,82", "915:150:p1,0:1390,348"}));
}

TEST_F(Boss1Fight, ACodeOfZeroFiresNothing)
{
    Boss1TaktikZangen.shoot_table[2][1] = 4;
    Boss1TaktikZangen.num_shots = 2;
    SpawnBoss();
    Watch({kKnob, kHoming});
    RunTo(950);
    EXPECT_EQ(spawns_, (Lines{"946:9:p144,255:1313,128"}));
}

// Spawns test the pool: knob shots need room for 8 objects, homing shots for 4.
TEST_F(Boss1Fight, SpawnsAreSkippedWhenThePoolLacksRoom)
{
    BankFor(ObjType::Glada, {{"glada", 4, 32, 32}});
    MakeStandIn(ObjType::Glada);
    Boss1TaktikZangen.shoot_table[0][0] = 3;
    Boss1TaktikZangen.shoot_table[6][0] = 1;
    Boss1TaktikZangen.num_shots = 1;
    SpawnBoss();
    Watch({kKnob, kHoming});
    RunTo(914);
    while (Objects.count < kObjectPoolSize - 7) {
        ASSERT_NE(Spawn(ObjType::Glada, 3000, 3000), nullptr);
    }
    Frame(); // 505 objects: no knob shot (505 + 8 > 512), a homing shot (505 + 4 <= 512)
    EXPECT_EQ(spawns_, (Lines{"915:150:p0,0:1390,82"}));
    while (Objects.count < kObjectPoolSize - 3) {
        ASSERT_NE(Spawn(ObjType::Glada, 3000, 3000), nullptr);
    }
    EXPECT_EQ(Boss1_SpawnHomingshots(*core_, true), nullptr);
    RemoveObject(*Objects.tail);
    EXPECT_NE(Boss1_SpawnHomingshots(*core_, false), nullptr);
}

// The death: the explosion on a reserved slot in its first frame, the body
// unhittable, the fanfare 40 frames in, the stage clear from frame 50.
TEST_F(Boss1Fight, DeathRunsThroughTheFrameworkToTheStageClear)
{
    SpawnBoss();
    RunTo(59);
    Ball()->SetEnergy(0);
    RunTo(60);
    EXPECT_EQ(states_.back(), (std::pair<int, int>{60, 9}));
    rec_.sounds.clear();
    Frame();
    EXPECT_EQ(rec_.sounds, (Lines{"SfxOnSlot(2,30,393,255)"})); // at the core's centre
    for (int i = 0; i < kBoss1Parts; ++i) {
        EXPECT_EQ(Part(i)->hittable, 0) << i;
    }
    EXPECT_EQ(BossDefeated, 1);
    RunTo(100);
    EXPECT_EQ(rec_.sounds, (Lines{"SfxOnSlot(2,30,393,255)", "Sfx(31,320,255)"})); // the second alarm at 80
    Frame();
    EXPECT_EQ(rec_.sounds.back(), "Music(15,32,1024,0)");
    RunTo(109);
    EXPECT_EQ(StageEndState, 0);
    Frame();
    EXPECT_EQ(StageEndState, 1);
    RunTo(400);
    EXPECT_EQ(W().state, 9);
    EXPECT_EQ(W().deathFrames, 400 - 60);
}

TEST_F(Boss1Fight, ADyingShipGetsNoFanfareAndNoStageClear)
{
    SpawnBoss();
    RunTo(59);
    Ball()->SetEnergy(0);
    Ship.dyingCounter = 1;
    RunTo(300);
    EXPECT_EQ(BossDefeated, 0);
    EXPECT_EQ(StageEndState, 0);
    EXPECT_EQ(rec_.sounds,
              (Lines{"Music(1,32,32,0)", "Sfx(31,320,255)", "SfxOnSlot(2,30,393,255)", "Sfx(31,320,255)"}));
}

TEST_F(Boss1Fight, TheTimeoutEmptiesTheBallAndDiesAtOnce)
{
    BossTweak[0].timeout = 1;
    SpawnBoss();
    RunTo(59);
    EXPECT_EQ(BossTimedOut, 0);
    Frame();
    EXPECT_EQ(BossTimedOut, 1);
    EXPECT_EQ(W().timeoutFlag, 1);
    EXPECT_EQ(Ball()->Energy(), 0);
    EXPECT_EQ(states_.back(), (std::pair<int, int>{60, 9}));
    EXPECT_EQ(Traced("DestroyPod").size(), 1u);
}

// Parts are checked references: a part that is gone is skipped, and its
// slot taken by a new object is never moved or coloured as a part.
TEST_F(Boss1Fight, AGonePartIsSkippedEvenWhenItsSlotIsReused)
{
    SpawnBoss();
    RunTo(300); // in the pincer attack: the core moves and colours its parts
    GameObject* lower = Part(kBoss1PincerLower);
    const int slot = SlotOf(*lower);
    RemoveObject(*lower);
    BankFor(ObjType::Glada, {{"glada", 4, 32, 32}});
    MakeStandIn(ObjType::Glada);
    GameObject* stranger = nullptr;
    while (!stranger || SlotOf(*stranger) != slot) {
        stranger = Spawn(ObjType::Glada, 3000, 3000);
        ASSERT_NE(stranger, nullptr);
    }
    EXPECT_EQ(Part(kBoss1PincerLower), nullptr);
    const uint32_t colourB = WorkB<Boss1PartColours>(*stranger).colourB;
    W().hitBlink = 3; // a blink the parts take
    RunTo(400);
    EXPECT_EQ(stranger->x >> 9, 3000);
    EXPECT_EQ(WorkB<Boss1PartColours>(*stranger).colourB, colourB);
    EXPECT_EQ(W().state, 7);
    Ball()->SetEnergy(0);
    RunTo(700); // the death's body list goes on without the part
    EXPECT_EQ(StageEndState, 1);
}

TEST_F(Boss1Fight, WithoutItsBallTheBossDies)
{
    SpawnBoss();
    RunTo(10);
    RemoveObject(*Ball());
    Frame();
    EXPECT_EQ(states_.back(), (std::pair<int, int>{11, 9}));
    RunTo(80);
    EXPECT_EQ(StageEndState, 1);
}

TEST_F(Boss1Fight, TheStageClearCardReadsBossOnesScore)
{
    BossTweak[0].score = 123456;
    EXPECT_EQ(Modules.bossScore(0), 123456u);
    EXPECT_EQ(Modules.bossScore(1), 200000u); // not built: the built-in figure
    EXPECT_EQ(Modules.bossScore(5), 600000u);
}

} // namespace
} // namespace boss1_test
