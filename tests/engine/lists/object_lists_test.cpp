#include <vector>
#include "objects/object_type_ids.h"

#include "Exception.h"
#include "spine_fixture.h"

namespace {

class ObjectListsTest : public SpineTest {};

TEST_F(ObjectListsTest, ObstacleListSwapRemovalAndLimits)
{
    GameObject* a = Spawn(ObjType::Glada);
    GameObject* b = Spawn(ObjType::Glada);
    GameObject* c = Spawn(ObjType::Glada);
    AddToObstacleList(*a);
    AddToObstacleList(*b);
    AddToObstacleList(*c);
    EXPECT_FATAL(AddToObstacleList(*b), 21, 0);
    RemoveFromObstacleList(*a);
    EXPECT_EQ(ObstacleList.count, 2u);
    EXPECT_EQ(ObstacleList.entries[0], c);
    EXPECT_EQ(c->obstacleIndex, 0);
    EXPECT_EQ(a->obstacleIndex, kNotListed);
    EXPECT_FATAL(RemoveFromObstacleList(*a), 21, 0);
    // RemoveObject takes a listed object out.
    RemoveObject(*c);
    EXPECT_EQ(ObstacleList.count, 1u);
    EXPECT_EQ(ObstacleList.entries[0], b);
    EXPECT_EQ(b->obstacleIndex, 0);
}

TEST_F(ObjectListsTest, The513thObstacleIsFatal)
{
    static GameObject extra[513];
    for (int i = 0; i < 512; ++i) {
        extra[i] = GameObject{};
        AddToObstacleList(extra[i]);
    }
    extra[512] = GameObject{};
    EXPECT_FATAL(AddToObstacleList(extra[512]), 21, 0);
}

TEST_F(ObjectListsTest, LookupIndexKeepsLowEightBits)
{
    static GameObject many[301];
    for (GameObject& o : many) {
        o = GameObject{};
        AddToLookupListA(o);
    }
    EXPECT_EQ(many[300].lookupIndexA, 44);
    EXPECT_EQ(LookupListA.count, 301u);
    // Removing the last-listed object leaves the list one shorter, that entry none.
    RemoveFromLookupListA(many[300]);
    EXPECT_EQ(LookupListA.count, 300u);
    EXPECT_EQ(LookupListA.entries[300], nullptr);
    // An object at position 44 + 256 is found through its index.
    RemoveFromLookupListA(many[3]);
    EXPECT_EQ(LookupListA.entries[3], &many[299]);
    EXPECT_EQ(many[299].lookupIndexA, 3);
    EXPECT_EQ(LookupListA.entries[299], nullptr);
    EXPECT_THROW(RemoveFromLookupListA(many[3]), Exception);
    DropFromLookupListA(many[3]); // ignored
    EXPECT_EQ(LookupListA.count, 299u);
}

TEST_F(ObjectListsTest, ListsAandBAreIndependent)
{
    GameObject* o = Spawn(ObjType::Glada);
    AddToLookupListA(*o);
    AddToLookupListB(*o);
    EXPECT_THROW(AddToLookupListB(*o), Exception);
    EXPECT_THROW(AddToLookupListA(*o), Exception);
    RemoveFromLookupListB(o);
    RemoveFromLookupListB(o); // unlisted: ignored
    EXPECT_THROW(RemoveFromLookupListB(nullptr), Exception);
    EXPECT_EQ(LookupListA.count, 1u);
    EXPECT_EQ(LookupListB.count, 0u);
    RemoveObject(*o);
    EXPECT_EQ(LookupListA.count, 0u);
}

TEST_F(ObjectListsTest, InconsistentLookupListThrows)
{
    GameObject* o = Spawn(ObjType::Glada);
    GameObject* p = Spawn(ObjType::Glada);
    AddToLookupListA(*o);
    LookupListA.entries[5] = p; // occupied beyond the count
    p->lookupIndexA = 5;
    EXPECT_THROW(DropFromLookupListA(*p), Exception);
    LookupListA.entries[5] = nullptr;
}

std::vector<int> g_preOrder;

TEST_F(ObjectListsTest, PreUpdateHandlerReplacedNotDuplicated)
{
    GameObject* o = Spawn(ObjType::Glada);
    SetPreUpdateHandler(*o, [](GameObject&) { g_preOrder.push_back(1); });
    SetPreUpdateHandler(*o, [](GameObject&) { g_preOrder.push_back(2); });
    EXPECT_EQ(PreUpdateList.count, 1);
    g_preOrder.clear();
    RunPreUpdateList();
    EXPECT_EQ(g_preOrder, (std::vector<int>{2}));
}

TEST_F(ObjectListsTest, SelfRemovingPreUpdateRunsTheMovedInEntry)
{
    GameObject* a = Spawn(ObjType::Glada);
    GameObject* b = Spawn(ObjType::Glada);
    GameObject* c = Spawn(ObjType::Glada);
    auto log = [](GameObject& o) { g_preOrder.push_back(SlotOf(o)); };
    SetPreUpdateHandler(*a, [](GameObject& o) {
        g_preOrder.push_back(SlotOf(o));
        RemoveObject(o);
    });
    SetPreUpdateHandler(*b, log);
    SetPreUpdateHandler(*c, log);
    g_preOrder.clear();
    RunPreUpdateList();
    EXPECT_EQ(g_preOrder, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(PreUpdateList.count, 2);
    // A removed object's entry goes with it; removing an unlisted one is harmless.
    RemovePreUpdateHandler(*c);
    RemovePreUpdateHandler(*c);
    EXPECT_EQ(PreUpdateList.count, 1);
}

TEST_F(ObjectListsTest, PreUpdateOverflowIsFatal)
{
    static GameObject many[513];
    for (int i = 0; i < 512; ++i) {
        many[i] = GameObject{};
        SetPreUpdateHandler(many[i], [](GameObject&) {});
    }
    many[512] = GameObject{};
    EXPECT_FATAL(SetPreUpdateHandler(many[512], [](GameObject&) {}), 21, 0);
    PreUpdateList.count = 0;
}

TEST_F(ObjectListsTest, DeadObjectInPreUpdateListIsFatal)
{
    GameObject* a = Spawn(ObjType::Glada);
    SetPreUpdateHandler(*a, [](GameObject&) {});
    a->type = 0;
    EXPECT_FATAL(RunPreUpdateList(), 21, 0);
    PreUpdateList.count = 0;
}

} // namespace


namespace {

TEST_F(ObjectListsTest, HitsObstacleTestsTheCentreAgainstTheObstaclesHitBoxes)
{
    // The obstacle: a 64 x 64 px object at (200, 100) whose frame has one
    // hit box, x 16..47 and y 8..23 within the frame.
    GameObject* wall = Spawn(ObjType::Glada, 200, 100);
    wall->width = 64;
    wall->height = 64;
    // The wall's bank (the newest) reloaded with that box on its frame.
    spine_banks::SetSlotFrames(wall->bankSlot, wall->firstFrame + wall->frameOffset + 1, 64,
                               {{wall->firstFrame + wall->frameOffset, {{16, 8, 32, 16}}}});
    AddToObstacleList(*wall);
    GameObject* shot = Spawn(ObjType::Glada, 0, 0);
    shot->width = 8;
    shot->height = 8;
    // The probe is the 3 x 3 px square at the shot's centre - 1.
    struct Case {
        int32_t x, y; // shot position, px
        bool hits;
    } cases[] = {
        {200 + 20, 100 + 10, true},  // centre well inside the box
        {200 + 11, 100 + 10, true},  // probe x 214..216 reaches the box at 216
        {200 + 10, 100 + 10, false}, // probe x 213..215 stops short of it
        {200 + 44, 100 + 20, true},  // probe 247..249 x 123..125: the box's last column and row
        {200 + 45, 100 + 20, false}, // one px further right
        {200 + 44, 100 + 21, false}, // one px further down
        {200 + 20, 100 + 30, false}, // below the box, still inside the frame
        {0, 0, false},
    };
    for (const Case& c : cases) {
        shot->x = c.x << 9;
        shot->y = c.y << 9;
        EXPECT_EQ(HitsObstacle(*shot), c.hits) << c.x << ", " << c.y;
    }
    shot->x = (200 + 20) << 9;
    shot->y = (100 + 10) << 9;
    EXPECT_FALSE(HitsObstacleExcept(*shot, 14, 14)); // the obstacle's own type is let through
    EXPECT_TRUE(HitsObstacleExcept(*shot, 15, 20));
}

} // namespace
