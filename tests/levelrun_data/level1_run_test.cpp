// The whole of level 1 on the data kit's set, on the program's own start-up,
// the debug invincibility on, a scripted pilot that flies and fires; logic
// only but for one frame in 16. Every type of the level spawns, updates and dies or leaves, in
// exact numbers; Boss 1 falls to the pilot's fire and the level ends with
// its stage clear; the recorded run replays step for step.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "core/test_hooks.h"
#include "datakit_fixture.h"
#include "debug/debug_tweak.h"
#include "fatal.h"
#include "input/button_mask.h"
#include "input/input_recording.h"
#include "level/level.h"
#include "level1_session.h"
#include "levelrun/level_run.h"
#include "levelrun/level_state.h"
#include "levelrun/level_tweak.h"
#include "modules/game_modules.h"
#include "objects/object_type_ids.h"
#include "objects/objects.h"
#include "objects/player_records.h"
#include "startup/game_state.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The pilot gives up (Escape) far beyond the level's scroll and the fight.
uint32_t FlyAndFire(uint32_t frame)
{
    return frame >= level1run::kGiveUpFrame ? level1run::kEscape : level1run::PilotMask(frame);
}

// A playback's live keys: nothing, and Escape where the pilot gave up.
uint32_t Idle(uint32_t frame) { return frame >= level1run::kGiveUpFrame ? level1run::kEscape : 0u; }

constexpr uint32_t kDrawEvery = 16;

void TallyAndDrawSome()
{
    level1run::TallyStep();
    SetLevelFrameDrawing(level1run::CurrentTally().steps % kDrawEvery == 0);
}

int g_stageClears = 0;
void (*g_stageClearScreen)() = nullptr;
void CountStageClear()
{
    ++g_stageClears;
    g_stageClearScreen();
}

class LevelOneRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new testing_support::TempDir;
        datakit_test::CopyTree(dir_->path());
        level1run::PrepareTuning(Program());
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    static fs::path Program() { return dir_->path() / "bin"; }

    void SetUp() override
    {
        previousFatal_ = SetFatalHandler(FatalThrowHandler);
        Boot();
    }
    void TearDown() override
    {
        if (booted_) {
            level1run::Quit();
        }
        InputRecordMode = InputModeOff;
        SetFatalHandler(previousFatal_);
    }
    void Boot()
    {
        level1run::Boot(Program());
        booted_ = true;
        level1run::InstallTally();
        g_stageClears = 0;
        g_stageClearScreen = Modules.stageClearScreen.fn;
        Modules.stageClearScreen.fn = CountStageClear;
    }
    // Level 1 from its start; a fatal error fails the test with the step.
    // Logic only, or with every render pass and the device in one frame of
    // kDrawEvery (what a frame draws with a bank, a frame or a piece the
    // data set lacks is a fatal error).
    HeadlessRun Play(uint32_t (*pilot)(uint32_t), bool someFramesDrawn = false)
    {
        level1run::ResetTally();
        HeadlessOptions o;
        o.draw = false;
        o.liveMask = pilot;
        o.afterStep = someFramesDrawn ? TallyAndDrawSome : level1run::TallyStep;
        HeadlessRun run;
        try {
            run = RunHeadlessLevel({}, 0, 0, o);
        } catch (const FatalError& e) {
            ADD_FAILURE() << "fatal error " << e.code << "/" << e.sub << " after step "
                          << level1run::CurrentTally().steps;
        }
        return run;
    }

    static testing_support::TempDir* dir_;
    FatalHandler previousFatal_ = nullptr;
    bool booted_ = false;
};

testing_support::TempDir* LevelOneRun::dir_ = nullptr;

// What the run did with one type: spawned, died (death counter running when
// it went), went (left, soaked, removed by its owner), live at the end.
struct TypeCounts {
    uint32_t spawned, died, went, live;
    bool operator==(const TypeCounts&) const = default;
};

std::map<std::string, TypeCounts> CountsByName(const level1run::Tally& t)
{
    std::map<std::string, TypeCounts> m;
    for (int i = 1; i < kObjectTypeCount; ++i) {
        if (t.spawned[i] || t.live[i] || t.died[i] || t.went[i]) {
            m[ObjectTypeTable[i].name] = {t.spawned[i], t.died[i], t.went[i], t.live[i]};
        }
    }
    return m;
}

