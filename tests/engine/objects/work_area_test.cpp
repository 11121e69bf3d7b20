// Typed views of the work areas: they read and write the bytes the record's
// own accessors use, keep their fields' widths, and are refused at compile
// time when they are larger than their area.
#include <gtest/gtest.h>

#include "objects/object_ref.h"
#include "objects/work_area.h"

namespace {

struct WalkerWork {
    uint8_t step;        // wraps at 256
    uint8_t phase;
    int16_t speed;
    uint16_t timer;
    uint16_t spare;
    ObjectRef partner;
};
static_assert(sizeof(WalkerWork) == 12);

TEST(WorkArea, ViewsShareTheBytesOfTheRecordsAccessors)
{
    GameObject o;
    EnemyWorkA& e = WorkA<EnemyWorkA>(o);
    e.flashTimer = 3;
    e.deathCounter = 9;
    e.zoom = 0x1234;
    EXPECT_EQ(o.FlashTimer(), 3);
    EXPECT_EQ(o.DeathCounter(), 9);
    EXPECT_EQ(o.Zoom(), 0x1234);
    o.SetZoom(256);
    EXPECT_EQ(WorkA<EnemyWorkA>(o).zoom, 256);
    EXPECT_EQ(o.workA[28], 0x00);
    EXPECT_EQ(o.workA[29], 0x01);
}

TEST(WorkArea, FieldsKeepTheirWidths)
{
    GameObject o;
    WalkerWork& w = WorkB<WalkerWork>(o);
    w.step = 255;
    ++w.step;
    w.speed = -2;
    w.partner = ObjectRef{7, 3};
    EXPECT_EQ(w.step, 0);
    EXPECT_EQ(o.workB[0], 0);
    EXPECT_EQ(o.workB[2], 0xFE); // -2 as 16 bits, low byte first
    EXPECT_EQ(o.workB[3], 0xFF);
    EXPECT_EQ(o.workB[8], 7);
    EXPECT_EQ(WorkB<WalkerWork>(static_cast<const GameObject&>(o)).partner, (ObjectRef{7, 3}));
}

} // namespace
