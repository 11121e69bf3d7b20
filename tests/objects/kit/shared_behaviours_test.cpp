// The shared enemy behaviours in the headless world.
#include "object_world.h"

#include "effects/blasts.h"
#include "kit/enemy_pattern.h"
#include "kit/shared_behaviours.h"
#include "kit/table_row.h"
#include "kit/work_fields.h"
#include "levelrun/player_tweak.h"
#include "math/fixed.h"
#include "objects/callback_ids.h"
#include "objects/object_type_ids.h"

using world::ObjectWorld;

namespace {

class KitTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        // Glada's bank (an ordinary enemy, stripped to a stand-in without its
        // behaviour, like the Flyer and the Cannon below) and the model bullet's.
        MakeStandIn(ObjType::Glada);
        MakeStandIn(ObjType::Flyer);
        MakeStandIn(ObjType::Cannon);
        BankFor(ObjType::Glada, {{"glada", 64, 32, 32}});
        BankFor(ObjType::Flyer, {{"flyer", 64, 16, 16}});     // the walkers
        BankFor(ObjType::Cannon, {{"egghead", 8, 128, 128}}); // a large body
        // A ship stand-in as large as the screen, for the beam boxes.
        world::LoadBank(kBigShipSlot, 7, {{"ship", 1, 1000, 1000}});
    }
    static constexpr int kBigShipSlot = 32;
};

TEST_F(KitTest, SpawnBulletSplitsTheAngleAndNotesTheShooter)
{
    GameObject* shooter = Spawn(ObjType::Glada, 100, 100);
    GameObject* b = SpawnBullet(*shooter, 10, 6, ObjType::Bullet, 300);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->p1, 44);
    EXPECT_EQ(b->p2, 1);
    EXPECT_EQ(b->ShooterType(), ObjType::Glada);
    // Centred on (110, 106) px: a 16 x 16 bullet's top left is 8 px up and left.
    EXPECT_EQ(b->x, 102 << 9);
    EXPECT_EQ(b->y, 98 << 9);
    EXPECT_EQ(b, Objects.tail);
}

TEST_F(KitTest, SpawnBulletWithAFullPoolCreatesNothing)
{
    GameObject* shooter = Spawn(ObjType::Glada, 100, 100);
    while (AllocObject()) {
    }
    EXPECT_EQ(SpawnBullet(*shooter, 0, 0, ObjType::Bullet, 0), nullptr);
}

TEST_F(KitTest, AngleToPlayerAimsAtTheShipsCentre)
{
    GameObject* o = Spawn(ObjType::Glada, 100, 100);
    PlaceShip(184, 84); // centre (200, 100)
    EXPECT_EQ(AngleToPlayer(*o, 0, 0), 0);
    PlaceShip(-16, 84); // centre (0, 100): left
    EXPECT_EQ(AngleToPlayer(*o, 0, 0), 256);
}

TEST_F(KitTest, StandardDeathStepRunsSixPeriodsWithFourBursts)
{
    GameObject* o = Spawn(ObjType::Glada, 200, 100);
    o->DeathCounter() = 1;
    ResetBlasts();
    int calls = 0;
    bool done = false;
    while (!done && calls < 100) {
        done = StandardDeathStep(*o, 10);
        ++calls;
    }
    EXPECT_EQ(calls, 60);
    // The opening sound and blast, four bursts at 12, 15, 18 and 21 px from the
    // centre blast position (178, 78), and the closing blast.
    const uint32_t dir = 14774u * 273u + 341u; // the one draw of generator A
    const int q0 = static_cast<int>(dir & 3);
    std::vector<std::string> expected = {"SpawnBlast(178,78,5,0)"};
    const int d[4] = {12, 15, 18, 21};
    for (int i = 0; i < 4; ++i) {
        const int q = q0 ^ i;
        expected.push_back(world::Format("SpawnBlast(%d,%d,5,0)", 178 + ((q & 1) ? d[i] : -d[i]),
                                         78 + ((q & 2) ? d[i] : -d[i])));
    }
    expected.push_back("SpawnBlast(178,78,5,0)");
    EXPECT_EQ(Traced("SpawnBlast"), expected);
    EXPECT_EQ(Traced("PlayExploSfx"), std::vector<std::string>{"PlayExploSfx(216,256)"});
    EXPECT_EQ(RandomStateA, dir);
    // The blasts reach the effects' pool (none has run out: no blast update ran).
    EXPECT_EQ(LiveBlastCount(), 6);
}

