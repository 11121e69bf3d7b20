/*
 * Tests the object pool: creating, linking, updating, hitting and removing objects. Objects live
 * in a fixed array of slots and are chained in a list whose order is separate from the slot
 * numbers; the update pass walks that list. Most checks compare g_updated, the slots in the order
 * their updates ran, or ListSlots, the slots in list order. Many handlers here create or remove
 * objects during the pass, to pin down which ones still run in it.
 */
#include <cstdio>
#include "objects/object_type_ids.h"
#include <string>
#include <vector>

#include "Parser.h"

#include "draw/draw_lists.h"
#include "level/level.h"
#include "spine_fixture.h"

namespace {

std::vector<int> g_updated; // slots in update order

void LogUpdate(GameObject& o) { g_updated.push_back(SlotOf(o)); }

// Gives Glada, Boga and Bullet an update that only logs the slot. Tests that need other behaviour
// register their own handler for Boga before spawning it.
class ObjectPoolTest : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        // The log is a global and would otherwise carry entries over from the test before.
        g_updated.clear();
        // Glada (14) and Boga (15) stand in for any enemy; Bullet (1) is kind 11.
        RegisterTypeHandlers(ObjType::Glada, nullptr, LogUpdate, nullptr, nullptr);
        RegisterTypeHandlers(ObjType::Boga, nullptr, LogUpdate, nullptr, nullptr);
        RegisterTypeHandlers(ObjType::Bullet, nullptr, LogUpdate, nullptr, nullptr);
    }
};

TEST_F(ObjectPoolTest, LowestFreeSlotIsReusedAndAppended)
{
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(Spawn(ObjType::Glada), nullptr);
    }
    // Slot 2 becomes the lowest free one and is taken by the next spawn, but the new object is
    // linked at the tail, so it comes last in the list: 0, 1, 3, 4, 2.
    RemoveObject(Objects.records[2]);
    GameObject* o = Spawn(ObjType::Glada);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(SlotOf(*o), 2);
    EXPECT_EQ(Objects.tail, o);
    EXPECT_EQ(ListSlots(), (std::vector<int>{0, 1, 3, 4, 2}));
    EXPECT_EQ(Objects.count, 5u);
}

// A full pool is not fatal: the spawn returns null and changes neither the object count nor
// BulletCount, so callers have to check the result.
TEST_F(ObjectPoolTest, FullPoolCreatesNothing)
{
    for (int i = 0; i < kObjectPoolSize; ++i) {
        ASSERT_NE(Spawn(ObjType::Bullet), nullptr);
    }
    EXPECT_EQ(BulletCount, 512);
    EXPECT_EQ(Spawn(ObjType::Bullet), nullptr);
    EXPECT_EQ(BulletCount, 512);
    EXPECT_EQ(Objects.count, 512u);
    GameObject* first = Objects.head;
    EXPECT_EQ(SpawnLittleExploder(*first, 1), nullptr);
}

TEST_F(ObjectPoolTest, InitObjectFillsTheRecord)
{
    LoadBankFor(95); // Dimant: byte 0 of work area A takes p4
    SpawnRecord r;
    r.type = ObjType::Dimant;
    r.p1 = 1;
    r.p2 = 2;
    r.p3 = 3;
    r.p4 = 44;
    // The two centring bits make the given position the middle of the object, and the third bit is
    // what makes the owner field count.
    r.flags = kSpawnCentreX | kSpawnCentreY | kSpawnOwnerGiven;
    GameObject* owner = Spawn(ObjType::Glada);
    r.owner = owner;
    GameObject* o = SpawnObject(Objects.tail, 100, 50, r);
    ASSERT_NE(o, nullptr);
    // The frame is 16 px wide, so centring subtracts 8 px before the change to fixed point.
    EXPECT_EQ(o->x, (100 - 8) << 9);
    EXPECT_EQ(o->y, (50 - 8) << 9);
    EXPECT_EQ(o->workA[0], 44);
    EXPECT_EQ(o->owner, owner);
    EXPECT_EQ(o->p1, 1);
    EXPECT_EQ(o->p3, 3);
    EXPECT_EQ(o->hittable, 1); // kind 5
    EXPECT_EQ(o->colourA, 0xFFFFFFFFu);
    EXPECT_EQ(o->depthLayer, 5);
    EXPECT_EQ(o->obstacleIndex, kNotListed);
    EXPECT_EQ(o->spawnStamp, kNoStamp);
    for (uint16_t p : o->parts) {
        EXPECT_EQ(p, kNoPart);
    }
    EXPECT_EQ(o->drawA, &DefaultDrawA);
    // Without flag bit 2 the owner is none; types other than 90, 95, 104 ignore p4.
    r.flags = 0;
    r.type = ObjType::Glada;
    GameObject* plain = SpawnObject(Objects.tail, 100, 50, r);
    EXPECT_EQ(plain->owner, nullptr);
    EXPECT_EQ(plain->workA[0], 0);
    EXPECT_EQ(plain->x, 100 << 9);
}

