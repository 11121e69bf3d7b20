#include <filesystem>
#include <fstream>

#include "input/button_mask.h"
#include "objects/object_type_ids.h"
#include "levelrun/headless_harness.h"
#include "levelrun/state_hash.h"
#include "objects/callback_ids.h"
#include "math/angles.h"
#include "math/random.h"
#include "level/level.h"
#include "level_files.h"
#include "spine_fixture.h"

namespace {

// A small scene that draws on the generators, spawns during the pass and
// removes objects: walkers (type 14) drift left and fire bullets (type 1)
// in random directions; bullets live 40 steps. The level file's enemy list
// places five walkers in the first view and one every 64 px after it.
uint32_t g_peakObjects = 0;

void WalkerInit(GameObject& o)
{
    o.SetEnergy(5);
    if (Objects.count > g_peakObjects) {
        g_peakObjects = Objects.count;
    }
}

void BulletUpdate(GameObject& o)
{
    int16_t dx, dy;
    std::memcpy(&dx, &o.workB[0], 2);
    std::memcpy(&dy, &o.workB[2], 2);
    o.x += dx;
    o.y += dy;
    if (++o.workA[1] >= 40) {
        RemoveObject(o);
    }
}

void WalkerUpdate(GameObject& o)
{
    o.x -= 1024 + static_cast<int32_t>(RandomMod(3)) * 128;
    if (++o.workA[0] % 16 == 0) {
        SpawnRecord r;
        r.type = ObjType::Bullet;
        r.flags = kSpawnCentreX | kSpawnCentreY;
        GameObject* b = SpawnObject(Objects.tail, (o.x >> 9) + 8, (o.y >> 9) + 8, r);
        if (b) {
            g_peakObjects = Objects.count > g_peakObjects ? Objects.count : g_peakObjects;
            const Velocity v = VelocityFromAngle(static_cast<int32_t>(RandomMod(512)), 700);
            const int16_t dx = static_cast<int16_t>(v.dx), dy = static_cast<int16_t>(v.dy);
            std::memcpy(&b->workB[0], &dx, 2);
            std::memcpy(&b->workB[2], &dy, 2);
        }
    }
    if ((o.x >> 9) < ActiveLevel.scrollX - 50) {
        RemoveObject(o);
    }
}

void WriteScene(const spine_levels::LevelFiles& files)
{
    std::vector<zarn_writers::EnlRecord> list;
    for (int i = 0; i < 5; ++i) {
        list.push_back(spine_levels::Placement(ObjType::Glada, static_cast<int16_t>(300 + 60 * i), static_cast<int16_t>(37 + 83 * i)));
    }
    for (int i = 0; i < 40; ++i) {
        list.push_back(spine_levels::Placement(ObjType::Glada, static_cast<int16_t>(700 + 64 * i), static_cast<int16_t>((i * 157) % 450)));
    }
    files.Write(0, 20000, list);
}

class HarnessTest : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        RegisterTypeHandlers(ObjType::Glada, WalkerInit, WalkerUpdate, nullptr, nullptr);
        RegisterTypeHandlers(ObjType::Bullet, nullptr, BulletUpdate, nullptr, nullptr);
        PrepareObjectTypes();
        // Level 1 loads its banks (Glada's "enemies1_gbw" among them); the
        // bullets draw from the permanent "standard".
        spine_banks::WriteLevelBankFiles(files_.prog(), 0);
        WriteScene(files_);
    }
    HeadlessRun Run(const std::vector<uint32_t>& script)
    {
        ResetPlayerRecords();
        Ship.lives = 3;
        return RunHeadlessLevel(script, 0, 0);
    }
    spine_levels::LevelFiles files_;
};

TEST_F(HarnessTest, SameScriptGivesTheSameHashes)
{
    std::vector<uint32_t> script(150, 0);
    for (int i = 20; i < 30; ++i) {
        script[i] = ButtonFast;
    }
    RandomStateA = 777; // whatever came before, the run starts from the seed
    ResetUnregisteredCallbackCount();
    const HeadlessRun a = Run(script);
    EXPECT_EQ(UnregisteredCallbackCount(), 0u); // every callback is hashed by its name
    // The sequence is kept beside the test program: CI compares it between
    // the development and the sanitizer builds.
    {
        std::ofstream out(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "hash_sequence_harness.txt");
        for (uint64_t h : a.stepHashes) {
            out << std::hex << h << "\n";
        }
    }
    RandomStateA = 12345;
    RandomStateB = 1;
    const HeadlessRun b = Run(script);
    EXPECT_EQ(a.session.result, LevelQuitProgram);
    ASSERT_EQ(a.stepHashes.size(), 151u + 40u);
    EXPECT_EQ(a.stepHashes, b.stepHashes);
    EXPECT_EQ(a.frames, 151u);
    // The scene really changes from step to step.
    for (size_t i = 1; i < a.stepHashes.size(); ++i) {
        ASSERT_NE(a.stepHashes[i], a.stepHashes[i - 1]) << i;
    }
    EXPECT_GT(g_peakObjects, 10u); // walkers and their bullets came and went
}