TEST_F(KitTest, StandardDeathStepWithALongPeriodStillEnds)
{
    GameObject* o = Spawn(ObjType::Glada, 200, 100);
    o->DeathCounter() = 1;
    int calls = 0;
    while (!StandardDeathStep(*o, 50) && calls < 1000) {
        ++calls;
    }
    EXPECT_EQ(calls + 1, 255); // the byte counter ends at 255 instead of wrapping
}

TEST_F(KitTest, DeathSequenceWithRateZeroOnlyFlashes)
{
    GameObject* o = Spawn(ObjType::Glada, 200, 100);
    DeathSequence seq; // flags 0, rate 0
    std::string shown;
    for (int k = 1; k <= 40; ++k) {
        DeathSequenceStep(*o, k, 40, seq);
        EXPECT_EQ(o->colourB, 0xFF0000u);
        shown += o->colourA ? 'X' : '.';
    }
    EXPECT_TRUE(Traced("SpawnBlast").empty());
    // e(k) = 512k - 256k^2/40: the flashes thin out toward the end.
    EXPECT_EQ(shown, ".XXXXXXX.XXX.XX.X.X.X.X..X..X...........");
}

TEST_F(KitTest, DeathSequenceMidBlastsKeepTheAccumulatorSigned)
{
    GameObject* o = Spawn(ObjType::Cannon, 200, 100);
    DeathSequence seq;
    seq.flags = kDeathMidBlasts | kDeathExploSfx;
    seq.rate = 8;
    size_t worst = 0;
    for (int k = 1; k <= 100; ++k) {
        const size_t before = Traced("SpawnBlast").size();
        DeathSequenceStep(*o, k, 100, seq);
        worst = std::max(worst, Traced("SpawnBlast").size() - before);
    }
    // (320 x 8) / 1024 = 2.5 blasts per step at most; a mid blast's -2048
    // delays the next ones instead of wrapping to a flood.
    EXPECT_LE(worst, 3u);
    EXPECT_FALSE(Traced("SpawnBlast").empty());
    bool sawMid = false;
    for (const std::string& s : Traced("SpawnBlast")) {
        sawMid |= s.find(",1)") != std::string::npos;
    }
    EXPECT_TRUE(sawMid);
}

TEST_F(KitTest, WalkerClimbsAOneCellStepAndTurnsAtAWall)
{
    // Floor at y 200; a 4 px step at x 140; a wall 12 px high at x 200.
    DrawMap(0, 200, {std::string(80, '#')});
    DrawMap(140, 196, {std::string(15, '#')});
    DrawMap(200, 184, {"##", "##", "##"});
    GameObject* w = Spawn(ObjType::Flyer, 100, 184, 1);
    bool turned = false;
    int steps = 0;
    int32_t topOnStep = 0;
    while (!turned && steps < 400) {
        turned = WalkOnGround(*w, 512, 64, 2048);
        ++steps;
        if ((w->x >> 9) == 150) {
            topOnStep = w->y >> 9;
        }
    }
    EXPECT_EQ(topOnStep, 180); // up on the step
    EXPECT_TRUE(turned);
    EXPECT_EQ(w->p1, 0);
    EXPECT_EQ(w->frameOffset, 30);
    EXPECT_EQ((w->x >> 9) + 16, 200); // against the wall
}

