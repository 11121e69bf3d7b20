// Randomised scenes: the fast path against the general path, and 1 against 3
// against 8 workers, must give the same bits in colour and depth.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster_device.h"
#include "raster_internal.h"
#include "test_textures.h"

namespace {

using qvd::raster::Device;
using qvd::raster::Primitive;
using qvd::raster::Vertex;
using raster_test::TestTexture;

// Draws pseudo-random scenes with a software rasteriser in several configurations and counts the
// pixels whose colour or depth differ. A seed drives a small generator, which fills a scene with
// textures, geometry and an ordered list of draw and state operations. Rendering replays that list
// on a newly made device and copies the result out, so no state passes from one render to the next
// and one scene can serve several renders. The tinted-sprite tests instead rebuild their sprites
// from the seed on each call, so there the configuration must not change how many numbers are
// drawn.
struct Rng {
    uint64_t s;
    uint32_t Next()
    {
        // The state wraps modulo 2^64, which is well defined for unsigned types, so a seed repeats
        // its sequence exactly. The shift by 33 keeps the top 31 bits, so the result is always
        // below 2^31.
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(s >> 33);
    }
    // Both ends are included: Range(0, 7) is Next() % 8. hi must not be below lo, because hi == lo
    // - 1 would make the divisor zero.
    int Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
    bool Chance(int percent) { return Range(0, 99) < percent; }
    // Gives eighths from 0 to 0.875, which a float holds exactly, so adding one to a whole
    // coordinate brings in no rounding.
    float Frac() { return static_cast<float>(Range(0, 7)) / 8.0f; }
};

// 97 is 12 * 8 + 1, so a span over the full width leaves one pixel after the last whole group of
// eight.
constexpr int kW = 97;
constexpr int kH = 61;

// A scene is a list of operations replayed on any device.
struct Scene {
    // Held by pointer so that the textures stay at the same address when the vector grows or the
    // scene is moved; the views below are made from them.
    std::vector<std::unique_ptr<TestTexture>> textures;
    // Replay hands the device addresses of these elements, so the vector must not change while a
    // replay is running.
    std::vector<qvd::raster::TextureView> views;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    struct Op {
        enum Kind { kDraw, kBlend, kRef, kFunc, kFilter, kTexture, kOp, kScissor, kClear } kind;
        // The meaning depends on kind. A scissor uses them as left, top, right and bottom; a clear
        // uses a as its bits (1 colour, 2 depth), b as the colour and c as the depth in
        // hundredths; the other state changes use a alone.
        int a = 0, b = 0, c = 0, d = 0;
        Primitive prim = Primitive::TriangleList;
        // first_index counts indices but count is in primitives: a quad is 6 indices with a count
        // of 2.
        uint32_t first_index = 0, count = 0;
    };
    std::vector<Op> ops;
};

uint32_t RandomColour(Rng& r)
{
    // 0x7F, 0x80 and 0x81 lie one step apart, so an alpha reference near the middle separates
    // neighbouring values; 0x00 and 0xFF are the two extremes.
    static const uint32_t alphas[] = {0x00, 0x40, 0x7F, 0x80, 0x81, 0xC0, 0xFF};
    return (alphas[r.Range(0, 6)] << 24) | (r.Next() & 0xFFFFFF);
}

void AddQuad(Scene& s, Rng& r, int height)
{
    const bool fractional = r.Chance(30);
    // Starting up to 20 pixels before the left or top edge, or exactly at the right or bottom one,
    // yields quads that are partly or wholly outside the target.
    float x0 = static_cast<float>(r.Range(-20, kW)), y0 = static_cast<float>(r.Range(-20, height));
    if (fractional) {
        x0 += r.Frac();
        y0 += r.Frac();
    }
    const float w = static_cast<float>(r.Range(1, 60)), h = static_cast<float>(r.Range(1, 40));
    const bool flat = r.Chance(70);
    // 0xFF808080 and white leave texels unchanged (the unmodulated spans).
    const uint32_t c = r.Chance(30) ? (r.Chance(70) ? 0xFF808080u : 0xFFFFFFFFu) : RandomColour(r);
    // The range runs 100 steps past both ends, from about -0.00076 to 1.00076, so depths just
    // outside 0 to 1 are drawn too.
    const float z = static_cast<float>(r.Range(-100, 131172)) / 131072.0f;
    // Unit texel steps (fast-path material), scaled ones, or mirrored ones.
    const float u0 = static_cast<float>(r.Range(-40, 40)), v0 = static_cast<float>(r.Range(-40, 40));
    // Modes 0 and 3 both keep du = w and dv = h, so about half the quads step one texel per pixel.
    const int mode = r.Range(0, 3);
    float du = w, dv = h;
    if (mode == 1) {
        du = -w;
    } else if (mode == 2) {
        // Here a pixel step covers 1.5 texels across and 0.5 down, so texels are skipped in one
        // direction and repeated in the other.
        du = w * 1.5f;
        dv = h * 0.5f;
    }
    // Indices are 16 bits wide. A scene has 150 operations of at most 12 vertices each, 1800 in
    // all, so the base always fits.
    const uint16_t base = static_cast<uint16_t>(s.vertices.size());
    for (int k = 0; k < 4; ++k) {
        // Bit 0 of k selects the right side and bit 1 the bottom, giving the order top left, top
        // right, bottom left, bottom right.
        const float fx = (k & 1) ? 1.0f : 0.0f, fy = (k & 2) ? 1.0f : 0.0f;
        const uint32_t colour = flat ? c : RandomColour(r);
        // A flat quad keeps one depth at its four corners. Otherwise each corner has an even
        // chance of a depth of its own, which tilts the quad.
        const float vz = flat || r.Chance(50) ? z : static_cast<float>(r.Range(0, 131072)) / 131072.0f;
        s.vertices.push_back({x0 + fx * w, y0 + fy * h, vz, colour, u0 + fx * du, v0 + fy * dv});
    }
    const uint32_t first = static_cast<uint32_t>(s.indices.size());
    // The triangles 0 1 2 and 1 2 3 share the diagonal from top right to bottom left and wind in
    // opposite directions, so half of each quad would vanish if one winding were culled.
    for (uint16_t i : {0, 1, 2, 1, 2, 3}) {
        s.indices.push_back(static_cast<uint16_t>(base + i));
    }
    s.ops.push_back({Scene::Op::kDraw, 0, 0, 0, 0, Primitive::TriangleList, first, 2});
}

void AddTriangles(Scene& s, Rng& r, int height)
{
    const uint16_t base = static_cast<uint16_t>(s.vertices.size());
    const int n = r.Range(1, 4);
    for (int k = 0; k < n * 3; ++k) {
        // Positions are in eighths of a pixel and reach 25 pixels beyond the target on each side:
        // -200 / 8 = -25 and (97 * 8 + 200) / 8 = 122. The corners are independent, so both
        // windings and triangles without area can occur.
        s.vertices.push_back({static_cast<float>(r.Range(-200, kW * 8 + 200)) / 8.0f,
                              static_cast<float>(r.Range(-200, height * 8 + 200)) / 8.0f,
                              static_cast<float>(r.Range(0, 131072)) / 131072.0f, RandomColour(r),
                              static_cast<float>(r.Range(-64, 64)) / 4.0f, static_cast<float>(r.Range(-64, 64)) / 4.0f});
    }
    const uint32_t first = static_cast<uint32_t>(s.indices.size());
    for (int k = 0; k < n * 3; ++k) {
        s.indices.push_back(static_cast<uint16_t>(base + k));
    }
    s.ops.push_back({Scene::Op::kDraw, 0, 0, 0, 0, Primitive::TriangleList, first, static_cast<uint32_t>(n)});
}

void AddLines(Scene& s, Rng& r, int height)
{
    const uint16_t base = static_cast<uint16_t>(s.vertices.size());
    const int n = r.Range(1, 5);
    for (int k = 0; k < n * 2; ++k) {
        // Line ends fall on quarter pixels, up to 20 pixels outside the target, so lines also
        // enter and leave through its edges.
        s.vertices.push_back({static_cast<float>(r.Range(-80, kW * 4 + 80)) / 4.0f,
                              static_cast<float>(r.Range(-80, height * 4 + 80)) / 4.0f,
                              static_cast<float>(r.Range(0, 131072)) / 131072.0f, RandomColour(r), 0, 0});
    }
    const uint32_t first = static_cast<uint32_t>(s.indices.size());
    for (int k = 0; k < n * 2; ++k) {
        s.indices.push_back(static_cast<uint16_t>(base + k));
    }
    s.ops.push_back({Scene::Op::kDraw, 0, 0, 0, 0, Primitive::LineList, first, static_cast<uint32_t>(n)});
}

// height: rows of the target the scene is made for (more rows, more bands).
Scene MakeScene(uint64_t seed, int height = kH)
{
    // The textures and operations below draw from this one generator in sequence. An extra draw
    // anywhere shifts everything after it and gives the existing seeds different scenes.
    Rng r{seed};
    Scene s;
    for (int t = 0; t < 3; ++t) {
        // The shift binds tighter than the conditional, so the sizes are 16 x 8, 32 x 16 and 13 x
        // 7.
        const int w = t == 2 ? 13 : 16 << t, h = t == 2 ? 7 : 8 << t;  // one texture of no power-of-two size
        auto tex = std::make_unique<TestTexture>(w, h);
        for (uint32_t& p : tex->pixels) {
            p = RandomColour(r);
        }
        s.views.push_back(tex->view());
        s.textures.push_back(std::move(tex));
    }
    s.vertices.reserve(8000);
    const int ops = 150;
    for (int k = 0; k < ops; ++k) {
        // The thresholds are cumulative percentages: 45 for quads, 10 for triangles, 7 for lines,
        // and the remaining 38 for state changes, scissors and clears. With 150 operations that
        // makes about 93 draws.
        const int pick = r.Range(0, 99);
        if (pick < 45) {
            AddQuad(s, r, height);
        } else if (pick < 55) {
            AddTriangles(s, r, height);
        } else if (pick < 62) {
            AddLines(s, r, height);
        } else if (pick < 68) {
            s.ops.push_back({Scene::Op::kBlend, r.Range(0, 1)});
        } else if (pick < 74) {
            // Half of these set the reference to 0; the rest take any byte value.
            s.ops.push_back({Scene::Op::kRef, r.Chance(50) ? 0 : r.Range(0, 255)});
        } else if (pick < 80) {
            s.ops.push_back({Scene::Op::kFunc, r.Range(1, 8)});
        } else if (pick < 84) {
            s.ops.push_back({Scene::Op::kFilter, r.Chance(70) ? 0 : 1});
        } else if (pick < 91) {
            // -1 stands for no texture and 0 to 2 index the views, so the upper bound must follow
            // the number of textures made above.
            s.ops.push_back({Scene::Op::kTexture, r.Range(-1, 2)});
        } else if (pick < 94) {
            s.ops.push_back({Scene::Op::kOp, r.Range(0, 1)});
        } else if (pick < 98) {
            const int x = r.Range(-10, kW), y = r.Range(-10, height);
            // The right and bottom edges may come out up to 5 less than the left and top, so empty
            // and inverted rectangles occur. A scissor holds until the next one in the list.
            s.ops.push_back({Scene::Op::kScissor, x, y, x + r.Range(-5, kW), y + r.Range(-5, height)});
        } else {
            // The bits 1 to 3 always ask for at least one buffer. The colour goes through an int
            // to fit the operation and is cast back in Replay.
            s.ops.push_back({Scene::Op::kClear, r.Range(1, 3), static_cast<int>(RandomColour(r)), r.Range(0, 100)});
        }
    }
    return s;
}

// Applies the operations strictly in list order, because each draw depends on the states set
// before it. States that a scene has not set yet are the device's own initial ones, so equal
// frames need devices that start alike.
void Replay(const Scene& s, Device& d)
{
    d.BeginScene();
    for (const Scene::Op& op : s.ops) {
        switch (op.kind) {
        case Scene::Op::kDraw:
            d.DrawIndexed(op.prim, s.vertices.data(), 0, static_cast<uint32_t>(s.vertices.size()), s.indices.data(),
                          op.first_index, op.count);
            break;
        case Scene::Op::kBlend: d.SetAlphaBlend(op.a != 0); break;
        case Scene::Op::kRef: d.SetAlphaRef(static_cast<uint8_t>(op.a)); break;
        case Scene::Op::kFunc: d.SetDepthFunc(static_cast<uint32_t>(op.a)); break;
        case Scene::Op::kFilter: d.SetFilter(op.a ? qvd::raster::Filter::Linear : qvd::raster::Filter::Point); break;
        // Tests for the negative value before indexing; cast to size_t, -1 would be a huge index.
        case Scene::Op::kTexture: d.SetTexture(op.a < 0 ? nullptr : &s.views[static_cast<size_t>(op.a)]); break;
        case Scene::Op::kOp:
            d.SetColourOp(op.a ? qvd::raster::ColourOp::Modulate2x : qvd::raster::ColourOp::Modulate);
            break;
        case Scene::Op::kScissor: d.SetScissor({op.a, op.b, op.c, op.d}); break;
        case Scene::Op::kClear:
            // For example a = 2, c = 25 clears only the depth, to 0.25.
            d.Clear((op.a & 1) != 0, (op.a & 2) != 0, static_cast<uint32_t>(op.b), static_cast<float>(op.c) / 100.0f);
            break;
        }
    }
    d.EndScene();
}

struct Frame {
    std::vector<uint32_t> colour;
    std::vector<uint32_t> depth;
};

// Makes a device for this one render and sets it up before the scene begins. The scene must have
// been made for the same height if its geometry is to reach all the rows.
Frame Render(const Scene& s, int workers, bool fast, int depth_bits, bool simd = true, int height = kH)
{
    Device d(kW, height, depth_bits);
    d.SetWorkerCount(workers);
    d.SetFastPathEnabled(fast);
    d.SetSimdEnabled(simd);
    Replay(s, d);
    Frame f;
    // The pixels are copied because the device ends with this function. The copy takes the rows as
    // contiguous, kW pixels each.
    f.colour.assign(d.Colour(), d.Colour() + kW * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Pushed row by row, so depth[y * kW + x] belongs to colour[y * kW + x], which
            // CountDifferences relies on.
            f.depth.push_back(d.DepthAt(x, y));
        }
    }
    return f;
}

