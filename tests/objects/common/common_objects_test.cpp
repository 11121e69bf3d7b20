// The common objects in the headless world.
#include "object_world.h"

#include <cstring>

#include "beams/beam_tweak.h"
#include "beams/enemy_beams.h"
#include "common/common_objects.h"
#include "common/common_tweak.h"
#include "levelrun/game_tweak.h"
#include "objects/work_area.h"
#include "levelrun/state_hash.h"
#include "objects/callback_ids.h"
#include "objects/object_type_ids.h"

using world::ObjectWorld;

namespace {


// Each test spawns objects into the world the base class prepares, drives them with Step() or by
// calling their callbacks, then reads back the object fields, the counts per type and the recorded
// calls in trace_ and rec_. Positions are stored as pixels times 512, so the tests shift by 9 to
// get pixels.
class CommonTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        BankFor(ObjType::Bonuskiste, {{"bonuskiste", 8, 40, 40}});
        BankFor(ObjType::Laser_Aufladung, {{"aufladung", 8, 40, 40}, {"laseroutput", 8, 24, 24}});
        BankFor(ObjType::Boss1_Laserbeam, {{"laserbeam", 8, 200, 24}, {"hominglaser", 8, 100, 24}});
        BankFor(ObjType::Roehre, {{"roehre", 30, 40, 40}});
    }
    // Compares whole strings, so an entry that carries arguments, such as "PlayExploSfx(324,256)",
    // is not counted under its bare name. For those the tests use Traced(), which matches the
    // start of an entry.
    static int Count(const std::vector<std::string>& v, const std::string& s)
    {
        int n = 0;
        for (const std::string& e : v) {
            n += e == s ? 1 : 0;
        }
        return n;
    }
};

TEST_F(CommonTest, ClosedCarrierOpensOnAnyHitAndScoresTwice)
{
    GameObject* c = Spawn(ObjType::Powerupper, 300, 200, 0, 4);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->hittable, 1);
    EXPECT_EQ(c->box.h, 48 - 40);
    Drawable hitter;
    // The hit goes straight through the type table, so no shot or collision is needed. It turns
    // the same object into the open item instead of spawning a second one, which is why c stays
    // valid for the checks below.
    EXPECT_FALSE(ObjectTypeTable[ObjType::Powerupper].hit(*c, hitter, 1));
    EXPECT_EQ(c->hittable, 0);
    EXPECT_EQ(c->bankSlot, 1);
    EXPECT_EQ(c->frameOffset, 4 + 14);
    // Moved by ((61 - 48) / 2, (45 - 48) / 2) = (6, -1) px.
    EXPECT_EQ(c->x >> 9, 306);
    EXPECT_EQ(c->y >> 9, 199);
    EXPECT_EQ(CountType(ObjType::Little_exploder), 1);
    EXPECT_EQ(Count(trace_, "AddScore"), 1);
    // 324 is the closed carrier's left edge plus half its width, 300 + 48 / 2, so the sound's
    // place is taken before the object moves to 306.
    EXPECT_EQ(Traced("PlayExploSfx"), std::vector<std::string>{"PlayExploSfx(324,256)"});
    // Collected when it touches (19, 19, 28, 21) of the ship.
    PlaceShip((c->x >> 9) - 19, (c->y >> 9) - 19);
    Step();
    EXPECT_EQ(CountType(ObjType::Powerupper), 0);
    EXPECT_EQ(Count(trace_, "CollectPowerUp"), 1);
    // A running total: one score from the opening above and one from the collection.
    EXPECT_EQ(Count(trace_, "AddScore"), 2);
}

TEST_F(CommonTest, ItemsSixAndSevenKeepSwitching)
{
    // Must be set before the steps, as it decides when the item changes: here in steps 10 and 20.
    PowerupperTweak.flip_time = 10;
    GameObject* p = Spawn(ObjType::Powerupper, 300, 200, 6); // shown as 7
    EXPECT_EQ(WorkB<PowerupperWork>(*p).item, 7);
    std::string frames;
    // At rest the frame is 14 + item, so 21 for item 7 and 20 for item 6. Between rests each
    // turning frame lasts two steps. Item 7 turns down through 28, 27, 26 and item 6 turns up
    // through 26, 27, 28, so the two halves of the string mirror each other.
    for (int i = 0; i < 22; ++i) {
        Step();
        frames += std::to_string(p->frameOffset) + " ";
    }
    // Steps 4..9 turn the frame (28 - k for item 7), step 10 switches to item 6 (frame 20).
    EXPECT_EQ(frames, "21 21 21 28 28 27 27 26 26 20 20 20 20 26 26 27 27 28 28 21 21 21 ");
}

