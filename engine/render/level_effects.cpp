// The hand-made background and foreground effect of each level.
#include <algorithm>

#include "banks/sprite_bank.h"
#include "draw/sprite_draw.h"
#include "hud/fog_tint.h"
#include "level/level.h"
#include "levelrun/level2_tweak.h"
#include "levelrun/level_state.h"
#include "levelrun/level_tweak.h"
#include "math/fixed.h"
#include "render/render_passes.h"
#include "render/stubs_render.h"
#include "modules/game_modules.h"
#include "save/options.h"
#include "vantrel_qvd.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// BgOffset counts 1/512 px and a growing offset moves the layer left: 5120 gives -10.
int32_t OffsetX(int n) { return -(BgOffset[n] >> 9); }

// Clamping comes before the shifts, so an out-of-range value cannot spill into the neighbouring
// channel. Alpha stays 0: callers add kOpaque for a draw colour or pass the result as the additive
// colour.
uint32_t Grey(int32_t g)
{
    const uint32_t v = uint32_t(std::clamp(g, 0, 255));
    return v << 16 | v << 8 | v;
}

uint32_t Brightness() { return BackgroundLightness; }

uint32_t BrightnessColour() { return kOpaque | Grey(int32_t(Brightness())); }

// A frame triple of a band run: frame = base[run] + i.
struct Triple {
    // First frames for strips 0..19, 20..39 and 40..59.
    int a, b, c;
};

// 60 fogged strips 32 px apart, in three runs of 20.
void Band(FogVariant variant, int32_t x, int32_t y, Triple t, uint32_t colour)
{
    // The fog has its own offset, number 4, so it drifts independently of the layer whose strips
    // it covers.
    const int32_t fog = -(BgOffset[4] >> 9);
    const int bases[3] = {t.a, t.b, t.c};
    for (int j = 0; j < 60; ++j) {
        // Strip 25 with bases 0, 20, 0 takes the second base: frame 20 + 5 = 25, at x + 800.
        DrawFrameFogged(variant, bases[j / 20] + j % 20, x + 32 * j, y, colour, fog);
    }
}

// The background pass asks for the core variants, the foreground pass for the sprite variants.
FogVariant Upright(bool core) { return core ? FogVariant::CoreUpright : FogVariant::SpriteUpright; }
FogVariant Flipped(bool core) { return core ? FogVariant::CoreFlipped : FogVariant::SpriteFlipped; }

// Scales red, green and blue by s (ScaleRgb), then sets alpha 255.
uint32_t Scaled(int32_t s, uint32_t c) { return ScaleRgb(s, c); }

struct Level2Colours {
    uint32_t back;   // the "bg2b" band
    uint32_t near1;  // k scaled by b, then a
    uint32_t near2;  // k scaled by b twice, then a
};

Level2Colours Level2BandColours()
{
    const RenderTweak_Stub& tw = RenderTweakValues_Stub;
    const int32_t b = int32_t(Brightness());
    // One ramp over the scroll position drives the cloud, krumpel and background colours, so they
    // change together.
    const int32_t t = Ramp255(ActiveLevel.scrollX, Level2Tweak.brocken_color_x1, Level2Tweak.brocken_color_x2);
    uint32_t cloud = LerpArgb(tw.wolken_color_2, tw.wolken_color, t);
    cloud = (cloud & 0xFF000000u) | Scaled(b, cloud);
    FogTint(cloud); // the bands' fog: read by the fogged strips below
    // The more opaque the fog colour, the less of the band's own colour is kept: a fog alpha of 55
    // leaves a weight of 200.
    const int32_t a = 255 - int32_t(cloud >> 24);
    const uint32_t k = LerpRgb(tw.krumpel_color1_2, tw.krumpel_color1, t);
    Level2Colours c;
    c.back = kOpaque | Scaled(a, Scaled(b, LerpRgb(tw.bg_color_2, tw.bg_color, t)));
    c.near1 = kOpaque | Scaled(a, Scaled(b, k));
    // The second scaling by brightness makes these bands darken faster than near1 as the
    // brightness drops.
    c.near2 = kOpaque | Scaled(a, Scaled(b, Scaled(b, k)));
    return c;
}

