/*
 * Does the per-frame work shared by the front-end screens and their menu. Start puts a screen at
 * full white; from then on ScreenFade moves the fade level, ScreenPollInput reduces the live keys
 * to one pressed bit, and ScreenFrameEnd draws, presents and updates the sound. MenuInput takes
 * such a pressed mask and moves the cursor that MenuDraw reads. The fade level links the parts: it
 * gates input, sets the strength of the white cover and, when a leaving screen is fully white
 * again, raises finished.
 */
#include "frontend/screen.h"

#include <algorithm>
#include <cstring>

#include "banks/sprite_bank.h"
#include "draw/sprite_draw.h"
#include "frontend/menu_tweak.h"
#include "input/button_mask.h"
#include "input/input.h"
#include "input/input_script.h"
#include "levelrun/call_trace.h"
#include "levelrun/frame_timer.h"
#include "sound/music.h"
#include "sound/sfx.h"
#include "vantrel_qvd.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

void WhiteRect(uint32_t colour) { QVD_DrawRect4(QVGR::Rect{0, 0, 640, 480}, colour, colour, colour, colour); }

// In two's complement v & -v keeps just the lowest set bit: 0x0C, up and down together, gives
// 0x04, so up wins.
uint32_t LowestBit(uint32_t v) { return v & (0u - v); }

} // namespace

void Screen::Start(uint32_t screenStyle)
{
    pressed = 0;
    held = 0;
    repeatCounter = 0;
    style = screenStyle;
    fadeLevel = kScreenWhite;
    fadingOut = 0;
    finished = 0;
}

// Styles above 2 share the last entry, which keeps the index inside the three-value tuning lists.
uint32_t StyleIndex(const Screen& screen) { return std::min<uint32_t>(screen.style, 2); }

int32_t FadeToward(int32_t value, int32_t target, int32_t step)
{
    if (step <= 0) {
        return target;
    }
    if (value < target) {
        return std::min(value + step, target);
    }
    return std::max(value - step, target);
}

void ScreenPollInput(Screen& screen)
{
    QVD_UpdateInput();
    AdvanceInputScript();
    while (QVD_GetEvent() != nullptr) {
    } // the screens read key states only
    UpdateLiveInput(Input);
    const uint32_t newPresses = Input.livePressed;
    // The live masks were updated above even though nothing fires, so a key pressed during the
    // fade is no longer new once input opens, and with held at 0 it does not repeat either.
    if (screen.fadeLevel >= 0x8000 || screen.fadingOut) {
        screen.pressed = 0;
        screen.held = 0;
        screen.repeatCounter = 0;
        return;
    }
    screen.pressed = 0;
    if (newPresses != 0) {
        screen.pressed = screen.held = LowestBit(newPresses);
        screen.repeatCounter = 0;
        return;
    }
    if ((Input.liveMask & screen.held) == 0) {
        screen.held = 0;
        screen.repeatCounter = 0;
        return;
    }
    // Firing at 24 puts the counter back to 12, so the next repeat comes 12 frames later, at 24
    // again. Other held buttons run the same count without firing.
    if (++screen.repeatCounter >= kRepeatFirst) {
        if (screen.held & kButtonDirections) {
            screen.pressed = screen.held;
        }
        screen.repeatCounter = kRepeatAgain;
    }
}

void ScreenFade(Screen& screen)
{
    const uint32_t s = StyleIndex(screen);
    if (screen.fadingOut) {
        screen.fadeLevel =
            static_cast<uint16_t>(FadeToward(screen.fadeLevel, kScreenWhite, MenuTweak.fade_out_speed[s]));
        // FadeToward clamps at its target, so this equality is met exactly, however the speed
        // divides the range.
        if (screen.fadeLevel == kScreenWhite) {
            screen.finished = 1;
        }
    } else {
        screen.fadeLevel = static_cast<uint16_t>(FadeToward(screen.fadeLevel, 0, MenuTweak.fade_in_speed[s]));
    }
}

void ScreenDraw(Screen& screen)
{
    QVD_SetRenderState(QVD_RenderState{0, 0, QVD_CMP_GREATER, QVD_FILTER_LINEAR});
    QVD_SetZ(100);
    WhiteRect(kWhite);
    // The layers start with no bank chosen, so a picture or overlay has to select its own before
    // it blits.
    CurrentBank = nullptr;
    screen.DrawPicture();
    screen.DrawOverlay();
    if (screen.fadeLevel != 0) {
        QVD_SetRenderState(QVD_RenderState{1, 0, QVD_CMP_GREATER, QVD_FILTER_POINT});
        QVD_SetZ(131071);
        // The high byte of the level becomes the alpha: 0x8000 gives 0x80FFFFFF, and a level below
        // 0x100 gives alpha 0.
        WhiteRect(uint32_t(screen.fadeLevel >> 8) << 24 | 0xFFFFFFu);
    }
    CurrentBank = nullptr;
}

void ScreenFrameEnd(Screen& screen)
{
    LimitFrameRate();
    ScreenDraw(screen);
    QVD_NextFrame();
    UpdateSound(0);
    UpdateMusic();
}

// ---- menu --------------------------------------------------------------------

