// Stand-ins for what the level and collision code needs of the sprite banks
// and the sprite-drawing primitives: frame counts, frame widths, frame hit
// boxes, whether a bank's texture is ready, the depth value and the layer
// frame blits. Replaced by the sprite-bank module (frames, hit boxes,
// textures) and the sprite-drawing module (blits, current bank, depth);
// callers then drop the suffix. Tests fill the frames through the setters
// and read what was drawn from LayerDrawLog_Stub.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kBankSlotCount = 34;

// A frame hit box, relative to the frame's drawing position.
struct FrameHitBox {
    uint16_t x;
    uint16_t y;
    uint16_t w;
    uint16_t h;
};

// Frames of the bank in a slot; 0 when nothing is there.
int BankFrameCount_Stub(int slot);
// Signed width of a frame (negative: mirrored); 0 for a frame the bank lacks.
int32_t BankFrameWidth_Stub(int slot, int frame);
// The hit boxes of a frame; count 0 (and nullptr) when it has none.
const FrameHitBox* BankFrameHitBoxes_Stub(int slot, int frame, int* count);
bool BankTextureReady_Stub(int slot);

// Test helpers: a bank of `frames` frames of one width in a slot, the hit
// boxes of one frame, a texture flag, and emptying every slot.
void SetBankFrames_Stub(int slot, int frames, int32_t width);
void SetFrameWidth_Stub(int slot, int frame, int32_t width);
void SetFrameHitBoxes_Stub(int slot, int frame, const std::vector<FrameHitBox>& boxes);
void SetBankTextureReady_Stub(int slot, bool ready);
void ClearBankFrames_Stub();

// Drawing: depth, the current bank and the layer frame blits.
struct LayerDrawCall_Stub {
    int slot;     // current bank at the call
    bool pieces;  // DrawLayerFramePieces rather than DrawLayerFrame
    int frame;
    int32_t x;
    int32_t y;
    int32_t z;
    uint32_t colourA;
    uint32_t colourB;
};
extern std::vector<LayerDrawCall_Stub> LayerDrawLog_Stub;
extern int CurrentBank_Stub; // -1 = none

void SetZ_Stub(int32_t z);
int32_t GetZ_Stub();
// Makes the bank current with the opaque render state (depth compare 5).
void UseBankOpaque_Stub(int slot);
// The same; throws when the bank's texture is not ready.
void UseBankOpaqueChecked_Stub(int slot);
void ClearCurrentBank_Stub();
void DrawLayerFrame_Stub(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB);
void DrawLayerFramePieces_Stub(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB);