// Counts a pixel once even if both its colour and its depth differ. Both frames must have the same
// size, since the loop runs to the size of the first and indexes the second without a check.
int CountDifferences(const Frame& a, const Frame& b)
{
    int n = 0;
    for (size_t k = 0; k < a.colour.size(); ++k) {
        n += a.colour[k] != b.colour[k] || a.depth[k] != b.depth[k];
    }
    return n;
}

TEST(RasterEquivalence, FastPathMatchesGeneralPathBitForBit)
{
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        const Scene s = MakeScene(seed);
        for (int bits : {16, 24}) {
            // The general path is the reference for both fast variants. All three use one worker,
            // so a difference here comes from the path and not from the division of work.
            const Frame general = Render(s, 1, false, bits);
            const Frame fast = Render(s, 1, true, bits);
            ASSERT_EQ(CountDifferences(general, fast), 0) << "seed " << seed << " depth " << bits;
            const Frame scalar = Render(s, 1, true, bits, false);
            ASSERT_EQ(CountDifferences(general, scalar), 0) << "seed " << seed << " depth " << bits << " no simd";
        }
    }
}

TEST(RasterEquivalence, OneThreeAndEightWorkersGiveTheSameFrame)
{
    for (uint64_t seed = 100; seed <= 130; ++seed) {
        const Scene s = MakeScene(seed);
        const Frame one = Render(s, 1, true, 16);
        ASSERT_EQ(CountDifferences(one, Render(s, 3, true, 16)), 0) << "seed " << seed;
        ASSERT_EQ(CountDifferences(one, Render(s, 8, true, 16)), 0) << "seed " << seed;
        // Changes the worker count and the path together, so the general path is also run with
        // several workers.
        ASSERT_EQ(CountDifferences(one, Render(s, 8, false, 16)), 0) << "seed " << seed;
    }
}