void MenuLayout(uint8_t h, const MenuDefEntry* definition, Menu& menu)
{
    menu.count = 0;
    menu.totalHeight = 0;
    menu.blinkTimer = 0;
    menu.lineHeight = h;
    uint32_t y = 0;
    uint32_t total = 0;
    for (const MenuDefEntry* d = definition; d->text && menu.count < kMenuMaxEntries; ++d) {
        MenuEntry& e = menu.entries[menu.count];
        e.index = menu.count;
        e.id = d->id;
        e.disabled = 0;
        e.height = h;
        std::strncpy(e.text, d->text, sizeof e.text - 1);
        // strncpy adds no terminator when the text fills the 164 bytes it may copy, so the last
        // byte is set by hand.
        e.text[sizeof e.text - 1] = 0;
        e.y = static_cast<uint16_t>(y);
        y += e.height;
        total += e.height;
        // Id 5 counts 10 px less towards the centring but still moves y on by the full height.
        // Four entries of 57 with it among them total 218, so the menu starts at (480 - 218) / 2 =
        // 131.
        if (e.id == 5) {
            total -= 10;
        }
        ++menu.count;
    }
    menu.totalHeight = static_cast<uint16_t>(total);
    menu.y = static_cast<uint16_t>((480 - int32_t(menu.totalHeight)) / 2);
    menu.cursor = 0;
}

MenuAction MenuInput(Menu& menu, uint32_t pressed)
{
    // Zero means not blinking. This function never starts the timer, so other code has to make it
    // nonzero before it grows.
    if (menu.blinkTimer != 0) {
        menu.blinkTimer += static_cast<uint32_t>(MenuTweak.blink_speed[0]);
    }
    // Read before the move, so a press that moves the cursor still reports the entry it left; an
    // empty menu reports id 0.
    MenuAction result{0, menu.count ? menu.entries[menu.cursor].id : 0};
    if (menu.count == 0) {
        return result;
    }
    if (pressed & ButtonUp) {
        menu.cursor = menu.cursor == 0 ? static_cast<uint8_t>(menu.count - 1) : static_cast<uint8_t>(menu.cursor - 1);
        ScreenSfx(SfxMenu2);
    } else if (pressed & ButtonDown) {
        menu.cursor = menu.cursor + 1 >= menu.count ? 0 : static_cast<uint8_t>(menu.cursor + 1);
        ScreenSfx(SfxMenu2);
    } else if (!(pressed & (ButtonLeft | ButtonRight)) && (pressed & (ButtonS | ButtonEnter)) &&
               !menu.entries[menu.cursor].disabled) {
        result.action = kMenuChosen;
    }
    return result;
}

bool MenuBlinkHidden(uint32_t blinkTimer)
{
    // Every 1536 units of the timer switch between shown and hidden, and from 9216 on the entry
    // stays hidden. At 256 a call, each phase lasts six calls.
    const uint32_t t = blinkTimer >> 4;
    return t >= 576 || (t / 96) % 2 == 1;
}

void MenuDrawEntry(const Menu& menu, const MenuEntry& entry, SpriteBank* entryBank, SpriteBank* cursorBank)
{
    const bool selected = entry.index == menu.cursor;
    const int32_t y = int32_t(menu.y) + int32_t(entry.index) * 57;
    if (!(selected && MenuBlinkHidden(menu.blinkTimer)) && !entry.disabled) {
        UseBankBlended(entryBank);
        // Each id owns a pair of frames, plain then selected: id 3 uses 6 and 7.
        ScreenBlit(int(2 * entry.id + (selected ? 1 : 0)), 211, y);
        CurrentBank = nullptr;
    }
    if (selected) {
        UseBankBlended(cursorBank);
        ScreenBlit(0, 132, y - 4 - (entry.id == 5 ? 11 : 0));
        CurrentBank = nullptr;
    }
}

void MenuDraw(const Menu& menu, SpriteBank* entryBank, SpriteBank* cursorBank)
{
    QVD_SetZ(32768);
    for (int i = 0; i < menu.count; ++i) {
        MenuDrawEntry(menu, menu.entries[i], entryBank, cursorBank);
    }
}

// ---- helpers -------------------------------------------------------------------

void MakeScreenTextures(const int32_t* bankIds, int count)
{
    for (int i = 0; i < count; ++i) {
        MakeBankTextureById(bankIds[i]);
    }
    UploadBankTextures();
}

void FreeScreenTextures(const int32_t* bankIds, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        FreeBankTexture(bankIds[i]);
    }
}

SpriteBank* ScreenBank(int32_t bankId) { return &FindSpriteBank(bankId); }

void ScreenBlit(int frame, int32_t x, int32_t y, uint32_t colourA)
{
    if (CurrentBank) {
        TraceCall("Blit", {CurrentBank->bankId, frame, x, y});
    }
    BlitFrame(frame, x, y, colourA, 0);
}

void DrawTileMosaic(int first, int count, int column0, int row0, int columns, uint32_t colourA)
{
    if (!CurrentBank || columns <= 0) {
        return;
    }
    for (int k = 0; k < count; ++k) {
        const int frame = first + k;
        // Frame numbers only rise, so the first one past the bank ends the mosaic.
        if (frame >= CurrentBank->frameCount) {
            break;
        }
        const BankFrame& f = CurrentBank->frames[frame];
        if (f.w == 0 || f.h == 0) {
            continue; // a hole; the tile keeps its place
        }
        // k fills row by row: with 20 columns from tile (0, 0), k = 23 lands at column 3, row 1,
        // which is pixel (96, 32).
        ScreenBlit(frame, 32 * (column0 + k % columns), 32 * (row0 + k / columns), colourA);
    }
}

void ScreenSfx(int id)
{
    TraceCall("PlaySfx", {id});
    PlaySfx(id, 320, 255);
}
