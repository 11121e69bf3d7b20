// The ring of 64 input events.
#include <gtest/gtest.h>

#include "core/event_ring.h"

namespace {

using qvd::core::EventRing;

// Exercises a fixed queue of 64 events: Push hands out a slot with its type set, the caller fills
// in the other fields through the pointer, and Pop returns the oldest slot or null when none is
// left. A full ring turns Push into a null result that lasts until the video mode reset, so
// callers must check the pointer.
TEST(EventRing, EventsComeOutOldestFirst)
{
    EventRing ring;
    EXPECT_EQ(ring.Pop(), nullptr);
    for (uint8_t i = 1; i <= 3; ++i) {
        QVD_Event* e = ring.Push(i);
        ASSERT_NE(e, nullptr);
        e->scancode = static_cast<uint8_t>(10 + i);
    }
    for (uint8_t i = 1; i <= 3; ++i) {
        QVD_Event* e = ring.Pop();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->type, i);
        EXPECT_EQ(e->scancode, 10 + i);
    }
    EXPECT_EQ(ring.Pop(), nullptr);
}

TEST(EventRing, WrapsAroundTheEnd)
{
    EventRing ring;
    // 200 rounds pass the end of the 64 slots three times, while at most one event is waiting, so
    // overflow never comes into play.
    for (int round = 0; round < 200; ++round) {
        QVD_Event* e = ring.Push(static_cast<uint8_t>(round % 12 + 1));
        ASSERT_NE(e, nullptr);
        e->value1 = static_cast<uint16_t>(round);
        QVD_Event* out = ring.Pop();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->value1, round);
    }
}

TEST(EventRing, The65thPushSetsOverflowAndStopsRecording)
{
    EventRing ring;
    for (int i = 0; i < 64; ++i) {
        ASSERT_NE(ring.Push(QVD_EVENT_KEYDOWN), nullptr) << i;
    }
    EXPECT_FALSE(ring.Overflowed());
    EXPECT_EQ(ring.Push(QVD_EVENT_KEYUP), nullptr);
    EXPECT_TRUE(ring.Overflowed());
    // Draining does not clear the flag; nothing more is recorded.
    while (ring.Pop() != nullptr) {
    }
    EXPECT_EQ(ring.Push(QVD_EVENT_KEYDOWN), nullptr);
    // Only the set-up of a video mode clears it.
    ring.ResetForVideoMode();
    EXPECT_NE(ring.Push(QVD_EVENT_DEVICELOST), nullptr);
    QVD_Event* e = ring.Pop();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, QVD_EVENT_DEVICELOST);
}

TEST(EventRing, FieldsAnEventDoesNotNameKeepTheSlotsOldValues)
{
    EventRing ring;
    QVD_Event* e = ring.Push(QVD_EVENT_KEYDOWN);
    e->scancode = 30;
    e->value1 = 'a';
    ring.Pop();
    // Clear also moves the write position back to the first slot; after one push and one pop the
    // next event would otherwise land in the second.
    ring.Clear();
    QVD_Event* again = ring.Push(QVD_EVENT_DEVICELOST);
    EXPECT_EQ(again, e);
    EXPECT_EQ(again->scancode, 30);
    EXPECT_EQ(again->value1, 'a');
}

}  // namespace
