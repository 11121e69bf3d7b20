/*
 * Builds the textures and placements of a busy frame once from a pseudo-random sequence with a
 * fixed seed, then queues them as draw calls on demand. The constructor fills the scene, and
 * QueueBusyFrame only reads it back and draws from back to front: layers, opaque sprites, blended
 * sprites, gradients. Nothing is flushed here, so the caller resets rendering before and flushes
 * after.
 */
#include "busy_scene.h"

#include "vantrel_qvd.h"

namespace raster_test {

namespace {

struct Lcg {
    uint32_t s;
    uint32_t Next()
    {
        // Unsigned overflow wraps, so the state runs modulo 2^32. The low bits of such a generator
        // repeat after short cycles, so the shift drops the lowest eight.
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
    // Gives 0 to n - 1; n must be positive, since 0 would divide by zero.
    int Range(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

// Nothing is masked here: a channel above 255 would spill into the one above it, so callers keep
// each within a byte.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

BusyScene::BusyScene()
{
    // One generator serves the whole constructor, so adding, removing or reordering a draw changes
    // everything placed after it.
    Lcg rng{12345};
    for (int l = 0; l < kBusyLayers; ++l) {
        TestTexture t(256, 256);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                // Layer 0 is an opaque sky gradient; the others are hills and
                // blocks with transparent gaps (alpha 0), darker further back.
                uint32_t a = 255;
                if (l > 0) {
                    // For l = 1 and x = 0 this is 96 + 20 + 37 - 32 = 121, so that column is open
                    // above row 121.
                    const int ridge = 96 + l * 20 + ((x * (l + 1) / 3 + l * 37) % 64) - 32;
                    // Every third block is a gap: layer 1 has blocks 20 px wide, and x = 40 to 59
                    // gives (2 + 1) % 3 = 0.
                    a = y >= ridge && ((x / (16 + l * 4) + l) % 3 != 0) ? 255 : 0;
                }
                const uint32_t shade = static_cast<uint32_t>(40 + l * 30);
                const uint32_t r = l == 0 ? static_cast<uint32_t>(60 + y / 4) : shade + static_cast<uint32_t>((x ^ y) & 15);
                const uint32_t g = l == 0 ? static_cast<uint32_t>(90 + y / 3) : shade / 2 + static_cast<uint32_t>(l * 10);
                const uint32_t b = l == 0 ? 200u : static_cast<uint32_t>(30 + (y & 31));
                t.at(x, y) = Argb(a, r & 255, g & 255, b & 255);
            }
        }
        layers.push_back(std::move(t));
        layer_scroll.push_back(rng.Range(256));
    }
    // Sprite sheet: 8 x 8 cells of soft round sprites of different hues.
    for (int cy = 0; cy < 8; ++cy) {
        for (int cx = 0; cx < 8; ++cx) {
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x) {
                    const int dx = x - 16, dy = y - 16;
                    const int d2 = dx * dx + dy * dy;
                    // Alpha falls with the squared distance: 255 at the centre, 192 at 8 px (d2 =
                    // 64), 0 from 16 px on.
                    const uint32_t a = d2 >= 256 ? 0 : static_cast<uint32_t>(255 - d2 * 255 / 256);
                    const uint32_t r = static_cast<uint32_t>(128 + cx * 16) & 255;
                    const uint32_t g = static_cast<uint32_t>(64 + cy * 24) & 255;
                    const uint32_t b = static_cast<uint32_t>(255 - cx * 20) & 255;
                    sheet.at(cx * 32 + x, cy * 32 + y) = Argb(a, r, g, b);
                }
            }
        }
    }
    for (int k = 0; k < kBusyBlendedSprites; ++k) {
        // Positions run from -32, just off the screen, to the last pixel, so sprites may be cut by
        // any edge.
        blended.push_back({rng.Range(kBusyWidth + 32) - 32, rng.Range(kBusyHeight + 32) - 32, rng.Range(8) * 32,
                           rng.Range(8) * 32});
    }
    for (int k = 0; k < kBusyOpaqueSprites; ++k) {
        opaque.push_back({rng.Range(kBusyWidth + 32) - 32, rng.Range(kBusyHeight + 32) - 32, rng.Range(8) * 32,
                          rng.Range(8) * 32});
    }
    for (int k = 0; k < kBusyGradients; ++k) {
        const int w = 8 + rng.Range(56), h = 8 + rng.Range(56);
        // The random point is the centre, so a gradient can also overhang the edges.
        gradients.push_back({rng.Range(kBusyWidth) - w / 2, rng.Range(kBusyHeight) - h / 2, w, h,
                             Argb(0x60 + static_cast<uint32_t>(rng.Range(0x60)), static_cast<uint32_t>(rng.Range(256)),
                                  static_cast<uint32_t>(rng.Range(256)), static_cast<uint32_t>(rng.Range(256))),
                             Argb(0x20, 255, 255, 255)});
    }
}

namespace {

void Sprite(TestTexture& sheet, const SpritePlacement& p, uint32_t colour)
{
    const QVD_ShortRect part{static_cast<int16_t>(p.sx), static_cast<int16_t>(p.sy), 32, 32};
    QVD_DrawQuad(part, sheet.handle(), p.x, p.y, p.x + 32, p.y, p.x, p.y + 32, p.x + 32, p.y + 32, colour);
}

}  // namespace

void QueueBusyFrame(BusyScene& scene)
{
    // Only depth is cleared; the opaque layer 0 then overwrites the old colours.
    QVD_ClearBuffers(QVD_CLEAR_DEPTH, 0xFF000000u, 0.0f);
    // Layers: opaque with alpha-tested gaps, back to front, nearer each time.
    QVD_SetRenderState(QVD_RenderState{0, 0x7F, QVD_CMP_GREATEREQUAL, QVD_FILTER_POINT});
    for (int l = 0; l < kBusyLayers; ++l) {
        QVD_SetZ(1000 + l * 1000);
        const int16_t u = static_cast<int16_t>(scene.layer_scroll[static_cast<size_t>(l)]);
        const QVD_ShortRect part{u, 0, kBusyWidth, kBusyHeight};
        QVD_DrawQuad(part, scene.layers[static_cast<size_t>(l)].handle(), 0, 0, kBusyWidth, 0, 0, kBusyHeight,
                     kBusyWidth, kBusyHeight, 0xFF808080u);
    }
    // Opaque sprites, alpha-tested.
    QVD_SetZ(20000);
    // These keep the layers' alpha-test state, and one shared sheet and depth let them merge into
    // one batch.
    for (const SpritePlacement& p : scene.opaque) {
        Sprite(scene.sheet, p, 0xFF808080u);
    }
    // Blended sprites.
    QVD_SetRenderState(QVD_RenderState{1, 0, QVD_CMP_GREATEREQUAL, QVD_FILTER_POINT});
    QVD_SetZ(30000);
    for (const SpritePlacement& p : scene.blended) {
        Sprite(scene.sheet, p, 0xFF808080u);
    }
    // Untextured gradient quads, blended.
    QVD_SetZ(40000);
    for (const GradientPlacement& g : scene.gradients) {
        QVD_DrawGradientRectV(QVGR::Rect{g.x, g.y, g.w, g.h}, g.top, g.bottom);
    }
}

}  // namespace raster_test
