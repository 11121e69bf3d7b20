// The shot-versus-object pass: hits, piercing, misses, the weapon
// reactions, the pod, the guards, and the clustered pass against a plain
// all-pairs reference on random scenes.
#include <algorithm>
#include "objects/object_type_ids.h"

#include "collision/collision.h"
#include "collision/shot_pass.h"
#include "collision/weapons_tweak.h"
#include "levels_fixture.h"

namespace {

constexpr uint8_t kGlada = ObjType::Glada;        // kind 3
constexpr uint8_t kBully = ObjType::Bully;        // kind 5
constexpr uint8_t kSchmetta = ObjType::Schmetta;     // kind 3, scaled
constexpr uint8_t kBoss1Kugel = ObjType::Boss1_Kugel;  // kind 7
// Must stay clear of the slots that LoadBankFor hands out, which start at 11, or an object bank
// would share the slot with the shots' boxes.
constexpr int kShotSlot = 3;

// One call of the hit handler. The object is kept as its slot number because the random test
// compares hits from two separately built scenes, where slots match if the spawn order does.
struct HitLog {
    int slot;
    const Drawable* hitter;
    int32_t damage;
};
// Global because the hit handlers are plain functions without access to the test object. SetUp
// empties it; a test that runs several scenes has to clear it in between.
std::vector<HitLog> g_hits;

// Stands in for the types' own hit handlers: logs the hit, takes the damage off the energy and
// clears hittable at 0 or below, which makes the pass leave the object alone. ReferencePass
// applies the same energy rule, so the two must be changed together.
bool RecordHit(GameObject& o, Drawable& hitter, int32_t damage)
{
    g_hits.push_back({SlotOf(o), &hitter, damage});
    const int32_t e = o.Energy() - damage;
    o.SetEnergy(e);
    if (e <= 0) {
        o.hittable = 0;
    }
    return true;
}

class ShotPassTest : public LevelsTest {
protected:
    void SetUp() override
    {
        LevelsTest::SetUp();
        SetCallTraceSink(&calls_);
        g_hits.clear();
        for (uint8_t t : {kGlada, kBully, kSchmetta, kBoss1Kugel}) {
            RegisterTypeHandlers(t, nullptr, nullptr, RecordHit, nullptr);
            LoadBankFor(t);
        }
        // The shots' bank: frame 0 a 16 x 8 box.
        std::vector<spine_banks::FrameBoxes> boxes;
        // The 20 frames share one box, so a test can change a shot's frameOffset, as the explosion
        // test does with 7 and 8, without changing what the shot touches.
        for (int f = 0; f < 20; ++f) {
            boxes.push_back({f, {{0, 0, 16, 8}}});
        }
        spine_banks::SetSlotFrames(kShotSlot, 20, 16, boxes);
    }

    // A 32 x 32 object with one full hit box, at (x, y) px.
    GameObject* Enemy(uint8_t type, int32_t x, int32_t y, int32_t energy = 1000)
    {
        SpawnRecord r;
        r.type = type;
        // Objects are appended at the tail, and the pass starts from the newest, so the enemy
        // created last is hit first. Expected damage lists depend on this order.
        GameObject* o = SpawnObject(Objects.tail, x, y, r);
        EXPECT_NE(o, nullptr);
        o->width = 32;
        o->height = 32;
        // Pins the object to frame 0, whose hit box matches the 32 x 32 size set above, so tests
        // can work out contacts from the position alone.
        o->firstFrame = 0;
        o->frameOffset = 0;
        // The fixture banks' frame 0 is 32 x 32 with one full hit box.
        o->SetEnergy(energy);
        return o;
    }
    // Adds a shot at the end of the list with its strengths set directly, so that results do not
    // hang on weapon tuning. Strength is dealt by a hit that stops the shot, pierce by one that
    // passes through. The default colour has a top byte of 0xFF, which a shot needs in order to
    // hit.
    PlayerShot* Shot(uint8_t row, int32_t x, int32_t y, uint16_t strength = 100, uint16_t pierce = 30)
    {
        ShotSpawn spawn;
        spawn.row = row;
        PlayerShot* s = Modules.spawnPlayerShot(Shots.tail, x, y, spawn);
        // Spawning a shot writes to the call trace itself. Clearing here leaves just the pass's
        // reactions, but it also drops earlier entries, so read Calls() before adding another
        // shot.
        calls_.clear();
        s->row = row;
        s->strength = strength;
        s->passStrength = pierce;
        s->colourA = 0xFFFFFFFFu;
        s->bankSlot = kShotSlot;
        s->width = 16;
        s->height = 8;
        return s;
    }
    // The reactions the pass called, in order (the pass's own name left out).
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> v;
        for (const std::string& c : calls_) {
            if (c != "CollideShotsWithEnemies") {
                v.push_back(c);
            }
        }
        return v;
    }
    // Needed between cases in one test, above all after an exception: the pass was cut short and
    // its shots are still in the list, ready to trigger the same guard again.
    void ResetShots()
    {
        ResetPlayerRecords();
        calls_.clear();
    }
    CallTraceSink calls_;