TEST_F(KitTest, WalkerStepAccumulatorGoesBelowZeroWithoutAJump)
{
    DrawMap(0, 200, {std::string(80, '#')});
    DrawMap(140, 196, {std::string(15, '#')});
    GameObject* w = Spawn(ObjType::Flyer, 124, 184, 1);
    int32_t lastX = w->x >> 9;
    for (int i = 0; i < 60; ++i) {
        WalkOnGround(*w, 540, 64, 2048);
        const int32_t x = w->x >> 9;
        EXPECT_LE(x - lastX, 2) << "step " << i;
        lastX = x;
    }
}

TEST_F(KitTest, ReleasePowerUpsPutsOneAtTheCentreAndFourOnACircle)
{
    GameObject* crate = Spawn(ObjType::Glada, 300, 200); // 32 x 32: centre (316, 216)
    ReleasePowerUps(3, *crate, 1, 40);
    GameObject* one = FirstOfType(ObjType::Powerupper);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->p1, 3);
    // Open items show the 48 x 48 frames of slot 1: moved up and left by 24.
    EXPECT_EQ(one->x >> 9, 292);
    EXPECT_EQ(one->y >> 9, 192);
    RemoveObject(*one);
    ReleasePowerUps(12, *crate, 4, 40);
    std::vector<std::pair<int, int>> at;
    for (GameObject* o = Objects.head; o; o = o->next) {
        if (o->type == ObjType::Star) {
            at.push_back({o->x >> 9, o->y >> 9});
        }
    }
    // Angles 0, 128, 256, 384: right, up, left, down by 40 px; the star is 24 x 24.
    const std::vector<std::pair<int, int>> expected = {{344, 204}, {304, 164}, {264, 204}, {304, 244}};
    EXPECT_EQ(CountType(ObjType::Star), 4);
    EXPECT_EQ(at, expected);
}

TEST_F(KitTest, TrailDrawsAfterimagesOldestFirstThenTheObject)
{
    GameObject* b = Spawn(ObjType::Bullet, 100, 100);
    Ship.soakTrail[2] = 0x40; // the table for 3 afterimages
    Ship.soakTrail[3] = 0;
    Ship.soakTrail[4] = 0xC0;
    StartTrail(*b, 3);
    for (int i = 1; i <= 5; ++i) {
        b->x = (100 + 10 * i) << 9;
        RecordTrail(*b);
    }
    b->colourA = 0xFF123456;
    b->colourB = 0x000010;
    b->SetZoom(128);
    DrawTrailScaled(*b);
    // index 5: positions (5 - 3 - 1 + k) & 15 = 1, 2, 3, i.e. x 120, 130, 140.
    const std::vector<std::string> expected = {
        "Scaled(0,120,100,128,40123456,000010,z1000)",
        "Scaled(0,140,100,128,C0123456,000010,z1002)",
        "Scaled(0,150,100,128,FF123456,000010,z1003)",
    };
    EXPECT_EQ(rec_.draws, expected);
}

TEST_F(KitTest, TrailLongerThanFiveIsFatal)
{
    GameObject* b = Spawn(ObjType::Bullet, 100, 100);
    StartTrail(*b, 6);
    EXPECT_FATAL(DrawTrail(*b), 11, 6);
    EXPECT_FATAL(DrawTrailScaled(*b), 21, 0);
}

TEST_F(KitTest, BeamBoxesStartOnlyOnceTheFirstCentreIsReached)
{
    GameObject* beam = Spawn(ObjType::Glada, 300, 200);
    // A ship stand-in that covers everything around the beam.
    Ship.bankSlot = kBigShipSlot;
    Ship.width = 1000;
    Ship.height = 1000;
    PlaceShip(0, 0);
    // Row (20, 40, 14, ...) of a 200 px picture: length 160, n = 11, first
    // centre at d - 30.
    const struct {
        int32_t d;
        int calls;
    } cases[] = {{24, 0}, {29, 0}, {30, 2}, {43, 2}, {44, 4}, {200, 22}};
    for (const auto& c : cases) {
        rec_.hitPlayerCalls = 0;
        BeamHitsPlayer(c.d - 20, 160, *beam, 14, 15, 30, 0, 0);
        EXPECT_EQ(rec_.hitPlayerCalls, c.calls) << "d " << c.d;
    }
    rec_.hitPlayerCalls = 0;
    BeamHitsPlayer(100, 160, *beam, 0, 15, 30, 0, 0); // a zero step tests nothing
    EXPECT_EQ(rec_.hitPlayerCalls, 0);
}

