/*
 * Draws the level's status display in two passes, both of which stop at once when the debug menu
 * hides the HUD. HudDraw turns the ship's counters into digits and bars: GaugeFill gives a length
 * in pixels, GaugeBlink a grey, and DrawGaugeBar cuts the length into quads. Depth changes and
 * quads pass through small helpers that also log them to the call trace.
 */
#include "hud/hud.h"

#include <algorithm>
#include <cstdio>

#include "cards/screen_check.h"
#include "debug/debug_menu.h"
#include "draw/sprite_draw.h"
#include "levelrun/call_trace.h"
#include "levelrun/game_tweak.h"
#include "levelrun/player_tweak.h"
#include "math/angles.h"
#include "objects/player_records.h"
#include "vantrel_qvd.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

void SetZ(int32_t z)
{
    TraceCallf("SetZ(%d)", int(z));
    QVD_SetZ(z);
}

void Quad(int32_t tx, int32_t ty, int32_t tw, int32_t th, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
          uint32_t colourA, uint32_t colourB)
{
    if (CallTracing()) {
        TraceCallf("Quad(%d,%d,%d,%d,%d,%d,%d,%d,%08X,%08X)", int(tx), int(ty), int(tw), int(th), int(x0), int(y0),
                   int(x1), int(y1), unsigned(colourA), unsigned(colourB));
    }
    const int32_t corners[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
    DrawBankQuad(QVD_ShortRect{int16_t(tx), int16_t(ty), int16_t(tw), int16_t(th)}, corners, colourA, colourB);
}

} // namespace

// Rounding up keeps a small value visible: 1 of 100 on a 156 px bar gives (156 + 99) / 100 = 2.
// The product is 64-bit so that it cannot overflow, and a maximum of 0 or less counts as 1.
int32_t GaugeFill(int32_t value, int32_t fullLength, int32_t maximum)
{
    if (value <= 0) {
        return 0;
    }
    const int64_t m = maximum > 0 ? maximum : 1;
    const int64_t filled = (int64_t(value) * fullLength + m - 1) / m;
    return int32_t(std::min<int64_t>(filled, fullLength));
}

int32_t GaugeBlink(uint8_t phase, int32_t strength)
{
    // Doubling the phase spreads its 256 values over the 512-step angle, so the wrap from 255 to 0
    // causes no jump.
    return ((512 - Sine((2 * int32_t(phase) + 128) & 511)) >> 2) * strength >> 8;
}

void DrawGaugeBar(int32_t x, int32_t y, int32_t height, int32_t full, uint32_t colourA, uint32_t colourB,
                  int32_t textureY, int32_t filled)
{
    // With full 156 and filled 150 the left cap covers 0 to 8, the middle 8 to 148 and the right
    // cap its first 2 px. Only the middle is stretched; the caps are cut in the texture and on
    // screen alike.
    const int32_t left = std::min(filled, 8);
    Quad(0, textureY, left, height, x, y, x + left, y + height, colourA, colourB);
    if (filled > 8) {
        Quad(8, textureY, 8, height, x + 8, y, x + std::min(filled, full - 8), y + height, colourA, colourB);
    }
    if (filled > full - 8) {
        Quad(16, textureY, filled - full + 8, height, x + full - 8, y, x + filled, y + height, colourA, colourB);
    }
}

void DrawDigitString(const char* text, int32_t x, int32_t y)
{
    for (const char* c = text; *c; ++c, x += 25) {
        if (*c != ' ') {
            ScreenBlit(*c - 38, x, y, kWhite);
        }
    }
}

void HudBackdrop(Drawable&)
{
    if (!DebugMenu.showHud) {
        return;
    }
    SetZ(130000);
    // These are the frames and positions of the two panel blits in HudDraw, so a change to one
    // belongs in both.
    for (const auto& [frame, x] : {std::pair{50, -1}, std::pair{51, 65}}) {
        TraceCallf("Core(%d,%d,%d)", frame, x, int(GameTweak.hud_y));
        DrawFrameCore(frame, x, GameTweak.hud_y, kWhite, 0);
    }
}

void HudDraw(Drawable&)
{
    if (!DebugMenu.showHud) {
        return;
    }
    const GameTweakVars& g = GameTweak;
    SetZ(130000);
    for (int i = 0; i < 10; ++i) {
        // The tenth digit is a fixed 0, so the display reads ten times the nine stored digits.
        const int digit = i < 9 ? Ship.score.digit[i] : 0;
        ScreenBlit(digit, g.hud_score_x + 15 * i, g.hud_score_y, kWhite);
    }
    char lives[8];
    // Padding makes a single digit start with a space, which DrawDigitString skips while still
    // advancing 25 px, so the units digit keeps its column.
    std::snprintf(lives, sizeof lives, "%2d", int(Ship.lives));
    DrawDigitString(lives, g.hud_lifes_x - 28, g.hud_lifes_y);
    ScreenBlit(50, -1, g.hud_y, kWhite);
    ScreenBlit(51, 65, g.hud_y, kWhite);
    SetZ(130016);
    const int32_t chargeFill = GaugeFill(Ship.chargeCounter, 156, PlayerTweak.charge_time);
    if (chargeFill > 0) {
        const uint32_t v = uint32_t(GaugeBlink(Ship.chargeBlinkPhase, PlayerTweak.charge_blink_strength)) & 255;
        DrawGaugeBar(65, g.hud_y + 21, 14, 156, kWhite, v << 16 | v << 8 | v, 149, chargeFill);
    }
    const int32_t soakFill = GaugeFill(Ship.soakMeter, 132, PlayerTweak.soak_max);
    if (soakFill > 0) {
        const uint32_t v = uint32_t(GaugeBlink(Ship.soakBlinkPhase, Ship.soakBlinkStrength)) & 255;
        // Taking v from the two low bytes dims green and blue and leaves red: v = 0x40 gives
        // 0xFFFFBFBF.
        DrawGaugeBar(70, g.hud_y + 41, 9, 132, 0xFFFFFFFFu - (v << 8 | v), 0, 163, soakFill);
    }
}
