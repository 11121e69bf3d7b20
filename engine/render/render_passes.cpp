/*
 * Draws a level frame in a background, a foreground and an overlay pass, with LevelIndex choosing
 * what a level adds. The first two share DrawLevelLayers, so both pick the same planes, banks and
 * masks; one draws pieces of the layers, the other whole frames. The overlay pass adds blended
 * sprites, reflections, water, colour bands and the fade, in that order. Apart from the passes,
 * CopyStreamedFrames reads the shown or requested frame numbers from globals, and
 * UpdateLevel3Darkness moves the darkness that the background pass turns into layer colours.
 */
#include "render/render_passes.h"
#include "banks/bank_ids.h"

#include "banks/sprite_bank.h"
#include "draw/draw_lists.h"
#include "draw/sprite_draw.h"
#include "level/level.h"
#include "levelrun/level_state.h"
#include "levelrun/level3_tweak.h"
#include "objects/drawable.h"
#include "objects/player_records.h"
#include "render/stubs_render.h"
#include "modules/game_modules.h"
#include "save/options.h"
#include "vantrel_qvd.h"

uint8_t RotatecannonFrame = 255;
uint8_t GripasFrame = 255;
uint8_t Boss5HCFrame = 255;
uint16_t KnubbelBrightness = 0;
int32_t KnubbelHelligkeit = 128;

namespace {

// The ship is drawn (and its streamed frame copied) once the player side
// has set it up for the run.
bool ShipSetUp() { return Ship.drawA != nullptr && Ship.bankSlot == 3; }

// Frame numbers last copied for the ship and the pod; CopyStreamedFrames copies again only when
// the shown number differs.
uint8_t g_shipCopied = 255;
uint8_t g_podCopied = 255;

// The pod's record once the pod module has set it up for the run; it and
// the orbs are reflected while they are in play.
bool PodSetUp() { return PodRecord.drawA != nullptr && PodRecord.bankSlot == 4; }
// Null means nothing to mirror; DrawReflection accepts it and returns at once.
const Drawable* ReflectedPod() { return PodSetUp() && PodRecord.state != PodNone ? &PodRecord : nullptr; }
const Drawable* ReflectedOrb(int i) { return Pads[i].drawA != nullptr && Pads[i].active ? &Pads[i] : nullptr; }

// One layer call of a pass: the core pass draws the layers' pieces, the
// sprite pass their whole frames; the bank is made current for the call.
void DrawLayers(int32_t plane, int32_t offset, int slot, uint8_t mask, bool pieces)
{
    if (pieces) {
        LevelDrawLayerPieces(ActiveLevel, plane, offset, slot, mask, true);
    } else {
        LevelDrawLayers(plane, offset, slot, mask, true);
    }
}

// Layers of each level in both passes.
void DrawLevelLayers(bool pieces)
{
    switch (LevelIndex) {
    case 0:
        // The masks 0x02, 0x7D and 0x80 together hold each of the eight bits once, so no bit is
        // drawn twice. Visibility 2 leaves out the first one.
        if (GameOptions.visibility != 2) {
            DrawLayers(2, 0, FindSpriteBank(BankId::bg1b).slotIndex, 1u << 1, pieces);
        }
        DrawLayers(1, 0, 5, 0x7D, pieces);
        DrawLayers(0, 64, 5, 0x80, pieces);
        break;
    case 2:
        // Even mask bits draw from level3_b and odd ones from slot 5, the same split by which
        // DrawBackgroundPass colours the layers.
        DrawLayers(0, 0, FindSpriteBank(BankId::level3_b).slotIndex, 0x55, pieces);
        DrawLayers(0, 0, 5, 0xAA, pieces);
        break;
    case 4:
        DrawLayers(6, 0, 5, 0xFF, pieces);
        break;
    default:
        DrawLayers(0, 0, 5, 0xFF, pieces);
        break;
    }
}

void SetUntexturedState(bool blend)
{
    QVD_RenderState s{};
    s.alphaBlend = blend ? 1 : 0;
    s.depthFunc = QVD_CMP_GREATER;
    QVD_SetRenderState(s);
}

// The mirror image of a record below the water line, from its bank slot.
void DrawReflection(const Drawable* r, int slot)
{
    if (!r || !SpriteBanks[slot].textureReady) {
        return;
    }
    CurrentBank = nullptr;
    UseBankBlended(&SpriteBanks[slot]);
    // the same screen position as the record's own drawing: the fine
    // scroll is taken off before the fraction is dropped
    const int32_t x = (r->x - ActiveLevel.scrollXFine) >> 9;
    // Positions count 512 units to a pixel. With y 1030 and camera 1000 the difference 30 gives
    // pixel 0, while shifting each value first would give 2 - 1 = 1 and make the image jitter
    // against its record.
    const int32_t y = (r->y - ActiveLevel.cameraYFine) >> 9;
    DrawFrameReflected(r->firstFrame + r->frameOffset, x, y, r->colourA, r->colourB);
    CurrentBank = nullptr;
}

} // namespace