TEST_F(CommonTest, StarCollectedOnlyWhenVisible)
{
    GameObject* s = Spawn(ObjType::Star, 300, 200);
    GameObject* marker = Spawn(ObjType::Star, 300, 240, 1);
    EXPECT_EQ(marker->colourA, 0u);
    // The ship overlaps the star at y = 200; the marker 40 px lower must outlive this step, which
    // the check on FirstOfType confirms.
    PlaceShip(300, 205);
    Step();
    EXPECT_EQ(CountType(ObjType::Star), 1);
    EXPECT_EQ(FirstOfType(ObjType::Star), marker);
    EXPECT_EQ(Count(trace_, "PlayCheckpointSfx"), 1);
    EXPECT_EQ(Ship.starBonus, 300); // the stand-in keeps the star's x
    PlaceShip(300, 240);
    Step();
    EXPECT_EQ(CountType(ObjType::Star), 1); // a marker is never collected
    (void)s;
}

TEST_F(CommonTest, ExplosionHurtsOnlyDuringItsFirstFrames)
{
    ExplosionTweak.anim_speed = 512; // one frame per step
    GameObject* e = Spawn(ObjType::Explosion, 300, 200);
    PlaceShip(310, 210);
    std::vector<int> hitsAt;
    // The ship stays on the blast for the whole loop, so the hits end because of the frame reached
    // and not because contact is lost. The limit of 20 stops a blast that would not end by itself.
    for (int step = 0; step < 20 && CountType(ObjType::Explosion); ++step) {
        const int before = rec_.hitPlayerCalls;
        Step();
        if (rec_.hitPlayerCalls > before) {
            // Reads the frame after the step has advanced it, so the first hit is listed as 1. The
            // object still exists here, as the last hit comes at frame 7, before it is removed.
            hitsAt.push_back(e->frameOffset);
        }
    }
    EXPECT_EQ(hitsAt, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(CountType(ObjType::Explosion), 0);
}

TEST_F(CommonTest, CrateOfStarsReleasesExactlyOneStar)
{
    // Content 12 gives a single star even though the second parameter is 5.
    GameObject* k = Spawn(ObjType::Bonuskiste, 300, 200, 12, 5);
    Drawable hitter;
    ObjectTypeTable[ObjType::Bonuskiste].hit(*k, hitter, 1);
    EXPECT_EQ(CountType(ObjType::Star), 1);
    EXPECT_EQ(CountType(ObjType::Bonuskiste), 0);
    // The sound is placed at the crate's centre, 300 + 40 / 2 = 320. The blast below starts 38 px
    // left of and above the centre (320, 220), at (282, 182).
    EXPECT_EQ(rec_.sounds, std::vector<std::string>{"Sfx(26,320,255)"});
    EXPECT_EQ(Traced("SpawnBlast"), std::vector<std::string>{"SpawnBlast(282,182,3,0)"});
}

TEST_F(CommonTest, CratePowerUpsByContentAndAmount)
{
    // The table starts at content 1, so content 3 reads entry 2. With that entry at 2 and the
    // crate's second parameter at 2, four power-ups come out.
    GameTweak.default_nun_powerups[2] = 2; // content 3
    GameObject* k = Spawn(ObjType::Bonuskiste, 300, 200, 3, 2);
    Drawable hitter;
    ObjectTypeTable[ObjType::Bonuskiste].hit(*k, hitter, 1);
    EXPECT_EQ(CountType(ObjType::Powerupper), 4);
}

TEST_F(CommonTest, CrateContentAboveTwelveIsFatal)
{
    // Spawning with content 13 goes through; the value is rejected when the crate is hit and its
    // content is chosen.
    GameObject* k = Spawn(ObjType::Bonuskiste, 300, 200, 13);
    Drawable hitter;
    EXPECT_FATAL(ObjectTypeTable[ObjType::Bonuskiste].hit(*k, hitter, 1), 21, 0);
}

TEST_F(CommonTest, ChargeUpOfKindNineOnlyGathers)
{
    GameObject* c = Spawn(ObjType::Laser_Aufladung, 300, 200, 9, 64);
    int maxParticles = 0;
    for (int i = 0; i < 200 && CountType(ObjType::Laser_Aufladung); ++i) {
        Step();
        // Keeps the peak, because particles come and go and may all have left by the time the
        // charge-up ends.
        maxParticles = std::max(maxParticles, CountType(ObjType::Laser_Aufladungst));
    }
    EXPECT_GT(maxParticles, 0);
    EXPECT_EQ(CountType(ObjType::Laser_Aufladung), 0);
    EXPECT_EQ(CountType(ObjType::Laser_Output), 0);
    EXPECT_TRUE(rec_.sounds.empty());
    (void)c;
}

TEST_F(CommonTest, ChargeUpOfKindZeroFiresTheBeamAndFourEmitters)
{
    GameObject* c = Spawn(ObjType::Laser_Aufladung, 300, 200, 0, 128);
    // Changed after the spawn, so the beam's layer of 6 shows that it is taken from the
    // charge-up's current layer plus one when it fires.
    c->depthLayer = 5;
    int firedAt = -1;
    // Forty steps have to cover auflad_time_to_laser. With a longer tuned time firedAt would stay
    // -1 and the comparison below would fail.
    for (int i = 1; i <= 40 && firedAt < 0; ++i) {
        Step();
        if (CountType(ObjType::Boss1_Laserbeam)) {
            firedAt = i;
        }
    }
    EXPECT_EQ(firedAt, Boss1LaserbeamTweak.auflad_time_to_laser);
    GameObject* beam = FirstOfType(ObjType::Boss1_Laserbeam);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->p1, 128);
    EXPECT_EQ(beam->depthLayer, 6);
    EXPECT_EQ(CountType(ObjType::Laser_Output), 4);
    // ceil(204 x 512 / 4096) = 26 steps of emission (one already spent in the same pass).
    GameObject* e = FirstOfType(ObjType::Laser_Output);
    EXPECT_EQ(e->p3, 0);
    // 204 x 512 / 4096 is 25.5, rounded up to 26. Both values pass, so the test does not depend on
    // whether the emitter already ran in the step that created it.
    EXPECT_GE(e->p1, 25);
    EXPECT_LE(e->p1, 26);
    EXPECT_EQ(Count(rec_.sounds, world::Format("Sfx(35,%d,255)", c->x >> 9)), 1);
}

