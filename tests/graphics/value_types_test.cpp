// The interface's value records.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "vantrel_qvd.h"

namespace {

uint32_t Packed(const QVD_RGBA& c)
{
    // Copying the bytes avoids reading the record through a pointer of another type. The number
    // depends on byte order: 0xAARRGGBB on a little-endian machine means blue lies first in
    // memory.
    uint32_t v;
    std::memcpy(&v, &c, sizeof v);
    return v;
}

TEST(ValueTypes, RecordsHaveTheLayoutsTheClientReads)
{
    EXPECT_EQ(sizeof(QVD_VideoMode), 16u);
    EXPECT_EQ(sizeof(QVD_Screen), 20u);
    EXPECT_EQ(sizeof(QVD_RGBA), 4u);
    // 256 colours of 4 bytes and a 4-byte count: 1024 + 4 = 1028.
    EXPECT_EQ(sizeof(QVD_Palette), 1028u);
    EXPECT_EQ(sizeof(QVGR::Rect), 16u);
    EXPECT_EQ(sizeof(QVD_Point), 8u);
    EXPECT_EQ(sizeof(QVD_ShortRect), 8u);
    EXPECT_EQ(sizeof(QVD_RenderState), 12u);
    // The last value starts at byte 8 and takes 2 bytes. Padding to a multiple of 4 would make the
    // record 12 bytes.
    EXPECT_EQ(sizeof(QVD_Event), 10u);
    EXPECT_EQ(sizeof(QVD_JoystickState), 16u);
    EXPECT_EQ(sizeof(QVD_Glyph), 10u);
    // The screen keeps its format near the front while the mode keeps it last, so one record
    // cannot be filled from the other by a block copy.
    EXPECT_EQ(offsetof(QVD_Screen, format), 4u);
    EXPECT_EQ(offsetof(QVD_VideoMode, refreshRate), 8u);
    EXPECT_EQ(offsetof(QVD_VideoMode, format), 12u);
    EXPECT_EQ(offsetof(QVD_Event, value1), 4u);
    EXPECT_EQ(offsetof(QVD_Event, value3), 8u);
}

TEST(ValueTypes, RgbaPacksAsAlphaRedGreenBlue)
{
    struct Case {
        QVD_RGBA colour;
        uint32_t packed;
    };
    // Without a fourth argument alpha is 255, as in the first row. An explicit alpha of 0 is kept,
    // as in the last.
    const Case cases[] = {
        {QVD_RGBA(1, 2, 3), 0xFF010203u},
        {QVD_RGBA(1, 2, 3, 4), 0x04010203u},
        {QVD_RGBA(0x11223344u), 0x11223344u},
        {QVD_RGBA(255, 0, 0, 0), 0x00FF0000u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Packed(c.colour), c.packed);
    }
    const QVD_RGBA c(0x80402010u);
    EXPECT_EQ(c.a, 0x80);
    EXPECT_EQ(c.r, 0x40);
    EXPECT_EQ(c.g, 0x20);
    EXPECT_EQ(c.b, 0x10);
    QVD_RGBA copy(0u);
    copy = c;
    EXPECT_EQ(Packed(copy), 0x80402010u);
}

TEST(ValueTypes, VideoModeTakesFormatBeforeRefreshRate)
{
    // The argument order differs from the memory order, where refreshRate at byte 8 comes before
    // format at byte 12.
    QVD_VideoMode m(640, 480, QVD_FORMAT_X8R8G8B8, 75);
    EXPECT_EQ(m.width, 640);
    EXPECT_EQ(m.height, 480);
    EXPECT_EQ(m.format, QVD_FORMAT_X8R8G8B8);
    EXPECT_EQ(m.refreshRate, 75);
    m.Set(800, 600, QVD_FORMAT_R5G6B5, 60);
    EXPECT_EQ(m.width, 800);
    EXPECT_EQ(m.height, 600);
    EXPECT_EQ(m.format, QVD_FORMAT_R5G6B5);
    EXPECT_EQ(m.refreshRate, 60);
    QVD_VideoMode other;
    other = m;
    EXPECT_EQ(std::memcmp(&other, &m, sizeof m), 0);
}

TEST(ValueTypes, ScreenSetTakesFlagsThenTheMode)
{
    QVD_Screen s;
    s.Set(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0);
    EXPECT_EQ(s.flags, 0u);
    EXPECT_EQ(s.format, QVD_FORMAT_X8R8G8B8);
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 480);
    EXPECT_EQ(s.refreshRate, 0);
    // The extra bit shows that the flags are stored whole and not reduced to the full-screen bit:
    // 0x1 | 0x10 = 0x11.
    s.Set(QVD_VideoMode(320, 200, QVD_FORMAT_R5G6B5, 70), QVD_SCREEN_FULLSCREEN | 0x10);
    QVD_Screen t;
    t = s;
    EXPECT_EQ(t.flags, 0x11u);
    EXPECT_EQ(t.format, QVD_FORMAT_R5G6B5);
    EXPECT_EQ(t.width, 320);
    EXPECT_EQ(t.height, 200);
    EXPECT_EQ(t.refreshRate, 70);
}

TEST(ValueTypes, PaletteAddsColoursInOrder)
{
    QVD_Palette p;
    EXPECT_EQ(p.count, 0u);
    p.AddColor(0xFF112233u);
    p.AddColor(0xFF445566u);
    EXPECT_EQ(p.count, 2u);
    EXPECT_EQ(p.colors[0], 0xFF112233u);
    EXPECT_EQ(p.colors[1], 0xFF445566u);
    p.SetColor(1, 0x12345678u);
    EXPECT_EQ(p.colors[1], 0x12345678u);
}

// A palette filled from a file with too many colours stays inside its 256 entries.
TEST(ValueTypes, FullPaletteIgnoresFurtherColours)
{
    // The marker sits directly behind the palette, so a write just past the palette's end would
    // change it.
    struct Guarded {
        QVD_Palette palette;
        uint32_t after = 0xA5A5A5A5u;
    } g;
    // Values 0 to 255 fill the palette and 256 to 299 are dropped, so the last entry still holds
    // 255.
    for (uint32_t i = 0; i < 300; ++i) {
        g.palette.AddColor(i);
    }
    EXPECT_EQ(g.palette.count, 256u);
    EXPECT_EQ(g.palette.colors[255], 255u);
    // 256 is the first index past the end. The next one is the largest unsigned value, which would
    // be -1 if the check were done with signed numbers.
    g.palette.SetColor(256, 1);
    g.palette.SetColor(0xFFFFFFFFu, 1);
    EXPECT_EQ(g.after, 0xA5A5A5A5u);
}

TEST(ValueTypes, PaletteAssignmentCopiesEveryEntry)
{
    QVD_Palette a;
    for (uint32_t i = 0; i < 256; ++i) {
        a.colors[i] = i * 0x01010101u;
    }
    // A count far below 256 shows that the copy does not stop at the used entries.
    a.count = 7;
    QVD_Palette b;
    b = a;
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

}  // namespace