void DrawBackgroundPass()
{
    Modules.drawBlastCores();
    for (DrawList& list : CoreDrawLists) {
        DrawCores(list);
    }
    if (LevelIndex == 2) {
        // level 3 colours its layers by the darkness before drawing them
        const RenderTweak_Stub& t = RenderTweakValues_Stub;
        // Darkness runs from 0 to 4096, so d runs from 0 to 256 and serves as a fraction of 256.
        const int32_t d = Darkness >> 4;
        const uint32_t even = 0xFF000000u | LerpRgb(t.tileback_color2, t.tileback_color1, d);
        // The grey falls as d rises: with col_dunkelheit 128, d 0 gives 255, and d 256 gives (256
        // - 128) * 255 / 256 = 127.
        const int32_t g = int32_t(int64_t(256 - d * t.col_dunkelheit / 256) * 255 / 256);
        // A col_dunkelheit above 256 can push g below zero; unclamped, it would spill into the
        // neighbouring colour channels when shifted.
        const uint32_t grey = uint32_t(g < 0 ? 0 : (g > 255 ? 255 : g));
        const uint32_t odd = 0xFF000000u | grey << 16 | grey << 8 | grey;
        // The colours must be in the layers before DrawLevelLayers runs. DrawForegroundPass sets
        // none itself and draws with what the layers hold.
        for (int layer = 0; layer < 8; ++layer) {
            ActiveLevel.layers[layer].colourA = (layer & 1) ? odd : even;
            ActiveLevel.layers[layer].colourB = 0;
        }
    }
    DrawLevelLayers(true);
    DrawLevelBackgroundFx();
}

void DrawForegroundPass()
{
    Modules.drawBlasts();
    for (DrawList& list : SpriteDrawLists) {
        DrawSprites(list);
    }
    DrawLevelLayers(false);
    DrawLevelForegroundFx();
}

void DrawOverlays()
{
    DrawBlended();
    if (LevelIndex == 1 && RenderTweakValues_Stub.show_reflections) {
        WaterReflectLine = Modules.waterLevel();
        const Drawable* ship = ShipSetUp() ? &Ship : nullptr;
        if (ship) {
            // Only the ship's depth is set here; the pod and the orbs get no depth call of their
            // own.
            QVD_SetZ(ship->depth);
        }
        DrawReflection(ship, 3);
        DrawReflection(ReflectedPod(), 4);
        DrawReflection(ReflectedOrb(0), 0);
        DrawReflection(ReflectedOrb(1), 0);
        CurrentBank = nullptr;
    }
    QVD_SetZ(80000);
    if (LevelIndex == 1) {
        Modules.drawWater();
    }
    if (LevelIndex == 4 && GameOptions.visibility != 2) {
        const RenderTweak_Stub& t = RenderTweakValues_Stub;
        SetUntexturedState(true);
        QVD_SetZ(130000);
        // Two bands end at the bottom edge. With offsets 40 and 20 the upper one covers y 420 to
        // 460 and the lower one 460 to 480; both use bottom_color2 where they meet, so no seam
        // shows.
        const int32_t y1 = 480 - t.bottom_color_ofs2 - t.bottom_color_ofs1;
        QVD_DrawRect4(QVGR::Rect{0, y1, 640, t.bottom_color_ofs1}, t.bottom_color1, t.bottom_color1, t.bottom_color2,
                      t.bottom_color2);
        QVD_DrawRect4(QVGR::Rect{0, 480 - t.bottom_color_ofs2, 640, t.bottom_color_ofs2}, t.bottom_color2,
                      t.bottom_color2, t.bottom_color3, t.bottom_color3);
    }
    // The fade is a white rectangle over the whole 640 x 480 screen, drawn last and at the highest
    // depth set in this pass; alpha 0 skips it.
    const int32_t alpha = FadeAlpha(FadeLevel, PauseFade);
    if (alpha != 0) {
        SetUntexturedState(true);
        QVD_SetZ(131050);
        QVD_DrawRect(QVGR::Rect{0, 0, 640, 480}, uint32_t(alpha & 255) << 24 | 0xFFFFFFu);
    }
}