void Level2SlotSixBands(bool core)
{
    // Besides returning the colours this sets the fog tint, so it has to run before the first
    // Band.
    const Level2Colours c = Level2BandColours();
    SpriteBank& bank = SpriteBanks[6];
    UseBankOpaque(&bank);
    QVD_SetZ(24);
    Band(Upright(core), OffsetX(3), 0, {0, 20, 0}, c.near1);
    Band(Flipped(core), OffsetX(3), 479, {20, 0, 20}, c.near2);
    QVD_SetZ(12);
    // The farther pair sits 60 px in from both screen edges: y 60 at the top, 479 - 60 = 419 at
    // the bottom.
    Band(Upright(core), OffsetX(2), 60, {20, 0, 20}, c.near2);
    Band(Flipped(core), OffsetX(2), 419, {0, 20, 0}, c.near2);
    CurrentBank = nullptr;
}

// Sets the fog tint as well as returning the band colour, so it must be called before the bands
// are drawn.
uint32_t Level5Colour()
{
    const int32_t b = int32_t(Brightness());
    uint32_t fog = RenderTweakValues_Stub.bubblefog_color;
    fog = (fog & 0xFF000000u) | Scaled(b, fog);
    FogTint(fog);
    return kOpaque | Scaled(255 - int32_t(fog >> 24), BrightnessColour());
}

void Level5Bg5bBands(bool core)
{
    const uint32_t colour = Level5Colour();
    SpriteBank& bank = FindSpriteBank(BankId::bg5b);
    UseBankOpaque(&bank);
    QVD_SetZ(16);
    Band(Upright(core), OffsetX(2), 0, {40, 60, 40}, colour);
    Band(Flipped(core), OffsetX(2), 479, {40, 60, 40}, colour);
    QVD_SetZ(24);
    Band(Upright(core), OffsetX(3), 0, {20, 0, 20}, colour);
    Band(Flipped(core), OffsetX(3), 479, {20, 0, 20}, colour);
    CurrentBank = nullptr;
}

// Level 3: one colour per 8 rows, from the zone's red and the yellow
// colours weighted by the darkness.
void Level3Gradient(uint32_t table[60])
{
    const RenderTweak_Stub& tw = RenderTweakValues_Stub;
    const int32_t b = int32_t(Brightness());
    const int32_t w = Darkness >> 4;
    // Zones past 4 share the colours of zone 4, which keeps the array index in range.
    const int zone = std::min<int>(DarknessZone, 4);
    uint32_t top = LerpArgb(tw.red_color_o[zone], tw.yellow_color_o, w);
    uint32_t bottom = LerpArgb(tw.red_color_u[zone], tw.yellow_color_u, w);
    top = (top & 0xFF000000u) | Scaled(b, top);
    bottom = (bottom & 0xFF000000u) | Scaled(b, bottom);
    const int32_t split = std::clamp(tw.red_color_y, 0, 479);
    // split is at most 479, so rest is at least 1 and the division in the loop cannot meet zero.
    const int32_t rest = std::max(480 - split, 1);
    for (int j = 0; j < 60; ++j) {
        const int32_t row = j * 8;
        // Rows down to the split keep the top colour; below it the weight grows with the distance.
        // With split 240, row 360 gets 120 * 256 / 240 = 128, halfway. The last entry, row 472,
        // gets 247, just short of the full 256.
        table[j] = row <= split ? top : LerpArgb(bottom, top, (row - split) * 256 / rest);
    }
}

// Four columns of six frames each, the second six drawn from y 240 down.
struct GradientColumn {
    int32_t dx;
    int firstTop;     // frames firstTop .. firstTop + 5 at y 0 .. 200
    int firstBottom;  // frames firstBottom, firstBottom - 1 .. at y 240 .. 440
};

// Twelve frames 40 px apart fill the 480 px height. Upper frames count up and lower ones down: a
// column with 0 and 17 draws 0..5 from the top, then 17 down to 12. The background passes four
// columns, the foreground two.
void GradientColumns(const GradientColumn* columns, int count, int32_t x, uint32_t colour, const uint32_t* table)
{
    for (int c = 0; c < count; ++c) {
        for (int i = 0; i < 6; ++i) {
            DrawFrameGradient(columns[c].firstTop + i, colour, table, x + columns[c].dx, 40 * i);
            DrawFrameGradient(columns[c].firstBottom - i, colour, table, x + columns[c].dx, 240 + 40 * i);
        }
    }
}

} // namespace