TEST_F(KitTest, BeamQuadCornersAlongAndAcrossTheBeam)
{
    GameObject* o = Spawn(ObjType::Glada, 300, 200);
    ActiveLevel.scrollXFine = 100 << 9;
    ActiveLevel.scrollX = 100;
    DrawBeamQuad(*o, 50, QVD_ShortRect{16, 0, 50, 20}, 80, 0, true, 10);
    DrawBeamQuad(*o, 50, QVD_ShortRect{16, 0, 50, 20}, 30, 1024, true, 10);
    const std::vector<std::string> expected = {
        // Angle 0: tip 80 px along, near end 30 px along, 10 px to each side,
        // with the interpolated sine's 504/512 (weights out of 63).
        "Quad(16,0,50,20;278,190 229,190 278,209 229,209;FFFFFFFF,000000)",
        // Angle 1024 (up), shorter than the segment: near end at the origin and
        // the source narrowed by 20 px; across points left.
        "Quad(16,0,30,20;190,170 190,200 209,170 209,200;FFFFFFFF,000000)",
    };
    EXPECT_EQ(rec_.draws, expected);
}

TEST_F(KitTest, SoakPullPointsAtTheSoakPointAndFadesWithDistance)
{
    GameObject* b = Spawn(ObjType::Bullet, 192, 92); // centre (200, 100)
    Ship.soakPointX = 100;
    Ship.soakPointY = 100;
    int32_t vx = 0, vy = 0;
    Ship.soakPower = 0;
    SoakPull(*b, 400, vx, vy);
    EXPECT_EQ(vx, 0);
    EXPECT_EQ(vy, 0);
    Ship.soakPower = 256;
    SoakPull(*b, 400, vx, vy);
    // q: d = 100 -> entries 3 and 4 (255 each) -> 247; p = (256 x 400 >> 5) x (247 x 512 >> 5) >> 9.
    const int64_t p = ((256 * 400) >> 5) * ((247 * 512) >> 5) >> 9;
    EXPECT_EQ(vx, static_cast<int32_t>((-(512 * p)) >> 9));
    EXPECT_EQ(vy, 0);
    PlayerTweak.soak_dist_atten.fill(0);
    SoakPull(*b, 400, vx, vy);
    EXPECT_EQ(vx, 0);
}

TEST_F(KitTest, RowNeighboursNearestOnTheSameRowWithinReach)
{
    GameObject* mid = Spawn(ObjType::Glada, 200, 100);
    GameObject* l1 = Spawn(ObjType::Glada, 150, 100);
    GameObject* l2 = Spawn(ObjType::Glada, 170, 100);
    Spawn(ObjType::Glada, 230, 101); // another row
    GameObject* r1 = Spawn(ObjType::Glada, 260, 100);
    Spawn(ObjType::Glada, 400, 100); // too far
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    FindRowNeighbours(*mid, left, right, 80);
    EXPECT_EQ(left, l2);
    EXPECT_EQ(right, r1);
    FindRowNeighbours(*mid, left, right, 20);
    EXPECT_EQ(left, nullptr);
    EXPECT_EQ(right, nullptr);
    (void)l1;
}

TEST_F(KitTest, HitAllTouchingKillsWhatTouchesAndSparesItself)
{
    GameObject* blast = Spawn(ObjType::Glada, 100, 100);
    GameObject* near = Spawn(ObjType::Glada, 120, 110);
    GameObject* far = Spawn(ObjType::Glada, 300, 100);
    blast->SetEnergy(9);
    near->SetEnergy(7);
    far->SetEnergy(7);
    HitAllTouching(*blast);
    EXPECT_EQ(near->Energy(), 0);
    EXPECT_EQ(near->DeathCounter(), 1);
    EXPECT_EQ(far->Energy(), 7);
    EXPECT_EQ(blast->Energy(), 9);
}