TEST_F(CommonTest, ChargeUpSpawnsAlongItsCurve)
{
    // r(age) = ((t x t / 512) x 100) / 64 with t = age x 512 / 30: 0, 3, 7, 14,
    // 21, 31, 42, 56, 70, 87, 106, 126: the sum passes 512 at age 12.
    GameObject* c = Spawn(ObjType::Laser_Aufladung, 300, 200, 0, 0);
    // The eleven terms up to 106 add up to 437, still below 512. The twelfth adds 126 and makes
    // 563, so the first particle appears in exactly the next step.
    Step(11);
    EXPECT_EQ(ChargeParticleCount(*c), 0);
    Step();
    EXPECT_EQ(ChargeParticleCount(*c), 1);
    GameObject* p = ChargeUpParticle(*c, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Resolve(p->owner), c);
    EXPECT_EQ(p->p1, 0);
}

TEST_F(CommonTest, ParticleOfAGoneChargeUpLeavesQuietly)
{
    GameObject* c = Spawn(ObjType::Laser_Aufladung, 300, 200, 0, 0);
    for (int i = 0; i < 30 && ChargeParticleCount(*c) == 0; ++i) {
        Step();
    }
    ASSERT_GT(ChargeParticleCount(*c), 0);
    GameObject* p = ChargeUpParticle(*c, 0);
    ASSERT_NE(p, nullptr);
    // Removing the charge-up leaves its particle in the world, still holding a reference to the
    // old owner.
    RemoveObject(*c);
    // The slot is reused by an unrelated object; the particle's owner reads as none.
    GameObject* other = Spawn(ObjType::Star, 10, 10);
    // The rest of the test depends on this: the star now sits at the old owner's address, so a
    // plain pointer would name the wrong object. Resolve() must still tell the two apart.
    EXPECT_EQ(other, c);
    EXPECT_EQ(Resolve(p->owner), nullptr);
    // Detaching with the owner gone must not write to the star that took its slot.
    DetachFromOwner(*p);
    EXPECT_EQ(other->type, ObjType::Star);
    for (int i = 0; i < 100; ++i) {
        Step();
    }
    EXPECT_EQ(CountType(ObjType::Laser_Aufladungst), 0);
}