void DrawLevelBackgroundFx()
{
    // Offsets and darkness are brought up to date before the visibility test, so they also advance
    // while the picture is hidden. The foreground pass reads the same values without updating
    // them.
    FoldBackgroundOffsets(LevelIndex);
    if (LevelIndex == 2) {
        UpdateLevel3Darkness(ActiveLevel.scrollX);
    }
    // At this setting the background is plain black and the foreground pass draws nothing.
    if (GameOptions.visibility == 2) {
        QVD_SetZ(8);
        QVD_RenderState s{};
        s.depthFunc = QVD_CMP_GREATER;
        QVD_SetRenderState(s);
        QVD_DrawRect4(QVGR::Rect{0, 0, 640, 480}, kOpaque, kOpaque, kOpaque, kOpaque);
        CurrentBank = nullptr;
        return;
    }
    const int32_t b = int32_t(Brightness());
    const RenderTweak_Stub& tw = RenderTweakValues_Stub;
    switch (LevelIndex) {
    case 0: {
        const uint32_t a = BrightnessColour();
        // The two factors multiply as 8-bit fractions: 200 and 128 give 100. The mask keeps the
        // low byte, so a result of 256 would wrap to 0.
        const int32_t knob = int32_t((uint32_t(KnubbelBrightness) * uint32_t(KnubbelHelligkeit)) >> 8) & 255;
        const uint32_t add = Grey((knob * b) >> 8);
        ActiveLevel.layers[1].colourA = a; // level 1 keeps the "bg1b" colours in layer 1
        ActiveLevel.layers[1].colourB = add;
        UseBankOpaque(&SpriteBanks[6]);
        QVD_SetZ(8);
        // The frame order repeats after eight columns, or 1280 px. Twelve columns span 1920 px, so
        // a 640 px screen stays covered for x from 0 down to -1280.
        static const int kTop[12] = {10, 12, 14, 16, 17, 15, 13, 11, 10, 12, 14, 16};
        static const int kBottom[12] = {18, 20, 22, 24, 25, 23, 21, 19, 18, 20, 22, 24};
        const int32_t x = OffsetX(1);
        for (int i = 0; i < 12; ++i) {
            BlitFrame(kTop[i], x + 160 * i, 0, a, add);
            BlitFrame(kBottom[i], x + 160 * i, 240, a, add);
        }
        break;
    }
    case 1: {
        const Level2Colours c = Level2BandColours();
        UseBankOpaque(&FindSpriteBank(BankId::bg2b));
        QVD_SetZ(4);
        Band(FogVariant::CoreUpright, OffsetX(1), 80, {0, 20, 0}, c.back);
        CurrentBank = nullptr;
        Level2SlotSixBands(true);
        break;
    }
    case 2: {
        // Darkness 2048 with bg_dunkelheit 128 gives 128 * 128 >> 8 = 64, so g is 192; at
        // brightness 255 the grey becomes 191.
        const int32_t g = 256 - (((Darkness >> 4) * tw.bg_dunkelheit) >> 8);
        const uint32_t colour = kOpaque | Grey((g * b) >> 8);
        uint32_t table[60];
        Level3Gradient(table);
        UseBankOpaque(&SpriteBanks[6]);
        QVD_SetZ(2);
        static const GradientColumn kColumns[4] = {{0, 0, 17}, {256, 24, 41}, {320, 30, 47}, {384, 6, 23}};
        // The second copy follows 640 px later and fills the screen as the first scrolls out to
        // the left.
        for (int copy = 0; copy < 2; ++copy) {
            GradientColumns(kColumns, 4, OffsetX(1) + 640 * copy, colour, table);
        }
        break;
    }
    case 3: {
        UseBankOpaque(&SpriteBanks[6]);
        QVD_SetZ(2);
        const int32_t x = OffsetX(1);
        BlitFrame(0, x, 0, BrightnessColour(), 0);
        BlitFrame(1, x + 640, 0, BrightnessColour(), 0);
        // Frame 0 again at 1280 px, so the picture joins up with its own start after two screens.
        BlitFrame(0, x + 1280, 0, BrightnessColour(), 0);
        break;
    }
    case 4: {
        // Called here for its fog tint too, which the two bands below need before Level5Bg5bBands
        // works it out again.
        const uint32_t colour = Level5Colour();
        UseBankOpaque(&SpriteBanks[6]);
        QVD_SetZ(2);
        Band(FogVariant::CoreUpright, OffsetX(1), 0, {20, 0, 20}, colour);
        Band(FogVariant::CoreUpright, OffsetX(1), 240, {60, 40, 60}, colour);
        CurrentBank = nullptr;
        Level5Bg5bBands(true);
        break;
    }
    default: {
        UseBankOpaque(&SpriteBanks[6]);
        QVD_SetZ(2);
        // Stretches a single texel over the whole screen; the corners run top left, top right,
        // bottom left, bottom right.
        const int32_t c[8] = {0, 0, 640, 0, 0, 480, 640, 480};
        DrawBankQuad(QVD_ShortRect{128, 128, 1, 1}, c, 0xFFFFFFFFu, 0);
        break;
    }
    }
    CurrentBank = nullptr;
}