// Maps v to 0..255 between low and high. For 0 and 1000, v 500 gives 128 and v 999 gives 255. The
// two early returns also cover high <= low, so the division never meets a zero, and the 64-bit
// product cannot overflow.
int32_t Ramp255(int32_t v, int32_t low, int32_t high)
{
    if (v <= low) {
        return 0;
    }
    if (v >= high) {
        return 255;
    }
    return int32_t(int64_t(v - low) * 256 / (high - low));
}

// The pause fade closes part of the gap left up to 255: fade 100 with pause 128 gives 100 + 128 *
// 155 / 255 = 177, and pause 255 gives 255 whatever the fade.
int32_t FadeAlpha(int32_t fadeLevel, int32_t pauseFade) { return fadeLevel + pauseFade * (255 - fadeLevel) / 255; }

void FoldBackgroundOffsets(int levelIndex)
{
    // Offsets are kept in 1/512 pixel, so the folds below are written in pixels times px. A
    // remainder keeps the fraction: 1290 pixels fold to 10.
    constexpr int32_t px = 512;
    switch (levelIndex) {
    case 0:
        BgOffset[1] %= 1280 * px;
        // This offset runs through its first 15360 pixels once; after that, reaching 30720 takes
        // it back to 15360, so only the second half repeats.
        if (BgOffset[2] >= 30720 * px) {
            BgOffset[2] -= 15360 * px;
        }
        break;
    case 1:
    case 4:
        for (int i = 1; i <= 4; ++i) {
            BgOffset[i] %= 1280 * px;
        }
        break;
    case 2:
        BgOffset[1] %= 640 * px;
        BgOffset[2] %= 620 * px;
        break;
    default:
        BgOffset[1] %= 1280 * px;
        break;
    }
}

void UpdateLevel3Darkness(int32_t scrollX)
{
    const Level3TweakVars& t = Level3Tweak;
    const int32_t ranges[5][2] = {{t.dunkelheit1_lx, t.dunkelheit1_rx},
                                  {t.dunkelheit2_lx, t.dunkelheit2_rx},
                                  {t.dunkelheit3_lx, t.dunkelheit3_rx},
                                  {t.dunkelheit4_lx, t.dunkelheit4_rx},
                                  {t.dunkelheit5_lx, t.dunkelheit5_rx}};
    // The first range holding scrollX wins, both ends included. DarknessZone is written only
    // inside a range, so the last zone stays known while the darkness falls again.
    for (int k = 0; k < 5; ++k) {
        if (scrollX >= ranges[k][0] && scrollX <= ranges[k][1]) {
            DarknessZone = uint8_t(k);
            // Computed in 32 bits and clamped before it is stored, since the unsigned 16-bit
            // Darkness would wrap below zero. At speed 32 the rise from 0 to 4096 takes 128 calls.
            const int32_t d = Darkness + RenderTweakValues_Stub.dunkelheit_ein_speed;
            Darkness = uint16_t(d > 4096 ? 4096 : (d < 0 ? 0 : d));
            return;
        }
    }
    const int32_t d = Darkness - RenderTweakValues_Stub.dunkelheit_aus_speed;
    Darkness = uint16_t(d < 0 ? 0 : (d > 4096 ? 4096 : d));
}

