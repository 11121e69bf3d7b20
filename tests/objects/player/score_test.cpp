// Score awards, chains and their timeout, extra lives, power-ups.
#include "player_fixture.h"

using player_test::Count;

namespace {

int64_t Score() { return GetScoreDigitsValue(Ship.score); }

} // namespace

TEST_F(PlayerTest, SmallAwardsMultiplyInTheirChain)
{
    struct Case {
        std::vector<uint32_t> awards;
        std::vector<int64_t> scores;
    } cases[] = {
        {{5, 5, 5}, {5, 25, 125}}, {{5, 6, 5}, {5, 11, 31}}, // 6 is added and leaves the chain running
        {{1, 1, 2}, {1, 1, 2}},    {{0, 3}, {0, 3}},         {{2, 3, 4, 5}, {2, 6, 24, 120}},
    };
    for (const Case& c : cases) {
        SetScoreDigitsValue(Ship.score, 0);
        Ship.killChain = PopupCounter{};
        std::vector<int64_t> got;
        for (uint32_t a : c.awards) {
            AwardObjectScore(a);
            got.push_back(Score());
        }
        EXPECT_EQ(got, c.scores);
    }
}

TEST_F(PlayerTest, KillAndSoakChainsAreSeparate)
{
    AwardObjectScore(5);
    AwardSoakScore(5);
    AwardObjectScore(5);
    EXPECT_EQ(Score(), 5 + 5 + 20);
    EXPECT_EQ(GetScoreDigitsValue(Ship.killChain.value), 25);
    EXPECT_EQ(GetScoreDigitsValue(Ship.soakChain.value), 5);
}

TEST_F(PlayerTest, AChainEndsWhenItsStampIsOlderThanTheTimeout)
{
    StartAt(1000);
    AwardObjectScore(5);
    Steps(25, 0);
    EXPECT_EQ(Ship.killChain.active, 1);
    Step(0);
    EXPECT_EQ(Ship.killChain.active, 0);
    AwardObjectScore(5);
    EXPECT_EQ(Score(), 10); // a new chain of 5
}

TEST_F(PlayerTest, AChainStampWrapsWithTheStepCounter)
{
    StartAt(1000);
    Ship.stepCounter = 65530;
    AwardObjectScore(5);
    Steps(25, 0);
    EXPECT_EQ(Ship.stepCounter, 19);
    EXPECT_EQ(Ship.killChain.active, 1);
    Step(0);
    EXPECT_EQ(Ship.killChain.active, 0);
}

TEST_F(PlayerTest, ExtraLivesAtEachThresholdCrossed)
{
    Ship.lives = 3;
    AddScore(9999, true);
    EXPECT_EQ(Ship.lives, 3);
    trace_.clear();
    AddScore(15001, true); // 25,000: crosses 10,000 and 20,000
    EXPECT_EQ(Ship.lives, 5);
    EXPECT_EQ(Count(trace_, "PlaySfx(7,"), 2);
    trace_.clear();
    AddScore(10000, false);
    EXPECT_EQ(Ship.lives, 6);
    EXPECT_EQ(Count(trace_, "PlaySfx("), 0);
    Ship.lives = 98;
    AddScore(1000000, true); // crosses 50,000 .. 1,000,000: six more
    EXPECT_EQ(Ship.lives, 99);
}

TEST_F(PlayerTest, AChainCanCrossAThreshold)
{
    SetScoreDigitsValue(Ship.score, 9990);
    AwardObjectScore(5);
    AwardObjectScore(5); // the chain's 25 replaces its 5: 10,015
    EXPECT_EQ(Score(), 10015);
    EXPECT_EQ(Ship.lives, 4);
}

TEST_F(PlayerTest, AwardsWhileDyingAreIgnored)
{
    Ship.dyingCounter = 1;
    AddScore(50000, true);
    AwardObjectScore(5);
    AwardSoakScore(100);
    EXPECT_EQ(Score(), 0);
    EXPECT_EQ(Ship.killChain.active, 0);
    EXPECT_EQ(Ship.lives, 3);
}

