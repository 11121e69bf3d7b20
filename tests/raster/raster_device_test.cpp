// Pixel-exact tests of the raster device on small targets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "raster_device.h"
#include "test_textures.h"

namespace {

using qvd::raster::CompareFunc;
using qvd::raster::Device;
using qvd::raster::Filter;
using qvd::raster::Primitive;
using qvd::raster::Vertex;
using raster_test::TestTexture;

// Two triangles that share the diagonal from vertex 1 to vertex 2. They wind in opposite
// directions, so a quad draws completely only if both windings are accepted.
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 1, 2, 3};

// Edges in target pixels. x1 may be smaller than x0, which mirrors the vertex order and reverses
// the winding.
struct Quad {
    float x0, y0, x1, y1;
};

// A quad as the queue writes it: top-left, top-right, bottom-left, bottom-right.
void DrawQuad(Device& d, Quad q, uint32_t colour, float z = 0.0f, float u0 = 0, float v0 = 0, float u1 = 0,
              float v1 = 0)
{
    const Vertex v[4] = {{q.x0, q.y0, z, colour, u0, v0},
                         {q.x1, q.y0, z, colour, u1, v0},
                         {q.x0, q.y1, z, colour, u0, v1},
                         {q.x1, q.y1, z, colour, u1, v1}};
    // Outside BeginScene and EndScene the draw takes effect at once, so tests may read pixels
    // straight after it.
    d.DrawIndexed(Primitive::TriangleList, v, 0, 4, kQuadIndices, 0, 2);
}

// The pitch counts pixels, not bytes, because it indexes the colour array directly.
uint32_t Px(const Device& d, int x, int y)
{
    return d.Colour()[y * d.ColourPitch() + x];
}

// Puts a device into a common state: one worker, no texture, depth always passing, alpha reference
// 0. With reference 0 only pixels of alpha 0 fail the alpha test. Blending is not touched here, so
// a test that depends on it being off has to switch it off itself.
Device& Prepare(Device& d)
{
    d.SetWorkerCount(1);
    d.SetColourOp(qvd::raster::ColourOp::Modulate);
    d.SetTexture(nullptr);
    d.SetAlphaRef(0);
    d.SetDepthFunc(static_cast<uint32_t>(CompareFunc::Always));
    return d;
}

// Pixel (i, j) is covered when its centre (i + 1/2, j + 1/2) lies in
// [x0, x1) x [y0, y1): left and top edges inclusive, right and bottom not.
bool Covered(Quad q, int i, int j)
{
    // A centre exactly on an edge shared by two quads belongs to just one of them, because the
    // lower bound is inclusive and the upper is not.
    const double cx = i + 0.5, cy = j + 0.5;
    return cx >= q.x0 && cx < q.x1 && cy >= q.y0 && cy < q.y1;
}

// The half-transparent white shows double coverage. One blend over black gives (255 * 128 + 127) /
// 255 = 128, or 0x80; a second blend, for example along the diagonal, would give 192, or 0xC0.
TEST(RasterCoverage, FractionalQuadsCoverEachPixelOnceInBothWindings)
{
    // Several edges lie on or close to pixel centres. From 0.5 to 4.5 columns 0 to 3 are covered
    // and 4 is not; a strip from 3.5 to 3.6 still covers column 3; a top edge at 0.51 misses row
    // 0.
    const Quad cases[] = {
        {0, 0, 16, 16},     {1, 2, 5, 7},          {0.5f, 0.5f, 4.5f, 3.5f}, {0.49f, 0.51f, 3.51f, 2.49f},
        {2.25f, 1.75f, 9.75f, 12.25f}, {-3, -2, 4.5f, 5.5f}, {3.5f, 3.5f, 3.6f, 9.0f}, {7.9f, 0.0f, 16.0f, 0.6f},
    };
    for (const Quad& q : cases) {
        // Values 0 and 1 take the fast path, 2 and 3 the triangle path; the odd ones are mirrored.
        for (int winding = 0; winding < 4; ++winding) {
            // A new device for each run starts from opaque black, so no blend of an earlier run
            // remains in the pixels.
            Device d(16, 16, 16);
            Prepare(d);
            d.SetFastPathEnabled(winding < 2);  // as one rectangle, and as two triangles
            d.SetAlphaBlend(true);
            // Reversed winding: the same quad mirrored in its vertex order.
            const Quad drawn = winding % 2 == 0 ? q : Quad{q.x1, q.y0, q.x0, q.y1};
            DrawQuad(d, drawn, 0x80FFFFFFu);
            for (int j = 0; j < 16; ++j) {
                for (int i = 0; i < 16; ++i) {
                    // The expectation uses the unmirrored quad, because Covered finds nothing when
                    // x0 is greater than x1.
                    const uint32_t want = Covered(q, i, j) ? 0xFF808080u : 0xFF000000u;
                    ASSERT_EQ(Px(d, i, j), want) << "quad " << q.x0 << "," << q.y0 << " - " << q.x1 << ","
                                                 << q.y1 << " winding " << winding << " pixel " << i << "," << j;
                }
            }
        }
    }
}

