/*
 * Multiplies the fog palette by one colour and its alpha, channel by channel, into a shared table.
 */
#include "hud/fog_tint.h"

#include "levelrun/level_state.h"

uint32_t FogTinted[64] = {};

void FogTint(uint32_t colour)
{
    const uint32_t a = colour >> 24;
    for (int i = 0; i < 64; ++i) {
        const uint32_t p = FogPalette[i];
        uint32_t tinted = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            // Both shifts round down: 200 with channel 128 gives 100, then alpha 128 gives 50.
            const uint32_t c = ((((p >> shift) & 255) * ((colour >> shift) & 255)) >> 8) * a >> 8;
            tinted |= c << shift;
        }
        FogTinted[i] = tinted;
    }
}
