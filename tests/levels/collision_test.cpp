// Collision tests between records, against rectangles and the screen, and
// movement against the collision maps.
#include "collision/collision.h"
#include "level/colmap.h"
#include "level/scroll.h"
#include "levels_fixture.h"
#include "math/random.h"

namespace {

// Two separate slots let SetBoxesA reload one bank without touching the boxes of the other record
// in a pair.
constexpr int kSlotA = 20;
constexpr int kSlotB = 21;

class CollisionTest : public LevelsTest {
protected:
    void SetUp() override
    {
        LevelsTest::SetUp();
        // Frame 0: one box over the whole 32 x 32 record; frame 1: none;
        // frame 2: two small boxes in opposite corners. Bank A is loaded
        // last so that it can be reloaded with other boxes.
        SetBoxesB();
        // A 16 x 16 box in the top left quarter of frame 3, off the record's centre, so that
        // scaling about the centre visibly moves it.
        SetBoxesA({{0, 0, 16, 16}});
        SetUpLevel();
    }
    static void SetBoxesB()
    {
        spine_banks::SetSlotFrames(kSlotB, 4, 32, {{0, {{0, 0, 32, 32}}}, {2, {{0, 0, 8, 8}, {24, 24, 8, 8}}}});
    }
    // Frame 3 of bank A gets `frame3`.
    static void SetBoxesA(const std::vector<zarn_writers::SpbHitBox>& frame3)
    {
        // A frame gets no hit boxes by being absent from this list: 4 frames are declared, but 1
        // is not listed.
        spine_banks::SetSlotFrames(kSlotA, 4, 32,
                                   {{0, {{0, 0, 32, 32}}}, {2, {{0, 0, 8, 8}, {24, 24, 8, 8}}}, {3, frame3}});
    }
    // The level goes through a written file and the normal reader, not straight into the maps. A
    // 32 px box has room from y 16 (under the ceiling) to y 368 (400 - 32), and the wall stops it
    // at x 568 from the left and x 616 from the right. The wall ends at y 215, so the way below it
    // is open.
    void SetUpLevel()
    {
        zarn_writers::LevelFileSpec spec(4096);
        spec.SetSolid(0, 0, 4096, 16);   // ceiling y 0..15
        spec.SetSolid(0, 400, 4096, 80); // floor from y 400
        spec.SetSolid(600, 16, 16, 200); // a wall x 600..615
        WriteLevel(2, spec);
        LevelReadFile(ActiveLevel, "level2", 1);
        LevelResetTo(ActiveLevel, 0);
    }
    // Takes whole pixels and stores 1/512 px. The record's size and its map collision box `box`
    // are set here, but its hit boxes come from the bank through slot and frame, so a reload of
    // the bank changes them for records already built.
    static Drawable Rec(int slot, int frame, int32_t x, int32_t y, uint16_t w = 32, uint16_t h = 32)
    {
        Drawable d;
        d.bankSlot = static_cast<uint8_t>(slot);
        d.firstFrame = static_cast<uint8_t>(frame);
        d.x = x * 512;
        d.y = y * 512;
        d.width = w;
        d.height = h;
        d.box = {0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)};
        return d;
    }
};

struct PairCase {
    const char* name;
    int frameA, frameB;
    int32_t bx, by; // B's position, A at (100, 100)
    bool collide;
};

// Records that only share an edge do not collide: A covers x 100..131, so B at 132 is clear and B
// at 131 hits. In the "boxes miss" row B's boxes start at (108, 84) and (132, 108), just past A's
// at (100, 100) and (124, 124), although the 32 px bounds overlap.
TEST_F(CollisionTest, ObjectsCollideTable)
{
    const PairCase cases[] = {
        {"full overlap", 0, 0, 110, 110, true},
        {"share the right edge only", 0, 0, 132, 100, false},
        {"share the bottom edge only", 0, 0, 100, 132, false},
        {"one pixel inside", 0, 0, 131, 131, true},
        {"left of A", 0, 0, 68, 100, false},
        {"one pixel inside on the left", 0, 0, 69, 100, true},
        {"A has no hit boxes", 1, 0, 100, 100, false},
        {"B has no hit boxes", 0, 1, 100, 100, false},
        {"boxes miss inside overlapping bounds", 2, 2, 108, 84, false},
        {"corner boxes touch", 2, 2, 124, 124, true},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawable a = Rec(kSlotA, c.frameA, 100, 100);
        const Drawable b = Rec(kSlotB, c.frameB, c.bx, c.by);
        EXPECT_EQ(ObjectsCollide(a, b), c.collide);
        // The result must not depend on which record comes first, nor on going through the scaled
        // test at 256, which is full size.
        EXPECT_EQ(ObjectsCollide(b, a), c.collide);
        EXPECT_EQ(ObjectsCollideScaled(a, b, 256), c.collide);
    }
}

