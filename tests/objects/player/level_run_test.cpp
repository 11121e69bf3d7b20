// The ship through the real level run: a generated 20,000 px level with one
// wall column, scripted live keys per frame on a fake clock, and synthetic
// enemies spawned by the test at fixed logic steps.
#include "level_run_fixture.h"

#include <filesystem>

#include "objects/callback_ids.h"

using player_test::Count;

namespace {

constexpr uint8_t kGlada = ObjType::Glada; // a level-1 enemy of kind 3

struct StepRecord {
    int32_t x, y, scrollX;
    uint8_t dying, flyingIn;
    int8_t lives;
    int64_t score;
};

StepRecord TakeStep()
{
    return {Ship.x,
            Ship.y,
            ActiveLevel.scrollX,
            Ship.dyingCounter,
            Ship.flyingIn,
            Ship.lives,
            GetScoreDigitsValue(Ship.score)};
}

using Log = player_test::RunLog<StepRecord, TakeStep>;
std::function<void(uint32_t step)>& g_onStep = Log::onStep;
std::vector<StepRecord>& g_steps = Log::steps;
std::vector<uint64_t>& g_hashes = Log::hashes;

// The synthetic enemy: killed by the default hit, removed in its next update.
void TestEnemyUpdate(GameObject& o)
{
    if (o.DeathCounter()) {
        RemoveObject(o);
    }
}

} // namespace

class PlayerLevelRunTest : public player_test::LevelRunTest<Log> {
protected:
    void SetUp() override
    {
        LevelRunTest::SetUp();
        zarn_writers::LevelFileSpec spec(20000);
        spec.SetSolid(1600, 0, 64, 480); // a wall column across the whole height
        files_.Write(0, spec, {});
        Fresh();
    }
    // The state of a new game, as the game start leaves it.
    void Fresh()
    {
        ClearGame();
        player_test::LoadPlayerBanks();
        player_test::SetTuningFixture();
        PrepareNewGame(TestEnemyUpdate);
    }
    static GameObject* SpawnEnemy(int32_t x, int32_t y, uint32_t score)
    {
        SpawnRecord r;
        r.type = kGlada;
        GameObject* o = SpawnObject(Objects.tail, x, y, r);
        if (o) {
            o->SetEnergy(150);
            KillScores[SlotOf(*o)] = score;
        }
        return o;
    }
};

TEST_F(PlayerLevelRunTest, FliesInDiesAtTheWallAndRestartsAtTheCheckpoint)
{
    Ship.podLevel = 2;
    Ship.secondaryLevel = 2;
    Ship.upperPadOwned = 1;
    // Right is held from frame 100 to 400 (the view's right edge holds the
    // ship until the scroll brings it to the wall); a checkpoint star is
    // taken at step 120.
    std::vector<uint32_t> script(700, 0);
    for (size_t i = 100; i < 400; ++i) {
        script[i] = ButtonRight;
    }
    g_onStep = [](uint32_t step) {
        if (step == 120) {
            PlayCheckpointSfx(1000);
        }
    };
    Run(script);
    // The fly-in: from -64 px to past 118 px into the view.
    ASSERT_GT(g_steps.size(), 400u);
    EXPECT_EQ(g_steps[0].x >> 9, -64 + 2); // it moved 2 px with the approach
    EXPECT_EQ(g_steps[0].y >> 9, 140);     // level 1 starts 84 px higher
    int flyInEnd = -1;
    for (size_t i = 0; i < g_steps.size(); ++i) {
        if (!g_steps[i].flyingIn) {
            flyInEnd = static_cast<int>(i);
            break;
        }
    }
    EXPECT_EQ(flyInEnd, 86);
    EXPECT_GT((g_steps[flyInEnd].x >> 9) - g_steps[flyInEnd].scrollX, 118);
    EXPECT_LE((g_steps[flyInEnd - 1].x >> 9) - g_steps[flyInEnd - 1].scrollX, 118);
    // Right from step 100: 2420 a step plus the scroll's 1408.
    EXPECT_EQ(g_steps[101].x - g_steps[100].x, 2420 + 1408);
    // Death at the wall: 25 steps of contact.
    int death = -1;
    for (size_t i = 0; i < g_steps.size(); ++i) {
        if (g_steps[i].dying == 1) {
            death = static_cast<int>(i);
            break;
        }
    }
    ASSERT_GT(death, 100);
    EXPECT_EQ(Count(trace_, "PlaySfx(3,"), 1);
    EXPECT_EQ(Count(trace_, "HitPlayer"), 1);
    // The ship's box, widened by 4 px, has touched the wall for 25 steps.
    const int32_t touchX = 1600 - (21 - 4) - (24 + 8); // ship x from which the widened box reaches the wall
    int contact = 0;
    for (int i = death; i >= 0 && (g_steps[i].x >> 9) >= touchX; --i) {
        ++contact;
    }
    EXPECT_EQ(contact, 25);
    EXPECT_EQ(g_steps[death + 138].dying, 139);
    EXPECT_EQ(g_steps[death + 139].dying, 140);
    EXPECT_EQ(death, 378);
    // The restart: one life less, pod level and secondary level down, orbs
    // gone, the ship at the checkpoint with no fly-in motion.
    int restart = -1;
    for (size_t i = death + 139; i < g_steps.size(); ++i) {
        if (g_steps[i].dying == 0) {
            restart = static_cast<int>(i);
            break;
        }
    }
    ASSERT_GT(restart, 0);
    EXPECT_EQ(g_steps[restart].lives, 1);
    EXPECT_EQ(g_steps[restart].scrollX, 880 + 2);
    EXPECT_EQ(g_steps[restart].flyingIn, 0);
    EXPECT_EQ(g_steps[restart].x >> 9, 1000 + 2);
    EXPECT_EQ(Ship.podLevel, 1);
    EXPECT_EQ(Ship.secondaryLevel, 1);
    EXPECT_EQ(Ship.upperPadOwned, 0);
}

