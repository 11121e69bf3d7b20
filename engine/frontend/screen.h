// The pieces every front-end screen is built from: the Screen record with
// its two draw hooks, the per-frame input poll with auto-repeat, the fade
// from and to white, the frame drawer, and a small menu of up to 16 entries
// drawn with sprite frames.
#pragma once

#include <cstdint>

struct SpriteBank;

// Base of every screen. Screens are static objects; each run starts them
// afresh (Start).
class Screen {
public:
    virtual ~Screen() = default;
    // Slot 0: the picture layer. Slot 1: the overlay layer. Both do nothing
    // unless a screen draws there.
    virtual void DrawPicture() { }
    virtual void DrawOverlay() { }

    // Pressed, held and counter 0, the given style, fully white, not leaving.
    void Start(uint32_t screenStyle);

    uint32_t pressed = 0;        // ButtonMask bit that fires this frame (one at most)
    uint32_t held = 0;           // the bit held for auto-repeat
    uint32_t repeatCounter = 0;  // frames the held bit has been held
    uint32_t style = 0;          // 0 title picture, 1 main menu, 2 sub-page
    uint16_t fadeLevel = 0xFF00; // 0 clear .. 0xFF00 white
    uint8_t fadingOut = 0;
    uint8_t finished = 0;
};

inline constexpr uint16_t kScreenWhite = 0xFF00;
// A held direction fires again after this many frames, then every
// kRepeatAgain frames.
inline constexpr uint32_t kRepeatFirst = 24;
inline constexpr uint32_t kRepeatAgain = 12;

// The menu tuning lists hold three entries (one per style).
uint32_t StyleIndex(const Screen& screen);

// The library's input update with its events drained, the live button mask
// and its new presses; then the screen's pressed bit with auto-repeat. While
// the screen is still mostly white (0x8000 or more) or leaving, nothing fires.
void ScreenPollInput(Screen& screen);
// One fade step: towards white while leaving (finished on reaching it),
// towards clear otherwise.
void ScreenFade(Screen& screen);
// A frame of the screen: white background, picture, overlay, white fade.
void ScreenDraw(Screen& screen);
// The end of every screen frame: frame limiter, ScreenDraw, present, sound
// and music updates.
void ScreenFrameEnd(Screen& screen);

// Runs a screen's frame loop: the style's pre-delay, then per frame the fade,
// the input poll, the screen's reaction and the frame end, until the screen
// is finished; then the style's after-delay.
template <typename React>
void RunScreenLoop(Screen& screen, React react);

// A step of at most `step` towards a bound; a zero or negative step counts
// as at once (a fade must never stall).
int32_t FadeToward(int32_t value, int32_t target, int32_t step);

// ---- menu --------------------------------------------------------------------

inline constexpr int kMenuMaxEntries = 16;

struct MenuEntry {
    char text[165];
    uint8_t disabled;
    uint16_t y;
    uint16_t height;
    uint32_t index;
    uint32_t id;
};

struct Menu {
    MenuEntry entries[kMenuMaxEntries];
    uint8_t count;
    uint8_t cursor;
    uint16_t y;
    uint16_t totalHeight;
    uint8_t lineHeight;
    uint32_t blinkTimer;
};

// One entry of a menu definition; a null text ends the list. Only kind 0
// (an ordinary enabled entry) exists.
struct MenuDefEntry {
    const char* text;
    uint32_t kind;
    uint32_t id;
};

struct MenuAction {
    uint32_t action; // 0 nothing, 3 chosen
    uint32_t id;     // the entry under the cursor before any move
};
inline constexpr uint32_t kMenuChosen = 3;

// Lays the definition out with line height h, centred vertically; cursor on
// the first entry. At most 16 entries are taken.
void MenuLayout(uint8_t h, const MenuDefEntry* definition, Menu& menu);
// Moves the cursor (up/down, wrapping, with the menu sound) or chooses the
// entry (S or Enter); the blink timer, once started, grows each call.
MenuAction MenuInput(Menu& menu, uint32_t pressed);
// Whether the blink timer hides the selected entry: three blinks, then hidden.
bool MenuBlinkHidden(uint32_t blinkTimer);
// Draws every entry from the entry bank and the cursor from the cursor bank.
void MenuDraw(const Menu& menu, SpriteBank* entryBank, SpriteBank* cursorBank);
void MenuDrawEntry(const Menu& menu, const MenuEntry& entry, SpriteBank* entryBank, SpriteBank* cursorBank);

// ---- helpers shared by the screens ---------------------------------------------

// Makes and uploads the textures of the banks (one upload for the group).
void MakeScreenTextures(const int32_t* bankIds, int count);
// Frees the banks' textures, the last one first.
void FreeScreenTextures(const int32_t* bankIds, int count);
// The loaded bank of an id (fatal error when it is not loaded).
SpriteBank* ScreenBank(int32_t bankId);
// A frame drawn with colour A white and colour B 0; logged as
// "Blit(<bank>,<frame>,<x>,<y>)" when the call trace is on.
void ScreenBlit(int frame, int32_t x, int32_t y, uint32_t colourA = 0xFFFFFFFFu);
// A 32 x 32 px tile mosaic: `count` frames from `first`, `columns` to a row,
// starting at tile (column0, row0); frames of width or height 0 leave holes.
void DrawTileMosaic(int first, int count, int column0, int row0, int columns, uint32_t colourA = 0xFFFFFFFFu);
// Sound effect at x 320, volume 255 (logged as "PlaySfx(<id>)").
void ScreenSfx(int id);

#include "frontend/screen_loop.inl"