TEST_F(CollisionTest, ScaledBoxesShrinkAboutTheCentre)
{
    // Half size: the box (0, 0, 16, 16) of a 32 x 32 record becomes (8, 8, 8, 8).
    const Drawable a = Rec(kSlotA, 3, 100, 100);
    EXPECT_TRUE(ObjectsCollide(a, Rec(kSlotB, 0, 70, 70)));          // touches (100..115)
    EXPECT_FALSE(ObjectsCollideScaled(a, Rec(kSlotB, 0, 76, 76), 128)); // ends at 107 < 108
    EXPECT_TRUE(ObjectsCollideScaled(a, Rec(kSlotB, 0, 77, 77), 128));  // ends at 108
    EXPECT_FALSE(ObjectsCollideScaled(a, Rec(kSlotB, 0, 116, 116), 128));
    EXPECT_TRUE(ObjectsCollideScaled(a, Rec(kSlotB, 0, 115, 115), 128));
    // Random boxes: a zoom of 256 always equals the unscaled test.
    uint32_t seed = 12345;
    // The seed is fixed, so a failing pass number always stands for the same boxes. Box offsets
    // reach 39 and sizes 20, so some boxes lie partly or wholly outside the 32 px record; both
    // tests must agree there too.
    for (int i = 0; i < 500; ++i) {
        seed = seed * 1103515245u + 12345u;
        SetBoxesA({{uint16_t(seed % 40), uint16_t((seed >> 8) % 40), uint16_t(1 + (seed >> 16) % 20), uint16_t(1 + (seed >> 24) % 20)}});
        const Drawable b = Rec(kSlotB, 0, 80 + int32_t((seed >> 4) % 60), 80 + int32_t((seed >> 12) % 60));
        ASSERT_EQ(ObjectsCollideScaled(a, b, 256), ObjectsCollide(a, b)) << i;
    }
}

TEST_F(CollisionTest, BadBankOrFrameIsFatal21OnlyAfterTheBoundsOverlap)
{
    Drawable a = Rec(kSlotA, 0, 100, 100);
    const Drawable far = Rec(40, 0, 500, 500);
    // Slot 40 has no usable bank, yet this is no error: the bounds are apart, so the hit boxes are
    // never looked up.
    EXPECT_FALSE(ObjectsCollide(a, far));
    EXPECT_FATAL(ObjectsCollide(a, Rec(40, 0, 100, 100)), 21, 0);
    // The frame looked up is firstFrame + frameOffset, so 0 + 4 is one past the last valid frame,
    // 3.
    a.frameOffset = 4; // frame 4 of a 4-frame bank
    EXPECT_FATAL(ObjectsCollide(a, Rec(kSlotB, 0, 100, 100)), 21, 0);
}

TEST_F(CollisionTest, RectangleTests)
{
    const Drawable a = Rec(kSlotA, 2, 100, 100);
    EXPECT_TRUE(ObjectHitsRect(a, {104, 104, 10, 10}));
    EXPECT_FALSE(ObjectHitsRect(a, {110, 110, 10, 10}));   // between the two boxes
    EXPECT_FALSE(ObjectHitsRect(a, {132, 100, 10, 10}));   // edge only
    // The area is that of each box touched, not of the overlap: 8 * 8 twice is 128, though the
    // rectangle covers only 4 x 4 pixels of the first box.
    EXPECT_EQ(TouchingHitBoxArea(a, {104, 104, 30, 30}), 128); // both whole boxes count
    EXPECT_EQ(TouchingHitBoxArea(a, {124, 124, 1, 1}), 64);
    EXPECT_EQ(TouchingHitBoxArea(a, {0, 0, 10, 10}), 0);
    const Drawable owner = Rec(kSlotB, 0, 90, 90);
    EXPECT_TRUE(ObjectHitsRelativeRect(owner, a, {34, 34, 4, 4})); // (124, 124)
    // Relative to the owner at (90, 90) this is (110, 110), in the gap between the two boxes.
    EXPECT_FALSE(ObjectHitsRelativeRect(owner, a, {20, 20, 4, 4}));
}

