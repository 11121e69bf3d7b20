// Sprite primitives: colour maths, fog sampling and the fatal checks, and
// drawn pixels through the library's queue and raster device.
#include <cstdlib>
#include <cstring>

#include "bank_fixture.h"
#include "draw/sprite_draw.h"
#include "hud/fog_tint.h"
#include "levelrun/level_state.h"

namespace {

using banks_test::BankTest;
using banks_test::RenderTest;

TEST(SpriteColours, MixedColourHalvesAAndAddsHalfOfB)
{
    EXPECT_EQ(MixColour(0xFFFFFFFFu, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(MixColour(0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFBFBFBFu);
    EXPECT_EQ(MixColour(0x40102030u, 0x00FF0000u), 0x40471018u);
}

TEST(SpriteColours, Lerps)
{
    EXPECT_EQ(LerpArgb(0x11223344u, 0xAABBCCDDu, 256), 0x11223344u);
    EXPECT_EQ(LerpArgb(0x11223344u, 0xAABBCCDDu, 0), 0xAABBCCDDu);
    EXPECT_EQ(LerpArgb(0xFF000000u, 0x00FF0000u, 128), 0x7F7F0000u);
    EXPECT_EQ(LerpRgb(0xFF102030u, 0xFF102030u, 77), 0x00102030u);
    EXPECT_EQ(LerpRgbQuarter(0x00FF0000u, 0x000000FFu, 1), 0x003F00BFu);
    EXPECT_EQ(ScaleRgb(128, 0xFF804020u), 0x00402010u);
    EXPECT_EQ(ScaleRgb(256, 0xFF804020u), 0x00804020u);
}

class FogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(FogMap, 0, sizeof FogMap);
        std::memset(FogTinted, 0, sizeof FogTinted);
        FogTinted[5] = 0x00FCFCFCu;
        FogMap[0][144] = 5;
    }
};

TEST_F(FogTest, MirroredColumnsReadTheSameCell)
{
    // u = 700 mirrors to 579: both read column 144 (579 >> 2)
    EXPECT_EQ(SampleFogColour(700, 0, 0), 0x00FCFCFCu);
    EXPECT_EQ(SampleFogColour(579, 0, 0), 0x003F3F3Fu); // fx 3: a quarter of column 144
    EXPECT_EQ(SampleFogColour(700 + 1280, 0, 1280), 0x00FCFCFCu);
    FogMap[0][144] = 0;
    EXPECT_EQ(SampleFogColour(700, 0, 0), 0u);
}

// The fog palette is tinted into a table of its own, which the sampling
// reads: the palette as loaded never reaches the screen.
TEST_F(FogTest, FogTintFillsTheTableThatTheSamplingReads)
{
    std::memset(FogPalette, 0, sizeof FogPalette);
    FogPalette[5] = 0xFFFF8001u;
    FogPalette[6] = 0x12345678u;
    std::memset(FogTinted, 0xEE, sizeof FogTinted);
    FogTint(0xFF808080u); // alpha 255, channels 128: (c * 128 >> 8) * 255 >> 8
    EXPECT_EQ(FogTinted[5], 0x007E3F00u);
    EXPECT_EQ(FogTinted[6], 0x00192A3Bu);
    EXPECT_EQ(FogTinted[0], 0u);
    EXPECT_EQ(FogPalette[5], 0xFFFF8001u); // the palette itself stays as loaded
    EXPECT_EQ(SampleFogColour(700, 0, 0), 0x007E3F00u);
    // each channel by its own channel, then all by the alpha
    FogPalette[5] = 0x00FFFFFFu;
    FogTint(0x80FF4010u);
    EXPECT_EQ(FogTinted[5], uint32_t((254 * 128 >> 8) << 16 | (63 * 128 >> 8) << 8 | (15 * 128 >> 8)));
    EXPECT_EQ(FogTinted[5], 0x007F1F07u);
    FogTint(0x00FFFFFFu); // alpha 0: no fog
    EXPECT_EQ(FogTinted[5], 0u);
    EXPECT_EQ(SampleFogColour(700, 0, 0), 0u);
}

TEST_F(FogTest, FarPositionsAndBadMapBytesStayInsideTheTables)
{
    std::memset(FogMap, 0xFF, sizeof FogMap); // bytes above 63 are masked
    FogTinted[63] = 0x00102030u;
    EXPECT_EQ(SampleFogColour(-1000000, -5000, 77), 0x00102030u);
    EXPECT_EQ(SampleFogColour(1000000, 100000, -3), 0x00102030u);
}

// A bank of 128 x 128: x < 64 red, x >= 64 green, rows 64+ blue; frames:
// 0 red (0,0) 32x32 with offset (2,3) and core (8,8,16,16); 1 green (64,0);
// 2 mirrored (80,0) width -32 over the red-green edge; 3 pieces.
zarn_writers::SpbBank PrimitiveBank()
{
    zarn_writers::SpbBank b = banks_test::SimpleBank(4);
    b.frames[0].ox = 2;
    b.frames[0].oy = 3;
    b.frames[1].tx = 64;
    b.frames[1].ty = 0;
    b.frames[2].tx = 80;
    b.frames[2].ty = 0;
    b.frames[2].w = -32;
    b.frames[3].tx = 48;
    b.frames[3].ty = 0;
    b.pieces = std::vector<zarn_writers::SpbPieces>(4);
    (*b.pieces)[3].count = 2;
    (*b.pieces)[3].rect[0] = {0, 0, 8, 8};
    (*b.pieces)[3].rect[1] = {24, 24, 8, 8};
    b.image.pixels = banks_test::Pattern(128, 128, [](int x, int y) {
        return uint16_t(y >= 64 ? 0xF00F : (x < 64 ? 0xFF00 : 0xF0F0));
    });
    return b;
}

class PrimitiveTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        WriteBank(17, PrimitiveBank());
        LoadGraphicsBank(12, 17, 0);
        BeginFrame(0xFF000000u);
        UseBankBlended(&SpriteBanks[12]);
        QVD_SetZ(5000);
    }
    void TearDown() override
    {
        CurrentBank = nullptr;
        RenderTest::TearDown();
    }
    static bool Near(uint32_t a, uint32_t b)
    {
        for (int s = 0; s < 32; s += 8) {
            if (std::abs(int((a >> s) & 255) - int((b >> s) & 255)) > 2) {
                return false;
            }
        }
        return true;
    }
};