TEST_F(KitTest, ClampedRowsAndChildSlots)
{
    constexpr int table[3] = {10, 20, 30};
    EXPECT_EQ(TableRow(table, -4), 10);
    EXPECT_EQ(TableRow(table, 1), 20);
    EXPECT_EQ(TableRow(table, 255), 30);
    EXPECT_EQ(ClampCount(60, 1, 48), 48);
    GameObject* parent = Spawn(ObjType::Glada, 100, 100);
    std::vector<GameObject*> kids;
    for (int i = 0; i < 9; ++i) {
        kids.push_back(Spawn(ObjType::Glada, 10 * i, 0));
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(AddChild(*parent, *kids[i]));
    }
    EXPECT_FALSE(AddChild(*parent, *kids[8]));
    RemoveObject(*kids[3]);
    EXPECT_EQ(LiveChildCount(*parent), 7);
    // The freed slot is reused: the child reference stays none.
    GameObject* again = Spawn(ObjType::Glada, 0, 0);
    EXPECT_EQ(again, kids[3]);
    EXPECT_EQ(LiveChildCount(*parent), 7);
    EXPECT_TRUE(AddChild(*parent, *again));
    DetachChild(*parent, *kids[0]);
    EXPECT_EQ(LiveChildCount(*parent), 7);
}

TEST_F(KitTest, UpdateListPositionsAppendBehindAndBefore)
{
    GameObject* a = Spawn(ObjType::Glada, 100, 100);
    GameObject* b = Spawn(ObjType::Glada, 200, 100);
    // A bullet is appended; a follower goes directly behind its leader; an
    // object can be put in front of another.
    GameObject* bullet = SpawnBullet(*a, 0, 0, ObjType::Bullet, 0);
    SpawnRecord r;
    r.type = ObjType::Glada;
    GameObject* follower = SpawnObject(a, 100, 100, r);
    GameObject* front = SpawnObjectBefore(a, 100, 100, r);
    std::vector<GameObject*> order;
    for (GameObject* o = Objects.head; o; o = o->next) {
        order.push_back(o);
    }
    EXPECT_EQ(order, (std::vector<GameObject*>{front, a, follower, b, bullet}));
}

TEST_F(KitTest, EveryStoredCallbackIsRegistered)
{
    for (void (*fn)(Drawable&) : {DrawTrail, DrawTrailScaled, DrawTrailScaledSparse, DrawObjectScaled, DrawNothing}) {
        EXPECT_NE(CallbackName(reinterpret_cast<const void*>(fn)), nullptr);
    }
}

} // namespace

namespace {

class CannonKitTest : public world::ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        BankFor(ObjType::Glada, {{"glada", 64, 32, 32}});
    }
};

TEST_F(CannonKitTest, ChargeToFullThenCoolCompletelyBeforeTheNext)
{
    uint16_t charge = 0;
    uint8_t fired = 0;
    std::string trace;
    for (int i = 0; i < 40; ++i) {
        const bool full = ChargeOrCool(charge, fired, true, 100, 128);
        if (full) {
            fired = 1; // the cannon fires at full charge
        }
        trace += std::to_string(charge) + (full ? "!" : "") + " ";
        if (charge == 0 && i > 5) {
            break;
        }
    }
    EXPECT_EQ(trace, "100 200 300 400 500 512! 384 256 128 0 ");
    // Out of the window it only cools.
    charge = 300;
    EXPECT_FALSE(ChargeOrCool(charge, fired, false, 100, 128));
    EXPECT_EQ(charge, 172);
}