// The view covers x 1000..1639 and y 10..489. The edges are not symmetric: a 32 px record at x 968
// ends at 999 and still counts as on screen, as does one at y -22, while one starting at 1640 or
// 490 does not.
TEST_F(CollisionTest, OnScreenTable)
{
    LevelResetTo(ActiveLevel, 1000);
    ActiveLevel.cameraY = 10;
    const struct { int32_t x, y; bool on; } cases[] = {
        {1000, 10, true}, {1639, 489, true}, {1640, 100, false}, {1000, 490, false},
        {968, 100, true}, {967, 100, false}, {1100, -22, true}, {1100, -23, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsOnScreen(Rec(kSlotA, 0, c.x, c.y)), c.on) << c.x << "," << c.y;
    }
}

TEST_F(CollisionTest, BoxFreeTests)
{
    EXPECT_TRUE(IsBoxFree(Rec(kSlotA, 0, 100, 100)));
    EXPECT_FALSE(IsBoxFree(Rec(kSlotA, 0, 580, 100)));
    EXPECT_FALSE(IsBoxFree(Rec(kSlotA, 0, 100, 380)));
    // The unclipped test demands a box inside the map; a negative x is fatal instead of free or
    // blocked.
    EXPECT_FATAL(IsBoxFree(Rec(kSlotA, 0, -10, 100)), 21, 0);
    EXPECT_TRUE(IsBoxFreeClipped(Rec(kSlotA, 0, -100, 100)));   // entirely outside
    EXPECT_FALSE(IsBoxFreeClipped(Rec(kSlotA, 0, 598, 100)));
}

// Positions and moves are in 1/512 px, so a row can check what happens to the fraction; `stopped`
// is 0 when neither axis was blocked.
struct MoveCase {
    const char* name;
    int32_t x, y;   // 1/512 px
    int32_t dx, dy;
    int32_t ex, ey; // expected position
    int stopped;
};

// A blocked move advances by whole pixels and keeps the fraction: from 565 px + 7 the box stops at
// 568 px + 7, its right edge at 599 beside the wall at 600. A free move carries over: 300 + 300 is
// one pixel and 88. Each axis stops on its own, so a box held by the wall still falls its full 20
// px.
TEST_F(CollisionTest, MoveAgainstMapTable)
{
    const MoveCase cases[] = {
        {"fraction 300 plus 300", 100 * 512 + 300, 100 * 512, 300, 0, 101 * 512 + 88, 100 * 512, 0},
        {"into a wall 3 px away", 565 * 512 + 7, 100 * 512, 5 * 512, 0, 568 * 512 + 7, 100 * 512, kStoppedX},
        {"left from a zero fraction", 100 * 512, 100 * 512, -1, 0, 100 * 512 - 1, 100 * 512, 0},
        {"left into the wall", 620 * 512, 100 * 512, -10 * 512, 0, 616 * 512, 100 * 512, kStoppedX},
        {"down onto the floor", 100 * 512, 360 * 512 + 5, 0, 20 * 512, 100 * 512, 368 * 512 + 5, kStoppedY},
        {"up into the ceiling", 100 * 512, 20 * 512, 0, -10 * 512, 100 * 512, 16 * 512, kStoppedY},
        {"stopped by the wall, then falls freely", 560 * 512, 180 * 512, 20 * 512, 20 * 512, 568 * 512, 200 * 512, kStoppedX},
        {"diagonal into the floor", 300 * 512, 360 * 512, 5 * 512, 20 * 512, 305 * 512, 368 * 512, kStoppedY},
        {"free both ways", 100 * 512, 100 * 512, 700, -700, 100 * 512 + 700, 100 * 512 - 700, 0},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Drawable d = Rec(kSlotA, 0, 0, 0);
        // Set directly because Rec can only place a record on whole pixels.
        d.x = c.x;
        d.y = c.y;
        EXPECT_EQ(MoveAgainstMap(d, c.dx, c.dy), c.stopped);
        EXPECT_EQ(d.x, c.ex);
        EXPECT_EQ(d.y, c.ey);
    }
}