TEST_F(PlayerTest, ScoresAndChainsKeepTheirLastNineDigits)
{
    SetScoreDigitsValue(Ship.score, 999999990);
    AddScore(25, true);
    EXPECT_EQ(Score(), 15);
    SetScoreDigitsValue(Ship.score, 0);
    for (int i = 0; i < 14; ++i) {
        AwardObjectScore(5);
    }
    // 5^14 = 6,103,515,625: the chain keeps 103,515,625.
    EXPECT_EQ(GetScoreDigitsValue(Ship.killChain.value), 103515625);
    EXPECT_EQ(Score(), 103515625);
}

TEST_F(PlayerTest, SyncShownScoreAndTheCheckpoint)
{
    SetScoreDigitsValue(Ship.score, 1234);
    Ship.starBonus = 77;
    SyncShownScore();
    EXPECT_EQ(GetScoreDigitsValue(Ship.shownScore), 1234);
    EXPECT_EQ(Ship.starBonus, 0);
    StartAt(1000);
    trace_.clear();
    PlayCheckpointSfx(3000);
    EXPECT_EQ(Ship.starBonus, 3000);
    EXPECT_EQ(trace_, (std::vector<std::string>{"PlaySfx(5,1152,255)"}));
}

TEST_F(PlayerTest, PowerUpsChangeWeaponsOrbsLivesAndTheSoakMeter)
{
    StartAt(1000);
    // 1 at pod level 3: stays at 3, hyperbeam again.
    Ship.podLevel = 3;
    Ship.mainWeapon = 2;
    PodRecord.state = PodAttachedFront;
    trace_.clear();
    CollectPowerUp(1);
    EXPECT_EQ(Ship.podLevel, 3);
    EXPECT_EQ(Ship.mainWeapon, 0);
    EXPECT_EQ(trace_, (std::vector<std::string>{"PlaySfx(4,1152,255)"}));
    // 2 without a pod brings it in.
    PodRecord.state = PodNone;
    Ship.podLevel = 0;
    trace_.clear();
    CollectPowerUp(2);
    EXPECT_EQ(Ship.podLevel, 1);
    EXPECT_EQ(Ship.mainWeapon, 1);
    EXPECT_EQ(trace_, (std::vector<std::string>{"BringInPod", "PlaySfx(4,1152,255)"}));
    // 4 places the orbs not owned yet; with both owned only the sound.
    Ship.upperPadOwned = 1;
    trace_.clear();
    CollectPowerUp(4);
    EXPECT_EQ(trace_, (std::vector<std::string>{"PlacePad(lower)", "PlaySfx(4,1152,255)"}));
    trace_.clear();
    CollectPowerUp(5);
    EXPECT_EQ(trace_, (std::vector<std::string>{"PlaySfx(4,1152,255)"}));
    // 6 and 7: the secondary weapon, at most level 3.
    for (int i = 0; i < 4; ++i) {
        CollectPowerUp(7);
    }
    EXPECT_EQ(Ship.secondaryLevel, 3);
    EXPECT_EQ(Ship.secondaryWeapon, 1);
    CollectPowerUp(6);
    EXPECT_EQ(Ship.secondaryWeapon, 0);
    // 8: a life, at most 99.
    Ship.lives = 99;
    trace_.clear();
    CollectPowerUp(8);
    EXPECT_EQ(Ship.lives, 99);
    EXPECT_EQ(trace_, (std::vector<std::string>{"PlaySfx(7,1152,255)"}));
    // 9..11: points and the soak meter, filled to its maximum exactly.
    Ship.soakMeter = 19500;
    SetScoreDigitsValue(Ship.score, 0);
    trace_.clear();
    CollectPowerUp(9);
    EXPECT_EQ(Ship.soakMeter, 20000);
    EXPECT_EQ(Score(), 50);
    EXPECT_EQ(trace_, (std::vector<std::string>{"PlaySfx(6,1152,255)"}));
    Ship.soakMeter = 0;
    CollectPowerUp(11);
    EXPECT_EQ(Ship.soakMeter, 4000);
    EXPECT_EQ(Score(), 250);
    // Any other kind does nothing.
    trace_.clear();
    CollectPowerUp(12);
    CollectPowerUp(0);
    EXPECT_TRUE(trace_.empty());
}

