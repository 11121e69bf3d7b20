// Fuzz target over the ".spb" bank reader. The first byte chooses the
// target (bit 0) and whether the bank is read as the palette-blended level-2
// bank (bit 1); the rest is the file. Every damaged input must end in fatal
// error 0 (or another clean stop) or an Exception, never in a read or write
// outside a buffer, a hang in the decompressor, or a pool entry left taken.
#include <cstdint>
#include <cstdlib>

#include "Exception.h"
#include "banks/sprite_bank.h"
#include "fatal.h"

namespace {

bool Init()
{
    SetFatalHandler(FatalThrowHandler);
    ResetBankSlots();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = Init();
    (void)ready;
    if (size < 1) {
        return 0;
    }
    const int target = data[0] & 1;
    const bool level2 = (data[0] & 2) != 0;
    const int slot = level2 ? 5 : 11;
    try {
        LoadGraphicsBankFromMemory(slot, level2 ? kBankLevel2 : 17, target, data + 1, size - 1);
        if (level2) {
            BlendBankPalette(128, slot);
        }
        if (SpriteBanks[slot].streamed && SpriteBanks[slot].frameCount > 0) {
            CopyBankFrame(0, slot);
        }
        ReleaseBankSlot(slot);
    } catch (const FatalError&) {
    } catch (const Exception&) {
    }
    if (SurfacePoolCount() != 0 || TexturePoolCount() != 0 || SpanBlocksTaken() != 0 || WorkBuffersTaken() != 0) {
        std::abort(); // a failed load must give back what it took
    }
    return 0;
}