// Blending is left at the device's initial setting, which this test needs to be on. A gap along a
// shared edge would leave a pixel black, and an overlap would make it brighter than 0x80.
TEST(RasterCoverage, TriangleFanWithSharedEdgesBlendsEveryInnerPixelOnce)
{
    // Eight triangles around a fractional centre; every edge but the rim is shared.
    const double cx = 15.3, cy = 14.7;
    std::vector<Vertex> v;
    // The centre is vertex 0, so the rim vertices are 1 to 8.
    v.push_back({static_cast<float>(cx), static_cast<float>(cy), 0, 0x80FFFFFFu, 0, 0});
    const int n = 8;
    for (int k = 0; k < n; ++k) {
        // The extra 0.3 radians turn the spokes away from the horizontal, vertical and diagonal
        // directions, so shared edges cross the pixels at uneven slopes.
        const double a = k * 2 * M_PI / n + 0.3;
        v.push_back({static_cast<float>(cx + 12.2 * std::cos(a)), static_cast<float>(cy + 11.9 * std::sin(a)), 0,
                     0x80FFFFFFu, 0, 0});
    }
    std::vector<uint16_t> idx;
    for (int k = 0; k < n; ++k) {
        idx.push_back(0);
        idx.push_back(static_cast<uint16_t>(1 + k));
        // The modulo closes the fan: for k = 7 the index is 1 + 8 % 8 = 1, the first rim vertex
        // again.
        idx.push_back(static_cast<uint16_t>(1 + (k + 1) % n));
    }
    Device d(32, 32, 16);
    Prepare(d);
    d.DrawIndexed(Primitive::TriangleList, v.data(), 0, static_cast<uint32_t>(v.size()), idx.data(), 0, n);
    int inner = 0;
    for (int j = 0; j < 32; ++j) {
        for (int i = 0; i < 32; ++i) {
            const uint32_t p = Px(d, i, j);
            // Applies to rim pixels too: whether or not they are covered, they may be blended at
            // most once.
            ASSERT_TRUE(p == 0xFF000000u || p == 0xFF808080u) << i << "," << j << " = " << std::hex << p;
            // Centres well inside the polygon must be covered exactly once.
            const double dx = i + 0.5 - cx, dy = j + 0.5 - cy;
            // The polygon's edges stay almost 11 pixels from the centre, so a radius of 9 keeps
            // clear of the rim, where coverage depends on the exact slope.
            if (dx * dx + dy * dy < 9.0 * 9.0) {
                ASSERT_EQ(p, 0xFF808080u) << i << "," << j;
                ++inner;
            }
        }
    }
    // A circle of radius 9 holds about 254 pixel centres. The bound makes sure that the check
    // above really ran on the interior.
    EXPECT_GT(inner, 200);
}

TEST(RasterTexture, PointSamplingHitsTexelCentresExactlyWithWrapAndMirror)
{
    TestTexture tex(8, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Each texel stores its own column in green and its row in blue, so a wrong texel
            // cannot match by chance.
            tex.at(x, y) = 0xFF000000u | static_cast<uint32_t>(x << 8 | y);
        }
    }
    struct Case {
        Quad q;
        float u0, v0, u1, v1;
    };
    // The texture spans are as long as the quads in pixels, for example 10 texels over x 3 .. 13,
    // so the step is exactly 1 or -1 per pixel.
    const Case cases[] = {
        {{0, 0, 8, 4}, 0, 0, 8, 4},       // the texture 1:1
        {{3, 2, 13, 5}, 5, 1, 15, 4},     // shifted and wrapped in u
        {{0, 0, 6, 6}, -2, -3, 4, 3},     // negative texel coordinates wrap
        {{2, 1, 7, 3}, 6, 3, 1, 1},       // mirrored in both directions
    };
    const qvd::raster::TextureView view = tex.view();
    for (const Case& c : cases) {
        Device d(16, 8, 16);
        Prepare(d);
        // Doubling together with the diffuse value 0x80 passes the texel through unchanged, so
        // pixels can be compared with texels directly.
        d.SetColourOp(qvd::raster::ColourOp::Modulate2x);
        d.SetTexture(&view);
        d.SetAlphaBlend(false);
        DrawQuad(d, c.q, 0xFF808080u, 0, c.u0, c.v0, c.u1, c.v1);
        // The sign of the step. In the mirrored case u starts at 6, so the first pixel samples 6 -
        // 0.5 and shows texel 5.
        const int du = c.u1 > c.u0 ? 1 : -1, dv = c.v1 > c.v0 ? 1 : -1;
        for (int j = 0; j < 8; ++j) {
            for (int i = 0; i < 16; ++i) {
                uint32_t want = 0xFF000000u;
                if (Covered(c.q, i, j)) {
                    const int ox = i - static_cast<int>(c.q.x0), oy = j - static_cast<int>(c.q.y0);
                    // Texel under the pixel centre: floor(u0 + (offset + 1/2) * step).
                    const int tu = static_cast<int>(std::floor(c.u0 + du * (ox + 0.5)));
                    const int tv = static_cast<int>(std::floor(c.v0 + dv * (oy + 0.5)));
                    // The remainder in C++ keeps the sign of the dividend, so a negative
                    // coordinate needs the added size: -2 % 8 is -2, and (-2 + 8) % 8 is 6.
                    want = tex.at(((tu % 8) + 8) % 8, ((tv % 4) + 4) % 4);
                }
                ASSERT_EQ(Px(d, i, j), want) << "pixel " << i << "," << j << " case u0 " << c.u0;
            }
        }
    }
}

