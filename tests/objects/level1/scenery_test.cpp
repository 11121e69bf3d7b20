// Level 1's scenery in the headless world: the planet, the entrance, the
// girders that carry cannons and crates, the window procession.
#include "object_world.h"

#include "level/colmap.h"
#include "math/angles.h"
#include "level1/level1.h"
#include "level1/scenery_tweak.h"
#include "levelrun/level_state.h"
#include "levelrun/level_tweak.h"
#include "levelrun/state_hash.h"
#include "objects/callback_ids.h"
#include "objects/object_type_ids.h"
#include "objects/work_area.h"
#include "save/options.h"

using world::ObjectWorld;

namespace {

class SceneryTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        BankFor(ObjType::Planet, {{"planet", 127, 24, 16}});
        BankFor(ObjType::L1_Entrance, {{"entrance", 50, 32, 64}});
        BankFor(ObjType::Balken, {{"balken", 7, 242, 120}});
        BankFor(ObjType::Halterung, {{"halterung", 4, 40, 40}});
        BankFor(ObjType::Fensterboss, {{"fensterboss", 25, 50, 50}, {"fensterbox", 12, 40, 30}});
        BankFor(ObjType::Cannon, {{"egghead", 45, 58, 50}});
        BankFor(ObjType::Bonuskiste, {{"bonuskiste", 8, 40, 40}});
        MakeStandIn(ObjType::Cannon); // carried bodies only
        MakeStandIn(ObjType::Bonuskiste);
        LevelTweak.scroll_speed[0] = 256;
        BackgroundGrey = 0xFFA0A0A0;
    }
};

TEST_F(SceneryTest, PlanetDriftsInByItsP1)
{
    struct Case {
        uint8_t p1;
        int32_t x;       // after the init
        int32_t perStep; // x change per step with a scroll advance of 512
    };
    // d = 1000 - 640 = 360 px beyond the edge: (360 x 512 / 256) x 4 x p1.
    for (const Case& c : {Case{0, 640 * 512, 512}, Case{3, 640 * 512 + 720 * 12, 512 - 12}}) {
        GameObject* p = Spawn(ObjType::Planet, 1000, 50, c.p1);
        EXPECT_EQ(p->x, c.x) << int(c.p1);
        EXPECT_EQ(p->colourA, 0xFFA0A0A0u);
        EXPECT_EQ(p->depthLayer, 0);
        ActiveLevel.scrollDelta = 512;
        Step();
        EXPECT_EQ(p->x, c.x + c.perStep);
        RemoveObject(*p);
    }
    // A scroll speed of 0 puts it at the right edge.
    LevelTweak.scroll_speed[0] = 0;
    EXPECT_EQ(Spawn(ObjType::Planet, 1000, 50, 3)->x, 640 * 512);
}

TEST_F(SceneryTest, PlanetIsDrawnFromItsMaskOnFixedScreenRowsAndHiddenByVisibilityTwo)
{
    GameObject* p = Spawn(ObjType::Planet, 640, 300, 0);
    rec_.draws.clear();
    p->drawA(*p);
    ASSERT_EQ(rec_.draws.size(), size_t(kPlanetTiles));
    // Row 0 starts at column 2; the rows ignore the planet's y.
    EXPECT_EQ(rec_.draws[0], "Blit(0,768,0,FFA0A0A0,000000,z1000)");
    EXPECT_EQ(rec_.draws[7], "Blit(7,704,40,FFA0A0A0,000000,z1000)");
    EXPECT_EQ(rec_.draws[126], "Blit(126,1280,440,FFA0A0A0,000000,z1000)"); // row 11, column 10
    GameOptions.visibility = 2;
    rec_.draws.clear();
    p->drawA(*p);
    EXPECT_TRUE(rec_.draws.empty());
    ActiveLevel.scrollDelta = 0;
    Step();
    EXPECT_EQ(p->x, 640 * 512); // still moves (by the scroll advance only)
}

TEST_F(SceneryTest, EntranceIsStampedIntoTheMapAndDrawsTwoRowsOfPieces)
{
    EXPECT_FALSE(ColMapTestRect(ActiveLevel, 300, 200, 32, 64));
    GameObject* e = Spawn(ObjType::L1_Entrance, 300, 200, 1);
    EXPECT_TRUE(ColMapTestRect(ActiveLevel, 300, 200, 32, 64));
    EXPECT_EQ(e->depthLayer, 6);
    e->colourA = 0xFFFFFFFF;
    rec_.draws.clear();
    e->drawA(*e);
    ASSERT_EQ(rec_.draws.size(), 24u);
    EXPECT_EQ(rec_.draws[0], "Blit(3,300,269,FFFFFFFF,000000,z1000)");
    EXPECT_EQ(rec_.draws[1], "Blit(27,300,200,FFFFFFFF,000000,z1000)");
    EXPECT_EQ(rec_.draws[23], "Blit(49,652,200,FFFFFFFF,000000,z1000)");
}