TEST_F(LevelOneRun, EveryTypeSpawnsAndDiesOrLeavesAndTheBossFallsToTheStageClear)
{
    ASSERT_EQ(DebugTweak.invincible, 1);
    const uint64_t presentedBefore = qvd::core::PostedFrameCount();
    const HeadlessRun run = Play(FlyAndFire, true);
    // One frame in kDrawEvery went through the render passes and the device
    // (and the stage-clear card and the holds drew their own frames).
    EXPECT_GE(qvd::core::PostedFrameCount() - presentedBefore, run.stepHashes.size() / kDrawEvery);
    const level1run::Tally& t = level1run::CurrentTally();
    ASSERT_EQ(run.stepHashes.size(), t.steps);

    // Every type of the level's list was spawned as often as the list places
    // it (Flyer followers and Rotatecannon balls come on top).
    std::map<int, uint32_t> placed;
    for (const EnemyPlacement& p : ActiveLevel.placements) {
        if (p.type != 0) {
            ++placed[p.type];
        }
    }
    for (const auto& [type, n] : placed) {
        EXPECT_GE(t.spawned[type], n) << ObjectTypeTable[type].name;
    }
    // Every type of the list, and what they spawn, went through update passes.
    for (const auto& [type, n] : placed) {
        EXPECT_GT(t.updates[type], 0u) << ObjectTypeTable[type].name;
    }
    for (int type : {ObjType::Bullet, ObjType::Boga_Schuss, ObjType::WalkerBullet, ObjType::BlasterBullet,
                     ObjType::RotatecannonKugel, ObjType::Knubbelshot_Big}) {
        EXPECT_GT(t.updates[type], 0u) << ObjectTypeTable[type].name;
    }
    // Nothing is lost: each object spawned either went or is still there.
    for (int i = 0; i < kObjectTypeCount; ++i) {
        EXPECT_EQ(t.spawned[i], t.died[i] + t.went[i] + t.live[i]) << ObjectTypeTable[i].name;
    }

    // The exact tally of the scripted run: {spawned, died, went, live at the
    // end}. What lives on: the boss's body (its parts stay until the level
    // ends), two homing lasers in flight at the stage clear, and Mine_L1 (a
    // mine of the level-3 family, not built). The Fensterboss moves right
    // slower than the level scrolls: it falls behind and goes at the left
    // edge.
    const std::map<std::string, TypeCounts> expected = {
        {"Abprallkiste", {3, 0, 3, 0}},
        {"Balken", {2, 0, 2, 0}},
        {"Blaster", {2, 0, 2, 0}},
        {"BlasterBullet", {4, 0, 4, 0}},
        {"Boga", {6, 4, 2, 0}},
        {"Boga-Schuss", {18, 0, 18, 0}},
        {"Bonuskiste", {3, 0, 3, 0}},
        {"Boss1", {1, 0, 0, 1}},
        {"Boss1_Ext", {2, 0, 0, 2}},
        {"Boss1_Hominglaser", {3, 0, 1, 2}},
        {"Boss1_Homingshot_Big", {4, 0, 4, 0}},
        {"Boss1_Homingshot_Small", {12, 0, 12, 0}},
        {"Boss1_Kugel", {1, 0, 0, 1}},
        {"Boss1_Laserbeam", {3, 0, 3, 0}},
        {"Boss1_Lower", {1, 0, 0, 1}},
        {"Boss1_Lower_Slave", {1, 0, 0, 1}},
        {"Boss1_Side", {2, 0, 0, 2}},
        {"Boss1_Upper", {1, 0, 0, 1}},
        {"Boss1_Upper_Slave", {1, 0, 0, 1}},
        {"Bullet", {23, 0, 23, 0}},
        {"Bully", {2, 1, 1, 0}},
        {"BullyBackshot", {3, 3, 0, 0}},
        {"BullyBackshotSlave", {12, 12, 0, 0}},
        {"Cannon", {7, 4, 3, 0}},
        {"Fensterboss", {1, 0, 1, 0}},
        {"Fensterbox", {2, 0, 2, 0}},
        {"Flyer", {12, 3, 9, 0}},
        {"Glada", {10, 10, 0, 0}},
        {"Halterung", {3, 0, 3, 0}},
        {"Knubbelshot_Big", {6, 0, 6, 0}},
        {"Knubbelshot_Small", {6, 0, 6, 0}},
        {"Knubbelshot_Tiny", {6, 0, 6, 0}},
        {"L1_Basement", {2, 0, 2, 0}},
        {"L1_Entrance", {2, 0, 2, 0}},
        {"Laser_Aufladung", {6, 0, 6, 0}},
        {"Laser_Aufladungst.", {150, 0, 150, 0}},
        {"Laser_Output", {18, 0, 18, 0}},
        {"Little exploder", {5, 0, 5, 0}},
        {"Lump1", {1, 1, 0, 0}},
        {"Lump2", {2, 1, 1, 0}},
        {"Lump3", {1, 1, 0, 0}},
        {"Mine_L1", {2, 0, 0, 2}},
        {"Planet", {2, 0, 2, 0}},
        {"Powerupper", {6, 0, 6, 0}},
        {"Roehre", {2, 0, 2, 0}},
        {"Rotatecannon", {2, 0, 2, 0}},
        {"RotatecannonKugel", {16, 10, 6, 0}},
        {"Star", {12, 0, 12, 0}},
        {"Stosskanister", {2, 1, 1, 0}},
        {"Walker", {6, 6, 0, 0}},
        {"WalkerBullet", {10, 0, 10, 0}},
    };
    const std::map<std::string, TypeCounts> actual = CountsByName(t);
    if (actual != expected) {
        std::string table;
        for (const auto& [name, c] : actual) {
            table += "        {\"" + name + "\", {" + std::to_string(c.spawned) + ", " + std::to_string(c.died) + ", " +
                     std::to_string(c.went) + ", " + std::to_string(c.live) + "}},\n";
        }
        ADD_FAILURE() << "the run's tally:\n" << table;
    }

    // The pool is back at its start depth but for what the table keeps
    // alive to the end (the boss's body stays until the level ends): its
    // free count, its bitmap and its list agree with that.
    uint32_t keptAlive = 0;
    for (const auto& [name, c] : expected) {
        keptAlive += c.live;
    }
    EXPECT_EQ(kObjectPoolSize - Objects.count, kObjectPoolSize - keptAlive);
    uint32_t marked = 0;
    for (uint32_t word : Objects.bitmap) {
        marked += static_cast<uint32_t>(__builtin_popcount(word));
    }
    EXPECT_EQ(marked, Objects.count);
    uint32_t listed = 0;
    for (const GameObject* o = Objects.head; o; o = o->next) {
        ++listed;
    }
    EXPECT_EQ(listed, Objects.count);

    // The boss was beaten, not timed out, and the level ended with its
    // stage clear.
    EXPECT_EQ(BossDefeated, 1);
    EXPECT_EQ(BossTimedOut, 0);
    EXPECT_GE(StageEndState, LevelTweak.finish_time);
    EXPECT_EQ(run.session.result, LevelCleared);
    EXPECT_EQ(g_stageClears, 1);
    EXPECT_LT(run.frames, level1run::kGiveUpFrame);
}