TEST(RasterTexture, LinearFilteringAtTexelCentresEqualsTexelsAndBlendsHalfway)
{
    TestTexture tex(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Red depends on the column only: 0, 80, 160 and 240. With equal rows, vertical
            // filtering cannot change a result.
            tex.at(x, y) = 0xFF000000u | static_cast<uint32_t>(x * 80) << 16;
        }
    }
    const qvd::raster::TextureView view = tex.view();
    Device d(8, 1, 16);
    Prepare(d);
    d.SetColourOp(qvd::raster::ColourOp::Modulate2x);
    d.SetTexture(&view);
    d.SetFilter(Filter::Linear);
    d.SetAlphaBlend(false);
    DrawQuad(d, {0, 0, 4, 1}, 0xFF808080u, 0, 0, 0, 4, 1);        // centres on texel centres
    // The first centre of this quad samples u 0.5 + 0.5 = 1.0, the border between texels 0 and 1,
    // so both weigh one half.
    DrawQuad(d, {4, 0, 8, 1}, 0xFF808080u, 0, 0.5f, 0, 4.5f, 1);  // half a texel right
    EXPECT_EQ(Px(d, 0, 0), 0xFF000000u);
    EXPECT_EQ(Px(d, 3, 0), 0xFFF00000u);
    EXPECT_EQ(Px(d, 4, 0), 0xFF280000u);  // (0 + 80) / 2
    EXPECT_EQ(Px(d, 6, 0), 0xFFC80000u);  // (160 + 240) / 2
    EXPECT_EQ(Px(d, 7, 0), 0xFF780000u);  // wraps: (240 + 0) / 2
}

// Covers the neutral factor, rounding, saturation and black. In the fourth case 0x60 gives 96 *
// 255 / 128 = 191.25, so 191 (0xBF), and 0x40 gives 127.5, which rounds up to 128 (0x80).
TEST(RasterColour, ModulateTwiceTableWithSaturation)
{
    struct Case {
        uint32_t texel, colour, want;
    };
    const Case cases[] = {
        {0xFF102030u, 0xFF808080u, 0xFF102030u},  // 0x80 leaves the texture unchanged
        {0xFFFFFFFFu, 0xFF808080u, 0xFFFFFFFFu},
        {0xFF7F8081u, 0xFF808080u, 0xFF7F8081u},
        {0xFF806040u, 0xFFFFFFFFu, 0xFFFFBF80u},  // doubled (t * 255 / 128 rounded), saturating at 255
        {0xFFC8C8C8u, 0xFFFF4000u, 0xFFFF6400u},  // 200 * 255 / 128 saturates; 200 * 64 / 128 = 100
        {0xFF808080u, 0xFF010203u, 0xFF010203u},
        {0xFF112233u, 0xFF000000u, 0xFF000000u},
    };
    for (const Case& c : cases) {
        TestTexture tex(1, 1, c.texel);
        const qvd::raster::TextureView view = tex.view();
        Device d(2, 2, 16);
        Prepare(d);
        d.SetColourOp(qvd::raster::ColourOp::Modulate2x);
        d.SetTexture(&view);
        d.SetAlphaBlend(false);
        // One texel is stretched over four pixels, so the pixel read does not depend on the
        // sampling position.
        DrawQuad(d, {0, 0, 2, 2}, c.colour, 0, 0, 0, 1, 1);
        EXPECT_EQ(Px(d, 1, 1), c.want) << std::hex << c.texel << " x " << c.colour;
    }
}