TEST_F(SceneryTest, StandingGirderCarriesACannonOnItButNotACrateHighAbove)
{
    GameObject* cannon = Spawn(ObjType::Cannon, 310, 150);    // 150 + 64 >= 200: stands on it
    GameObject* crate = Spawn(ObjType::Bonuskiste, 320, 100); // 164 < 200
    GameObject* far = Spawn(ObjType::Cannon, 560, 150);       // beyond its right end
    GameObject* g = Spawn(ObjType::Balken, 300, 200, 0, 0, 0);
    // The first offset: sin(0) x 80 >> 9 + 80 / 2 = 40 px.
    EXPECT_EQ(g->y >> 9, 240);
    EXPECT_EQ(cannon->y >> 9, 190);
    EXPECT_EQ(crate->y >> 9, 100);
    EXPECT_EQ(far->y >> 9, 150);
    EXPECT_EQ(WorkB<BalkenWork>(*g).baseY, 200);
    Step();
    // Offset of phase 0 again: no move; then phase + 24.
    EXPECT_EQ(g->y >> 9, 240);
    EXPECT_EQ(WorkB<BalkenWork>(*g).phase, 24);
}

TEST_F(SceneryTest, HangingGirderCarriesWhatHangsAtLeast16PxBelowItsTop)
{
    GameObject* hanging = Spawn(ObjType::Cannon, 310, 230);   // 214 >= 200
    GameObject* above = Spawn(ObjType::Bonuskiste, 320, 210); // 194 < 200
    GameObject* g = Spawn(ObjType::Balken, 300, 200, 1, 0, 0);
    EXPECT_EQ(g->y >> 9, 160);
    EXPECT_EQ(hanging->y >> 9, 190);
    EXPECT_EQ(above->y >> 9, 210);
}

TEST_F(SceneryTest, GirderMovesBySineWithItsRowOfAmplitudeAndSpeed)
{
    BalkenTweak.move_amplitude[5] = 100;
    BalkenTweak.move_speed[5] = 1024;                          // 128 sine steps per step
    GameObject* g = Spawn(ObjType::Balken, 300, 200, 0, 0, 9); // row beyond the six: the last
    EXPECT_EQ(g->y >> 9, 250);
    Step(); // phase 0 -> offset 50, phase 1024
    Step(); // phase 1024 = step 128: offset 100 + 50
    EXPECT_EQ(g->y >> 9, 350);
}

TEST_F(SceneryTest, WindowShapeTravelsRightWobblingAndLeavesAtTheRightEdge)
{
    GameObject* b = Spawn(ObjType::Fensterboss, 100, 0);
    EXPECT_EQ(b->y >> 9, 240 - 50);
    EXPECT_EQ(b->frameOffset, 1);
    EXPECT_EQ(b->depthLayer, 1);
    Step();
    EXPECT_EQ(b->x, (100 << 9) + 1024);
    EXPECT_EQ(b->y, 190 << 9);
    Step();
    EXPECT_EQ(b->y, (190 << 9) + ((Sine(50) * 256) >> 9));
    b->x = 639 << 9;
    Step();
    EXPECT_EQ(CountType(ObjType::Fensterboss), 0);
}

TEST_F(SceneryTest, WindowShapeSlowerThanTheScrollGoesOnceItsLastColumnIsPastTheLeftEdge)
{
    // Six columns 50 px apart, each as wide as the frame (50 px): the shape
    // covers x .. x + 299.
    FensterBossTweak.boss_speed = 512; // 1 px a step
    ActiveLevel.scrollX = 1000;
    Spawn(ObjType::Fensterboss, 699, 0);
    Step(); // x 700: the last column ends at 999, left of the view
    EXPECT_EQ(CountType(ObjType::Fensterboss), 0);
    GameObject* b = Spawn(ObjType::Fensterboss, 700, 0);
    Step(); // x 701: the last column ends at 1000, in the view
    ASSERT_EQ(CountType(ObjType::Fensterboss), 1);
    EXPECT_EQ(b->x, 701 << 9);
    EXPECT_EQ(ActiveLevel.scrollX, 1000);
}

TEST_F(SceneryTest, WindowBoxesDriftLeftAndAreNotDrawnWithVisibilityTwo)
{
    GameObject* box = Spawn(ObjType::Fensterbox, 300, 100, 1, 2, 3);
    EXPECT_EQ(box->frameOffset, 6);
    EXPECT_EQ(box->depthLayer, 0);
    EXPECT_EQ(box->colourA, 0xFFA0A0A0u);
    EXPECT_EQ(box->width, 40);
    EXPECT_EQ(box->height, 30);
    Step();
    EXPECT_EQ(box->x, (300 << 9) - 2048);
    GameOptions.visibility = 2;
    GameObject* hidden = Spawn(ObjType::Fensterbox, 300, 100, 0, 0, 0);
    EXPECT_EQ(hidden->colourA, 0u);
    EXPECT_EQ(hidden->depthLayer, 2);
    Step();
    EXPECT_EQ(hidden->x, (300 << 9) - 2048);
}

TEST_F(SceneryTest, WorldHashesWithRegisteredCallbacksOnly)
{
    Spawn(ObjType::Planet, 900, 0, 2);
    Spawn(ObjType::L1_Entrance, 300, 300);
    GameObject* h = Spawn(ObjType::Halterung, 200, 100, 1);
    EXPECT_EQ(h->depthLayer, 7);
    EXPECT_EQ(h->frameOffset, 1);
    EXPECT_EQ(h->hittable, 0);
    Spawn(ObjType::Balken, 400, 200, 1, 3, 2);
    Spawn(ObjType::Fensterboss, 0, 0);
    Spawn(ObjType::Fensterbox, 500, 100, 0, 1, 1);
    ResetUnregisteredCallbackCount();
    for (int i = 0; i < 30; ++i) {
        Step();
        (void)EngineStateHash();
    }
    EXPECT_EQ(UnregisteredCallbackCount(), 0u);
}

} // namespace
