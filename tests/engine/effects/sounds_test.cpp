#include "effects_fixture.h"

#include "effects/enemies_tweak.h"
#include "banks/bank_ids.h"
#include "objects/object_type_ids.h"
#include "objects/objects.h"
#include "objects/player_records.h"
#include "sound/sfx.h"
#include "sound/sound.h"

namespace effects_test {
namespace {

// One-shots take the channels 5, 6, 7, ... in turn: the sounds that played
// since the last reset, in order.
class ExploSoundTest : public EffectsSoundTest {
protected:
    std::vector<int> Played(int from = 5)
    {
        std::vector<int> ids;
        for (int c = from; c < GetSfxState().nextChannel; ++c) {
            ids.push_back(SoundOn(c));
        }
        return ids;
    }
};

TEST_F(ExploSoundTest, TheCyclersRotateTheirVariantsIndependently)
{
    for (int i = 0; i < 5; ++i) {
        PlayExploSfx(100, 256);
    }
    EXPECT_EQ(Played(), (std::vector<int>{20, 21, 22, 21, 20}));
    UpdateSound(0);
    PlayOrganicExploSfx(100, 256);
    PlayOrganicExploSfx(100, 256);
    PlayExploSfx(100, 256);
    EXPECT_EQ(Played(10), (std::vector<int>{23, 24, 21}));
    EXPECT_EQ(LevelObjects.exploSfxCycle, 2);
    EXPECT_EQ(LevelObjects.organicExploSfxCycle, 2);
    // The per-level reset starts both again.
    ResetLevelObjectState();
    UpdateSound(0);
    PlayOrganicExploSfx(0, 256);
    PlayExploSfx(0, 256);
    EXPECT_EQ(Played(13), (std::vector<int>{23, 20}));
}

TEST_F(ExploSoundTest, ACyclerOutsideItsRangeThrows)
{
    LevelObjects.exploSfxCycle = 4;
    EXPECT_THROW(PlayExploSfx(0, 256), Exception);
    LevelObjects.organicExploSfxCycle = 200;
    EXPECT_THROW(PlayOrganicExploSfx(0, 256), Exception);
    EXPECT_EQ(GetSfxState().nextChannel, 5); // nothing played
}

TEST_F(ExploSoundTest, AtTheObjectsCentreWithFullVolume)
{
    SetSfxListenerX(0);
    Drawable o;
    o.x = 600 * 512;
    o.width = 78; // centre 639: panned hard right
    PlayExploSfxAtObject(o);
    snd::Channel* ch = nullptr;
    SoundSystem()->getChannel(5, &ch);
    snd::ChannelInfo info;
    ch->getInfo(&info);
    EXPECT_EQ(info.sound, SfxSound(SfxExploNorg1));
    EXPECT_FLOAT_EQ(info.pan, SfxPan(639, 0, 639));
    EXPECT_FLOAT_EQ(info.pan, 1.0f);
}

class HitSoundTest : public ExploSoundTest {
protected:
    void SetUp() override
    {
        ExploSoundTest::SetUp();
        enemy = &Objects.records[7];
        boss = &Objects.records[9];
        shot.row = 1;
        Shots.shots[3].row = 3; // a beam head
    }
    // One logic step: the throttle ages in the object pass; a new frame
    // lifts the per-frame limits.
    void Step()
    {
        UpdateObjects(Objects);
        UpdateSound(0);
    }
    GameObject* enemy = nullptr;
    GameObject* boss = nullptr;
    PlayerShot shot;
    PlayerShot& beam = Shots.shots[3];
};

TEST_F(HitSoundTest, AnOrdinaryEnemyCyclesEveryCallAndEachIdIsThrottledPerObject)
{
    EXPECT_EQ(EnemiesTweak.enemy_hit_sfx_period, 5);
    std::vector<int> perStep;
    for (int step = 0; step < 4; ++step) {
        const int before = GetSfxState().nextChannel;
        PlayEnemyHitSfx(shot, *enemy, 320, 0);
        perStep.push_back(GetSfxState().nextChannel == before ? -1 : SoundOn(before));
        Step();
    }
    // 11, 12, 13, then 12 again while its entry still runs
    EXPECT_EQ(perStep, (std::vector<int>{11, 12, 13, -1}));
    // the cycle has come round to 11, which another object may play
    PlayEnemyHitSfx(shot, Objects.records[8], 320, 0);
    EXPECT_EQ(SoundOn(GetSfxState().nextChannel - 1), SfxEhit1);
    EXPECT_EQ(LevelObjects.hitSfx[0].slot, 7);
    EXPECT_EQ(LevelObjects.hitSfx[0].id, 11);
    EXPECT_EQ(LevelObjects.hitSfx[0].timer, 1); // 5, aged by four steps
    EXPECT_EQ(LevelObjects.hitSfx[3].slot, 8);
    EXPECT_EQ(LevelObjects.hitSfx[3].timer, 5);
}

TEST_F(HitSoundTest, ABossUnderABeamPlaysOnceUntilTheBeamLetsGoForFiveSteps)
{
    int plays = 0;
    auto hit = [&](Drawable& hitter, int group) {
        const int before = GetSfxState().nextChannel;
        PlayEnemyHitSfx(hitter, *boss, 320, group);
        if (GetSfxState().nextChannel != before) {
            ++plays;
            return SoundOn(before);
        }
        return -1;
    };
    EXPECT_EQ(hit(beam, 1), SfxEhitBossBeamNorg);
    for (int step = 0; step < 20; ++step) {
        Step();
        EXPECT_EQ(hit(beam, 1), -1) << step; // each hit sets the entry back to 5
    }
    EXPECT_EQ(plays, 1);
    for (int step = 0; step < 4; ++step) {
        Step();
    }
    EXPECT_EQ(hit(beam, 1), -1); // one step short of five quiet ones
    for (int step = 0; step < 5; ++step) {
        Step();
    }
    EXPECT_EQ(hit(beam, 1), SfxEhitBossBeamNorg);
    // A shot on an inorganic boss: id 14, its own entry with the boss period.
    EXPECT_EQ(hit(shot, 1), SfxEhitBossNorg);
    EXPECT_EQ(LevelObjects.hitSfx[1].timer, 10);
}

TEST_F(HitSoundTest, AnOrganicBossCyclesItsShotSoundsAndNotItsBeamSound)
{
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i) {
        PlayEnemyHitSfx(i == 2 ? static_cast<Drawable&>(beam) : static_cast<Drawable&>(shot), Objects.records[20 + i],
                        100, 2);
        ids.push_back(SoundOn(GetSfxState().nextChannel - 1));
        UpdateSound(0);
    }
    EXPECT_EQ(ids, (std::vector<int>{16, 17, 19, 18, 17}));
}

TEST_F(HitSoundTest, AFullThrottlePlaysNothingAndAnUnknownGroupThrows)
{
    for (int i = 0; i < 16; ++i) {
        PlayEnemyHitSfx(shot, Objects.records[i], 0, 1);
        UpdateSound(0);
    }
    const int before = GetSfxState().nextChannel;
    PlayEnemyHitSfx(shot, Objects.records[100], 0, 1);
    EXPECT_EQ(GetSfxState().nextChannel, before);
    EXPECT_THROW(PlayEnemyHitSfx(shot, *enemy, 0, 3), Exception);
}

} // namespace
} // namespace effects_test