TEST(RasterEquivalence, AnyWorkerCountGivesTheSameFrameOnTallTargets)
{
    // Tall targets cut into many bands: primitives set up once and binned to
    // every band they cross, clears and lines across band edges, scissored
    // draws, both depth formats, the fast path on and off.
    for (uint64_t seed = 200; seed <= 215; ++seed) {
        // 301 is odd, so bands of any even height cannot divide it evenly.
        for (int height : {301, 480}) {
            // The height enters the random ranges, so the same seed gives a different scene for
            // each height.
            const Scene s = MakeScene(seed, height);
            for (int bits : {16, 24}) {
                const Frame one = Render(s, 1, true, bits, true, height);
                const Frame general = Render(s, 1, false, bits, true, height);
                ASSERT_EQ(CountDifferences(one, general), 0) << "seed " << seed << " height " << height;
                for (int workers : {2, 5, 15, 32}) {
                    ASSERT_EQ(CountDifferences(one, Render(s, workers, true, bits, true, height)), 0)
                        << "seed " << seed << " height " << height << " workers " << workers;
                }
                // The general path, seven workers and vectors switched off, all at once.
                ASSERT_EQ(CountDifferences(one, Render(s, 7, false, bits, false, height)), 0)
                    << "seed " << seed << " height " << height << " general path, 7 workers";
            }
        }
    }
}