TEST_F(ObjectPoolTest, CentringRoundsHalvesDown)
{
    zarn_writers::SpbBank bank = spine_banks::FixtureBank(ObjectBankForLevel(14, 0));
    for (zarn_writers::SpbAnimation& a : bank.animations) {
        if (a.name == "glada") {
            // Gives Glada an odd size, 15 x 9 px, so that halving it leaves a remainder.
            a = {"glada", 3, 15, 9, 1, 2, 13, 7};
        }
    }
    const std::vector<uint8_t> bytes = zarn_writers::EncodeSpb(bank);
    LoadGraphicsBankFromMemory(20, ObjectBankForLevel(14, 0), 1, bytes.data(), bytes.size());
    GameObject* o = Spawn(ObjType::Glada, -10, 20, kSpawnCentreX | kSpawnCentreY);
    // Half of 15 is taken as 7 and half of 9 as 4, so x is -17 px and y 16 px. The expected value
    // multiplies by 512 since the pixel value is negative.
    EXPECT_EQ(o->x, (-10 - 7) * 512);
    EXPECT_EQ(o->y, (20 - 4) * 512);
    EXPECT_EQ(o->firstFrame, 3);
    EXPECT_EQ(o->width, 15);
    EXPECT_EQ(o->box.w, 13);
    EXPECT_EQ(o->bankSlot, 20);
}

// Each kind of bad request stops with its own code and detail: 9 with the type number, 21 for a
// flag value of 8, 18 with the id of the bank that isn't loaded, and 19 when the bank is there but
// lacks the type's animation.
TEST_F(ObjectPoolTest, BadSpawnsStop)
{
    LoadBankFor(14);
    SpawnRecord r;
    r.type = 206;
    EXPECT_FATAL(SpawnObject(Objects.tail, 0, 0, r), 9, 206);
    r.type = 255;
    EXPECT_FATAL(SpawnObject(Objects.tail, 0, 0, r), 9, 255);
    r.type = ObjType::Glada;
    r.flags = 8;
    EXPECT_FATAL(SpawnObject(Objects.tail, 0, 0, r), 21, 0);
    r.flags = 0;
    r.type = ObjType::Boga; // Boga's bank is loaded (same as Glada), so it works
    EXPECT_NE(SpawnObject(Objects.tail, 0, 0, r), nullptr);
    r.type = ObjType::Cannon; // Cannon: bank 145 is not loaded
    EXPECT_FATAL(SpawnObject(Objects.tail, 0, 0, r), 18, 145);
    zarn_writers::SpbBank other = spine_banks::FixtureBank(145); // loaded, but without the animation
    // Renaming the one animation left keeps bank 145 loaded while the lookup by name fails, which
    // separates code 19 from code 18.
    other.animations.resize(1);
    other.animations[0].name = "other";
    const std::vector<uint8_t> bytes = zarn_writers::EncodeSpb(other);
    LoadGraphicsBankFromMemory(30, 145, 1, bytes.data(), bytes.size());
    EXPECT_FATAL(SpawnObject(Objects.tail, 0, 0, r), 19, 0);
}

TEST_F(ObjectPoolTest, RemovingTwiceAndBulletUnderflowAreFatal)
{
    GameObject* o = Spawn(ObjType::Glada);
    RemoveObject(*o);
    EXPECT_FATAL(RemoveObject(*o), 21, 0);
    GameObject* b = Spawn(ObjType::Bullet);
    EXPECT_EQ(BulletCount, 1);
    // Puts the counter out of step with the one live bullet; removing it would take the count
    // below zero, which is fatal.
    BulletCount = 0;
    EXPECT_FATAL(RemoveObject(*b), 21, 0);
}