    static std::vector<int32_t> Damages()
    {
        std::vector<int32_t> d;
        for (const HitLog& h : g_hits) {
            d.push_back(h.damage);
        }
        return d;
    }
};

TEST_F(ShotPassTest, ShotHitsAndIsRemoved)
{
    GameObject* o = Enemy(kGlada, 100, 100);
    // The shot covers x 90 to 105 and y 110 to 117, so it overlaps the left part of the object at
    // 100.
    PlayerShot* s = Shot(1, 90, 110, 77);
    CollideShotsWithEnemies();
    ASSERT_EQ(g_hits.size(), 1u);
    EXPECT_EQ(g_hits[0].slot, SlotOf(*o));
    EXPECT_EQ(g_hits[0].hitter, s);
    EXPECT_EQ(g_hits[0].damage, 77); // taken before the reaction clears the strength
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Schuss_HitEnemy", "KillShot"}));
    EXPECT_FALSE(s->row != 0);
}

TEST_F(ShotPassTest, MissingShotsAndFadingShotsHitNothing)
{
    Enemy(kGlada, 100, 100);
    Shot(1, 116, 132); // shares only the object's bottom edge
    Shot(1, 300, 100);
    PlayerShot* fading = Shot(1, 100, 100);
    // A top byte of 0xFE is one below full, so even the slightest fade keeps a shot from hitting.
    fading->colourA = 0xFEFFFFFFu;
    CollideShotsWithEnemies();
    EXPECT_TRUE(g_hits.empty());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ShotPassTest, ObjectsOffScreenOrNotHittableAreSkipped)
{
    Enemy(kGlada, 700, 100);
    GameObject* dead = Enemy(kGlada, 100, 100);
    dead->hittable = 0;
    Shot(1, 700, 100);
    Shot(1, 100, 100);
    CollideShotsWithEnemies();
    EXPECT_TRUE(g_hits.empty());
}

TEST_F(ShotPassTest, TwoShotsOnOneObject)
{
    Enemy(kGlada, 100, 100, 1000);
    Shot(1, 100, 100, 10);
    Shot(1, 104, 104, 20);
    CollideShotsWithEnemies();
    // The damages come in the order the shots were created. The object has energy to spare, so the
    // first hit does not end its turn.
    EXPECT_EQ(Damages(), (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Schuss_HitEnemy", "KillShot", "Schuss_HitEnemy", "KillShot"}));
}

TEST_F(ShotPassTest, DestroyedObjectIsNotTestedAgainstFurtherShotsOrThePod)
{
    // The first shot takes the energy from 50 to -10 and the handler clears hittable. The second
    // shot and the pod both lie on the object as well, so a missing check would show up as extra
    // damage of 20 or 5.
    GameObject* o = Enemy(kGlada, 100, 100, 50);
    Shot(1, 100, 100, 60);
    PlayerShot* second = Shot(1, 104, 104, 20);
    PodRecord.state = 2;
    PodRecord.contactStrength = 5;
    PodRecord.bankSlot = kShotSlot;
    PodRecord.x = 100 * 512;
    PodRecord.y = 100 * 512;
    PodRecord.width = 16;
    PodRecord.height = 8;
    CollideShotsWithEnemies();
    EXPECT_EQ(Damages(), (std::vector<int32_t>{60}));
    EXPECT_EQ(o->hittable, 0);
    EXPECT_TRUE(second->row != 0);
}

TEST_F(ShotPassTest, ThePodHitsWithItsStrengths)
{
    Enemy(kGlada, 100, 100);
    Pod& pod = PodRecord;
    pod.bankSlot = kShotSlot;
    pod.x = 110 * 512;
    pod.y = 110 * 512;
    pod.width = 16;
    pod.height = 8;
    pod.contactStrength = 5;
    pod.firedAwayStrength = 40;
    pod.state = 2;
    // State 2 deals contactStrength, state 1 firedAwayStrength, and state 0 nothing. The trace is
    // not cleared between the three passes, so it holds one AddPodSlice entry for each of the two
    // hits.
    CollideShotsWithEnemies();
    pod.state = 1;
    CollideShotsWithEnemies();
    pod.state = 0;
    CollideShotsWithEnemies();
    EXPECT_EQ(Damages(), (std::vector<int32_t>{5, 40}));
    EXPECT_EQ(g_hits[0].hitter, &pod);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"AddPodSlice(-1)", "AddPodSlice(-1)"}));
}

