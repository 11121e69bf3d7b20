// What the level and collision code reads of the sprite bank in a slot:
// its frame count, a frame's signed width, a frame's hit boxes and whether
// its texture holds its image.
#pragma once

#include <cstdint>

#include "banks/sprite_bank.h"

inline bool ValidBankSlot(int slot) { return slot >= 0 && slot < kBankSlotCount; }

// Frames of the bank in a slot; 0 when the slot is empty or out of range.
inline int BankFrameCount(int slot)
{
    return ValidBankSlot(slot) && SpriteBanks[slot].bankId >= 0 ? SpriteBanks[slot].frameCount : 0;
}

// Signed width of a frame (negative: mirrored); 0 for a frame the bank lacks.
inline int32_t BankFrameWidth(int slot, int frame)
{
    return frame >= 0 && frame < BankFrameCount(slot) ? SpriteBanks[slot].frames[frame].w : 0;
}

// The hit boxes of a frame, relative to its drawing position; count 0 (and
// nullptr) when it has none or the bank lacks the frame.
inline const HitBox* BankFrameHitBoxes(int slot, int frame, int* count)
{
    *count = 0;
    if (frame < 0 || frame >= BankFrameCount(slot)) {
        return nullptr;
    }
    const FrameHitBoxes& f = SpriteBanks[slot].frameHitBoxes[frame];
    *count = f.first ? f.count : 0;
    return *count ? f.first : nullptr;
}

inline bool BankTextureReady(int slot)
{
    return ValidBankSlot(slot) && SpriteBanks[slot].texture != nullptr && SpriteBanks[slot].textureReady != 0;
}