TEST_F(ObjectPoolTest, ObjectsCreatedInAPassRunFromTheNextPass)
{
    static GameObject* spawned;
    // The handler lambda captures nothing, so it reaches this variable as a static. A static keeps
    // its value between runs of the test and has to be reset by hand.
    spawned = nullptr;
    RegisterTypeHandlers(ObjType::Boga, nullptr, [](GameObject& o) {
        g_updated.push_back(SlotOf(o));
        if (!spawned) {
            SpawnRecord r;
            r.type = ObjType::Glada;
            // Linked behind slot 1, so the running pass still comes to it. The spawn stamp holds
            // it back until the next pass.
            spawned = SpawnObject(Objects.tail, 0, 0, r);
        }
    }, nullptr, nullptr);
    Spawn(ObjType::Boga); // slot 0
    Spawn(ObjType::Glada); // slot 1
    UpdateObjects(Objects);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(g_updated, (std::vector<int>{0, 1})); // the pass reached slot 2 but did not run it
    EXPECT_EQ(spawned->update, &LogUpdate);           // restored when reached
    g_updated.clear();
    UpdateObjects(Objects);
    EXPECT_EQ(g_updated, (std::vector<int>{0, 1, 2}));
}

// The pass takes an object's next link after its update has returned, so an
// object created by the last object of the list, or linked directly behind
// its creator, is reached in the same pass.
TEST_F(ObjectPoolTest, ThePassReachesObjectsLinkedBehindTheRunningOne)
{
    static GameObject* spawned;
    static bool behindSelf;
    static bool takeOver;
    RegisterTypeHandlers(ObjType::Boga, nullptr, [](GameObject& o) {
        g_updated.push_back(SlotOf(o));
        if (!spawned) {
            SpawnRecord r;
            r.type = ObjType::Glada;
            spawned = SpawnObject(behindSelf ? &o : Objects.tail, 0, 0, r);
            if (takeOver) {
                // A creator that puts its child straight into another state.
                spawned->update = [](GameObject& c) { g_updated.push_back(100 + SlotOf(c)); };
            }
        }
    }, nullptr, nullptr);
    // Each case lists the slots expected in the first pass. In the last one the creator is slot 0
    // and its follower slot 1, so the child gets slot 2, is linked between them and logs 102
    // before the follower logs 1.
    struct Case {
        bool creatorIsTail;
        bool behindSelf;
        bool takeOver;
        std::vector<int> firstPass;
    } cases[] = {
        {true, false, false, {0}},        // created at the tail by the tail
        {false, true, false, {0, 1}},     // linked between the creator and its follower
        {true, false, true, {0, 101}},    // the replaced update runs when the pass reaches it
        {false, true, true, {0, 102, 1}}, // the same directly behind the creator
    };
    for (const Case& c : cases) {
        // Empties the pool so that slot numbers start from 0 again in every case; the expected
        // lists depend on that.
        ResetObjects(Objects);
        ClearDrawLists();
        g_updated.clear();
        spawned = nullptr;
        behindSelf = c.behindSelf;
        takeOver = c.takeOver;
        Spawn(ObjType::Boga); // slot 0
        if (!c.creatorIsTail) {
            Spawn(ObjType::Glada); // slot 1
        }
        UpdateObjects(Objects);
        ASSERT_NE(spawned, nullptr);
        EXPECT_EQ(g_updated, c.firstPass) << c.creatorIsTail << c.behindSelf << c.takeOver;
        // A child that keeps its first update isn't in the log yet. Reaching it only puts
        // LogUpdate back and clears the stamp, so it will run in the next pass.
        if (!c.takeOver) {
            // Reached: the first update is handed back, not run.
            EXPECT_EQ(spawned->update, &LogUpdate) << c.creatorIsTail << c.behindSelf;
            EXPECT_EQ(spawned->spawnStamp, kNoStamp);
        }
    }
}