// Tinted, unit-step sprites (the modulated vector spans): layered with
// random tints over a random background, on the back buffer and on a
// texture target (which keeps alpha), compared with the scalar spans and the
// general path.
Frame RenderTinted(uint64_t seed, qvd::raster::ColourOp op, uint32_t func, bool blend, int depth_bits, bool fast,
                   bool simd, bool to_target, int workers = 1)
{
    // fast, simd and workers never influence a draw from this generator, so calls that differ only
    // in them get identical sprites. to_target merely shifts the sprites down and takes no extra
    // numbers.
    Rng r{seed};
    TestTexture tex(64, 32);
    for (uint32_t& p : tex.pixels) {
        p = RandomColour(r);
    }
    const qvd::raster::TextureView view = tex.view();
    TestTexture target(kW, kH);
    for (uint32_t& p : target.pixels) {
        // Next() has 31 bits, so the background alphas range from 0x00 to 0x7F. Varied alphas show
        // whether a texture target's alpha is treated alike by the paths.
        p = r.Next();
    }
    const qvd::raster::TargetView target_view{target.pixels.data(), kW, kH, kW};
    std::vector<Vertex> v;
    std::vector<uint16_t> idx;
    for (int q = 0; q < 40; ++q) {
        // On the back buffer the sprites go to rows [2 kH, 3 kH), the rows compared.
        const float x = static_cast<float>(r.Range(-30, kW)),
                    y = static_cast<float>(r.Range(-10, kH) + (to_target ? 0 : 2 * kH));
        const float w = static_cast<float>(r.Range(1, 70)), h = static_cast<float>(r.Range(1, 20));
        // The texture coordinates below advance by the same w and h as the positions, which gives
        // the one-texel step. The starts reach a full texture size to either side, so runs wrap.
        const float u = static_cast<float>(r.Range(-64, 64)), tv = static_cast<float>(r.Range(-32, 32));
        // One sprite in five is white; the others split evenly between a forced alpha of 0xFF and
        // one left as RandomColour chose it.
        const uint32_t tint = r.Chance(20) ? 0xFFFFFFFFu : RandomColour(r) | (r.Chance(50) ? 0xFF000000u : 0u);
        const float z = static_cast<float>(r.Range(0, 65536)) / 65536.0f;
        const uint16_t base = static_cast<uint16_t>(v.size());
        for (int k = 0; k < 4; ++k) {
            const float fx = (k & 1) ? 1.0f : 0.0f, fy = (k & 2) ? 1.0f : 0.0f;
            v.push_back({x + fx * w, y + fy * h, z, tint, u + fx * w, tv + fy * h});
        }
        for (uint16_t i : {0, 1, 2, 1, 2, 3}) {
            idx.push_back(static_cast<uint16_t>(base + i));
        }
    }
    Device d(kW, kH * 5, depth_bits);  // taller than the target: more bands than its rows
    d.SetWorkerCount(workers);
    d.SetFastPathEnabled(fast);
    d.SetSimdEnabled(simd);
    d.BeginScene();
    if (to_target) {
        // Must come before the clear, so that the clear acts on the target's depth and not on the
        // back buffer's.
        d.SetRenderTarget(&target_view);
    }
    // On a texture target the colour is left alone to keep the random background. The depth of
    // 0.25 lies inside the sprites' range of 0 to 1, so the depth function has sprites on both
    // sides to decide between.
    d.Clear(!to_target, true, 0xFF204060u, 0.25f);
    d.SetTexture(&view);
    d.SetColourOp(op);
    d.SetDepthFunc(func);
    d.SetAlphaBlend(blend);
    // Drawn after the sprites, so the reference is also fixed by the seed and is the same in the
    // runs compared.
    d.SetAlphaRef(static_cast<uint8_t>(r.Chance(50) ? 0 : 0x7F));
    d.DrawIndexed(Primitive::TriangleList, v.data(), 0, static_cast<uint32_t>(v.size()), idx.data(), 0,
                  static_cast<uint32_t>(idx.size() / 3));
    d.EndScene();
    Frame f;
    // The back buffer is read from row 2 * 61 = 122 on, where the sprites were placed; the depth
    // loop below adds the same offset.
    const uint32_t* pixels = to_target ? target.pixels.data() : d.Colour() + kW * kH * 2;
    f.colour.assign(pixels, pixels + kW * kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            f.depth.push_back(to_target ? d.TargetDepthAt(x, y) : d.DepthAt(x, y + kH * 2));
        }
    }
    return f;
}