TEST_F(LevelOneRun, ARecordedRunReplaysStepForStepFromADirtyAndFromAFreshState)
{
    // The start-up began a recording in the program folder.
    ASSERT_EQ(InputRecordMode, InputModeRecording);
    const HeadlessRun recorded = Play(FlyAndFire);
    ASSERT_GT(recorded.stepHashes.size(), 6000u);
    ASSERT_TRUE(FlushInputRecording());
    fs::copy_file(InputRecordingPath(), Program() / "inputrec" / "inputrec1", fs::copy_options::overwrite_existing);

    // Straight after the recorded run, with all it left behind but what a
    // new game sets (score, lives, weapons, tuning).
    level1run::NewGame();
    StartInputPlayback(1);
    const HeadlessRun dirty = Play(Idle);
    ASSERT_EQ(dirty.stepHashes.size(), recorded.stepHashes.size());
    for (size_t i = 0; i < recorded.stepHashes.size(); ++i) {
        ASSERT_EQ(dirty.stepHashes[i], recorded.stepHashes[i]) << "step " << i;
    }

    // A fresh program.
    level1run::Quit();
    booted_ = false;
    ResetGameState();
    Boot();
    StartInputPlayback(1);
    const HeadlessRun fresh = Play(Idle);
    ASSERT_EQ(fresh.stepHashes.size(), recorded.stepHashes.size());
    for (size_t i = 0; i < recorded.stepHashes.size(); ++i) {
        ASSERT_EQ(fresh.stepHashes[i], recorded.stepHashes[i]) << "step " << i;
    }
}

} // namespace
