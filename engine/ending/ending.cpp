/*
 * Plays the closing pages in order, with music started before the first and faded after the last.
 * Each page runs its own loop: a counter goes through EndingOpacity to give the page's alpha,
 * DrawPage lays it over white, and the loop ends when the opacity function reports done. RunEnding
 * loads both picture banks before the first page, since DrawPage looks one up on each frame.
 */
#include "ending/ending.h"

#include "banks/bank_ids.h"
#include "banks/sprite_bank.h"
#include "draw/sprite_draw.h"
#include "frontend/credits_tweak.h"
#include "frontend/screen.h"
#include "input/button_mask.h"
#include "input/input.h"
#include "input/input_script.h"
#include "levelrun/call_trace.h"
#include "levelrun/frame_timer.h"
#include "modules/game_modules.h"
#include "sound/music.h"
#include "vantrel_qvd.h"

namespace {

constexpr int kCreditsMusic = 16;
constexpr int kFastSteps = 7;

void DrawPage(int page, int32_t alpha)
{
    QVD_SetRenderState(QVD_RenderState{0, 0, QVD_CMP_GREATER, QVD_FILTER_LINEAR});
    QVD_SetZ(8);
    QVD_DrawRect4(QVGR::Rect{0, 0, 640, 480}, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
    // A higher Z than the white quad's 8, so that the page passes the greater-than depth test; at
    // alpha 0 only white shows.
    QVD_SetZ(1000);
    const uint32_t colour = uint32_t(alpha) << 24 | 0xFFFFFFu;
    if (page < 4) {
        UseBankBlended(&FindSpriteBank(BankId::credits));
        ScreenBlit(page, 0, 0, colour);
    } else {
        UseBankBlended(&FindSpriteBank(BankId::misc10));
        DrawTileMosaic(0, 300, 0, 0, 20, colour);
    }
    CurrentBank = nullptr;
}

} // namespace

// With in = 50, stay = 100 and out = 50: c = 25 gives 127, c = 100 gives 255, c = 175 gives 128,
// and done is set from c = 201.
int32_t EndingOpacity(int32_t c, int32_t in, int32_t stay, int32_t out, bool& done)
{
    done = false;
    if (c <= in) {
        return in > 0 ? int32_t(int64_t(c) * 255 / in) : 255;
    }
    if (c <= in + stay) {
        return 255;
    }
    if (c <= in + stay + out) {
        return 255 - int32_t(int64_t(c - stay - in) * 255 / out); // out > 0 here
    }
    done = true;
    return 0;
}

void ShowEndingPage(int page)
{
    TraceCall("ShowEndingPage", {page});
    const size_t p = static_cast<size_t>(page);
    const int32_t in = CreditsTweak.part_fade_in_time[p];
    const int32_t stay = CreditsTweak.part_stay_time[p];
    const int32_t out = CreditsTweak.part_fade_out_time[p];
    SyncInput();
    int32_t c = 0;
    bool done = false;
    while (!done) {
        QVD_UpdateInput();
        AdvanceInputScript();
        while (QVD_GetEvent() != nullptr) {
        } // only the key states are read
        UpdateLiveInput(Input);
        UpdateMusic();
        const int steps = (Input.liveMask & ButtonFast) ? kFastSteps : 1;
        int32_t alpha = 0;
        // Only the last alpha of the batch is drawn. Once set, done stays set for the rest of it,
        // because c only grows.
        for (int i = 0; i < steps; ++i) {
            alpha = EndingOpacity(c, in, stay, out, done);
            ++c;
        }
        TraceCall("Page", {page, alpha});
        LimitFrameRate();
        // Also runs in the pass that sets done, so the page ends on a plain white frame.
        DrawPage(page, alpha);
        QVD_NextFrame();
    }
    Modules.holdFrames(CreditsTweak.part_after_delay[p]);
}

void RunEnding()
{
    LoadBankById(BankId::credits, 0);
    LoadBankById(BankId::misc10, 0);
    TraceCall("PlayMusic(16,1024,1024)");
    PlayMusic(kCreditsMusic, 1024, 1024, 0);
    Modules.holdFrames(CreditsTweak.pre_delay);
    for (int page = 0; page < kEndingPages; ++page) {
        ShowEndingPage(page);
    }
    TraceCall("FadeOutMusic(0,1024)");
    FadeOutMusic(0, 1024);
    Modules.holdFrames(CreditsTweak.after_delay);
    UnloadBankById(BankId::misc10);
    UnloadBankById(BankId::credits);
}