TEST(RasterEquivalence, TintedSpritesMatchTheScalarAndGeneralPaths)
{
    using qvd::raster::ColourOp;
    for (ColourOp op : {ColourOp::Modulate2x, ColourOp::Modulate}) {
        for (uint32_t func : {5u, 7u, 8u, 4u}) {
            for (int bits : {16, 24}) {
                for (int blend = 0; blend < 2; ++blend) {
                    for (int to_target = 0; to_target < 2; ++to_target) {
                        // The combinations of func, bits, blend and to_target get distinct seeds:
                        // func 5, 24 bits, blend and target on give 1000 + 80 + 24 + 2 + 1 = 1107.
                        // op is left out, so both colour operations see the same sprites.
                        const uint64_t seed = 1000 + func * 16 + static_cast<uint64_t>(bits + blend * 2 + to_target);
                        const Frame simd = RenderTinted(seed, op, func, blend != 0, bits, true, true, to_target != 0);
                        const Frame scalar =
                            RenderTinted(seed, op, func, blend != 0, bits, true, false, to_target != 0);
                        const Frame general =
                            RenderTinted(seed, op, func, blend != 0, bits, false, false, to_target != 0);
                        const std::string where = "op " + std::to_string(static_cast<int>(op)) + " func " +
                                                  std::to_string(func) + " depth " + std::to_string(bits) +
                                                  " blend " + std::to_string(blend) + " target " +
                                                  std::to_string(to_target);
                        ASSERT_EQ(CountDifferences(general, scalar), 0) << where;
                        ASSERT_EQ(CountDifferences(general, simd), 0) << where;
                        // Compared with the one-worker run of the same settings, so only the
                        // worker count differs.
                        const Frame workers = RenderTinted(seed, op, func, blend != 0, bits, true, true,
                                                           to_target != 0, 6);
                        ASSERT_EQ(CountDifferences(simd, workers), 0) << where << " 6 workers";
                        if (to_target == 0) {  // not a frame of the clear colour alone
                            int changed = 0;
                            for (uint32_t p : simd.colour) {
                                changed += p != 0xFF204060u;
                            }
                            // 97 * 61 / 10 is 591, so more than 591 pixels must have left the
                            // clear colour.
                            EXPECT_GT(changed, kW * kH / 10) << where;
                        }
                    }
                }
            }
        }
    }
}

