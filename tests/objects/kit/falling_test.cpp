// Falling and stacking: gravity, landing on a listed support, the overlap
// rule, the bounce, and walls.
#include "object_world.h"

#include "kit/falling.h"
#include "lists/object_lists.h"
#include "objects/object_type_ids.h"

using world::ObjectWorld;

namespace {

bool AnyCrate(const GameObject&, const GameObject& other) { return other.type == ObjType::L3_Bonuskiste; }

class FallingTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        MakeStandIn(ObjType::L3_Bonuskiste);
        MakeStandIn(ObjType::Glada);
        BankFor(ObjType::L3_Bonuskiste, {{"bonuskiste", 2, 32, 32}});
        BankFor(ObjType::Glada, {{"glada", 4, 32, 32}});
    }
    GameObject* Crate(int32_t x, int32_t y)
    {
        GameObject* o = Spawn(ObjType::L3_Bonuskiste, x, y);
        o->box = {0, 0, 32, 32};
        AddToLookupListA(*o);
        return o;
    }
    // The level-3 crate's rule without the map: gravity 40, bounce 256, more than 18 px of overlap.
    static FallRule Crates(bool map) { return FallRule{40, 0, 256, 18, map, true, AnyCrate, CollisionBoxOf}; }
};

TEST_F(FallingTest, ACrateLandsExactlyOnAnotherAndBounces)
{
    Crate(200, 300);
    GameObject* c = Crate(200, 200);
    int16_t speed = 0;
    int steps = 0;
    FallResult r;
    do {
        r = FallAndStack(*c, speed, 0, Crates(false));
        ++steps;
    } while (!r.landed && steps < 100);
    // 40 x 41 x 42 / 2 = 34,440 after 41 steps; the 42nd (1,680) is cut to end on top.
    EXPECT_EQ(steps, 42);
    EXPECT_EQ(c->y, 268 * 512);
    EXPECT_EQ(speed, -840);
    ASSERT_NE(r.support, nullptr);
    EXPECT_EQ(r.support->y, 300 * 512);
    // Rising, it slows by gravity; nothing lands on the way up.
    r = FallAndStack(*c, speed, 0, Crates(false));
    EXPECT_FALSE(r.landed);
    EXPECT_EQ(speed, -800);
    EXPECT_EQ(c->y, 268 * 512 - 800);
}

TEST_F(FallingTest, OnlyMoreThanTheMinimumOverlapCounts)
{
    const struct {
        int32_t shift; // the support's x relative to the faller's
        bool lands;
    } cases[] = {{0, true}, {13, true}, {14, false}, {-13, true}, {-14, false}, {40, false}};
    for (const auto& c : cases) {
        ResetObjects(Objects);
        GameObject* support = Crate(200 + c.shift, 240);
        GameObject* f = Crate(200, 200);
        int16_t speed = 5000; // 5,040 with gravity: crosses the top at 240 in this step
        const FallResult r = FallAndStack(*f, speed, 0, Crates(false));
        EXPECT_EQ(r.landed, c.lands) << c.shift;
        EXPECT_EQ(f->y, c.lands ? 208 * 512 : 200 * 512 + 5040) << c.shift;
        (void)support;
    }
}

TEST_F(FallingTest, TheNearestTopWinsAndOnlySupportsCount)
{
    Crate(200, 260);
    Crate(200, 245);
    GameObject* other = Spawn(ObjType::Glada, 200, 235); // listed but not a support
    other->box = {0, 0, 32, 32};
    AddToLookupListA(*other);
    GameObject* f = Crate(200, 200);
    int16_t speed = 20000;
    const FallResult r = FallAndStack(*f, speed, 0, Crates(false));
    EXPECT_TRUE(r.landed);
    EXPECT_EQ(f->y, 213 * 512);
    EXPECT_EQ(r.support->y, 245 * 512);
}

TEST_F(FallingTest, TheMapStopsAndBouncesAFallAndZeroesARise)
{
    DrawMap(180, 300, {"##########"});
    GameObject* f = Crate(200, 262);
    int16_t speed = 4000; // 4,040 with gravity: more than the 6 px to the floor at 300
    FallResult r = FallAndStack(*f, speed, 0, Crates(true));
    EXPECT_TRUE(r.blocked);
    EXPECT_EQ(f->y >> 9, 268);
    EXPECT_EQ(speed, -2020);
    // A ceiling stops a rise: speed 0.
    DrawMap(180, 200, {"##########"});
    GameObject* g = Crate(200, 206);
    int16_t up = -4000;
    r = FallAndStack(*g, up, 0, Crates(true));
    EXPECT_TRUE(r.blocked);
    EXPECT_EQ(up, 0);
    // Without that rule a rise that meets a wall bounces down: -(-3,960 x 256 / 512).
    FallRule bounceBack = Crates(true);
    bounceBack.stopRiseAtWall = false;
    g->y = 206 * 512;
    up = -4000;
    r = FallAndStack(*g, up, 0, bounceBack);
    EXPECT_TRUE(r.blocked);
    EXPECT_EQ(up, 1980);
}

TEST_F(FallingTest, TheLimitAndABounceThatWouldNotShrink)
{
    GameObject* f = Crate(200, 100);
    FallRule rule = Crates(false);
    rule.maxSpeed = 100;
    int32_t speed = 90;
    FallAndStack(*f, speed, 0, rule);
    EXPECT_EQ(speed, 100);
    EXPECT_EQ(f->y, 100 * 512 + 100);
    // A factor of 512 or more would bounce for ever: the landing stops it instead.
    Crate(200, 133);
    rule.bounceMult = 512;
    rule.maxSpeed = 0;
    speed = 600;
    const FallResult r = FallAndStack(*f, speed, 0, rule);
    EXPECT_TRUE(r.landed);
    EXPECT_EQ(speed, 0);
}

TEST_F(FallingTest, AFreeSchmuckuMovesSidewaysInTheSameStep)
{
    GameObject* f = Crate(200, 100);
    int32_t speed = 0;
    FallAndStack(*f, speed, -300, Crates(false));
    EXPECT_EQ(f->x, 200 * 512 - 300);
    EXPECT_EQ(f->y, 100 * 512 + 40);
}

} // namespace