TEST_F(CollisionTest, MoveNeedsACollisionBox)
{
    Drawable d = Rec(kSlotA, 0, 100, 100);
    // The move measures with `box`, not with the record's width, which is still 32 here.
    d.box.w = 0;
    EXPECT_FATAL(MoveAgainstMap(d, 512, 0), 21, 0);
}

TEST_F(CollisionTest, MoveAgainstBothMapsLeavesAStepObjectItStandsIn)
{
    // A step-map block at x 200..263.
    ColMapSetRectStep(ActiveLevel, 200, 100, 64, 64);
    Drawable d = Rec(kSlotA, 0, 150, 110);
    EXPECT_EQ(MoveAgainstBothMaps(d, 40 * 512, 0), kStoppedX);
    // 168 + 32 = 200, flush against the block.
    EXPECT_EQ(d.x >> 9, 168);
    EXPECT_EQ(MoveAgainstMap(d, 40 * 512, 0), 0); // the level map alone has no wall there
    // Starting inside the block, the box is not held by it and makes the full move, 220 + 100 =
    // 320.
    Drawable inside = Rec(kSlotA, 0, 220, 110);
    EXPECT_EQ(MoveAgainstBothMaps(inside, 100 * 512, 0), 0);
    EXPECT_EQ(inside.x >> 9, 320);
}

TEST_F(CollisionTest, MoveAgainstBothMapsVertically)
{
    ColMapSetRectStep(ActiveLevel, 200, 100, 64, 64); // y 100..163
    // Falling onto the step block: its top row stops the box.
    Drawable d = Rec(kSlotA, 0, 210, 50);
    EXPECT_EQ(MoveAgainstBothMaps(d, 0, 40 * 512), kStoppedY);
    EXPECT_EQ(d.y >> 9, 68);
    // Standing inside it: the box rises out freely, up to the level's ceiling.
    Drawable inside = Rec(kSlotA, 0, 210, 120);
    // The full move would end at y 10; the ceiling stops it at 16, so the level map still counts
    // while the step block is ignored.
    EXPECT_EQ(MoveAgainstBothMaps(inside, 0, -110 * 512), kStoppedY);
    EXPECT_EQ(inside.y >> 9, 16);
    // Rising into the block from below stops at its bottom row.
    Drawable below = Rec(kSlotA, 0, 210, 200);
    EXPECT_EQ(MoveAgainstBothMaps(below, 0, -60 * 512), kStoppedY);
    EXPECT_EQ(below.y >> 9, 164);
}

TEST_F(CollisionTest, RandomHitPoint)
{
    const Drawable a = Rec(kSlotA, 2, 100, 100);
    int32_t x = -1, y = -1;
    // The point is relative to the record, not to the level: without a touched box it is the
    // centre of the part inside the clip, or of the whole 32 x 32 record when the clip misses it.
    RandomHitPoint(a, {0, 0, 10, 10}, x, y); // misses the object
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 16);
    RandomStateA = 14774;
    for (int i = 0; i < 50; ++i) {
        RandomHitPoint(a, {0, 0, 1000, 1000}, x, y);
        // The two boxes or the fallback centre (16, 16) are accepted; a point in the gap elsewhere
        // is not.
        const bool inBox = (x < 8 && y < 8) || (x >= 24 && y >= 24) || (x == 16 && y == 16);
        EXPECT_TRUE(inBox) << x << "," << y;
    }
    const Drawable none = Rec(kSlotA, 1, 100, 100); // no hit boxes: the centre of the clip
    // The clip is x 10..19 and y 0..29 relative to the record, so its centre is (15, 15).
    RandomHitPoint(none, {110, 100, 10, 30}, x, y);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 15);
}