constexpr uint32_t kWhite = 0xFFFFFFFFu;

TEST_F(PrimitiveTest, BlitFrameDrawsTheFrameAtItsOffset)
{
    BlitFrame(0, 100, 100, kWhite, 0);
    BlitFrame(1, 200, 100, kWhite, 0);
    const auto f = Present();
    EXPECT_TRUE(Near(At(f, 102, 103), 0xFFFF0000u)) << std::hex << At(f, 102, 103);
    EXPECT_TRUE(Near(At(f, 133, 134), 0xFFFF0000u));
    EXPECT_EQ(At(f, 101, 103), 0xFF000000u);
    EXPECT_EQ(At(f, 134, 103), 0xFF000000u);
    EXPECT_TRUE(Near(At(f, 210, 110), 0xFF00FF00u));
}

TEST_F(PrimitiveTest, AMirroredFrameIsDrawnRightToLeft)
{
    BlitFrame(2, 100, 200, kWhite, 0); // texels 79 .. 48: green then red
    const auto f = Present();
    EXPECT_TRUE(Near(At(f, 101, 210), 0xFF00FF00u)) << std::hex << At(f, 101, 210);
    EXPECT_TRUE(Near(At(f, 130, 210), 0xFFFF0000u)) << std::hex << At(f, 130, 210);
    EXPECT_EQ(At(f, 132, 210), 0xFF000000u);
}

TEST_F(PrimitiveTest, ColourBAddsAHitFlash)
{
    BlitFrame(1, 100, 100, 0xFF000000u, 0xFFFFFFFFu); // A black, B white: mixed 63 per channel
    const auto f = Present();
    const uint32_t p = At(f, 110, 110);
    EXPECT_TRUE(Near(p, 0xFF000000u | 0x007E00u)) << std::hex << p;
}

TEST_F(PrimitiveTest, ScaleOf256DrawsWhereTheLayerFrameDraws)
{
    DrawFrameScaled(0, 100, 100, 256, kWhite, 0);
    const auto scaled = Present();
    BeginFrame(0xFF000000u);
    QVD_SetZ(5000);
    DrawLayerFrame(0, 102, 103, kWhite, 0);
    const auto layer = Present();
    EXPECT_EQ(scaled, layer);
    BeginFrame(0xFF000000u);
    QVD_SetZ(5000);
    DrawFrameScaled(0, 100, 100, 128, kWhite, 0); // half size about the centre
    const auto half = Present();
    EXPECT_TRUE(Near(At(half, 102 + 8, 103 + 8), 0xFFFF0000u));
    EXPECT_TRUE(Near(At(half, 102 + 23, 103 + 23), 0xFFFF0000u));
    EXPECT_EQ(At(half, 102 + 7, 103 + 7), 0xFF000000u);
    EXPECT_EQ(At(half, 102 + 24, 103 + 24), 0xFF000000u);
}

