// The boss framework's helpers, driven by a stand-in boss core.
#include "object_world.h"

#include "bosses/boss_framework.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_state.h"
#include "objects/object_type_ids.h"

using world::ObjectWorld;

namespace {

// The helpers get the core and their counters as arguments, so a plain Glada object can play the
// boss and each test drives one helper frame by frame.
class BossTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        BankFor(ObjType::Glada, {{"glada", 4, 64, 64}});
        core_ = Spawn(ObjType::Glada, 1000, 100);
        core_->SetEnergy(BossTweak[0].energy);
    }
    GameObject* core_ = nullptr;
};

TEST_F(BossTest, StageClearNeedsADefeatedBossAndALivingShip)
{
    // Refused at first because BossDefeated is not set yet.
    EXPECT_FALSE(StartStageClear());
    BossDefeated = 1;
    // A ship that is dying blocks the stage clear even when the boss is defeated, and
    // StageEndState stays untouched.
    Ship.dyingCounter = 3;
    EXPECT_FALSE(StartStageClear());
    EXPECT_EQ(StageEndState, 0);
    Ship.dyingCounter = 0;
    EXPECT_TRUE(StartStageClear());
    EXPECT_EQ(StageEndState, 1);
    StageEndState = 7; // the level run counts on
    // Once StageEndState has left 0, a further call neither succeeds nor sets the count back to 1.
    EXPECT_FALSE(StartStageClear());
    EXPECT_EQ(StageEndState, 7);
}

TEST_F(BossTest, BossSfxTakesAReservedSlotOrPlaysPlainly)
{
    EXPECT_EQ(StartBossSfx(*core_, 30), 2);
    EXPECT_EQ(BossSfxSlot, 2);
    // From here on the allocator reports that no slot is free, which forces the plain sound.
    Output.allocSfxSlot = [] { return -1; };
    EXPECT_EQ(StartBossSfx(*core_, 29), -1);
    // The failed -1 is held in the slot variable as 255, the value of its low byte.
    EXPECT_EQ(BossSfxSlot, 255);
    // The x of 1032 is the core's 1000 plus half of its width of 64, so both ways of playing place
    // the sound at the core's middle.
    EXPECT_EQ(rec_.sounds, (std::vector<std::string>{"SfxOnSlot(2,30,1032,255)", "Sfx(29,1032,255)"}));
}

TEST_F(BossTest, TimeoutBlinksEightTimesInTheLastTwoSeconds)
{
    const int32_t timeout = 180; // seconds: 10800 frames, blinking from frame 10680
    std::string blinks;
    int changesBefore = 0;
    for (uint32_t counter = 1; counter < 10800; ++counter) {
        // A marker colour is set again before each call, so a call that leaves the colours alone
        // can be told from one that writes them.
        core_->colourA = 0x12345678;
        BlinkBeforeTimeout(*core_, counter, timeout);
        if (counter < 10680) {
            changesBefore += core_->colourA != 0x12345678u;
            continue;
        }
        const bool on = core_->colourA == 0xFF000000u;
        if (on) {
            EXPECT_EQ(core_->colourB, 0xFF7F00u);
        } else {
            // The dark half of a blink also writes both colours; the marker must not survive it.
            EXPECT_EQ(core_->colourA, 0xFFFFFFFFu);
            EXPECT_EQ(core_->colourB, 0u);
        }
        // Only a change of phase adds a character. The text therefore proves eight on and off
        // pairs within the 120 frames, but not the length of each phase.
        if (blinks.empty() || blinks.back() != (on ? 'X' : '.')) {
            blinks += on ? 'X' : '.';
        }
    }
    EXPECT_EQ(changesBefore, 0);
    EXPECT_EQ(blinks, "X.X.X.X.X.X.X.X.");
}

TEST_F(BossTest, MusicAndAlarmsFollowTheBossTimer)
{
    LevelIndex = 2;
    BossTimer[0] = 0;
    std::vector<std::string> at;
    for (int frame = 1; frame <= 100; ++frame) {
        const size_t before = rec_.sounds.size();
        BossMusicAndAlarm(0, BossTweak[0]);
        // Tags each sound recorded during this call with its frame number.
        for (size_t i = before; i < rec_.sounds.size(); ++i) {
            at.push_back(std::to_string(frame) + ":" + rec_.sounds[i]);
        }
    }
    // The alarm sounds twice, 30 frames apart, and not again within the 100 frames.
    EXPECT_EQ(at, (std::vector<std::string>{"40:Music(5,32,32,0)", "50:Sfx(31,320,255)", "80:Sfx(31,320,255)"}));
    EXPECT_EQ(BossMusicRunning, 1);
    // The first call takes the timer from 9999 to 10000 and the second leaves it there: the timer
    // stops at its ceiling and does not wrap.
    BossTimer[0] = 9999;
    BossMusicAndAlarm(0, BossTweak[0]);
    BossMusicAndAlarm(0, BossTweak[0]);
    EXPECT_EQ(BossTimer[0], 10000);
}

TEST_F(BossTest, BossMusicFramesWrapAtTheTrackLength)
{
    BossMusicRunning = 1;
    // 7679 is the last frame of the track; the next step gives 0, not 7680.
    BossMusicFrames = 7679;
    Step();
    EXPECT_EQ(BossMusicFrames, 0);
}