TEST_F(CommonTest, MoveWithAttachedCarriesTheParticles)
{
    GameObject* c = Spawn(ObjType::Laser_Aufladung, 300, 200, 0, 0);
    for (int i = 0; i < 30 && ChargeParticleCount(*c) == 0; ++i) {
        Step();
    }
    ASSERT_GT(ChargeParticleCount(*c), 0);
    GameObject* p = ChargeUpParticle(*c, 0);
    // Taken before the move, since both objects are compared with their own starting points. The
    // offsets passed to MoveWithAttached are pixels, hence the 7 * 512.
    const int32_t px = p->x, cx = c->x;
    MoveWithAttached(*c, 7, -3);
    EXPECT_EQ(c->x, cx + 7 * 512);
    EXPECT_EQ(p->x, px + 7 * 512);
}

TEST_F(CommonTest, TubesCountAndScrollOff)
{
    GameObject* a = Spawn(ObjType::Roehre, 300, 200, 1, 3);
    GameObject* b = Spawn(ObjType::Roehre, 400, 200, 0, 0);
    // Numbers follow the order of spawning, from 0, and do not depend on the segment or the
    // position.
    EXPECT_EQ(WorkB<RoehreWork>(*a).tubeNumber, 0);
    EXPECT_EQ(WorkB<RoehreWork>(*b).tubeNumber, 1);
    EXPECT_EQ(a->frameOffset, 5);   // segment 1 of 5 frames per half (level 1)
    EXPECT_EQ(a->depthLayer, 4);
    Roehre_RequestBlinks(*a, 1);
    RoehreTweak.anim_speed[0] = 512;
    std::string frames;
    // The half has frames 0 to 4, so one blink climbs four steps and falls four, reaching 0 in
    // step 8. The two further zeros show that a single requested blink does not repeat.
    for (int i = 0; i < 10; ++i) {
        Step();
        frames += std::to_string(a->frameOffset - 5);
    }
    EXPECT_EQ(frames, "1234321000"); // one cycle of 8 steps
    // The first tube covers x = 300 to 339 and is now left of the view; the one at 400 stays.
    ActiveLevel.scrollX = 341;
    Step();
    EXPECT_EQ(CountType(ObjType::Roehre), 1);
}

TEST_F(CommonTest, AFlyerFindsItsTubeAndMakesItBlink)
{
    MakeStandIn(ObjType::Flyer); // only its position is used
    BankFor(ObjType::Flyer, {{"flyer", 4, 16, 16}});
    // Takes number 0 and lies outside the flyer's window, so the search has to pass over it to
    // return 1.
    Spawn(ObjType::Roehre, 500, 200);
    GameObject* near = Spawn(ObjType::Roehre, 340, 240, 0, 0);
    GameObject* flyer = Spawn(ObjType::Flyer, 300, 200);
    const uint8_t id = FindTubeNear(*flyer, 100, 100); // (300..399, 200..299)
    EXPECT_EQ(id, 1);
    // A window of 30 ends at x = 329, short of the tube at 340; 0xFF means that no tube was found.
    EXPECT_EQ(FindTubeNear(*flyer, 30, 30), 0xFF);
    EXPECT_TRUE(BlinkTube(id, 2));
    EXPECT_FALSE(BlinkTube(7, 2));
    // BlinkTube just stores the request. The tube takes it over into blinksLeft in its own step
    // and clears it, as the checks after Step() show.
    EXPECT_EQ(WorkB<RoehreWork>(*near).blinkRequest, 2);
    Step();
    EXPECT_EQ(WorkB<RoehreWork>(*near).blinksLeft, 2);
    EXPECT_EQ(WorkB<RoehreWork>(*near).blinkRequest, 0);
}