TEST_F(PrimitiveTest, CoresAndPiecesDrawTheirRectangles)
{
    DrawFrameCore(0, 100, 100, kWhite, 0); // core (8, 8) 16 x 16 after the offset (2, 3)
    DrawFramePieces(3, 300, 100, kWhite, 0);
    const auto f = Present();
    EXPECT_TRUE(Near(At(f, 110, 111), 0xFFFF0000u));
    EXPECT_TRUE(Near(At(f, 125, 126), 0xFFFF0000u));
    EXPECT_EQ(At(f, 109, 111), 0xFF000000u);
    EXPECT_EQ(At(f, 126, 126), 0xFF000000u);
    EXPECT_TRUE(Near(At(f, 300, 100), 0xFFFF0000u)); // piece 0: texels 48.. (red)
    EXPECT_TRUE(Near(At(f, 324, 124), 0xFF00FF00u)); // piece 1: texels 72.. (green)
    EXPECT_EQ(At(f, 310, 110), 0xFF000000u);
}

TEST_F(PrimitiveTest, ReflectionsBelowTheLineAreSkippedAndCrossingOnesCut)
{
    WaterReflectLine = 300;
    // top = 2L - oy - y: y 400 gives 197, above the line: nothing
    DrawFrameReflected(1, 100, 400, kWhite, 0);
    // y 290: top 310, bottom 278 cut to 300; rows 300..309 are drawn
    DrawFrameReflected(1, 200, 290, kWhite, 0);
    const auto f = Present();
    for (int y = 150; y < 260; ++y) {
        ASSERT_EQ(At(f, 110, y), 0xFF000000u) << y;
    }
    EXPECT_EQ(At(f, 210, 299), 0xFF000000u);
    EXPECT_NE(At(f, 210, 300), 0xFF000000u);
    EXPECT_NE(At(f, 210, 309), 0xFF000000u);
    EXPECT_EQ(At(f, 210, 310), 0xFF000000u);
    // alpha halved: the green shows at about half strength over black
    EXPECT_TRUE(Near(At(f, 210, 305), 0xFF007F00u)) << std::hex << At(f, 210, 305);
}

TEST_F(PrimitiveTest, TurnedFramesRunTheTextureAlongTheScreenColumns)
{
    // frame 3: red texels 48..63 on the left, green 64..79 on the right
    DrawFrameTurned(3, 100, 100, 0, true, kWhite, 0);   // spans x 68..99, y 100..131
    DrawFrameTurned(3, 300, 100, 32, false, kWhite, 0); // spans x 300..331, y 100..131
    const auto f = Present();
    EXPECT_TRUE(Near(At(f, 95, 104), 0xFFFF0000u)) << std::hex << At(f, 95, 104);
    EXPECT_TRUE(Near(At(f, 95, 127), 0xFF00FF00u)) << std::hex << At(f, 95, 127);
    EXPECT_TRUE(Near(At(f, 70, 104), 0xFFFF0000u));
    EXPECT_EQ(At(f, 101, 110), 0xFF000000u);
    EXPECT_EQ(At(f, 66, 110), 0xFF000000u);
    EXPECT_TRUE(Near(At(f, 305, 127), 0xFFFF0000u)) << std::hex << At(f, 305, 127);
    EXPECT_TRUE(Near(At(f, 305, 104), 0xFF00FF00u)) << std::hex << At(f, 305, 104);
    EXPECT_EQ(At(f, 299, 110), 0xFF000000u);
    EXPECT_EQ(At(f, 333, 110), 0xFF000000u);
}

TEST_F(PrimitiveTest, FlippedFramesRunUpwardFromTheirTopRow)
{
    // frame 1 over the red-blue edge: texture rows 48..63 red, 64..79 blue
    BankFrame& f = SpriteBanks[12].frames[1];
    f = BankFrame{};
    f.tx = 0;
    f.ty = 48;
    f.w = 32;
    f.h = 32;
    f.oy = 4; // the top row lands at y - oy
    DrawFrameFlipped(1, 100, 204, kWhite, 0); // rows 168..199, red at the bottom
    const auto p = Present();
    EXPECT_TRUE(Near(At(p, 110, 198), 0xFFFF0000u)) << std::hex << At(p, 110, 198);
    EXPECT_TRUE(Near(At(p, 110, 185), 0xFFFF0000u)) << std::hex << At(p, 110, 185);
    EXPECT_TRUE(Near(At(p, 110, 182), 0xFF0000FFu)) << std::hex << At(p, 110, 182);
    EXPECT_TRUE(Near(At(p, 110, 169), 0xFF0000FFu)) << std::hex << At(p, 110, 169);
    EXPECT_EQ(At(p, 110, 201), 0xFF000000u);
    EXPECT_EQ(At(p, 110, 166), 0xFF000000u);
}