void ResetStreamedFrameRequests()
{
    RotatecannonFrame = 255;
    GripasFrame = 255;
    Boss5HCFrame = 255;
    KnubbelBrightness = 0; // no brightening left over from a boss fight
}

// Without this, a frame number remembered from before could suppress a needed copy: frame 0 shown
// before and after the reset is copied again.
void ResetStreamedFrameCopies()
{
    g_shipCopied = 255;
    g_podCopied = 255;
}

void CopyStreamedFrames()
{
    if (ShipSetUp()) {
        const int shown = Ship.firstFrame + Ship.frameOffset;
        if (shown != g_shipCopied) {
            CopyBankFrame(shown, 3);
            g_shipCopied = shown;
        }
    }
    if (PodSetUp()) {
        const int shown = PodRecord.firstFrame + PodRecord.frameOffset;
        if (shown != g_podCopied) {
            CopyBankFrame(shown, 4);
            g_podCopied = static_cast<uint8_t>(shown);
        }
    }
    switch (LevelIndex) {
    case 0: {
        SpriteBank& b = FindSpriteBank(BankId::rotatecannon);
        // The request is not cleared here, so the copy is repeated on each call until the global
        // goes back to 255. The other two requests work alike.
        if (RotatecannonFrame != 255) {
            CopyBankFrame(RotatecannonFrame, b.slotIndex);
        }
        break;
    }
    case 1:
        if (GripasFrame != 255) {
            SpriteBank& b = FindSpriteBank(BankId::gripas);
            const int n = GripasFrame;
            CopyBankFrame(n, b.slotIndex);
            // the twin frame n + 30 draws 198 px right of the copied frame
            if (n + 30 < kMaxFrames) {
                // Placed from frame n's own tx, so it must be renewed whenever n changes; tx 10
                // gives the twin 208. The bound above keeps the index inside the frame table.
                b.frames[n + 30].tx = uint16_t(b.frames[n].tx + 198);
                b.frames[n + 30].ty = 0;
            }
        }
        break;
    case 4:
        if (Boss5HCFrame != 255) {
            CopyBankFrame(Boss5HCFrame, FindSpriteBank(BankId::boss5_hc).slotIndex);
        }
        break;
    default:
        break;
    }
}

// Draws a NUL-terminated text in cells of fixed width. Letters take glyphs 0 to 25 and digits 26
// to 35, added to the font's first frame: '7' in font 2 is 102 + 33 = 135. A space draws nothing
// but still moves x on.
void DrawSpriteText(int font, int32_t x, int32_t y, const char* text, int32_t advance, uint8_t alpha)
{
    SpriteBank& bank = FindSpriteBank(font == 1 ? BankId::highscore_font : BankId::ranking);
    const int first = font == 1 ? 0 : (font == 2 ? 102 : 138);
    const uint32_t colour = font == 1 ? (uint32_t(alpha) << 24 | 0xFFFFFFu) : 0xFFFFFFFFu;
    if (font == 3) {
        x = 388;
        advance = 23;
    }
    UseBankBlended(&bank);
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c != ' ') {
            int glyph = 0;
            if (c >= 'A' && c <= 'Z') {
                glyph = c - 'A';
            } else if (c >= '0' && c <= '9') {
                glyph = 26 + (c - '0');
            } else if (c == '-' && font == 3) {
                glyph = 36;
            }
            const int frame = first + glyph;
            const int32_t w = frame < kMaxFrames ? bank.frames[frame].w : 0;
            // Centres the glyph in its cell: advance 23 and width 15 start it 4 pixels in. A
            // negative width counts by its size.
            BlitFrame(frame, x + ((advance - (w < 0 ? -w : w)) >> 1), y, colour, 0);
        }
        x += advance;
    }
    CurrentBank = nullptr;
}