TEST(RasterEquivalence, BandsThatSetUpAChunkAgainDrawTheSameFrame)
{
    // With no waiting, a band whose chunk is not set up yet sets it up again
    // on its own thread (what it does when the setting-up thread is held up).
    struct Restore {
        // A failed ASSERT returns from the test at once, so the waiting time is put back by a
        // destructor, which runs on that way out too. It writes a fixed 100, not the value found
        // before.
        ~Restore() { qvd::raster::detail::g_chunk_wait_microseconds.store(100); }
    } restore;
    qvd::raster::detail::g_chunk_wait_microseconds.store(0);
    // The counter is shared by the whole process, so the test reports the increase since this
    // point.
    const uint64_t before = qvd::raster::detail::g_duplicate_setups.load();
    for (uint64_t seed = 300; seed <= 310; ++seed) {
        const Scene s = MakeScene(seed, 480);
        const Frame one = Render(s, 1, true, 16, true, 480);
        for (int workers : {4, 15}) {
            ASSERT_EQ(CountDifferences(one, Render(s, workers, true, 16, true, 480)), 0)
                << "seed " << seed << " workers " << workers;
        }
    }
    // Recorded and not asserted, because the number of repeated set-ups depends on how the threads
    // happen to be scheduled.
    RecordProperty("duplicate_setups",
                   std::to_string(qvd::raster::detail::g_duplicate_setups.load() - before));
}