namespace {

// Fly in, then tap fire four times 12 steps apart at a row of four
// enemies worth 5 each, wait past the chain's timeout, and kill a fifth.
std::vector<uint32_t> KillScript()
{
    std::vector<uint32_t> script(300, 0);
    for (int t : {100, 112, 124, 136, 220}) {
        script[t] = ButtonA;
    }
    return script;
}

void SpawnKillTargets(uint32_t step)
{
    const int32_t x = (Ship.x >> 9) + 150;
    const int32_t y = (Ship.y >> 9) + 24;
    if (step == 95) {
        for (int k = 0; k < 4; ++k) {
            SpawnRecord r;
            r.type = kGlada;
            GameObject* o = SpawnObject(Objects.tail, x + 40 * k, y, r);
            ASSERT_NE(o, nullptr);
            o->SetEnergy(150);
            KillScores[SlotOf(*o)] = 5;
        }
    }
    if (step == 210) {
        SpawnRecord r;
        r.type = kGlada;
        GameObject* o = SpawnObject(Objects.tail, x, y, r);
        ASSERT_NE(o, nullptr);
        o->SetEnergy(150);
        KillScores[SlotOf(*o)] = 5;
    }
}

} // namespace

TEST_F(PlayerLevelRunTest, ShotsKillScriptedEnemiesAndTheirScoresChain)
{
    g_onStep = SpawnKillTargets;
    Run(KillScript());
    std::vector<int64_t> scores;
    for (const StepRecord& r : g_steps) {
        if (scores.empty() || scores.back() != r.score) {
            scores.push_back(r.score);
        }
    }
    EXPECT_EQ(scores, (std::vector<int64_t>{0, 5, 25, 125, 625, 630}));
    EXPECT_EQ(Count(trace_, "SpawnPlayerShot(1,"), 5);
    EXPECT_EQ(Count(trace_, "SpawnBlast("), 5); // one hit blast per kill
    EXPECT_EQ(Objects.count, 0u);
    EXPECT_EQ(UnregisteredCallbackCount(), 0u);
}

TEST_F(PlayerLevelRunTest, ARecordedRunReplaysIdentically)
{
    g_onStep = SpawnKillTargets;
    InitInputRecordingAt(files_.prog().string(), UtcTime{2026, 12, 27, 6, 30, 0});
    std::vector<uint32_t> script = KillScript();
    for (int t = 100; t < 180; ++t) {
        script[t] |= (t / 7) % 2 ? ButtonUp : ButtonDown;
    }
    for (int t = 230; t < 292; ++t) {
        script[t] |= ButtonA; // a full charge and its beam
    }
    Run(script);
    // The held fire key charged a beam; the charge sound took slot 0 at the
    // fifth held step and gave it back after its fade.
    EXPECT_EQ(Count(trace_, "SpawnPlayerShot(3,"), 1);
    EXPECT_EQ(Count(trace_, "PlaySfxOnSlot(0,2,"), 1);
    EXPECT_EQ(Count(trace_, "StopSfxSlot(0)"), 1);
    const std::vector<uint64_t> recorded = g_hashes;
    const int64_t recordedScore = GetScoreDigitsValue(Ship.score);
    ASSERT_TRUE(FlushInputRecording());
    const std::filesystem::path folder = files_.prog() / "inputrec";
    std::filesystem::copy_file(folder / RecordFileName, folder / "inputrec1");
    Fresh();
    g_onStep = SpawnKillTargets;
    StartInputPlayback(1);
    Run(std::vector<uint32_t>(script.size(), 0)); // no keys of its own
    StopInputPlayback();
    ASSERT_EQ(g_hashes.size(), recorded.size());
    EXPECT_EQ(g_hashes, recorded);
    EXPECT_EQ(GetScoreDigitsValue(Ship.score), recordedScore);
    EXPECT_GT(recordedScore, 0);
    EXPECT_EQ(UnregisteredCallbackCount(), 0u);
}