TEST_F(ShotPassTest, BounceHeadStopsOnABossPartAndPiercesAnEnemy)
{
    Enemy(kBoss1Kugel, 100, 100);
    PlayerShot* head = Shot(7, 100, 100, 100, 30);
    CollideShotsWithEnemies();
    // The head deals its pierce value of 30, not its strength of 100, even where it stops.
    // Stopping means colour 0 and the end update; the row stays set, so the shot is still in use
    // afterwards.
    EXPECT_EQ(Damages(), (std::vector<int32_t>{30}));
    EXPECT_EQ(head->colourA, 0u);
    EXPECT_EQ(head->update, Modules.bounceUpdateEnd.fn);
    EXPECT_TRUE(head->row != 0);

    // The stopped head stays in the shot list here. It cannot add hits in the next passes, because
    // its colour is 0.
    ResetObjects(Objects);
    g_hits.clear();
    Enemy(kGlada, 300, 100);
    PlayerShot* pass = Shot(7, 300, 100, 100, 30);
    CollideShotsWithEnemies();
    CollideShotsWithEnemies();
    EXPECT_EQ(Damages(), (std::vector<int32_t>{30, 30}));
    EXPECT_EQ(pass->colourA, 0xFFFFFFFFu);
    EXPECT_TRUE(pass->row != 0);
}

TEST_F(ShotPassTest, XrayStopsOnBossKindsOnlyForItsHeadRows)
{
    Enemy(kBoss1Kugel, 100, 100);
    PlayerShot* tail = Shot(15, 100, 100, 100, 12); // not a head row: passes
    PlayerShot* head = Shot(14, 100, 100, 100, 12);
    CollideShotsWithEnemies();
    // Both rows deal their pierce value to the boss part. The difference is what follows: row 14
    // is switched to its end update, while row 15 keeps its colour.
    EXPECT_EQ(Damages(), (std::vector<int32_t>{12, 12}));
    EXPECT_NE(tail->colourA, 0u);
    EXPECT_EQ(head->update, Modules.xrayUpdateEnd.fn);
}

TEST_F(ShotPassTest, RocketDealsItsLevelStrengthAndLeavesAnExplosion)
{
    WeaponsTweak.rocket_strength = {20, 33, 44};
    Enemy(kGlada, 100, 100);
    PlayerShot* rocket = Shot(21, 100, 100);
    // p1 counts levels from 0, so 1 selects 33 from the table, and the shot's own strength of 100
    // is ignored. The explosion row is spawned with the same 33.
    rocket->p1 = 1; // level 2; p2 is where the rocket left the ship
    rocket->p2 = 2;
    CollideShotsWithEnemies();
    EXPECT_EQ(Damages(), (std::vector<int32_t>{33}));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SpawnPlayerShot(25,84,71,33)", "KillShot"}));
    EXPECT_FALSE(rocket->row != 0);
}