TEST_F(PlayerTest, APowerUpCancelsTheBurstOrTheQueuedShot)
{
    StartAt(1000);
    // Switching away from the hyperbeam stops a running burst.
    Ship.podLevel = 1;
    Ship.mainWeapon = 0;
    PodRecord.state = PodAttachedFront;
    Ship.hypershotLeft = 3;
    Ship.shotQueued = 1;
    CollectPowerUp(2);
    EXPECT_EQ(Ship.hypershotLeft, 0);
    EXPECT_EQ(Ship.shotQueued, 1);
    // Switching to the hyperbeam drops a queued shot.
    Ship.shotQueued = 1;
    Ship.hypershotLeft = 2;
    CollectPowerUp(1);
    EXPECT_EQ(Ship.shotQueued, 0);
    EXPECT_EQ(Ship.hypershotLeft, 2);
    // Staying on the hyperbeam with the pod there keeps both.
    Ship.shotQueued = 1;
    CollectPowerUp(1);
    EXPECT_EQ(Ship.shotQueued, 1);
}

TEST_F(PlayerTest, APowerUpSweepChangesWhatEachPressFires)
{
    StartAt(1000);
    auto press = [this] {
        Steps(50, 0); // every lock has run out
        trace_.clear();
        Step(ButtonA);
        std::vector<std::string> v = Trace("SpawnPlayerShot(");
        for (const std::string& s : Trace("FireTrailWeapon(")) {
            v.push_back(s);
        }
        return v;
    };
    EXPECT_EQ(press(), (std::vector<std::string>{"SpawnPlayerShot(1,1170,250,0,0)"}));
    // 1: the pod comes in (its module places it in front) with the hypershot.
    CollectPowerUp(1);
    PodRecord.state = PodAttachedFront;
    EXPECT_EQ(press(), (std::vector<std::string>{"SpawnPlayerShot(2,1170,234,0,0)"}));
    // 6: rockets at level 1, then at level 3.
    CollectPowerUp(6);
    // The burst's first hypershot comes at the end of the step, after the rockets.
    EXPECT_EQ(press(), (std::vector<std::string>{"SpawnPlayerShot(21,1154,228,0,0)", "SpawnPlayerShot(22,1154,232,0,0)",
                                                 "SpawnPlayerShot(2,1170,234,0,0)"}));
    CollectPowerUp(6);
    CollectPowerUp(6);
    CollectPowerUp(1); // pod level 2: hypershots of level 1
    EXPECT_EQ(press(), (std::vector<std::string>{"SpawnPlayerShot(21,1160,228,2,3)", "SpawnPlayerShot(22,1160,232,2,3)",
                                                 "SpawnPlayerShot(21,1162,228,2,4)", "SpawnPlayerShot(22,1162,232,2,4)",
                                                 "SpawnPlayerShot(21,1164,228,2,5)", "SpawnPlayerShot(22,1164,232,2,5)",
                                                 "SpawnPlayerShot(2,1170,234,1,0)"}));
    // 7: bombs at the level reached, three pairs.
    CollectPowerUp(7);
    EXPECT_EQ(Ship.secondaryLevel, 3);
    EXPECT_EQ(Count(press(), "SpawnPlayerShot(2"), 7); // a hypershot and six bombs
    // 2 and 3: the trail weapons fire their salvo at the end of the step,
    // beside the normal shot.
    CollectPowerUp(2);
    EXPECT_EQ(Ship.podLevel, 3);
    std::vector<std::string> bounce = press();
    EXPECT_EQ(bounce.front(), "SpawnPlayerShot(1,1170,250,0,0)");
    EXPECT_EQ(bounce.back(), "FireTrailWeapon(bounce)");
    EXPECT_EQ(Ship.bounceLock, 44);
    CollectPowerUp(3);
    EXPECT_EQ(press().back(), "FireTrailWeapon(xray)");
    // A full charge with the X-ray still gives the plain beam.
    trace_.clear();
    Steps(61, ButtonA);
    Step(0);
    EXPECT_EQ(Count(trace_, "SpawnPlayerShot(3,"), 1);
}

TEST_F(PlayerTest, TheEngineReachesTheScoreAndTheHitThroughTheModuleTable)
{
    StartAt(1000);
    Modules.addScore(15000, true);
    EXPECT_EQ(Score(), 15000);
    EXPECT_EQ(Ship.lives, 4); // the 10,000 threshold
    EXPECT_TRUE(Modules.hitPlayer());
    EXPECT_EQ(Ship.dyingCounter, 1);
    EXPECT_FALSE(Modules.hitPlayer());
    Modules.addScore(100, true); // nothing while dying
    EXPECT_EQ(Score(), 15000);
}