TEST_F(CannonKitTest, ListedNeighboursOnTheSameRowWithin100Px)
{
    GameObject* mid = Spawn(ObjType::Glada, 300, 100);
    GameObject* l = Spawn(ObjType::Glada, 220, 100);
    GameObject* lFar = Spawn(ObjType::Glada, 150, 100);
    GameObject* r = Spawn(ObjType::Glada, 390, 100);
    GameObject* other = Spawn(ObjType::Glada, 320, 120);
    for (GameObject* o : {mid, l, lFar, r, other}) {
        AddToLookupListA(*o);
    }
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    FindListedRowNeighbours(LookupListA, *mid, 100, left, right);
    EXPECT_EQ(left, l);
    EXPECT_EQ(right, r);
    RemoveObject(*l);
    FindListedRowNeighbours(LookupListA, *mid, 100, left, right);
    EXPECT_EQ(left, nullptr); // the one at 150 is 150 px away
    (void)lFar;
}

} // namespace

#include "bullets/bullet_tweak.h"
#include "kit/mine_params.h"

namespace {

TEST_F(CannonKitTest, ParameterBlocksBindEachGroupToItsOwnDefaults)
{
    EXPECT_EQ(MineTweak.move_speed, 900);
    EXPECT_EQ(MineB6Tweak.move_speed, 32);
    EXPECT_EQ(MineTweak.fly_speed, 0); // no key outside mine_b6
    EXPECT_EQ(MineB6Tweak.fly_speed, 1024);
    EXPECT_EQ(MineB6Tweak.timeout, 50);
    EXPECT_EQ(MineL1Tweak.bullet_soak_len, 2);
    EXPECT_EQ(&MineParamsForType(ObjType::Mine_L6 + 1), &MineL6Tweak); // its bullet
    EXPECT_EQ(&MineParamsForType(ObjType::Mine), &MineTweak);
    for (const KnobParams& k : KnubbelshotTweak) {
        EXPECT_EQ(k.speed, 1200);
        EXPECT_EQ(k.soak_force, 500);
        EXPECT_EQ(k.soak_len, 2);
    }
}

} // namespace

#include "levelrun/level_state.h"

namespace {

TEST(RockingTest, TriangleBetweenMinusAndPlusTheRange)
{
    const struct {
        int32_t phase, offset;
    } cases[] = {{0, -50}, {40, -10}, {100, 50}, {150, 0}, {199, -49}, {200, -50}, {-40, -90}, {-150, -200}};
    for (const auto& c : cases) {
        // Negative phases keep the sign of the remainder, as the rocking bullets' 16-bit phases do.
        EXPECT_EQ(RockingOffset(c.phase, 50), c.offset) << c.phase;
    }
    EXPECT_EQ(RockingOffset(1234, 0), 0);
}

TEST(DarknessTest, GreyByTheDarknessAndTheKey)
{
    const uint16_t saved = Darkness;
    Darkness = 0;
    EXPECT_EQ(DarknessGrey(192), 0xFFFFFFFFu); // no darkness: (256 - 0) x 255 / 256 = 255
    Darkness = 0x1000;                          // full: (256 - 256 x 192 / 256) x 255 / 256 = 63
    EXPECT_EQ(DarknessGrey(192), 0xFF3F3F3Fu);
    Darkness = 0x800;
    EXPECT_EQ(DarknessGrey(160), 0xFFAFAFAFu); // (256 - 128 x 160 / 256) x 255 / 256 = 175
    Darkness = saved;
}

} // namespace

namespace {

TEST_F(CannonKitTest, KamikazeBlinkRedWithTheTriangleWave)
{
    GameObject* o = Spawn(ObjType::Glada, 100, 100);
    uint8_t blink = 0;
    std::vector<std::pair<uint32_t, uint32_t>> seen;
    for (int i = 0; i < 3; ++i) {
        KamikazeBlink(*o, blink, 64);
        seen.push_back({o->colourA, o->colourB});
    }
    // Entries 0, 64 and 128 of the triangle wave: 0, 256, 508 -> b 128, 192, 255.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {0xFFFF7F7Fu, 0x800000u}, {0xFFFF3F3Fu, 0xC00000u}, {0xFFFF0000u, 0xFF0000u}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(blink, 192);
}

} // namespace
