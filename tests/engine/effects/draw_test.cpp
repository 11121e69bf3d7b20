/*
 * Compares what the effect draws put in the render queue, quad by quad, with positions, depths,
 * colours and texture columns worked out by hand. The queue's vertices are turned back into
 * rectangles, and a saved vertex count separates the quads of the draw under test from earlier
 * ones. A test that draws twice has to move that mark between the draws. The banks come from the
 * fixture, whose frame layout explains the expected sizes and texture columns.
 */
#include "effects_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "draw/draw_lists.h"
#include "draw/sprite_draw.h"
#include "level/level.h"
#include "levelrun/level2_tweak.h"
#include "levelrun/level_state.h"
#include "render/render_system.h"

namespace effects_test {
namespace {

// One queued quad: its top-left corner, size, depth and colour (the four
// vertices of a rectangle share depth and colour).
struct Quad {
    float x, y, w, h;
    uint32_t z;      // the Z it was drawn at
    uint32_t top;    // colour of the top edge as queued (halved for the modulate-2x textures)
    uint32_t bottom; // colour of the bottom edge
    int texelX;      // texture x of the left edge
    bool operator==(const Quad&) const = default;
};
// Lets a failed comparison print quads as readable text; depth is decimal and colours are
// hexadecimal.
std::ostream& operator<<(std::ostream& os, const Quad& q)
{
    char text[128];
    std::snprintf(text, sizeof text, "{%g,%g %gx%g z%u %08X %08X t%d}", q.x, q.y, q.w, q.h, q.z, q.top, q.bottom,
                  q.texelX);
    return os << text;
}

using Vtx = qvd::render::QueueVertex;

// The quads queued since the frame began, in order.
std::vector<Quad> QueuedQuads()
{
    const auto& q = qvd::render::Queue();
    std::vector<Quad> out;
    const auto* v = q.Vertices();
    // Four vertices make a quad; the bound i + 3 keeps an incomplete group at the end from being
    // read.
    for (uint32_t i = 0; i + 3 < q.VertexCount(); i += 4) {
        const qvd::render::QueueVertex* c = v + i;
        // Corners are found by position, so the result does not depend on the order in which a
        // draw queues them. Top left is the smallest y, then the smallest x; bottom left is the
        // largest y, then the smallest x.
        int topLeft = 0;
        int bottomLeft = 0;
        for (int k = 1; k < 4; ++k) {
            if (c[k].y < c[topLeft].y || (c[k].y == c[topLeft].y && c[k].x < c[topLeft].x)) {
                topLeft = k;
            }
            if (c[k].y > c[bottomLeft].y || (c[k].y == c[bottomLeft].y && c[k].x < c[bottomLeft].x)) {
                bottomLeft = k;
            }
        }
        float x1 = c[0].x, y1 = c[0].y;
        for (int k = 1; k < 4; ++k) {
            x1 = std::max(x1, c[k].x);
            y1 = std::max(y1, c[k].y);
        }
        const Vtx& tl = c[topLeft];
        // Queued z is a fraction of 131072, so scaling and rounding give back the integer Z: 80000
        // is queued as about 0.61035 and returns as 80000.
        out.push_back({tl.x, tl.y, x1 - tl.x, y1 - tl.y, uint32_t(std::lround(tl.z * 131072.0f)), tl.colour,
                       c[bottomLeft].colour, int(std::lround(tl.u))});
    }
    return out;
}

// Starts each test with textured banks, blast sizes, empty draw lists and no particles. With the
// scroll at x 1000 and the camera at y 0, a world position of (1100, 200) lands on screen at (100,
// 200).
class DrawTest : public EffectsRenderTest {
protected:
    void SetUp() override
    {
        EffectsRenderTest::SetUp();
        LoadEffectBanks(true);
        InitBlastSizes();
        AdjustParticleFrames();
        ClearDrawLists();
        ParticlesReset();
        ActiveLevel.scrollX = 1000;
        ActiveLevel.cameraY = 0;
        QVD_ClearBuffers(QVD_CLEAR_COLOR | QVD_CLEAR_DEPTH, 0xFF000000u, 0.0f);
        // Taken last, after the clear, so that nothing queued during set-up counts as a quad of
        // the test.
        start_ = qvd::render::Queue().VertexCount();
    }
    std::vector<Quad> NewQuads() const
    {
        std::vector<Quad> all = QueuedQuads();
        // start_ counts vertices, hence the division by 4 to skip whole quads.
        return std::vector<Quad>(all.begin() + start_ / 4, all.end());
    }
    uint32_t start_ = 0;
};

// White with each colour channel halved, 0xFF to 0x7F, and alpha left at 0xFF.
constexpr uint32_t kHalfWhite = 0xFF7F7F7Fu;

TEST_F(DrawTest, OneEmitterIsOneBlendedRecordAtItsOwnersDepth)
{
    Drawable owner;
    owner.x = 1100 * 512;
    owner.y = 200 * 512;
    owner.depth = 0x6000;
    ParticleEmitter* e = CreateEmitter(owner);
    EmitParticle(*e, 0, 1100, 200); // at the owner: stored (0, 0)
    // Kept relative to the owner as (-10, 15), so it draws at (90, 215). Texture column 56 is 7 x
    // 8, the place of frame 15 in the standard bank.
    EmitParticle(*e, 5, 1090, 215);
    ParticlesUpdateAll();
    DrawBlended();
    EXPECT_EQ(CurrentBank, nullptr);
    // screen = owner - scroll + stored; frames 8 and 15 of "standard"
    EXPECT_EQ(NewQuads(), (std::vector<Quad>{{100, 200, 8, 8, 0x6007, kHalfWhite, kHalfWhite, 0},
                                             {90, 215, 8, 8, 0x6007, kHalfWhite, kHalfWhite, 56}}));
    // The particles follow the owner.
    owner.x += 5 * 512;
    owner.y -= 3 * 512;
    start_ = qvd::render::Queue().VertexCount();
    DrawBlended();
    EXPECT_EQ(NewQuads(), (std::vector<Quad>{{105, 197, 8, 8, 0x6007, kHalfWhite, kHalfWhite, 0},
                                             {95, 212, 8, 8, 0x6007, kHalfWhite, kHalfWhite, 56}}));
}

TEST_F(DrawTest, TheFiveWaterBands)
{
    LevelIndex = 1;
    Water.levelPx = 300;
    Water.disabled = 0;
    const Level2TweakVars& t = Level2Tweak; // defaults: 6, 24 under the line, 10, 4 above
    QVD_SetZ(80000);
    DrawWater();
    // Below the line the bands start at 300, 300 + 6 = 306 and 306 + 24 = 330, the last one
    // reaching down to 450. Above it they start at 300 - 4 = 296 and 296 - 10 = 286. Bands that
    // touch use the same colour at the seam.
    EXPECT_EQ(NewQuads(), (std::vector<Quad>{
                              {0, 300, 640, 6, 80000, t.water_color1, t.water_color2, 0},
                              {0, 306, 640, 24, 80000, t.water_color2, t.water_color3, 0},
                              {0, 330, 640, 120, 80000, t.water_color3, t.water_color4, 0},
                              {0, 286, 640, 10, 80000, t.water_color_o1, t.water_color_o2, 0},
                              {0, 296, 640, 4, 80000, t.water_color_o2, t.water_color_o3, 0},
                          }));
}

TEST_F(DrawTest, NoWaterWhenDisabledAndNoThirdBandWithoutRoom)
{
    LevelIndex = 1;
    Water.levelPx = 300;
    Water.disabled = 1;
    DrawWater();
    EXPECT_TRUE(NewQuads().empty());
    Water.disabled = 0;
    // The first two bands now take 100 + 50 rows and end at 450, where the third would also end,
    // so it has no height and is left out.
    Level2Tweak.water_color_ofs1 = 100;
    Level2Tweak.water_color_ofs2 = 50;
    DrawWater();
    const std::vector<Quad> q = NewQuads();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[1].y, 400);
    EXPECT_EQ(q[2].y, 286); // the bands above the line follow
}

TEST_F(DrawTest, StarsByLayerInTheirVisibleRows)
{
    InitStars();
    for (Star& s : Stars.stars) {
        s.y = 1000; // out of sight
    }
    // Star x is in 1/256 pixel and y in whole pixels, so 100 * 256 + 255 still draws at 100. The
    // layer is the index modulo 10: star 14 is in layer 4, which adds 4 to the base Z and puts the
    // texture column at 4 x 8 = 32.
    auto place = [](int i, int32_t x, int32_t y) {
        Stars.stars[i].x = x;
        Stars.stars[i].y = y;
    };
    place(3, 100 * 256 + 255, 184); // layer 3: frame 8, 2 x 6
    place(14, -5 * 256, 185);       // layer 4: frame 9, 4 x 4
    place(29, 600 * 256, 289);      // layer 9: frame 14, 2 x 6
    place(40, 10 * 256, 290);       // layer 0
    BackgroundGrey = 0xFFA0A0A0u;
    // Slot 6 holds the star bank; it is selected here, before DrawStars is called.
    UseBankOpaque(&SpriteBanks[6]);
    LevelIndex = 3; // level 4: all rows, Z from 16,384
    DrawStars();
    const uint32_t grey = 0xFF505050u;
    EXPECT_EQ(NewQuads(), (std::vector<Quad>{{100, 184, 2, 6, 16387, grey, grey, 24},
                                             {-5, 185, 4, 4, 16388, grey, grey, 32},
                                             {600, 289, 2, 6, 16393, grey, grey, 72},
                                             {10, 290, 2, 4, 16384, grey, grey, 0}}));
    // level 1 from scroll x 5,700: rows 185..289 only, Z from 8,192
    LevelIndex = 0;
    // One pixel short of the limit, the four stars still draw. At 5700 those at rows 184 and 290
    // drop out, just outside 185..289.
    ActiveLevel.scrollX = 5699;
    start_ = qvd::render::Queue().VertexCount();
    DrawStars();
    EXPECT_EQ(NewQuads().size(), 4u);
    ActiveLevel.scrollX = 5700;
    start_ = qvd::render::Queue().VertexCount();
    DrawStars();
    EXPECT_EQ(NewQuads(),
              (std::vector<Quad>{{-5, 185, 4, 4, 8196, grey, grey, 32}, {600, 289, 2, 6, 8201, grey, grey, 72}}));
    CurrentBank = nullptr;
}

TEST_F(DrawTest, BlastsAndTheirCoresAtTheirOwnDepths)
{
    SpawnBlast(1010, 40, 5, BlastLarge);
    SpawnBlast(1200, 300, 6, BlastHit);
    // One step is enough to move the hit blast, with period 1, from frame 40 to 41, while the
    // large one, with period 2, stays on frame 0.
    UpdateBlasts(); // the hit flash shows its second frame
    DrawBlastCores();
    EXPECT_EQ(CurrentBank, nullptr);
    DrawBlasts();
    EXPECT_EQ(CurrentBank, nullptr);
    const Quad large{10, 40, 76, 76, 28160, kHalfWhite, kHalfWhite, 0};
    const Quad hit{200, 300, 32, 32, 512 * 61 + 4, kHalfWhite, kHalfWhite, 128};
    // Cores and blasts queue the same rectangles at the same depths, cores first because they are
    // drawn first. The hit's depth is 512 x (48 + 0 + 13) + 4 for layer 6 and pool index 1.
    EXPECT_EQ(NewQuads(), (std::vector<Quad>{large, hit, large, hit}));
    EXPECT_EQ(Blasts.blasts[1].frame, 41);
}

} // namespace
} // namespace effects_test