TEST_F(ObjectPoolTest, ObjectsCreatedBeforeThePassHaveNoStampAndRunInIt)
{
    GameObject* outside = Spawn(ObjType::Glada);
    EXPECT_EQ(outside->update, &LogUpdate); // no stamp
    static GameObject* fromPreUpdate;
    fromPreUpdate = nullptr;
    SetPreUpdateHandler(*outside, [](GameObject&) {
        // The handler runs again on later passes, so the pointer guards against a second spawn.
        if (!fromPreUpdate) {
            SpawnRecord r;
            r.type = ObjType::Glada;
            fromPreUpdate = SpawnObject(Objects.tail, 0, 0, r);
        }
    });
    UpdateObjects(Objects);
    // The pre-update handler runs before the pass: its object has no stamp and
    // runs in this very pass.
    EXPECT_EQ(g_updated, (std::vector<int>{0, 1}));
}

// The pass must find its way on when the running object unlinks itself or its successor. Slot 1 is
// refilled by a Glada at the tail, which the pass reaches after slot 5 but doesn't run, so 1
// appears once in the log and last in the list.
TEST_F(ObjectPoolTest, RemovalDuringThePassNeverSkipsOrEnds)
{
    // Slot 1 removes itself and then spawns, which takes its slot again and
    // appends it; slot 2 removes its successor (slot 3). Slots 4 and 5 must
    // still be updated.
    static int phase;
    phase = 0;
    RegisterTypeHandlers(ObjType::Boga, nullptr, [](GameObject& o) {
        g_updated.push_back(SlotOf(o));
        if (SlotOf(o) == 1 && phase == 0) {
            phase = 1;
            RemoveObject(o);
            SpawnRecord r;
            r.type = ObjType::Glada;
            SpawnObject(Objects.tail, 0, 0, r);
        } else if (SlotOf(o) == 2) {
            // Takes out slot 3, the object the pass would have gone to next. The link therefore
            // has to be read after the update has returned, or the pass would step onto a removed
            // record.
            RemoveObject(*o.next);
        }
    }, nullptr, nullptr);
    Spawn(ObjType::Glada);
    Spawn(ObjType::Boga);
    Spawn(ObjType::Boga);
    Spawn(ObjType::Glada);
    Spawn(ObjType::Glada);
    Spawn(ObjType::Glada);
    UpdateObjects(Objects);
    EXPECT_EQ(g_updated, (std::vector<int>{0, 1, 2, 4, 5}));
    EXPECT_EQ(ListSlots(), (std::vector<int>{0, 2, 4, 5, 1}));
}