TEST(RasterColour, AlphaIsTextureTimesDiffuseAndBlendRounds)
{
    // Texture alpha 0x80, diffuse alpha 0xFF: alpha 0x80; over white the red
    // texel 0xFF, 0, 0 gives (255 * 128 + 255 * 127 + 127) / 255 = 255 red and
    // (255 * 127 + 127) / 255 = 127 for green and blue.
    TestTexture tex(1, 1, 0x80FF0000u);
    const qvd::raster::TextureView view = tex.view();
    Device d(2, 1, 16);
    Prepare(d);
    // Clears colour only. The white background makes the destination's share visible in green and
    // blue.
    d.Clear(true, false, 0xFFFFFFFFu, 0);
    // Only the colour channels are doubled. If alpha were doubled too, 0x80 would saturate to 255
    // and the first pixel would be pure red instead of 0xFFFF7F7F.
    d.SetColourOp(qvd::raster::ColourOp::Modulate2x);
    d.SetTexture(&view);
    d.SetAlphaBlend(true);
    DrawQuad(d, {0, 0, 1, 1}, 0xFF808080u, 0, 0, 0, 1, 1);
    EXPECT_EQ(Px(d, 0, 0), 0xFFFF7F7Fu);
    // Diffuse alpha 0x40 halves it again: a = (128 * 64 + 127) / 255 = 32.
    DrawQuad(d, {1, 0, 2, 1}, 0x40808080u, 0, 0, 0, 1, 1);
    EXPECT_EQ(Px(d, 1, 0), 0xFFFFDFDFu);  // 255 * 223 / 255 = 223 for green, blue
}

// With no texture, modulate has no second factor and the diffuse colour passes through. Blending
// is off, so the alpha 0x12 does not darken it; it is still above the reference 0, so the pixel is
// drawn.
TEST(RasterColour, UntexturedModulateKeepsTheColour)
{
    Device d(1, 1, 16);
    Prepare(d);
    d.SetAlphaBlend(false);
    DrawQuad(d, {0, 0, 1, 1}, 0x12345678u);
    EXPECT_EQ(Px(d, 0, 0), 0xFF345678u);  // the back buffer keeps alpha 0xFF
}

TEST(RasterAlphaTest, FailingPixelsWriteNeitherColourNorDepth)
{
    Device d(4, 1, 16);
    Prepare(d);
    d.SetAlphaBlend(false);
    d.SetAlphaRef(0x80);
    // Depth lets everything through, so a missing pixel can only come from the alpha test. The
    // buffer starts at 0, hence a depth of 0 afterwards shows that nothing was written.
    d.SetDepthFunc(static_cast<uint32_t>(CompareFunc::Always));
    DrawQuad(d, {0, 0, 1, 1}, 0x80FF0000u, 0.5f);  // alpha == ref fails ("greater")
    DrawQuad(d, {1, 0, 2, 1}, 0x81FF0000u, 0.5f);  // passes
    DrawQuad(d, {2, 0, 3, 1}, 0x00FF0000u, 0.5f);
    EXPECT_EQ(Px(d, 0, 0), 0xFF000000u);
    EXPECT_EQ(d.DepthAt(0, 0), 0u);
    EXPECT_EQ(Px(d, 1, 0), 0xFFFF0000u);
    // 0.5 * 65535 = 32767.5, which rounds up to 32768.
    EXPECT_EQ(d.DepthAt(1, 0), 32768u);
    EXPECT_EQ(Px(d, 2, 0), 0xFF000000u);
    EXPECT_EQ(d.DepthAt(2, 0), 0u);
}

TEST(RasterDepth, EveryCompareFunction)
{
    // Stored depth is z = 0.5 (D16 32768); draw at lower, equal and higher z.
    struct Case {
        CompareFunc func;
        bool less, equal, greater;
    };
    const Case cases[] = {
        {CompareFunc::Never, false, false, false},      {CompareFunc::Less, true, false, false},
        {CompareFunc::Equal, false, true, false},       {CompareFunc::LessEqual, true, true, false},
        {CompareFunc::Greater, false, false, true},     {CompareFunc::NotEqual, true, false, true},
        {CompareFunc::GreaterEqual, false, true, true}, {CompareFunc::Always, true, true, true},
    };
    const float zs[3] = {0.25f, 0.5f, 0.75f};
    for (const Case& c : cases) {
        Device d(3, 1, 16);
        Prepare(d);
        d.SetAlphaBlend(false);
        // Clears depth only; the colour stays black, so a white pixel below means that the draw
        // passed.
        d.Clear(false, true, 0, 0.5f);
        ASSERT_EQ(d.DepthAt(0, 0), 32768u);
        d.SetDepthFunc(static_cast<uint32_t>(c.func));
        for (int k = 0; k < 3; ++k) {
            // One column per depth value, so the three draws do not affect each other.
            DrawQuad(d, {static_cast<float>(k), 0, static_cast<float>(k + 1), 1}, 0xFFFFFFFFu, zs[k]);
        }
        const bool want[3] = {c.less, c.equal, c.greater};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(Px(d, k, 0) == 0xFFFFFFFFu, want[k]) << "func " << int(c.func) << " case " << k;
            // A passing draw stores its own depth, 16384 for z 0.25, and a failing one leaves
            // 32768. At equal depth the stored value is the same either way, and only the colour
            // tells the two apart.
            EXPECT_EQ(d.DepthAt(k, 0), want[k] ? qvd::raster::QuantiseDepth(zs[k], qvd::raster::DepthFormat::D16)
                                               : 32768u);
        }
    }
}