namespace effects_test {
namespace {

// The road of an ordinary kill: the hit takes the last energy, and the
// object's next update plays the explosion at its centre, leaves a blast
// there and removes the object.
void DyingUpdate(GameObject& o)
{
    if (o.DeathCounter() != 0) {
        PlayExploSfxAtObject(o);
        SpawnBlastAtCentre(o);
        RemoveObject(o);
    }
}

TEST_F(ExploSoundTest, AKilledObjectLeavesABlastAndItsSound)
{
    LoadEffectBanks();
    zarn_writers::SpbBank bank = StandardBank(); // "standard2" with the star carrier's animation
    bank.animations[0].name = "star";
    LoadBank(1, BankId::standard2, bank, false);
    InitBlastSizes();
    ObjectTypeTable[ObjType::Star].update = DyingUpdate;
    SpawnRecord rec;
    rec.type = ObjType::Star;
    GameObject* o = SpawnObject(Objects.tail, 400, 120, rec);
    ASSERT_NE(o, nullptr);
    o->SetEnergy(10);
    PlayerShot shot;
    shot.row = 1;
    EXPECT_TRUE(DefaultHit(*o, shot, 10));
    EXPECT_EQ(GetSfxState().nextChannel, 5); // a kill plays no hit sound
    UpdateObjects(Objects);
    EXPECT_EQ(Objects.count, 0u);
    EXPECT_EQ(LiveBlastCount(), 1);
    // a 16 x 16 object at (400, 120): the 76 x 76 blast 30 px up and left
    EXPECT_EQ(Blasts.blasts[0].x, 370);
    EXPECT_EQ(Blasts.blasts[0].y, 90);
    EXPECT_EQ(SoundOn(5), SfxExploNorg1);
    EXPECT_EQ(GetSfxState().nextChannel, 6);
}

} // namespace
} // namespace effects_test