// Axis-aligned quads at the edges of the rectangle spans: widths around the
// vector width of 8 (the last, partial group is redone from the pixels as
// they were), texel runs that end exactly at the texture's edge or wrap by
// one, mirrored runs, clipping by the target and the scissor, depth ties
// under Greater and GreaterEqual, texel alphas at the alpha reference, and
// vertical and horizontal gradients (drawn as one rectangle when both
// triangles share their planes), over a background of varied colour and
// depth.
Scene MakeRectEdgeScene(uint64_t seed)
{
    Rng r{seed};
    Scene s;
    auto tex = std::make_unique<TestTexture>(64, 16);
    // 0x7E, 0x7F and 0x80 lie just below, at and just above the reference of 0x7F that half the
    // steps set.
    static const uint32_t alphas[] = {0x00, 0x7E, 0x7F, 0x80, 0xFF};
    for (uint32_t& p : tex->pixels) {
        p = (alphas[r.Range(0, 4)] << 24) | (r.Next() & 0xFFFFFF);
    }
    s.views.push_back(tex->view());
    s.textures.push_back(std::move(tex));
    s.vertices.reserve(8000);
    // Adds one quad of constant depth with corner colours in the order top left, top right, bottom
    // left, bottom right. v always advances by h, one texel per row, while du lets the caller
    // mirror the run.
    auto quad = [&](float x, float y, float w, float h, float z, const uint32_t c[4], float u0, float du, float v0) {
        const uint16_t base = static_cast<uint16_t>(s.vertices.size());
        for (int k = 0; k < 4; ++k) {
            const float fx = (k & 1) ? 1.0f : 0.0f, fy = (k & 2) ? 1.0f : 0.0f;
            s.vertices.push_back({x + fx * w, y + fy * h, z, c[k], u0 + fx * du, v0 + fy * h});
        }
        const uint32_t first = static_cast<uint32_t>(s.indices.size());
        for (uint16_t i : {0, 1, 2, 1, 2, 3}) {
            s.indices.push_back(static_cast<uint16_t>(base + i));
        }
        s.ops.push_back({Scene::Op::kDraw, 0, 0, 0, 0, Primitive::TriangleList, first, 2});
    };
    // Background: triangles with their own colours and depths.
    s.ops.push_back({Scene::Op::kTexture, -1});
    s.ops.push_back({Scene::Op::kFunc, 8});
    // Lays down 12 to 48 triangles, since AddTriangles adds one to four per call.
    for (int k = 0; k < 12; ++k) {
        AddTriangles(s, r, kH);
    }
    // Mostly sizes beside multiples of 8: 23 leaves 7 pixels after two groups, 33 leaves 1 after
    // four. 64 spans the whole texture width.
    static const int widths[] = {1, 7, 8, 9, 15, 16, 17, 23, 31, 33, 64};
    static const uint32_t funcs[] = {5, 7, 8, 4};
    for (int step = 0; step < 60; ++step) {
        const int w = widths[r.Range(0, 10)];
        const float h = static_cast<float>(r.Range(1, 12));
        const float x = static_cast<float>(r.Range(-10, kW - 2)), y = static_cast<float>(r.Range(-5, kH - 2));
        // Depth ties: most quads share a handful of depths.
        const float z = static_cast<float>(r.Range(1, 4)) / 8.0f;
        s.ops.push_back({Scene::Op::kFunc, static_cast<int>(funcs[r.Range(0, 3)])});
        s.ops.push_back({Scene::Op::kBlend, r.Range(0, 1)});
        s.ops.push_back({Scene::Op::kRef, r.Chance(50) ? 0 : 0x7F});
        s.ops.push_back({Scene::Op::kOp, r.Range(0, 1)});
        if (r.Chance(15)) {
            const int sx = r.Range(0, kW / 2), sy = r.Range(0, kH / 2);
            // At least 9 x 5, so never empty, though it may reach past the target. About 15% of
            // the steps set such a scissor, 17% return to the full target and the rest keep what
            // is in force.
            s.ops.push_back({Scene::Op::kScissor, sx, sy, sx + r.Range(9, kW), sy + r.Range(5, kH)});
        } else if (r.Chance(20)) {
            s.ops.push_back({Scene::Op::kScissor, 0, 0, kW, kH});
        }
        if (r.Chance(60)) {
            // Sprite: one colour (identity or a tint), unit texel steps.
            const uint32_t c = r.Chance(60) ? 0xFF808080u : RandomColour(r);
            const uint32_t cs[4] = {c, c, c, c};
            const int start_pick = r.Range(0, 3);
            // With w = 23 the second choice runs from u = 41 to 64 and the third from 42 to 65,
            // whose last texel is column 0 again.
            const float u = start_pick == 0   ? 0.0f
                            : start_pick == 1 ? static_cast<float>(64 - w)        // ends at the edge
                            : start_pick == 2 ? static_cast<float>(64 - w + 1)    // wraps by one
                                              : static_cast<float>(r.Range(-70, 70));
            const bool mirrored = r.Chance(25);
            s.ops.push_back({Scene::Op::kTexture, 0});
            // A mirrored run starts at the far end and goes back over the same texels: u = 41 and
            // w = 23 give 64 down to 41.
            quad(x, y, static_cast<float>(w), h, z, cs, mirrored ? u + static_cast<float>(w) : u,
                 mirrored ? -static_cast<float>(w) : static_cast<float>(w), static_cast<float>(r.Range(-20, 20)));
        } else {
            // Gradient: top to bottom or left to right, alphas across the reference.
            const uint32_t c0 = RandomColour(r), c1 = RandomColour(r);
            const bool vertical = r.Chance(70);
            // The colour varies along one axis only: c0 c0 c1 c1 runs top to bottom, c0 c1 c0 c1
            // left to right. That is what lets the two triangles share their colour planes.
            const uint32_t cs[4] = {c0, vertical ? c0 : c1, vertical ? c1 : c0, c1};
            s.ops.push_back({Scene::Op::kTexture, -1});
            quad(x, y, static_cast<float>(w), h, z, cs, 0, 0, 0);
        }
    }
    return s;
}

