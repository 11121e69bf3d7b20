/*
 * Runs the pause dialogs as a blocking loop: each turn updates sound and music, takes one step of
 * input, moves the fade, draws and presents. PauseMenu fades the level music out and asks to
 * continue or quit, then asks for confirmation; both ways back into the level resume the music.
 * Keys count only at full opacity, and a dialog returns only once it has faded back to 0.
 */
#include "pause/pause_menu.h"

#include <algorithm>

#include "banks/bank_ids.h"
#include "banks/sprite_bank.h"
#include "cards/screen_check.h"
#include "input/input.h"
#include "level/level.h"
#include "levelrun/call_trace.h"
#include "levelrun/game_menu_tweak.h"
#include "math/fixed.h"
#include "modules/game_modules.h"
#include "sound/music.h"
#include "sound/sfx.h"
#include "vantrel_qvd.h"

namespace {

constexpr int32_t kBankSubmenu = BankId::submenu;

void Sfx(int id)
{
    TraceCallf("PlaySfx(%d)", id);
    PlaySfx(id, 320, 255);
}

void Music(int32_t delay, int32_t step)
{
    TraceCallf("FadeOutMusic(%d,%d)", int(delay), int(step));
    FadeOutMusic(delay, step);
}

void Resume()
{
    TraceCall("ResumeLevelMusic");
    ResumeLevelMusic();
}

// A speed of 0 or less would never finish the fade: it counts as at once.
int32_t Speed(int32_t v) { return v > 0 ? v : 255; }

void DrawDialog(int kind, int cursor, int32_t alpha)
{
    const uint32_t colour = uint32_t(alpha) << 24 | 0xFFFFFFu;
    ScreenUseBankBlended("PauseMenu", FindSpriteBank(kBankSubmenu));
    if (kind == 0) {
        ScreenBlit(cursor == 1 ? 19 : 18, 226, 184, colour);
        ScreenBlit(cursor == 1 ? 21 : 20, 226, 244, colour);
        return;
    }
    const int32_t top[5] = {202, 250, 300, 350, 394};
    for (int i = 0; i < 5; ++i) {
        ScreenBlit(i, top[i], 163, colour);
    }
    ScreenBlit(5, 394, 212, colour);
    ScreenBlit(6, 394, 237, colour);
    ScreenBlit(7, 303, 253, colour);
    const int32_t row[5] = {201, 230, 254, 350, 379};
    // The lower row has two sets of five frames, one per cursor position: 13..17 for entry 0,
    // 8..12 for entry 1.
    const int first = cursor == 0 ? 13 : 8;
    for (int i = 0; i < 5; ++i) {
        ScreenBlit(first + i, row[i], 259, colour);
    }
}

} // namespace

int ChoiceDialog(int kind)
{
    TraceCallf("ChoiceDialog(%d)", kind);
    // The confirmation starts on entry 1, so pressing Enter straight away keeps the level running.
    int cursor = kind == 0 ? 0 : 1;
    int32_t alpha = 0;
    bool done = false;
    int result = 0;
    Modules.holdFrames(GameMenuTweak.pre_delay);
    for (;;) {
        UpdateSound(ActiveLevel.scrollX);
        UpdateMusic();
        ScreenFrameInput();
        TraceCall("StepInput");
        StepInput(Input);
        if (!done) {
            // The clamp makes the fade land exactly on 255, which the key test below compares
            // with. A speed of 100 gives 100, 200, 255.
            alpha = std::min(alpha + Speed(GameMenuTweak.fade_in_speed), 255);
        } else {
            alpha = std::max(alpha - Speed(GameMenuTweak.fade_out_speed), 0);
        }
        if (alpha == 255 && !done) {
            const uint32_t pressed = Input.stepPressed;
            if (pressed & ButtonEnter) {
                done = true;
                result = cursor;
                // The entries that lead back to the level are confirmed without a sound.
                const bool harmless = (kind == 0 && cursor == 0) || (kind == 1 && cursor == 1);
                if (!harmless) {
                    Sfx(SfxMenu1);
                }
            } else {
                const uint32_t forward = kind == 0 ? ButtonDown : ButtonRight;
                const uint32_t back = kind == 0 ? ButtonUp : ButtonLeft;
                if (pressed & (forward | back)) {
                    // forward is handled before back; two entries: either way wraps
                    cursor ^= 1;
                    Sfx(SfxMenu2);
                }
            }
        }
        ScreenWhiteBackdrop();
        QVD_SetZ(131060);
        DrawDialog(kind, cursor, alpha);
        ScreenPresent();
        // Tested after presenting, so the last frame shown has the dialog at alpha 0.
        if (done && alpha == 0) {
            break;
        }
    }
    Modules.holdFrames(GameMenuTweak.after_delay);
    return result;
}

int PauseMenu()
{
    Music(0, 256);
    if (ChoiceDialog(0) == 0) {
        Resume();
        return 0;
    }
    if (ChoiceDialog(1) == 0) {
        const int32_t delay = GameMenuTweak.rtt__music_delay;
        // The fade step is matched to the frames held next: a delay of 64 gives a step of 16.
        Music(0, SafeDiv(1024, delay));
        Modules.holdFrames(delay);
        Music(0, 1024);
        Modules.holdFrames(GameMenuTweak.rtt__after_delay);
        return 1;
    }
    Resume();
    return 0;
}