TEST_F(ShotPassTest, BombLeavesTheOtherExplosionRow)
{
    WeaponsTweak.bomb_strength = {7, 8, 9};
    Enemy(kGlada, 100, 100);
    Shot(24, 100, 100)->p1 = 2;
    CollideShotsWithEnemies();
    // Level index 2 selects 9. The explosion takes that strength too, but appears in row 26 and at
    // another offset from the shot than the rocket's.
    EXPECT_EQ(Damages(), (std::vector<int32_t>{9}));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SpawnPlayerShot(26,75,78,9)", "KillShot"}));
}

TEST_F(ShotPassTest, ExplosionHurtsUntilItsHitTime)
{
    WeaponsTweak.explosion_hit_time = 8;
    Enemy(kGlada, 100, 100);
    PlayerShot* e = Shot(25, 100, 100, 0, 15);
    // An explosion hurts while its frameOffset is below the hit time: 7 deals the pierce value of
    // 15, and 8 deals nothing. The strength of 0 shows that this value is not used, and the shot
    // stays in the list after both passes.
    e->frameOffset = 7;
    CollideShotsWithEnemies();
    e->frameOffset = 8;
    CollideShotsWithEnemies();
    EXPECT_EQ(Damages(), (std::vector<int32_t>{15}));
    EXPECT_TRUE(e->row != 0);
}

TEST_F(ShotPassTest, BeamHeadOnASolidEnemyKillsTheChain)
{
    Enemy(kBully, 100, 100);
    Enemy(kGlada, 300, 100);
    // Each beam shot touches one enemy. The kind 3 object is pierced for 100 and leaves no trace
    // entry; the kind 5 object takes the full 400 and ends the chain.
    Shot(3, 100, 100, 400, 100);
    PlayerShot* slicing = Shot(3, 300, 100, 400, 100);
    CollideShotsWithEnemies();
    // Newest object first: the Glada is pierced, the Bully takes the head.
    EXPECT_EQ(Damages(), (std::vector<int32_t>{100, 400}));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Beam_HitEnemy", "KillBeamChain"}));
    EXPECT_TRUE(slicing->row != 0);
}

TEST_F(ShotPassTest, TailsAndSparklesDoNothing)
{
    Enemy(kGlada, 100, 100);
    // These shots have full colour, nonzero strengths and a clear overlap, so nothing but the row
    // can keep them from hitting.
    for (uint8_t row : {4, 6, 13, 20}) {
        Shot(row, 100, 100, 50, 50);
    }
    CollideShotsWithEnemies();
    EXPECT_TRUE(g_hits.empty());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ShotPassTest, ScaledTypeNeedsItsZoomedBoxesToTouch)
{
    GameObject* s = Enemy(kSchmetta, 100, 100);
    // Zoom 128 halves the box around its centre: 32 px from 100 become 16 px from 108. The shot at
    // 86 ends at 101 and misses it, while the one at 110 lies inside.
    s->SetZoom(128); // the full box shrinks to (108..123)
    Shot(1, 86, 100); // touches 100..101 unscaled only
    CollideShotsWithEnemies();
    EXPECT_TRUE(g_hits.empty());
    Shot(1, 110, 110);
    CollideShotsWithEnemies();
    EXPECT_EQ(g_hits.size(), 1u);
}

// The exception the pass throws: kind 0 with an empty message.
void ExpectPlainException(void (*pass)())
{
    try {
        pass();
        ADD_FAILURE() << "no exception";
    } catch (const FatalError&) {
        ADD_FAILURE() << "fatal error instead of an exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.kind, kExceptionGeneral);
        EXPECT_STREQ(e.message, "");
    }
}

// The shot that HitAndMoveAnotherShot shifts, or null for none. It points into the shot list, so
// it has to be set back to null before those shots are reset.
PlayerShot* g_shotToMove = nullptr;

bool HitAndMoveAnotherShot(GameObject& o, Drawable& hitter, int32_t damage)
{
    if (g_shotToMove != nullptr) {
        g_shotToMove->x += 512; // moves a shot whose box the pass already recorded
    }
    return RecordHit(o, hitter, damage);
}