TEST(RasterEquivalence, RectangleSpansMatchTheGeneralPathAtTheirEdges)
{
    for (uint64_t seed = 500; seed <= 530; ++seed) {
        const Scene s = MakeRectEdgeScene(seed);
        for (int bits : {16, 24}) {
            // One reference per depth format, compared with the vector, scalar and three-worker
            // runs of the fast path.
            const Frame general = Render(s, 1, false, bits);
            ASSERT_EQ(CountDifferences(general, Render(s, 1, true, bits)), 0) << "seed " << seed << " depth " << bits;
            ASSERT_EQ(CountDifferences(general, Render(s, 1, true, bits, false)), 0)
                << "seed " << seed << " depth " << bits << " no simd";
            ASSERT_EQ(CountDifferences(general, Render(s, 3, true, bits)), 0)
                << "seed " << seed << " depth " << bits << " 3 workers";
        }
    }
}

TEST(RasterEquivalence, ScenesActuallyDrawSomething)
{
    // Guards the tests above against comparing empty frames.
    for (int k = 0; k < 2; ++k) {
        // Seeds 7 and 507 are among those the equivalence tests above use, so this looks at frames
        // they really compare.
        const Frame f = Render(k == 0 ? MakeScene(7) : MakeRectEdgeScene(507), 1, true, 16);
        int drawn = 0;
        for (uint32_t p : f.colour) {
            drawn += p != 0xFF000000u;
        }
        // 97 * 61 / 4 is 1479, so more than a quarter of the pixels must differ from opaque black.
        EXPECT_GT(drawn, kW * kH / 4);
    }
}

}  // namespace