// The speed changes first and the new speed then moves the position: 95 + 10 is capped at 100, and
// the position goes to 100 in the same step. In the fourth row braking by 20 would give -30, past
// the wanted -33, so the speed settles at -33 and 100 - 33 = 67.
TEST_F(CollisionTest, ApproachValueTable)
{
    const struct {
        int32_t target, speed, pos, max, accel, brake;
        int32_t eSpeed, ePos;
    } cases[] = {
        {1000, 0, 0, 100, 10, 20, 10, 10},
        {1000, 95, 0, 100, 10, 20, 100, 100},
        {0, 100, 0, 100, 10, 20, 80, 80},    // braking: s > v = 0 / 5, s -= 20
        {0, -50, 100, 100, 10, 20, -33, 67}, // brakes toward v = -100 / 3
        {-1000, 0, 0, 100, 10, 20, -10, -10},
        {1000, 0, 0, 100, 10, 0, 10, 10},    // zero braking counts as 1
    };
    for (const auto& c : cases) {
        int16_t s = static_cast<int16_t>(c.speed);
        int32_t p = c.pos;
        ApproachValue(c.target, s, p, c.max, c.accel, c.brake);
        EXPECT_EQ(s, c.eSpeed) << c.target << " " << c.speed;
        EXPECT_EQ(p, c.ePos) << c.target << " " << c.speed;
    }
    int16_t s = 0;
    int32_t p = 0;
    // At 200 a step the way takes at least 25 steps; the rest shows that it comes to rest exactly
    // on the target and stays there.
    for (int i = 0; i < 500; ++i) {
        ApproachValue(5000, s, p, 200, 16, 16);
    }
    EXPECT_EQ(p, 5000);
    EXPECT_EQ(s, 0);
}

TEST_F(CollisionTest, ClipRectTable)
{
    Rect16 a{10, 10, 20, 20};
    EXPECT_FALSE(ClipRectSigned(a, {30, 10, 5, 5}));
    // A failed clip leaves the rectangle as it was, so the next call still starts from 10, 10, 20,
    // 20.
    EXPECT_EQ(a.w, 20);
    // x 10..29 against 15..114 leaves 15..29, and y 10..29 against -5..14 leaves 10..14.
    EXPECT_TRUE(ClipRectSigned(a, {15, -5, 100, 20}));
    EXPECT_EQ(a.x, 15);
    EXPECT_EQ(a.y, 10);
    EXPECT_EQ(a.w, 15);
    EXPECT_EQ(a.h, 5);
    URect16 u{100, 100, 50, 50};
    EXPECT_TRUE(ClipRect(u, {120, 90, 10, 100}));
    EXPECT_EQ(u.x, 120);
    EXPECT_EQ(u.w, 10);
    EXPECT_EQ(u.y, 100);
    EXPECT_EQ(u.h, 50);
}

// The object's size is never set: the stamps follow the hit boxes of its frame. At (1001, 101)
// they cover 1001..1008 by 101..108 and 1025..1032 by 125..132.
TEST_F(CollisionTest, ObjectStampsInTheMaps)
{
    GameObject o;
    o.bankSlot = kSlotA;
    o.firstFrame = 2; // boxes (0,0,8,8) and (24,24,8,8)
    o.x = 1001 * 512;
    o.y = 101 * 512;
    ColMapSetObject(o);
    EXPECT_TRUE(ColMapTestRect(ActiveLevel, 1001, 101, 1, 1));
    EXPECT_TRUE(ColMapTestRect(ActiveLevel, 1032, 132, 1, 1));
    EXPECT_FALSE(ColMapTestRect(ActiveLevel, 1012, 112, 8, 8));
    ColMapClearObject(o);
    EXPECT_FALSE(ColMapTestRect(ActiveLevel, 1000, 100, 40, 40));
    // Step stamps keep whole cells only: x 1001..1008 covers the cell 1004..1007.
    ColMapSetObjectStep(o);
    EXPECT_TRUE(ColMapTestHLineStep(1004, 4, 104));
    EXPECT_FALSE(ColMapTestHLineStep(1000, 4, 104));
    EXPECT_FALSE(ColMapTestHLineStep(1008, 4, 104));
    // Row 100 lies in a cell that the box, starting at y 101, covers only in part, so that cell
    // stays clear.
    EXPECT_FALSE(ColMapTestHLineStep(1004, 4, 100));
    // Clipped: shifted down by 4, only the part inside (0, 0, 4, 40) is set.
    ColMapSetObjectClipped(o, 4, 0, 0, 4, 40);
    EXPECT_TRUE(ColMapTestRect(ActiveLevel, 1001, 105, 4, 8));
    // Column 1008 belongs to the full box but is cut off by the 4 px wide clip, which leaves
    // 1001..1004; the second box, 24 px in, is dropped whole.
    EXPECT_FALSE(ColMapTestRect(ActiveLevel, 1008, 105, 4, 8));
    EXPECT_FALSE(ColMapTestRect(ActiveLevel, 1025, 129, 8, 8));
}

} // namespace