TEST(RasterDepth, SetDepthFuncIgnoresValuesOutsideOneToEight)
{
    Device d(1, 1, 16);
    Prepare(d);
    // Never draws nothing, so the pixel stays black while the setting is kept. Had 0 or 9 switched
    // to a function that accepts equal depth, the quad at depth 0 would show.
    d.SetDepthFunc(static_cast<uint32_t>(CompareFunc::Never));
    d.SetDepthFunc(0);
    d.SetDepthFunc(9);
    DrawQuad(d, {0, 0, 1, 1}, 0xFFFFFFFFu);
    EXPECT_EQ(Px(d, 0, 0), 0xFF000000u);
}

TEST(RasterDepth, D16QuantisationIsExactForEveryZ)
{
    // z = Z / 2^17 gives D16 = (Z * 65535 + 65536) >> 17 for every Z in range.
    int equal_neighbours = 0, equal_two_apart = 0;
    uint32_t prev = 0, prev2 = 0;
    // Runs to 131072 inclusive so that z = 1.0 is checked against the formula as well. The
    // counters below stop at 131071.
    for (int32_t z = 0; z <= 131072; ++z) {
        const uint32_t d = qvd::raster::QuantiseDepth(static_cast<float>(z) / 131072.0f, qvd::raster::DepthFormat::D16);
        // The product needs 64 bits, as 131072 * 65535 is about 8.6 billion. Adding 65536, half
        // the divisor, rounds to nearest: Z 4 and Z 5 both give 2, Z 6 gives 3.
        ASSERT_EQ(d, static_cast<uint32_t>((static_cast<int64_t>(z) * 65535 + 65536) >> 17)) << z;
        // The lower bounds here and in the next line skip the steps where prev or prev2 still
        // holds its starting 0 and not the result of an earlier Z.
        if (z >= 1 && z <= 131071 && d == prev) ++equal_neighbours;  // pairs (Z, Z + 1) up to Z = 131,070
        if (z >= 2 && z <= 131071 && d == prev2) ++equal_two_apart;
        // The older value has to be moved on before prev is overwritten, otherwise both would hold
        // the same result.
        prev2 = prev;
        prev = d;
    }
    // Half of all Z / Z + 1 pairs collide in D16; Z / Z + 2 only once.
    EXPECT_EQ(equal_neighbours, 65536);
    EXPECT_EQ(equal_two_apart, 1);
    EXPECT_EQ(qvd::raster::QuantiseDepth(65536.0f / 131072.0f, qvd::raster::DepthFormat::D16), 32768u);
    EXPECT_EQ(qvd::raster::QuantiseDepth(1.0f, qvd::raster::DepthFormat::D24), 16777215u);
    // 0.5 * 16777215 = 8388607.5, rounded up as in the 16-bit format.
    EXPECT_EQ(qvd::raster::QuantiseDepth(0.5f, qvd::raster::DepthFormat::D24), 8388608u);
}