TEST_F(ShotPassTest, GuardsStopThePass)
{
    GameObject* o = Enemy(kGlada, 100, 100);
    // Row 27 ends in a plain exception, unlike the other cases here, which end in fatal error 21.
    Shot(27, 100, 100);
    ExpectPlainException(CollideShotsWithEnemies);
    ResetShots();
    Shot(1, 100, 100);
    const uint8_t slot = o->bankSlot;
    o->bankSlot = 34;
    EXPECT_FATAL(CollideShotsWithEnemies(), 21, 0);
    // The valid slot has to be back before the next case, or that case would stop on the bank slot
    // and not on the shot's row.
    o->bankSlot = slot;

    // A shot with no weapon row that touches an object.
    ResetShots();
    Shot(0, 100, 100);
    EXPECT_FATAL(CollideShotsWithEnemies(), 21, 0);

    // A shot moved after its box was recorded (here by the hit handler of
    // the first shot's object).
    ResetShots();
    RegisterTypeHandlers(kGlada, nullptr, nullptr, HitAndMoveAnotherShot, nullptr);
    // Row 5 pierces, so the first shot hits and its handler moves the second by one pixel. The
    // pass then stops at the second shot. The single logged hit also shows that the earlier cases
    // dealt no damage, as the log is not cleared in this test.
    Shot(5, 100, 100);
    g_shotToMove = Shot(5, 104, 104);
    EXPECT_FATAL(CollideShotsWithEnemies(), 21, 0);
    g_shotToMove = nullptr;
    EXPECT_EQ(g_hits.size(), 1u);
}

