/*
 * Holds the replaceable table of draw and sound calls and a constant copy to reset it from.
 */
#include "kit/kit_output.h"

#include "draw/sprite_draw.h"
#include "sound/music.h"
#include "sound/sfx.h"

namespace {

// Entries must follow the member order of ObjectOutput.
constexpr ObjectOutput kEngineOutput = {
    BlitFrame, DrawFrameScaled, DrawBankQuad, QVD_GetZ, QVD_SetZ, PlaySfx, AllocSfxSlot, PlaySfxOnSlot, PlayMusic,
};

} // namespace

ObjectOutput Output = kEngineOutput;

void ResetObjectOutput() { Output = kEngineOutput; }
