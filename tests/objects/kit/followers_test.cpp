// Followers in the update list, their start delays, and finding a tube
// around a point.
#include "object_world.h"

#include "common/common_objects.h"
#include "kit/followers.h"
#include "objects/object_type_ids.h"
#include "objects/work_area.h"

using world::ObjectWorld;

namespace {

// The tests label each object with a digit in p1 and read the update list back as a string, so an
// expected order such as "03219" shows directly where every follower was linked.
class FollowerTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        MakeStandIn(ObjType::Glada);
        BankFor(ObjType::Glada, {{"glada", 4, 32, 32}});
    }
    SpawnRecord Record(uint8_t p1) const
    {
        SpawnRecord r;
        r.type = ObjType::Glada;
        r.p1 = p1;
        return r;
    }
    // The p1 values along the update list.
    std::string Order() const
    {
        std::string s;
        // Follows next from the head, which is the order of updating. Labels must stay within 0 to
        // 9 to give one readable digit.
        for (GameObject* o = Objects.head; o; o = o->next) {
            s += char('0' + o->p1);
        }
        return s;
    }
};

TEST_F(FollowerTest, EachLinkPlacesTheFollowersWhereTheTypeSays)
{
    const struct {
        FollowerLink link;
        const char* order; // leader 0, an unrelated object 9, followers 1, 2, 3
    } cases[] = {{FollowerLink::BehindLeader, "03219"},
                 {FollowerLink::BehindPrevious, "01239"},
                 {FollowerLink::AtTail, "09123"}};
    for (const auto& c : cases) {
        // Empties the list, or objects from the previous case would show up in the order.
        ResetObjects(Objects);
        GameObject* leader = Spawn(ObjType::Glada, 100, 100, 0);
        // Stands behind the leader before the chain starts. Without it, BehindPrevious and AtTail
        // would give the same order.
        Spawn(ObjType::Glada, 100, 100, 9);
        // A new chain counts its leader as the previous object. BehindLeader then puts each new
        // follower straight after 0 and so reverses them, while BehindPrevious keeps them in order
        // of creation.
        FollowerChain chain(*leader, c.link);
        for (uint8_t i = 1; i <= 3; ++i) {
            GameObject* f = SpawnFollower(chain, 100 + 20 * i, 100, Record(i));
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->x, (100 + 20 * i) << 9);
            EXPECT_EQ(chain.previous, f);
        }
        EXPECT_EQ(chain.created, 3);
        EXPECT_EQ(Order(), c.order);
    }
}

TEST_F(FollowerTest, AFullPoolEndsTheChain)
{
    GameObject* leader = Spawn(ObjType::Glada, 100, 100, 0);
    // Takes every free slot; the leader had to be spawned before this. The failed spawn must leave
    // the chain as it was, with no follower counted and the leader still as previous.
    while (AllocObject()) {
    }
    FollowerChain chain(*leader, FollowerLink::BehindPrevious);
    EXPECT_EQ(SpawnFollower(chain, 120, 100, Record(1)), nullptr);
    EXPECT_EQ(chain.created, 0);
    EXPECT_EQ(chain.previous, leader);
}

TEST(FollowerDelay, DistanceOverSpeedWithAZeroSpeedAsOne)
{
    const struct {
        int32_t distance;
        int index;
        int32_t speed, delay;
    } cases[] = {{50, 0, 1024, 25}, {50, 4, 1024, 125},  {60, 2, 1600, 57},
                 {50, 0, 0, 25600}, {50, 0, -1024, -25}, {50, 1, 3000, 17}};
    // The delay is distance x (index + 1) x 512 / speed, cut to a whole number. The product is
    // formed before dividing: 50 x 2 x 512 / 3000 gives 17, whereas dividing per link would give 8
    // + 8 = 16.
    for (const auto& c : cases) {
        EXPECT_EQ(FollowerDelay(c.distance, c.index, c.speed), c.delay)
            << c.distance << " " << c.index << " " << c.speed;
    }
}

class TubeAroundTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        BankFor(ObjType::Roehre, {{"roehre", 30, 40, 40}});
    }
};

TEST_F(TubeAroundTest, TheFirstTubeInsideTheOpenRangeIsFound)
{
    GameObject* a = Spawn(ObjType::Roehre, 300, 200); // tube number 0
    GameObject* b = Spawn(ObjType::Roehre, 500, 200); // tube number 1
    ASSERT_EQ(WorkB<RoehreWork>(*b).tubeNumber, 1);
    // The Schmetta's window: more than -60 and less than w - 52 (here 20) px from the point.
    const struct {
        int32_t x, y;
        uint8_t tube;
    } cases[] = {{300, 200, 0},    {359, 259, 0}, {360, 200, 0xFF}, {281, 200, 0},
                 {280, 200, 0xFF}, {500, 190, 1}, {300, 140, 0xFF}, {100, 100, 0xFF}};
    // The tube's position less the point's must lie strictly between -60 and 20 on both axes. For
    // the tube at 300, x = 359 gives -59 and matches, 360 gives -60 and fails; 281 gives 19 and
    // matches, 280 gives 20 and fails.
    for (const auto& c : cases) {
        EXPECT_EQ(FindTubeAround(c.x, c.y, -60, 20), c.tube) << c.x << "," << c.y;
    }
    (void)a;
}

} // namespace