TEST_F(BossTest, TimeoutKillsTheBossAndTakesPodAndOrbs)
{
    // A copy is shortened to 2 seconds, which is 120 frames, so the shared tuning stays as it was.
    BossTweakVars t = BossTweak[0];
    t.timeout = 2;
    PodRecord.state = PodAttachedFront;
    Pads[0].active = 1;
    Pads[1].active = 1;
    uint16_t counter = 0;
    int expiredAt = -1;
    for (int frame = 1; frame <= 130; ++frame) {
        // The step advances the counter itself. A later true would overwrite expiredAt, so the 120
        // also shows that the expiry is reported once in the 130 frames.
        if (BossTimeoutStep(*core_, counter, t, *core_)) {
            expiredAt = frame;
        }
    }
    EXPECT_EQ(expiredAt, 120);
    EXPECT_EQ(core_->Energy(), 0);
    EXPECT_EQ(BossTimedOut, 1);
    EXPECT_EQ(PodRecord.state, PodNone);
    EXPECT_EQ(Pads[0].active, 0);
    EXPECT_EQ(Pads[1].active, 0);
}

TEST_F(BossTest, AWaitOfWIsFollowedWPlusOneFramesLater)
{
    uint8_t wait = 0;
    std::vector<int> stepsAt;
    for (int frame = 1; frame <= 20; ++frame) {
        // The wait is counted down in place. Set to 4 in frame 1, it falls to 0 during frames 2 to
        // 5, and frame 6 is the first to find it over.
        if (BossWaitOver(wait)) {
            stepsAt.push_back(frame);
            wait = 4;
        }
    }
    EXPECT_EQ(stepsAt, (std::vector<int>{1, 6, 11, 16}));
}

TEST_F(BossTest, SelectorWalksWrapsMovesOnAndJumps)
{
    static const uint8_t s0[] = {1, 2};
    static const uint8_t s1[] = {3, 4, 5};
    static const uint8_t s2[] = {9};
    // Each row holds the states, their number and the row that follows; -1 repeats the same row.
    const BossSequence seqs[] = {{s0, 2, 1}, {s1, 3, -1}, {s2, 1, -1}};
    BossCursor c{};
    // A last argument of 0 or more jumps to that row, while -1 walks on. Row 0 gives 1 2 and leads
    // to row 1, which repeats 3 4 5.
    std::string walk = std::to_string(BossSelect(c, seqs, 3, 0));
    for (int i = 0; i < 7; ++i) {
        walk += std::to_string(BossSelect(c, seqs, 3, -1));
    }
    EXPECT_EQ(walk, "12345345");
    EXPECT_EQ(BossSelect(c, seqs, 3, 2), 9);
    EXPECT_EQ(BossSelect(c, seqs, 3, -1), 9);
    // 40 percent of 4500 is 1800, and the boundary value itself counts as below.
    EXPECT_TRUE(BossBelowBoundary(1800, 4500, 40));
    EXPECT_FALSE(BossBelowBoundary(1801, 4500, 40));
}

TEST_F(BossTest, HitBlinkAndColoursReachTheParts)
{
    GameObject* part = Spawn(ObjType::Glada, 1100, 100);
    core_->parts[0] = RefOf(*part);
    uint8_t blink = 3;
    std::vector<uint32_t> seen;
    for (int i = 0; i < 4; ++i) {
        // The order matters: the reset clears the last blink, the blink tints the core, and the
        // copy comes last so that the part shows the colour of the same frame.
        BossResetColours(*core_);
        BossHitBlink(*core_, blink, 77);
        CopyColoursToParts(*core_);
        seen.push_back(part->colourB);
    }
    // The strength 77 is 0x4D in the red byte. A count of 3 tints three frames, and the fourth
    // shows the reset colour.
    EXPECT_EQ(seen, (std::vector<uint32_t>{0x4D0000, 0x4D0000, 0x4D0000, 0}));
}

TEST_F(BossTest, DeathWithALivingShipPlaysTheFanfareAndClearsTheStage)
{
    GameObject* part = Spawn(ObjType::Glada, 1100, 100);
    core_->parts[0] = RefOf(*part);
    // Makes the core and its linked part unhittable at once, before the first death step runs.
    BossDeathBegin(*core_, 30);
    EXPECT_EQ(core_->hittable, 0);
    EXPECT_EQ(part->hittable, 0);
    uint16_t counter = 0;
    int clearAt = -1;
    DeathSequence seq;
    for (int frame = 1; frame <= 300 && clearAt < 0; ++frame) {
        BossDeathStep(*core_, counter, BossTweak[0], seq);
        if (StageEndState == 1) {
            clearAt = frame;
        }
    }
    EXPECT_EQ(BossDefeated, 1);
    // The stage clear begins in the 50th death step, with BossDefeated already set by the
    // sequence.
    EXPECT_EQ(clearAt, 50);
    EXPECT_EQ(rec_.sounds, (std::vector<std::string>{"SfxOnSlot(2,30,1032,255)", "Music(15,32,1024,0)"}));
}

TEST_F(BossTest, DeathWhileTheShipDiesGivesNoFanfareAndNoStageClear)
{
    // Nothing in this test counts the value down, so the ship is dying during the whole sequence.
    Ship.dyingCounter = 1;
    BossDeathBegin(*core_, 29);
    uint16_t counter = 0;
    DeathSequence seq;
    // 300 steps go far beyond the 50 that a stage clear takes with a living ship, so its absence
    // is not a matter of waiting longer.
    for (int frame = 1; frame <= 300; ++frame) {
        BossDeathStep(*core_, counter, BossTweak[0], seq);
    }
    EXPECT_EQ(BossDefeated, 0);
    EXPECT_EQ(StageEndState, 0);
    EXPECT_EQ(rec_.sounds, (std::vector<std::string>{"SfxOnSlot(2,29,1032,255)"}));
}

} // namespace