TEST_F(CommonTest, BasementIsSolidAndScrollsOff)
{
    BankFor(ObjType::L1_Basement, {{"tiles", 30, 40, 40}});
    // Tested before the spawn to prove that the solid area comes from the object and not from the
    // map.
    EXPECT_FALSE(ColMapTestRect(ActiveLevel, 300, 300, 40, 40));
    GameObject* b = Spawn(ObjType::L1_Basement, 300, 300, 7);
    EXPECT_EQ(b->frameOffset, 7);
    EXPECT_EQ(b->hittable, 0);
    EXPECT_EQ(b->depthLayer, 4);
    EXPECT_TRUE(ColMapTestRect(ActiveLevel, 300, 300, 1, 1));
    // The last 4 px of the 40 px block, 336 to 339 on both axes. The next check starts at 340, the
    // first free column.
    EXPECT_TRUE(ColMapTestRect(ActiveLevel, 336, 336, 4, 4));
    EXPECT_FALSE(ColMapTestRect(ActiveLevel, 340, 300, 4, 4));
    ActiveLevel.scrollX = 339;
    Step();
    EXPECT_EQ(CountType(ObjType::L1_Basement), 1); // its last column is still in view
    ActiveLevel.scrollX = 340;
    Step();
    EXPECT_EQ(CountType(ObjType::L1_Basement), 0);
}

TEST_F(CommonTest, OpeningWithoutTheOpenAnimationIsFatal)
{
    GameObject* c = Spawn(ObjType::Powerupper, 300, 200, 0, 4);
    // Slot 1 without its "powerupper" animation (renamed in the loaded bank).
    std::strcpy(SpriteBanks[1].animations[1].name, "powerupX");
    Drawable hitter;
    EXPECT_FATAL(ObjectTypeTable[ObjType::Powerupper].hit(*c, hitter, 1), 19, 0);
}

TEST_F(CommonTest, BeamOnABadBankSlotIsFatal)
{
    GameObject* b = Spawn(ObjType::Boss1_Laserbeam, 300, 200, 0, 0);
    const uint8_t slot = b->bankSlot;
    b->bankSlot = 34;
    EXPECT_FATAL(LaserBeam_Init(*b), 21, 0);
    EXPECT_FATAL(LaserBeam_DrawA(*b), 21, 0);
    b->bankSlot = slot; // back in its draw list's slot
}

TEST_F(CommonTest, LittleExploderDrawsTheCentreBlastAndItsRing)
{
    GameObject* host = Spawn(ObjType::Star, 300, 200);
    SpawnLittleExploder(*host, 25);
    // The three blasts come from the spawn call itself, before any step has run; the object it
    // leaves behind is gone one step later.
    EXPECT_EQ(Traced("SpawnBlast").size(), 3u);
    EXPECT_EQ(Traced("SpawnBlast")[0], "SpawnBlast(274,174,5,0)");
    Step();
    EXPECT_EQ(CountType(ObjType::Little_exploder), 0);
}

TEST_F(CommonTest, WorldHashesWithRegisteredCallbacksOnly)
{
    Spawn(ObjType::Powerupper, 300, 200, 9);
    Spawn(ObjType::Laser_Aufladung, 300, 200, 0, 0);
    Spawn(ObjType::Bonuskiste, 300, 200, 1, 1);
    Spawn(ObjType::Roehre, 300, 200);
    // Reset after the spawns, so the count covers just the stepping and hashing below. Forty steps
    // also bring in the charge-up's particles, the first in step 12, so their callbacks are hashed
    // too.
    ResetUnregisteredCallbackCount();
    for (int i = 0; i < 40; ++i) {
        Step();
        (void)EngineStateHash();
    }
    EXPECT_EQ(UnregisteredCallbackCount(), 0u);
}

} // namespace