// Slot 0 removes slot 2, further down the list, and then itself. Slots 1 and 3 must both still
// run, so neither removal may cost the pass its place.
TEST_F(ObjectPoolTest, RemovingAnObjectFurtherOnIsSkippedOnlyItself)
{
    static GameObject* victim;
    RegisterTypeHandlers(ObjType::Boga, nullptr, [](GameObject& o) {
        g_updated.push_back(SlotOf(o));
        RemoveObject(*victim);
        RemoveObject(o);
    }, nullptr, nullptr);
    Spawn(ObjType::Boga);
    Spawn(ObjType::Glada);
    victim = Spawn(ObjType::Glada);
    Spawn(ObjType::Glada);
    UpdateObjects(Objects);
    EXPECT_EQ(g_updated, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(ListSlots(), (std::vector<int>{1, 3}));
}

TEST_F(ObjectPoolTest, RemoveWithFollowersTakesTheNextN)
{
    for (int i = 0; i < 5; ++i) {
        Spawn(ObjType::Glada);
    }
    // The count covers the followers only: slot 1 goes together with 2 and 3, three objects in
    // all, which leaves 0 and 4.
    RemoveObjectWithFollowers(Objects.records[1], 2);
    EXPECT_EQ(ListSlots(), (std::vector<int>{0, 4}));
    EXPECT_EQ(Objects.count, 2u);
    // Slot 4 is the tail and has no follower; the removal ends at the end of the list instead of
    // failing.
    RemoveObjectWithFollowers(Objects.records[4], 3); // fewer followers than asked
    EXPECT_EQ(ListSlots(), (std::vector<int>{0}));
}

// Inserting before b gives a, c, b, and inserting before a then gives d, a, c, b. Only the
// insertion before the first object moves the head, and the tail stays b.
TEST_F(ObjectPoolTest, SpawnBeforeLinksInFront)
{
    GameObject* a = Spawn(ObjType::Glada);
    GameObject* b = Spawn(ObjType::Glada);
    LoadBankFor(14);
    SpawnRecord r;
    r.type = ObjType::Glada;
    GameObject* c = SpawnObjectBefore(b, 0, 0, r);
    GameObject* d = SpawnObjectBefore(a, 0, 0, r);
    EXPECT_EQ(ListSlots(), (std::vector<int>{SlotOf(*d), SlotOf(*a), SlotOf(*c), SlotOf(*b)}));
    EXPECT_EQ(Objects.head, d);
    EXPECT_EQ(Objects.tail, b);
    EXPECT_EQ(b->previous, c);
}

// An object without an update must be passed over and not called. Two passes are run to show that
// both objects also survive being visited again.
TEST_F(ObjectPoolTest, UnregisteredAndUpdatelessTypesDoNothing)
{
    GameObject* w = Spawn(ObjType::Walker2); // Walker2: no update until its init installs one
    GameObject* s = Spawn(ObjType::Star);  // Star: nothing registered
    EXPECT_EQ(w->update, nullptr);
    UpdateObjects(Objects);
    UpdateObjects(Objects);
    EXPECT_EQ(w->type, 78);
    EXPECT_EQ(s->type, 3);
}

TEST_F(ObjectPoolTest, DefaultHitFlashesOrKills)
{
    GameObject* o = Spawn(ObjType::Glada);
    Drawable hitter;
    o->SetEnergy(10);
    // Kill scores are kept by slot and not in the record, so the entry is set after spawning, when
    // the slot is known.
    KillScores[SlotOf(*o)] = 500;
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    // A hit of 9 leaves 1 of 10 energy: the object flashes for 3, can still be hit, and earns no
    // score.
    EXPECT_TRUE(DefaultHit(*o, hitter, 9));
    EXPECT_EQ(o->Energy(), 1);
    EXPECT_EQ(o->FlashTimer(), 3);
    EXPECT_EQ(o->hittable, 1);
    EXPECT_EQ(trace, (std::vector<std::string>{"PlayEnemyHitSfx"}));
    EXPECT_EQ(GetScoreDigitsValue(Ship.score), 0);
    // The last point of energy starts the death counter and makes the object unhittable, so that
    // further hits can't score the kill again.
    EXPECT_TRUE(DefaultHit(*o, hitter, 1));
    EXPECT_EQ(o->Energy(), 0);
    EXPECT_EQ(o->hittable, 0);
    EXPECT_EQ(o->DeathCounter(), 1);
    EXPECT_EQ(GetScoreDigitsValue(Ship.score), 500);
}

// Energy is stored in three bytes with the highest first, and bit 23 is the sign. 0x7FFFFF is
// therefore the largest value, and 0x800000 reads back as -0x800000 with 0x80 in the first byte.
TEST_F(ObjectPoolTest, EnergyIsTwentyFourBitSigned)
{
    GameObject o;
    o.SetEnergy(-5);
    EXPECT_EQ(o.Energy(), -5);
    o.SetEnergy(0x7FFFFF);
    EXPECT_EQ(o.Energy(), 0x7FFFFF);
    o.SetEnergy(0x800000);
    EXPECT_EQ(o.Energy(), -0x800000);
    EXPECT_EQ(o.energyBytes[0], 0x80);
}

TEST_F(ObjectPoolTest, DefaultSoakScoresFillsTheMeterAndRemoves)
{
    GameObject* b = Spawn(ObjType::Bullet);
    b->SetEnergy(30000);
    KillScores[SlotOf(*b)] = 7;
    Ship.soakMeter = 100;
    // Called through the type table, so this covers the handler Bullet has when none is registered
    // for soaking. A type of 0 afterwards marks the record as removed, and the bullet count falls
    // with it.
    EXPECT_TRUE(ObjectTypeTable[ObjType::Bullet].soak(*b));
    EXPECT_EQ(b->type, 0);
    EXPECT_EQ(Ship.soakMeter, 20000); // capped at player.soak_max
    EXPECT_EQ(GetScoreDigitsValue(Ship.score), 7);
    EXPECT_EQ(BulletCount, 0);
}

// Stopping enemies skips the update handlers, the pre-update handlers and the pass counter, while
// sound timers, the boss music counter and the kamikaze repeat go on running.
TEST_F(ObjectPoolTest, StopEnemiesStillAgesTimersAndCounters)
{
    Spawn(ObjType::Glada);
    static int preRuns;
    preRuns = 0;
    SetPreUpdateHandler(*Objects.head, [](GameObject&) { ++preRuns; });
    DebugMenu.stopEnemies = true;
    LevelObjects.hitSfx[3].timer = 2;
    BossMusicRunning = 1;
    // One below the wrap point: a single update takes it to 7680, which starts again at 0.
    BossMusicFrames = 7679;
    // The timer runs out in this update: one repeat is played, the count drops from 2 to 1, and as
    // repeats remain the timer is loaded again.
    LevelObjects.kamikazeTimer = 1;
    LevelObjects.kamikazeCount = 2;
    const uint8_t pass = Objects.passCounter;
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    UpdateObjects(Objects);
    EXPECT_TRUE(g_updated.empty());
    EXPECT_EQ(preRuns, 0);
    EXPECT_EQ(Objects.passCounter, pass);
    EXPECT_EQ(LevelObjects.hitSfx[3].timer, 1);
    EXPECT_EQ(BossMusicFrames, 0); // wrapped at 7680
    EXPECT_EQ(LevelObjects.kamikazeCount, 1);
    EXPECT_EQ(LevelObjects.kamikazeTimer, 8); // reloaded from game.kamikaze_sfx_time
    EXPECT_EQ(trace, (std::vector<std::string>{"UpdateObjects", "PlaySfx"}));
}

TEST_F(ObjectPoolTest, KamikazeRepeatTimeComesFromTheGameGroup)
{
    const std::string text = "game {\r\n\tkamikaze_sfx_time = 5\r\n}\r\n";
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    // Writing left the file position at the end; without going back the parser would find nothing
    // to read.
    std::rewind(f);
    Parser parser;
    parser.Open(f, "tweak.txt");
    SetupTweakTokenizer(parser);
    ReadTweakBlock(parser, true, TweakFileRoot(TweakFileOfGroup("game")));
    parser.Close();
    std::fclose(f);
    // Checked before the update runs, so a failure to read the text isn't mistaken for a fault in
    // the repeat timer.
    ASSERT_EQ(GameTweak.kamikaze_sfx_time, 5);
    LevelObjects.kamikazeTimer = 1;
    LevelObjects.kamikazeCount = 2;
    UpdateObjects(Objects);
    EXPECT_EQ(LevelObjects.kamikazeCount, 1);
    EXPECT_EQ(LevelObjects.kamikazeTimer, 5);
}

TEST_F(ObjectPoolTest, KamikazeRepeatEndsAtZero)
{
    LevelObjects.kamikazeTimer = 1;
    LevelObjects.kamikazeCount = 1;
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    UpdateObjects(Objects);
    EXPECT_EQ(LevelObjects.kamikazeCount, 0);
    EXPECT_EQ(LevelObjects.kamikazeTimer, 0); // not reloaded: the count reached 0
    // With count and timer both at 0 a further update plays nothing, so the trace holds two
    // updates but only one PlaySfx.
    UpdateObjects(Objects);
    EXPECT_EQ(trace, (std::vector<std::string>{"UpdateObjects", "PlaySfx", "UpdateObjects"}));
}

// Fills the pool, the lists and several counters first, so that each check below would fail if the
// reset left its item out.
TEST_F(ObjectPoolTest, ResetObjectsClearsEverything)
{
    GameObject* o = Spawn(ObjType::Glada);
    AddToObstacleList(*o);
    AddToLookupListA(*o);
    SetPreUpdateHandler(*o, [](GameObject&) {});
    Spawn(ObjType::Bullet);
    LevelObjects.kamikazeCount = 3;
    BossSfxSlot = 2;
    ResetObjects(Objects);
    EXPECT_EQ(Objects.count, 0u);
    EXPECT_EQ(Objects.head, nullptr);
    // The pass counter and the boss sound slot go back to 255, not 0.
    EXPECT_EQ(Objects.passCounter, 255);
    EXPECT_EQ(BulletCount, 0);
    EXPECT_EQ(ObstacleList.count, 0u);
    EXPECT_EQ(LookupListA.count, 0u);
    EXPECT_EQ(PreUpdateList.count, 0);
    EXPECT_EQ(LevelObjects.kamikazeCount, 0);
    EXPECT_EQ(BossSfxSlot, 255);
    for (const GameObject& r : Objects.records) {
        EXPECT_EQ(r.type, 0);
    }
    // Getting slot 0 shows that the slots themselves were released, beyond the list being emptied.
    EXPECT_EQ(SlotOf(*Spawn(ObjType::Glada)), 0);
}

TEST_F(ObjectPoolTest, PartsAndBankSlotChecks)
{
    GameObject* o = Spawn(ObjType::Glada);
    GameObject* p = Spawn(ObjType::Glada);
    // Parts are stored as slot numbers and not as pointers. An entry never set holds kNoPart and
    // yields null, while index 8 lies past the end of the array and is fatal.
    o->parts[3] = static_cast<uint16_t>(SlotOf(*p));
    EXPECT_EQ(GetPartObject(*o, 3), p);
    EXPECT_EQ(GetPartObject(*o, 0), nullptr);
    EXPECT_FATAL(GetPartObject(*o, 8), 21, 0);
    SpriteBank& bank = GetObjectBank(*o);
    EXPECT_EQ(&bank, &SpriteBanks[o->bankSlot]);
    EXPECT_EQ(bank.bankId, ObjectTypeTable[ObjType::Glada].bank);
    // A slot number of 34 is out of range, and both the slot getter and the bank getter must stop
    // on it before it is used as an index.
    o->bankSlot = 34;
    EXPECT_FATAL(GetObjectBankSlot(*o), 21, 0);
    EXPECT_FATAL(GetObjectBank(*o), 21, 0);
}

TEST_F(ObjectPoolTest, LittleExploderIsCentredOnTheObject)
{
    LoadBankFor(13);
    GameObject* o = Spawn(ObjType::Glada, 200, 100); // 16 x 16
    GameObject* e = SpawnLittleExploder(*o, 4);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, 13);
    EXPECT_EQ(e->p1, 4);
    EXPECT_EQ(e->p2, 2);
    // The object's centre is 200 + 8 = 208, and the 16 px exploder is set back by half its own
    // size, so both corners coincide at 200.
    EXPECT_EQ(e->x, (208 - 8) << 9);
    EXPECT_EQ(e->y, (108 - 8) << 9);
    EXPECT_EQ(Objects.tail, e);
}

} // namespace