TEST_F(PrimitiveTest, GradientCornersTakeTheTableRowsOfTheFramesEdges)
{
    // rows 0..239 clear (alpha 0: the caller's colour), rows 240.. opaque
    // white (alpha 255: only the table's colour, added)
    uint32_t table[60];
    for (int i = 0; i < 60; ++i) {
        table[i] = i < 30 ? 0x00000000u : 0xFFFFFFFFu;
    }
    DrawFrameGradient(1, kWhite, table, 100, 220); // green frame, rows 220..251
    const auto p = Present();
    auto green = [&](int y) { return int((At(p, 110, y) >> 8) & 255); };
    EXPECT_GE(green(220), 240);            // colour A white: (255 * 127 + 64) >> 7
    EXPECT_NEAR(green(251), 126, 6);       // colour B white only: mixed 63
    EXPECT_GT(green(228), green(244));
    EXPECT_EQ(At(p, 110, 219), 0xFF000000u);
    EXPECT_EQ(At(p, 110, 252), 0xFF000000u);
}

TEST_F(PrimitiveTest, FoggedStripsSplitBetweenTheCoreAndTheSpriteVariants)
{
    std::memset(FogMap, 0, sizeof FogMap);
    std::memset(FogPalette, 0, sizeof FogPalette);
    CurrentBank = nullptr;
    zarn_writers::SpbBank tall = banks_test::SimpleBank(1);
    tall.frames[0] = {};
    tall.frames[0].w = 32;
    tall.frames[0].h = 128;
    tall.frames[0].cw = 32;
    tall.frames[0].ch = 64; // the core covers the first strip only
    tall.image.pixels = banks_test::Pattern(128, 128, [](int, int) { return uint16_t(0xFFFF); });
    WriteBank(18, tall);
    LoadGraphicsBank(13, 18, 0);
    UseBankBlended(&SpriteBanks[13]);
    DrawFrameFogged(FogVariant::CoreUpright, 0, 100, 100, kWhite, 0);
    DrawFrameFogged(FogVariant::SpriteUpright, 0, 200, 100, kWhite, 0);
    DrawFrameFogged(FogVariant::CoreFlipped, 0, 300, 300, kWhite, 0);
    DrawFrameFogged(FogVariant::SpriteUpright, 0, 640, 100, kWhite, 0); // off screen: nothing
    const auto f = Present();
    EXPECT_NE(At(f, 110, 110), 0xFF000000u);
    EXPECT_NE(At(f, 110, 163), 0xFF000000u);
    EXPECT_EQ(At(f, 110, 164), 0xFF000000u); // the core variant stops at the first strip outside the core
    EXPECT_EQ(At(f, 210, 110), 0xFF000000u); // the sprite variant leaves the core's strip out
    EXPECT_NE(At(f, 210, 164), 0xFF000000u);
    EXPECT_NE(At(f, 210, 227), 0xFF000000u);
    EXPECT_EQ(At(f, 210, 228), 0xFF000000u);
    // flipped: upward from y 300
    EXPECT_NE(At(f, 310, 299), 0xFF000000u);
    EXPECT_NE(At(f, 310, 237), 0xFF000000u);
    EXPECT_EQ(At(f, 310, 235), 0xFF000000u);
    EXPECT_EQ(At(f, 310, 301), 0xFF000000u);
}

TEST_F(PrimitiveTest, BadFramesAndMissingPiecesAreFatal)
{
    EXPECT_FATAL(DrawFrameCore(-1, 0, 0, kWhite, 0), 12, -1);
    EXPECT_FATAL(DrawFrameCore(4, 0, 0, kWhite, 0), 12, (17 << 16) | 4);
    EXPECT_FATAL(DrawFramePieces(4, 0, 0, kWhite, 0), 12, (17 << 16) | 4);
    CurrentBank = nullptr;
    WriteBank(18, banks_test::SimpleBank(2)); // no piece records
    LoadGraphicsBank(13, 18, 0);
    UseBankBlended(&SpriteBanks[13]);
    EXPECT_FATAL(DrawFramePieces(1, 0, 0, kWhite, 0), 13, 5);
    DrawLayerFramePieces(1, 0, 0, kWhite, 0); // no pieces: nothing, no read past the records
    Present();
}

} // namespace