TEST(RasterDepth, CollidingZStepsDrawAsEqualUnderGreater)
{
    // Z 4 and Z 5 share a D16 value: the later one does not pass "greater";
    // Z 4 and Z 6 differ, so it does.
    Device d(2, 1, 16);
    Prepare(d);
    d.SetAlphaBlend(false);
    d.SetDepthFunc(static_cast<uint32_t>(CompareFunc::Greater));
    // Fills both pixels: depth 2 is greater than the initial 0. The next two draws then compete
    // with that stored 2, as Z 5 also becomes 2 and Z 6 becomes 3.
    DrawQuad(d, {0, 0, 2, 1}, 0xFF0000FFu, 4.0f / 131072);
    DrawQuad(d, {0, 0, 1, 1}, 0xFFFF0000u, 5.0f / 131072);
    DrawQuad(d, {1, 0, 2, 1}, 0xFFFF0000u, 6.0f / 131072);
    EXPECT_EQ(Px(d, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(Px(d, 1, 0), 0xFFFF0000u);
}

// The device has a 24-bit depth buffer here, so the far limit 1.0 is stored as 16777215.
TEST(RasterDepth, ZeroNeverPassesGreaterAndOutOfRangeDepthIsNotDrawn)
{
    Device d(4, 1, 24);
    Prepare(d);
    d.SetAlphaBlend(false);
    d.SetDepthFunc(static_cast<uint32_t>(CompareFunc::Greater));
    // The buffer starts at 0, and 0 is not greater than 0.
    DrawQuad(d, {0, 0, 1, 1}, 0xFFFFFFFFu, 0.0f);
    d.SetDepthFunc(static_cast<uint32_t>(CompareFunc::Always));
    // Depth outside 0 .. 1 is dropped even though the compare function is always; it is not
    // clamped to the range. The limit 1.0 itself, in the last draw, is still valid.
    DrawQuad(d, {1, 0, 2, 1}, 0xFFFFFFFFu, -0.01f);
    DrawQuad(d, {2, 0, 3, 1}, 0xFFFFFFFFu, 1.01f);
    DrawQuad(d, {3, 0, 4, 1}, 0xFFFFFFFFu, 1.0f);
    EXPECT_EQ(Px(d, 0, 0), 0xFF000000u);
    EXPECT_EQ(Px(d, 1, 0), 0xFF000000u);
    EXPECT_EQ(Px(d, 2, 0), 0xFF000000u);
    EXPECT_EQ(Px(d, 3, 0), 0xFFFFFFFFu);
    EXPECT_EQ(d.DepthAt(3, 0), 16777215u);
}

TEST(RasterScissor, OnlyInsideIsDrawnAndATargetChangeResetsIt)
{
    Device d(8, 8, 16);
    Prepare(d);
    d.SetAlphaBlend(false);
    // Given as left, top, right, bottom with the last two exclusive: columns 2 to 4 and rows 3 to
    // 6.
    d.SetScissor({2, 3, 5, 7});
    DrawQuad(d, {-10, -10, 20, 20}, 0xFFFFFFFFu);
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
            const bool in = i >= 2 && i < 5 && j >= 3 && j < 7;
            ASSERT_EQ(Px(d, i, j), in ? 0xFFFFFFFFu : 0xFF000000u) << i << "," << j;
        }
    }
    d.SetScissor({6, 6, 2, 2});  // inverted: empty
    DrawQuad(d, {0, 0, 8, 8}, 0xFF00FF00u);
    EXPECT_EQ(Px(d, 0, 0), 0xFF000000u);
    // The back buffer was already the target, so even setting the same target again resets the
    // scissor. Code that needs a scissor has to set it after choosing the target.
    d.SetRenderTarget(nullptr);  // resets the scissor to the whole target
    DrawQuad(d, {0, 0, 8, 8}, 0xFF00FF00u);
    EXPECT_EQ(Px(d, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(Px(d, 7, 7), 0xFF00FF00u);
}

// A line and the exact set of pixels it must light. The order of the pixels does not matter, and
// an empty list means that nothing is drawn.
struct LineCase {
    float x0, y0, x1, y1;
    std::vector<std::pair<int, int>> pixels;
};

TEST(RasterLines, PixelsWhoseCentreLiesInTheSpan)
{
    // The longer axis steps from centre to centre and the other coordinate is rounded down. On the
    // line to 6, 3 the centre x 2.5 has y 1.25, so row 1 is lit.
    const LineCase cases[] = {
        {1, 2, 5, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},          // horizontal: x .. x + w - 1, row y
        {5, 2, 1, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},          // reversed: the same pixels
        {3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}}},                  // vertical
        {0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},          // diagonal
        {0, 0, 6, 3, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {2.55f, 1, 2.6f, 1, {}},                                 // no centre in [2.55, 2.6)
        {2.5f, 1, 2.6f, 1, {{2, 1}}},                            // the start is inclusive
        {2.6f, 1, 2.5f, 1, {}},                                  // ... the end is not
        {2.4f, 1, 2.6f, 1, {{2, 1}}},
        {1, 1, 1, 1, {}},                                        // zero length
    };
    for (const LineCase& c : cases) {
        Device d(8, 6, 16);
        Prepare(d);
        d.SetAlphaBlend(false);
        const Vertex v[2] = {{c.x0, c.y0, 0, 0xFFFFFFFFu, 0, 0}, {c.x1, c.y1, 0, 0xFFFFFFFFu, 0, 0}};
        const uint16_t idx[2] = {0, 1};
        d.DrawIndexed(Primitive::LineList, v, 0, 2, idx, 0, 1);
        int lit = 0;
        for (int j = 0; j < 6; ++j) {
            for (int i = 0; i < 8; ++i) {
                bool want = false;
                for (auto [px, py] : c.pixels) {
                    want = want || (px == i && py == j);
                }
                lit += Px(d, i, j) == 0xFFFFFFFFu;
                ASSERT_EQ(Px(d, i, j) == 0xFFFFFFFFu, want)
                    << "line " << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1 << " pixel " << i << "," << j;
            }
        }
        // Catches a mistake in the table itself: a pixel listed twice or outside the 8 x 6 target
        // would make the numbers differ.
        EXPECT_EQ(lit, static_cast<int>(c.pixels.size()));
    }
}

TEST(RasterTarget, DrawingIntoATextureTargetUsesItsOwnDepth)
{
    TestTexture target(4, 4, 0x00000000u);
    // The view points at the texture's own pixels, so the result can be read back through target.
    const qvd::raster::TargetView view{target.pixels.data(), 4, 4, 4};
    Device d(8, 8, 16);
    Prepare(d);
    d.SetAlphaBlend(false);
    d.SetRenderTarget(&view);
    // With greater, the first draw passes only because the texture target's depth starts at 0.
    d.SetDepthFunc(static_cast<uint32_t>(CompareFunc::Greater));
    DrawQuad(d, {1, 1, 3, 3}, 0x80FF0000u, 0.5f);
    EXPECT_EQ(target.at(1, 1), 0x80FF0000u);  // texture targets keep alpha
    EXPECT_EQ(target.at(0, 0), 0u);
    EXPECT_EQ(d.TargetDepthAt(1, 1), 32768u);
    EXPECT_EQ(d.DepthAt(1, 1), 0u);
    EXPECT_EQ(Px(d, 1, 1), 0xFF000000u);  // the back buffer is untouched
    d.SetRenderTarget(nullptr);
    // Passes because the back buffer's depth is still 0. If it shared the 32768 written for the
    // texture target, z 0.25, stored as 16384, would fail.
    DrawQuad(d, {1, 1, 3, 3}, 0xFF00FF00u, 0.25f);
    EXPECT_EQ(Px(d, 1, 1), 0xFF00FF00u);
}

TEST(RasterScene, DrawsAreDeferredUntilEndScene)
{
    Device d(2, 2, 16);
    Prepare(d);
    d.SetAlphaBlend(false);
    // From here until EndScene draws and clears are only recorded, so the pixel read in between is
    // still black.
    d.BeginScene();
    std::vector<Vertex> v = {{0, 0, 0, 0xFFFFFFFFu, 0, 0}, {2, 0, 0, 0xFFFFFFFFu, 0, 0},
                             {0, 2, 0, 0xFFFFFFFFu, 0, 0}, {2, 2, 0, 0xFFFFFFFFu, 0, 0}};
    d.DrawIndexed(Primitive::TriangleList, v.data(), 0, 4, kQuadIndices, 0, 2);
    d.Clear(true, false, 0xFF0000FFu, 0);  // recorded after the draw
    EXPECT_EQ(Px(d, 0, 0), 0xFF000000u);
    d.EndScene();
    // The recorded order is kept: the white quad is drawn first and the blue clear covers it. In
    // the opposite order the pixel would be white.
    EXPECT_EQ(Px(d, 0, 0), 0xFF0000FFu);
}

TEST(RasterScene, IndicesOutsideTheVertexRangeAreSkipped)
{
    Device d(2, 2, 16);
    Prepare(d);
    d.SetAlphaBlend(false);
    const Vertex v[4] = {{0, 0, 0, 0xFFFFFFFFu, 0, 0}, {2, 0, 0, 0xFFFFFFFFu, 0, 0},
                         {0, 2, 0, 0xFFFFFFFFu, 0, 0}, {2, 2, 0, 0xFFFFFFFFu, 0, 0}};
    // The last index, 9, lies beyond the four vertices. Only the triangle that uses it is dropped,
    // not the whole call.
    const uint16_t idx[6] = {0, 1, 2, 1, 2, 9};
    d.DrawIndexed(Primitive::TriangleList, v, 0, 4, idx, 0, 2);
    EXPECT_EQ(Px(d, 0, 0), 0xFFFFFFFFu);  // first triangle
    // The centre 1.5, 1.5 lies beyond the diagonal x + y = 2, so only the second triangle could
    // have covered this pixel.
    EXPECT_EQ(Px(d, 1, 1), 0xFF000000u);  // second one skipped
}

TEST(RasterScene, HugeAndNonFiniteCoordinatesStayInsideTheBuffers)
{
    Device d(4, 4, 16);
    Prepare(d);
    d.SetAlphaBlend(false);
    DrawQuad(d, {-1e9f, -1e9f, 1e9f, 1e9f}, 0xFFFFFFFFu);
    EXPECT_EQ(Px(d, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Px(d, 3, 3), 0xFFFFFFFFu);
    // The outcome of the two non-finite quads is deliberately not checked. They only have to
    // return without writing outside the buffers and leave the device able to draw the line that
    // follows.
    DrawQuad(d, {NAN, 0, 4, 4}, 0xFF00FF00u);
    DrawQuad(d, {0, 0, INFINITY, 4}, 0xFF0000FFu);
    // A line along y 1.5 that reaches far beyond both sides. It must be cut to the target and
    // still light row 1 from the first to the last column.
    const Vertex v[2] = {{-1e9f, 1.5f, 0, 0xFFFF0000u, 0, 0}, {1e9f, 1.5f, 0, 0xFFFF0000u, 0, 0}};
    const uint16_t idx[2] = {0, 1};
    d.DrawIndexed(Primitive::LineList, v, 0, 2, idx, 0, 1);
    EXPECT_EQ(Px(d, 0, 1), 0xFFFF0000u);
    EXPECT_EQ(Px(d, 3, 1), 0xFFFF0000u);
}

TEST(RasterGouraud, ColoursInterpolateAffinelyPerTriangle)
{
    // A horizontal gradient 0 .. 255 across 255 pixels: pixel i gets its
    // centre value round(i + 1/2) clamped.
    Device d(256, 1, 16);
    Prepare(d);
    d.SetAlphaBlend(false);
    // The colour changes by 1 per pixel and equally in both rows, so the two triangles must agree
    // along their diagonal.
    const Vertex v[4] = {{0, 0, 0, 0xFF000000u, 0, 0}, {255, 0, 0, 0xFF0000FFu, 0, 0},
                         {0, 1, 0, 0xFF000000u, 0, 0}, {255, 1, 0, 0xFF0000FFu, 0, 0}};
    d.DrawIndexed(Primitive::TriangleList, v, 0, 4, kQuadIndices, 0, 2);
    for (int i = 0; i < 255; ++i) {
        const uint32_t want = static_cast<uint32_t>(std::min(255, i + 1));  // round(i + 0.5) rounds half up
        // Only blue carries the gradient. Cutting off the fraction instead of rounding would give
        // i and fail from the first pixel on.
        ASSERT_EQ(Px(d, i, 0) & 0xFF, want) << i;
    }
}

}  // namespace

namespace {

// Each column has its own alpha and each row other colours, so every alpha from 0 to 255 meets 256
// colour pairs.
TEST(RasterColour, BlendMatchesTheRoundedFormulaForEveryAlpha)
{
    // Destination and source textures over 256 x 256 pixels: source alpha
    // x, various colours; the blend must be (s a + d (255 - a) + 127) / 255
    // per channel on every path.
    TestTexture dst(256, 256), src(256, 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            dst.at(x, y) = 0xFF000000u | static_cast<uint32_t>(y << 16 | (255 - y) << 8 | (x ^ y));
            src.at(x, y) = static_cast<uint32_t>(x) << 24 | static_cast<uint32_t>(((x * 7 + y) & 255) << 16 | y << 8 | (255 - x));
        }
    }
    const qvd::raster::TextureView dv = dst.view(), sv = src.view();
    // Variant 0 is the fast path with SIMD, 1 the fast path without it, and 2 has both switched
    // off. All three must give identical pixels, so a change to one path has to be matched in the
    // others.
    for (int variant = 0; variant < 3; ++variant) {
        Device d(256, 256, 16);
        Prepare(d);
        d.SetFastPathEnabled(variant != 2);
        d.SetSimdEnabled(variant == 0);
        d.SetColourOp(qvd::raster::ColourOp::Modulate2x);
        d.SetAlphaBlend(false);
        d.SetTexture(&dv);
        // Copies the destination texture to the back buffer with blending off. Quad and texture
        // are the same size, so pixel x, y gets texel x, y in both passes.
        DrawQuad(d, {0, 0, 256, 256}, 0xFF808080u, 0, 0, 0, 256, 256);
        d.SetAlphaBlend(true);
        d.SetTexture(&sv);
        DrawQuad(d, {0, 0, 256, 256}, 0xFF808080u, 0, 0, 0, 256, 256);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                const uint32_t s = src.at(x, y), t = dst.at(x, y), a = s >> 24;
                uint32_t want = t;  // alpha 0 fails the alpha test
                if (a > 0) {
                    want = 0xFF000000u;
                    for (int shift = 0; shift < 24; shift += 8) {
                        const uint32_t sc = (s >> shift) & 255, dc = (t >> shift) & 255;
                        // Adding 127 before the division rounds to nearest. With source 200,
                        // destination 100 and alpha 128: (25600 + 12700 + 127) / 255 = 150.
                        want |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
                    }
                }
                ASSERT_EQ(Px(d, x, y), want) << "variant " << variant << " pixel " << x << "," << y;
            }
        }
    }
}

}  // namespace