TEST_F(ShotPassTest, RangeGuardThrowsNearTheSixteenBitLimits)
{
    // A 32 x 32 object anywhere in the list, on screen or not.
    const struct {
        int32_t x, y;
        bool throws;
    } cases[] = {
        {30735, 100, false}, {30736, 100, true},   {32767, 100, true},  {32768, 100, false},
        {100, 30735, false}, {100, 30736, true},   {100, 32767, true},  {100, 32768, false},
        {-30766, 100, false}, {-30767, 100, true}, {-32798, 100, true}, {-32799, 100, false},
        {100, -30767, false}, {100, -30768, true}, {100, -32799, true}, {100, -32800, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        ResetObjects(Objects);
        ResetShots();
        Enemy(kGlada, 100, 100);
        // The far object stands between two ordinary ones in the list, so a guard that looked at
        // just the first or last object would not find it.
        GameObject* far = Enemy(kGlada, 0, 0);
        far->x = c.x * 512;
        far->y = c.y * 512;
        Enemy(kGlada, 200, 100);
        Shot(1, 100, 100);
        if (c.throws) {
            ExpectPlainException(CollideShotsWithEnemies);
            EXPECT_TRUE(g_hits.empty()); // the guard runs before any hit
        } else {
            CollideShotsWithEnemies();
            EXPECT_EQ(g_hits.size(), 1u);
        }
        g_hits.clear();
    }
}

TEST_F(ShotPassTest, WeaponLevelBeyondTheTableIsFatal21)
{
    Enemy(kGlada, 100, 100);
    // The strength tables have three entries, so level index 3 is the first one outside them.
    Shot(22, 100, 100)->p1 = 3;
    EXPECT_FATAL(CollideShotsWithEnemies(), 21, 0);
}

TEST_F(ShotPassTest, LevelThreeRocketFromItsLastLaunchPositionUsesItsLevelStrength)
{
    WeaponsTweak.rocket_strength = {20, 33, 44};
    Enemy(kGlada, 100, 100);
    PlayerShot* rocket = Shot(22, 100, 100);
    rocket->p1 = 2;
    // p2 differs from the other rocket test to show that the strength follows p1 alone: index 2
    // gives 44. Row 22 leaves explosion row 26, where row 21 left 25.
    rocket->p2 = 5;
    CollideShotsWithEnemies();
    EXPECT_EQ(Damages(), (std::vector<int32_t>{44}));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SpawnPlayerShot(26,84,71,44)", "KillShot"}));
}

// A plain reference: every hittable object on screen, newest first, against
// every fully visible shot in list order; row 1 shots stop, row 5 pass.
std::vector<std::pair<int, int>> ReferencePass(std::vector<PlayerShot*> shots)
{
    std::vector<std::pair<int, int>> hits;
    // Shots are not taken out of the list here, so this marks by index the row 1 shots that are
    // used up and must not touch a later object.
    std::vector<bool> gone(shots.size(), false);
    for (GameObject* o = Objects.tail; o; o = o->previous) {
        if (!o->hittable || !IsOnScreen(*o)) {
            continue;
        }
        for (size_t i = 0; i < shots.size(); ++i) {
            if (gone[i] || (shots[i]->colourA >> 24) != 0xFF || !ObjectsCollide(*o, *shots[i])) {
                continue;
            }
            const int32_t d = shots[i]->row == 1 ? shots[i]->strength : shots[i]->passStrength;
            if (shots[i]->row == 1) {
                gone[i] = true; // removed even when it deals nothing
            }
            if (d <= 0) {
                continue; // no damage: no hit call
            }
            hits.push_back({SlotOf(*o), static_cast<int>(i)});
            const int32_t e = o->Energy() - d;
            o->SetEnergy(e);
            if (e <= 0) {
                o->hittable = 0;
                // The destroyed object takes no further shots, and those left over stay available
                // to older objects.
                break;
            }
        }
    }
    return hits;
}

TEST_F(ShotPassTest, ClusteredPassEqualsTheReferenceOnRandomScenes)
{
    uint32_t seed = 99;
    // A fixed seed gives the same scenes on every run, so a failing scene number can be repeated.
    // The shift drops the low bits, which vary least in a generator of this kind.
    auto rnd = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int scene = 0; scene < 40; ++scene) {
        SCOPED_TRACE(scene);
        ResetObjects(Objects);
        ResetShots();
        std::vector<std::pair<int32_t, int32_t>> objs;
        std::vector<int32_t> energies;
        for (int i = 0; i < 30; ++i) {
            // The cast comes before the subtraction, so small draws become negative and do not
            // wrap. Positions from -30 to 669 and -10 to 489 put some objects across or beyond the
            // screen edges.
            objs.push_back({int32_t(rnd(700)) - 30, int32_t(rnd(500)) - 10});
            energies.push_back(int32_t(rnd(200)) + 1);
        }
        struct S { uint8_t row; int32_t x, y; uint16_t hit, pierce; uint32_t colour; };
        std::vector<S> shotSpecs;
        for (int i = 0; i < 120; ++i) {
            // Strengths may be 0, which covers the shot that is removed without a hit call. About
            // a third of the shots pierce, and about a tenth are too faded to hit. Braces evaluate
            // their draws from left to right, so the scenes do not depend on the compiler.
            shotSpecs.push_back({uint8_t(rnd(3) == 0 ? 5 : 1), int32_t(rnd(700)), int32_t(rnd(480)), uint16_t(rnd(80)),
                                 uint16_t(rnd(40)), rnd(10) == 0 ? 0x80FFFFFFu : 0xFFFFFFFFu});
        }
        // Reference run.
        for (size_t i = 0; i < objs.size(); ++i) {
            Enemy(kGlada, objs[i].first, objs[i].second, energies[i]);
        }
        std::vector<PlayerShot*> shots;
        for (const S& s : shotSpecs) {
            PlayerShot* p = Shot(s.row, s.x, s.y, s.hit, s.pierce);
            p->colourA = s.colour;
            shots.push_back(p);
        }
        const std::vector<std::pair<int, int>> expected = ReferencePass(shots);
        // The same scene through the pass.
        ResetObjects(Objects);
        ResetShots();
        g_hits.clear();
        for (size_t i = 0; i < objs.size(); ++i) {
            Enemy(kGlada, objs[i].first, objs[i].second, energies[i]);
        }
        shots.clear();
        for (const S& s : shotSpecs) {
            PlayerShot* p = Shot(s.row, s.x, s.y, s.hit, s.pierce);
            p->colourA = s.colour;
            shots.push_back(p);
        }
        CollideShotsWithEnemies();
        std::vector<std::pair<int, int>> actual;
        for (const HitLog& h : g_hits) {
            // Turns the logged pointer back into a creation index. A hitter that is not one of
            // these shots gives 120, which matches no expected pair.
            const auto it = std::find(shots.begin(), shots.end(), h.hitter);
            actual.push_back({h.slot, static_cast<int>(it - shots.begin())});
        }
        EXPECT_EQ(actual, expected);
        // Guards against a scene without hits, in which two empty lists would agree and prove
        // nothing.
        EXPECT_FALSE(expected.empty());
    }
}

} // namespace