void DrawLevelForegroundFx()
{
    if (GameOptions.visibility == 2) {
        return;
    }
    const int32_t b = int32_t(Brightness());
    const RenderTweak_Stub& tw = RenderTweakValues_Stub;
    switch (LevelIndex) {
    case 0: {
        const int32_t speed = LevelTweak.scroll_speed[0];
        const int64_t inner = (int64_t(LevelTweak.bg_speed2[0]) * speed >> 9) + LevelTweak.bg_speed2_self[0];
        // The quotient scales the layer's speed to a start position, and the current offset then
        // moves it left. With scroll_speed and bg_speed2 both 512 and no self speed, inner is 512,
        // the quotient 2760 and x0 2784 less the offset. The 64-bit inner keeps the product from
        // overflowing.
        const int32_t x0 = int32_t((inner * SafeDiv(1413120, speed)) >> 9) + 24 - (BgOffset[2] >> 9);
        const uint32_t a = BrightnessColour();
        const int32_t knob = int32_t((uint32_t(KnubbelBrightness) * uint32_t(KnubbelHelligkeit)) >> 8) & 255;
        const uint32_t add = Grey(knob);
        UseBankOpaque(&SpriteBanks[6]);
        QVD_SetZ(8208);
        static const int kTop[10] = {26, 30, 34, 38, 42, 43, 39, 35, 31, 27};
        static const int kBottom[10] = {28, 32, 36, 40, 44, 45, 41, 37, 33, 29};
        // Columns stand 64 px apart except around the middle, where 256, 296 and 336 are 40 px
        // apart, so positions come from a table.
        static const int32_t kX[10] = {0, 64, 128, 192, 256, 296, 336, 400, 464, 528};
        for (int i = 0; i < 10; ++i) {
            BlitFrame(kTop[i], x0 + kX[i], 0, a, add);
            BlitFrame(kBottom[i], x0 + kX[i], 240, a, add);
        }
        Modules.drawStars(); // with slot 6 still current
        CurrentBank = nullptr;
        break;
    }
    case 1:
        // The same bands as in the background pass, drawn again with the sprite variants.
        Level2SlotSixBands(false);
        break;
    case 2: {
        // The factor 255 / 256 brings full light from 256 down to 255. The clamp below catches a
        // negative g, which arises when the darkening term exceeds 256.
        const int32_t g = ((256 - ((tw.kreuze_dunkelheit * (Darkness >> 4)) >> 8)) * 255) >> 8;
        const uint32_t colour = kOpaque | Grey((std::clamp(g, 0, 255) * b) >> 8);
        uint32_t table[60];
        Level3Gradient(table);
        UseBankOpaque(&FindSpriteBank(BankId::l3_kreuz));
        QVD_SetZ(16);
        static const GradientColumn kColumns[2] = {{0, 0, 17}, {310, 6, 23}};
        // The copies are 620 px apart, twice the 310 px between the two columns, so the spacing
        // stays even across the join.
        for (int copy = 0; copy < 2; ++copy) {
            GradientColumns(kColumns, 2, OffsetX(2) + 620 * copy, colour, table);
        }
        break;
    }
    case 3:
        // The star hook runs with slot 6 current, as in level 1, so the bank is chosen first.
        UseBankOpaque(&SpriteBanks[6]);
        Modules.drawStars();
        break;
    case 4:
        Level5Bg5bBands(false);
        break;
    default:
        break;
    }
    CurrentBank = nullptr;
}