TEST_F(HarnessTest, DifferentInputGivesDifferentHashes)
{
    std::vector<uint32_t> script(60, 0);
    const HeadlessRun a = Run(script);
    script[30] = ButtonA;
    const HeadlessRun b = Run(script);
    ASSERT_EQ(a.stepHashes.size(), b.stepHashes.size());
    EXPECT_EQ(a.stepHashes[29], b.stepHashes[29]);
    EXPECT_NE(a.stepHashes[30], b.stepHashes[30]); // the step's input is part of the state
}

TEST_F(HarnessTest, ARestartReplaysIdentically)
{
    // Page Up at frame 60 restarts at x 0 (the ship is still within 320 px
    // of the start); the 100 steps after it must repeat the first 60.
    std::vector<uint32_t> script(161, 0);
    script[60] = ButtonPageUp;
    const HeadlessRun r = Run(script);
    ASSERT_EQ(r.stepHashes.size(), 60u + 100u + 1u);
    for (size_t i = 0; i < 60; ++i) {
        ASSERT_EQ(r.stepHashes[i], r.stepHashes[60 + i]) << i;
    }
}

void UnnamedCallback(GameObject&) {}

TEST(StateHash, CallbacksAreHashedByRegisteredName)
{
    FillObjectTypeTable(); // registers the engine's own callbacks
    EXPECT_EQ(CallbackId(nullptr), kNoCallbackId);
    EXPECT_NE(CallbackIdOf(&DefaultHit), CallbackIdOf(&IgnoreHit));
    EXPECT_STREQ(CallbackName(reinterpret_cast<const void*>(&DefaultHit)), "DefaultHit");
    // A name, not an address: the id is the same in every build.
    EXPECT_EQ(CallbackIdOf(&DefaultHit), 0xd5d0cf2c911a4a09ull);
    // A type's handlers are named after the type and the role.
    RegisterTypeHandlers(ObjType::Glada, nullptr, UnnamedCallback, nullptr, nullptr);
    EXPECT_STREQ(CallbackName(reinterpret_cast<const void*>(&UnnamedCallback)), "Glada.update");
    ResetUnregisteredCallbackCount();
    EXPECT_EQ(CallbackIdOf(&EngineStateHash), kUnregisteredCallbackId);
    EXPECT_EQ(UnregisteredCallbackCount(), 1u);
}

} // namespace

#include <filesystem>

#include "input/input_recording.h"
#include "test_support.h"

namespace {

TEST_F(HarnessTest, RecordedRunPlaysBackIdentically)
{
    const std::filesystem::path old = std::filesystem::current_path();
    InitInputRecordingAt(files_.prog().string(), UtcTime{2026, 12, 21, 7, 30, 0}); // where the level files are
    std::vector<uint32_t> script(120, 0);
    for (int i = 10; i < 40; ++i) {
        script[i] = ButtonUp | ButtonA;
    }
    script[70] = ButtonPageUp; // a restart inside the recording
    const HeadlessRun recorded = Run(script);
    ASSERT_TRUE(FlushInputRecording());
    const std::filesystem::path folder = files_.prog() / "inputrec";
    std::filesystem::copy_file(folder / RecordFileName, folder / "inputrec1");
    StartInputPlayback(1);
    const HeadlessRun played = Run(std::vector<uint32_t>(120, 0)); // no gameplay keys at all
    StopInputPlayback();
    InputRecordMode = InputModeOff;
    std::filesystem::current_path(old);
    ASSERT_EQ(recorded.stepHashes.size(), played.stepHashes.size());
    EXPECT_EQ(recorded.stepHashes, played.stepHashes);
}

TEST(ObjectCursor, BackwardWalkSurvivesRemovals)
{
    // The collision pass walks from the tail; removing the object it would
    // visit next must not end or derail the walk.
    SetFatalHandler(FatalThrowHandler);
    FillObjectTypeTable();
    ResetBankSlots();
    for (GameObject& o : Objects.records) {
        o = GameObject{};
    }
    ResetObjects(Objects);
    spine_banks::LoadFixtureBank(11, ObjectBankForLevel(14, 0), 1);
    SpawnRecord r;
    r.type = ObjType::Glada;
    for (int i = 0; i < 5; ++i) {
        SpawnObject(Objects.tail, 0, 0, r);
    }
    std::vector<int> seen;
    {
        ObjectListCursor walk(Objects.tail, ObjectListCursor::Backward);
        while (GameObject* o = walk.Next()) {
            seen.push_back(SlotOf(*o));
            if (SlotOf(*o) == 4) {
                RemoveObject(*o->previous); // slot 3, the next one to visit
                RemoveObject(*o);
            }
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{4, 2, 1, 0}));
    FreeAllBankResources();
    ResetBankSlots();
    SetFatalHandler(nullptr);
}

} // namespace
