// Stand-ins for the sprite-bank frames and the sprite-drawing primitives
// that the level and collision code use (see stubs_level_banks.h).
#include "level/stubs_level_banks.h"

#include "Exception.h"

namespace {

struct StubFrame {
    int32_t width = 0;
    std::vector<FrameHitBox> boxes;
};

// The texture flag stands apart from the frames: SetBankFrames_Stub leaves it alone, so a bank can
// have frames and still count as not ready.
struct StubBank {
    std::vector<StubFrame> frames;
    bool textureReady = false;
};

StubBank g_banks[kBankSlotCount];
int32_t g_z = 0;

bool ValidSlot(int slot) { return slot >= 0 && slot < kBankSlotCount; }

} // namespace

std::vector<LayerDrawCall_Stub> LayerDrawLog_Stub;
int CurrentBank_Stub = -1;

// An invalid slot counts as a bank of 0 frames. The frame range checks below rely on this: with a
// count of 0 no frame index passes, so they need no slot check of their own before indexing
// g_banks.
int BankFrameCount_Stub(int slot) { return ValidSlot(slot) ? static_cast<int>(g_banks[slot].frames.size()) : 0; }

int32_t BankFrameWidth_Stub(int slot, int frame)
{
    if (frame < 0 || frame >= BankFrameCount_Stub(slot)) {
        return 0;
    }
    return g_banks[slot].frames[frame].width;
}

// The count is cleared first, so the early return leaves it valid. The pointer is borrowed from
// the bank's vector and holds only until the boxes are replaced or the slot is refilled or
// cleared.
const FrameHitBox* BankFrameHitBoxes_Stub(int slot, int frame, int* count)
{
    *count = 0;
    if (frame < 0 || frame >= BankFrameCount_Stub(slot)) {
        return nullptr;
    }
    const std::vector<FrameHitBox>& boxes = g_banks[slot].frames[frame].boxes;
    *count = static_cast<int>(boxes.size());
    return boxes.empty() ? nullptr : boxes.data();
}

bool BankTextureReady_Stub(int slot) { return ValidSlot(slot) && g_banks[slot].textureReady; }

void SetBankFrames_Stub(int slot, int frames, int32_t width)
{
    if (!ValidSlot(slot)) {
        return;
    }
    // Every frame is replaced, which drops widths and hit boxes set earlier, so this call goes
    // before SetFrameWidth_Stub and SetFrameHitBoxes_Stub. The frame count must not be negative,
    // because of the cast to size_t.
    g_banks[slot].frames.assign(static_cast<size_t>(frames), StubFrame{width, {}});
}

void SetFrameWidth_Stub(int slot, int frame, int32_t width)
{
    if (frame >= 0 && frame < BankFrameCount_Stub(slot)) {
        g_banks[slot].frames[frame].width = width;
    }
}

void SetFrameHitBoxes_Stub(int slot, int frame, const std::vector<FrameHitBox>& boxes)
{
    if (frame >= 0 && frame < BankFrameCount_Stub(slot)) {
        g_banks[slot].frames[frame].boxes = boxes;
    }
}

void SetBankTextureReady_Stub(int slot, bool ready)
{
    if (ValidSlot(slot)) {
        g_banks[slot].textureReady = ready;
    }
}

void ClearBankFrames_Stub()
{
    for (StubBank& b : g_banks) {
        b = StubBank{};
    }
    LayerDrawLog_Stub.clear();
    CurrentBank_Stub = -1;
    g_z = 0;
}

void SetZ_Stub(int32_t z) { g_z = z; }
int32_t GetZ_Stub() { return g_z; }
void UseBankOpaque_Stub(int slot) { CurrentBank_Stub = slot; }
void UseBankOpaqueChecked_Stub(int slot)
{
    // An invalid slot also counts as not ready. The throw comes before the assignment, so the
    // earlier bank stays current.
    if (!BankTextureReady_Stub(slot)) {
        throw Exception("UseBankOpaqueChecked(): texture not ready");
    }
    CurrentBank_Stub = slot;
}
void ClearCurrentBank_Stub() { CurrentBank_Stub = -1; }

void DrawLayerFrame_Stub(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB)
{
    // The slot and depth are those in force at the call, so SetZ_Stub and the choice of bank must
    // come first.
    LayerDrawLog_Stub.push_back({CurrentBank_Stub, false, frame, x, y, g_z, colourA, colourB});
}

void DrawLayerFramePieces_Stub(int frame, int32_t x, int32_t y, uint32_t colourA, uint32_t colourB)
{
    LayerDrawLog_Stub.push_back({CurrentBank_Stub, true, frame, x, y, g_z, colourA, colourB});
}