namespace {

// A blended object is entered in one blend list, any other in both the core and the sprite list of
// its bank slot. Removal must use the lists chosen at creation, or an entry would stay behind for
// a record that is no longer alive.
TEST_F(ObjectPoolTest, BlendedRecordsLeaveTheListTheyWentInto)
{
    ClearDrawLists();
    GameObject* crate = Spawn(ObjType::L3_Bonuskiste); // L3_Bonuskiste: blended
    EXPECT_EQ(BlendDrawLists[crate->bankSlot].count, 1);
    LoadBankFor(2);
    SpawnRecord r;
    r.type = ObjType::Powerupper; // Powerupper: blended only with p1 9..11
    r.p1 = 10;
    GameObject* glow = SpawnObject(Objects.tail, 0, 0, r);
    r.p1 = 8;
    GameObject* plain = SpawnObject(Objects.tail, 0, 0, r);
    // Crate and glow are each counted alone, so their banks must sit in different slots; the plain
    // object adds nothing to the blend list although it shares its type with the glow.
    EXPECT_EQ(BlendDrawLists[glow->bankSlot].count, 1);
    EXPECT_EQ(CoreDrawLists[plain->bankSlot].count, 1);
    EXPECT_EQ(SpriteDrawLists[plain->bankSlot].count, 1);
    glow->p1 = 3; // a handler changing p1 later does not change the list it leaves
    RemoveObject(*glow);
    RemoveObject(*crate);
    RemoveObject(*plain);
    EXPECT_EQ(BlendDrawLists[glow->bankSlot].count, 0);
    EXPECT_EQ(BlendDrawLists[crate->bankSlot].count, 0);
    EXPECT_EQ(CoreDrawLists[plain->bankSlot].count, 0);
    EXPECT_EQ(SpriteDrawLists[plain->bankSlot].count, 0);
}

} // namespace
