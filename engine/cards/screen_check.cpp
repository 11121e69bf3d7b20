/*
 * Shared helpers for full-screen loops, built around one piece of shared state, CurrentBank.
 * ScreenUseBankBlended sets it, ScreenPresent clears it, and both the next switch and
 * ScreenPoolCheck::Finish refuse to go on while a wrong bank is still set. The texture and unload
 * wrappers turn a failed release into a message that names the screen and the bank. The frame
 * helpers cover input, backdrop, drawing and presenting.
 */
#include "cards/screen_check.h"

#include <cstdio>
#include <cstring>

#include "Exception.h"
#include "banks/sprite_bank.h"
#include "draw/sprite_draw.h"

namespace {

// An id out of range or a null table entry gives "?", so the error texts always have a string to
// print.
const char* BankName(int32_t bankId)
{
    return bankId >= 0 && bankId < kBankIdCount && BankNames[bankId] ? BankNames[bankId] : "?";
}

[[noreturn]] void Fail(const char* text) { throw InternalException(text); }

} // namespace

void ScreenUseBankBlended(const char* screen, SpriteBank& bank)
{
    // Choosing the bank that is already current is allowed; only a different one is an error.
    if (CurrentBank && CurrentBank != &bank) {
        char text[200];
        std::snprintf(text, sizeof text, "%s: bank \"%s\" is still current when \"%s\" is made current", screen,
                      BankName(CurrentBank->bankId), BankName(bank.bankId));
        Fail(text);
    }
    UseBankBlended(&bank);
}

void ScreenFreeBankTexture(const char* screen, int32_t bankId)
{
    // Each Exception from the call is replaced by the order message, so its own details do not
    // reach the caller.
    try {
        FreeBankTexture(bankId);
    } catch (const Exception&) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "%s: the texture of bank \"%s\" is not the newest one; textures are given back newest first",
                      screen, BankName(bankId));
        Fail(text);
    }
}

void ScreenUnloadBank(const char* screen, int32_t bankId)
{
    try {
        UnloadBankById(bankId);
    } catch (const Exception&) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "%s: bank \"%s\" does not hold the newest texture and surface; banks are unloaded newest first",
                      screen, BankName(bankId));
        Fail(text);
    }
}

// The match is exact and case-sensitive, null names are skipped, and the lowest matching id wins.
int32_t BankIdOfName(const char* name)
{
    for (int32_t i = 0; i < kBankIdCount; ++i) {
        if (BankNames[i] && std::strcmp(BankNames[i], name) == 0) {
            return i;
        }
    }
    return -1;
}

ScreenPoolCheck::ScreenPoolCheck(const char* screen)
    : screen_(screen), textures_(TexturePoolCount()), surfaces_(SurfacePoolCount())
{
}

// Nothing calls this on destruction, so a screen must call it itself, after its last ScreenPresent
// and after giving back its banks.
void ScreenPoolCheck::Finish() const
{
    if (CurrentBank) {
        char text[200];
        std::snprintf(text, sizeof text, "%s: bank \"%s\" is still current at the end of the screen", screen_,
                      BankName(CurrentBank->bankId));
        Fail(text);
    }
    // Only the depths are compared, not which textures or surfaces are in the pools.
    if (TexturePoolCount() != textures_ || SurfacePoolCount() != surfaces_) {
        char text[240];
        std::snprintf(text, sizeof text,
                      "%s: the pools held %d textures and %d surfaces at the start and %d and %d at the end", screen_,
                      textures_, surfaces_, TexturePoolCount(), SurfacePoolCount());
        Fail(text);
    }
}

#include "input/input.h"
#include "levelrun/call_trace.h"
#include "levelrun/frame_timer.h"
#include "input/input_script.h"
#include "vantrel_qvd.h"

void ScreenBlit(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB)
{
    if (CallTracing()) {
        if (colourB) {
            TraceCallf("Blit(%d,%d,%d,%08X,%08X)", frame, int(x), int(y), unsigned(colourA), unsigned(colourB));
        } else {
            TraceCallf("Blit(%d,%d,%d,%08X)", frame, int(x), int(y), unsigned(colourA));
        }
    }
    BlitFrame(frame, x, y, colourA, colourB);
}

void ScreenFrameInput()
{
    TraceCall("QVD_UpdateInput");
    QVD_UpdateInput();
    AdvanceInputScript();
    while (QVD_GetEvent() != nullptr) {
    } // the events are not used
    UpdateLiveInput(Input);
}

void ScreenWhiteBackdrop()
{
    LimitFrameRate();
    QVD_RenderState state{};
    state.alphaBlend = 0;
    state.alphaRef = 0;
    state.depthFunc = QVD_CMP_GREATER;
    state.filter = QVD_FILTER_LINEAR;
    QVD_SetRenderState(state);
    QVD_SetZ(8);
    constexpr uint32_t kWhite = 0xFFFFFFFFu;
    QVD_DrawRect4(QVGR::Rect{0, 0, 640, 480}, kWhite, kWhite, kWhite, kWhite);
}

void ScreenPresent()
{
    // Without this, the first ScreenUseBankBlended of the next frame would throw if it asked for
    // another bank than the last one drawn.
    CurrentBank = nullptr;
    TraceCall("QVD_NextFrame");
    QVD_NextFrame();
}
