// Stand-ins for the sprite-bank, draw-list and render-pass modules.
#include <cstring>
#include <string>
#include <vector>

#include "levelrun/call_trace.h"
#include "levelrun/level_state.h"
#include "objects/object_types.h"
#include "stubs/stubs.h"

namespace {

struct NamedAnimation {
    std::string name;
    ObjectAnimation anim;
};

// A bankId of -1 marks an empty slot, which is also the state ClearBankSlots_Stub puts back.
struct SlotStub {
    int32_t bankId = -1;
    std::vector<NamedAnimation> animations;
};

SlotStub g_slots[34];

} // namespace

// Returns the lowest slot that holds the bank, or -1. Negative ids are refused because an empty
// slot's own -1 would otherwise match them.
int FindSpriteBank_Stub(int32_t bankId)
{
    for (int s = 0; s < 34; ++s) {
        if (g_slots[s].bankId == bankId && bankId >= 0) {
            return s;
        }
    }
    return -1;
}

// The result points into the slot's vector, so adding an animation to that slot, reloading it or
// clearing the slots can leave it dangling. Use it before any of these.
const ObjectAnimation* FindAnimation_Stub(int slot, const char* name)
{
    if (slot < 0 || slot >= 34 || !name) {
        return nullptr;
    }
    for (const NamedAnimation& a : g_slots[slot].animations) {
        if (a.name == name) {
            return &a.anim;
        }
    }
    return nullptr;
}

// Replaces whatever the slot held. Its animations are dropped even when the same bank is loaded
// again, so they have to be added afterwards. A slot outside 0 to 33 is ignored.
void LoadBankIntoSlot_Stub(int slot, int32_t bankId)
{
    if (slot >= 0 && slot < 34) {
        g_slots[slot].bankId = bankId;
        g_slots[slot].animations.clear();
    }
}

// Names are not checked for duplicates here; the lookup returns the first one added, so a later
// entry of the same name is never found.
void AddAnimation_Stub(int slot, const char* name, const ObjectAnimation& anim)
{
    if (slot >= 0 && slot < 34) {
        g_slots[slot].animations.push_back({name, anim});
    }
}

void ClearBankSlots_Stub()
{
    for (SlotStub& s : g_slots) {
        s = SlotStub{};
    }
}

// Finds the bank the type uses on this level, then gives the slot an animation for each type from
// 1 up that uses the same bank on any of the six levels. Objects sharing a bank thus find their
// animations after a single load.
void LoadTypeBank_Stub(int type, int levelIndex, int slot)
{
    const int32_t id = ObjectBankForLevel(type, levelIndex);
    LoadBankIntoSlot_Stub(slot, id);
    for (int t = 1; t < kObjectTypeCount; ++t) {
        for (int level = 0; level < 6; ++level) {
            // The lookup keeps a name from being added twice, as when one type uses this bank on
            // several levels or two types share an animation name.
            if (ObjectBankForLevel(t, level) == id && !FindAnimation_Stub(slot, ObjectTypeTable[t].animation)) {
                AddAnimation_Stub(slot, ObjectTypeTable[t].animation, ObjectAnimation{0, 16, 16, {0, 0, 16, 16}});
            }
        }
    }
}

void LoadGraphicsBank_Stub(int slot, const char* name, bool uploadNow)
{
    (void)slot;
    (void)name;
    (void)uploadNow;
    TraceCall("LoadGraphicsBank");
}
void ResetBankPools_Stub() { TraceCall("ResetBankPools"); }
void ResetBankSlots_Stub() { TraceCall("ResetBankSlots"); }
void LoadBankById_Stub(int32_t) { TraceCall("LoadBankById"); }
void UnloadBankById_Stub(int32_t) { TraceCall("UnloadBankById"); }
// Set to false to stop LevelBanksLoad_Stub from filling slot 11 by itself.
bool AutoLoadLevelBanks_Stub = true;

void LevelBanksLoad_Stub(int list)
{
    TraceCall("LevelBanksLoad");
    // The least a level start needs: level 1 requires its "bg1b" (bank 41).
    if (AutoLoadLevelBanks_Stub && list == 0 && LevelIndex == 0 && FindSpriteBank_Stub(41) < 0) {
        // Reached only when bank 41 is in no slot, so a bank 41 set up earlier keeps its slot and
        // its animations.
        LoadBankIntoSlot_Stub(11, 41);
    }
}
void LevelBanksFree_Stub(int) { TraceCall("LevelBanksFree"); }
void SectionBanksEnter_Stub(int32_t, int32_t) { TraceCall("SectionBanksEnter"); }
void SectionBanksLeave_Stub(int32_t) { TraceCall("SectionBanksLeave"); }
void SectionBanksReleaseTextures_Stub() { TraceCall("SectionBanksReleaseTextures"); }
// The array is static, so the returned pointer stays valid after the call.
const int32_t* SectionStartList_Stub()
{
    static const int32_t kSections[] = {0, -1};
    return kSections;
}
bool BankTexturePending_Stub(int) { return false; }
void CopySurfaceToBankTexture_Stub(int) { TraceCall("CopySurfaceToBankTexture"); }
// Nothing is uploaded, so the whole budget is handed back unspent.
int32_t StepBankUpload_Stub(int, int32_t budget) { return budget; }
void MakeBankTextureById_Stub(int32_t) { TraceCall("MakeBankTextureById"); }
void FreeBankTexture_Stub(int32_t) { TraceCall("FreeBankTexture"); }
void BlendBankPalette_Stub(int32_t) { TraceCall("BlendBankPalette"); }
bool GiveBackPaletteRange_Stub(int) { TraceCall("GiveBackPaletteRange"); return true; }
bool TakePaletteRange_Stub(int) { TraceCall("TakePaletteRange"); return true; }
// An empty slot and a slot number out of range both give -1.
int32_t BankIdInSlot_Stub(int slot) { return slot >= 0 && slot < 34 ? g_slots[slot].bankId : -1; }
void FreePoolTextures_Stub() { TraceCall("FreePoolTextures"); }

DrawCallLog_Stub DrawCalls_Stub{};

void AddToDrawLists_Stub(Drawable&, bool blended)
{
    // The conditional yields the counter itself, not a copy, so the increment lands in
    // DrawCalls_Stub.
    ++(blended ? DrawCalls_Stub.blendedAdds : DrawCalls_Stub.adds);
}
void RemoveFromDrawLists_Stub(Drawable&, bool blended)
{
    ++(blended ? DrawCalls_Stub.blendedRemoves : DrawCalls_Stub.removes);
}
namespace {
// The counter passed in is a member of DrawCalls_Stub, either blits or cores. The last... fields
// are shared by both kinds, so they describe the latest draw of either.
void LogDraw(int& counter, int slot, int frame, int32_t sx, int32_t sy, uint32_t a, uint32_t b)
{
    ++counter;
    DrawCallLog_Stub& d = DrawCalls_Stub;
    d.lastSlot = slot;
    d.lastFrame = frame;
    d.lastX = sx;
    d.lastY = sy;
    d.lastColourA = a;
    d.lastColourB = b;
}
} // namespace
void ClearDrawLists_Stub() { TraceCall("ClearDrawLists"); }
void BlitFrame_Stub(int slot, int frame, int32_t sx, int32_t sy, uint32_t a, uint32_t b)
{
    LogDraw(DrawCalls_Stub.blits, slot, frame, sx, sy, a, b);
}
void DrawFrameCore_Stub(int slot, int frame, int32_t sx, int32_t sy, uint32_t a, uint32_t b)
{
    LogDraw(DrawCalls_Stub.cores, slot, frame, sx, sy, a, b);
}
void DrawFramePieces_Stub(int, int, int32_t, int32_t, uint32_t, uint32_t) {}
void ResetStreamedFrameRequests_Stub() { TraceCall("ResetStreamedFrameRequests"); }
void ResetStreamedFrameCopies_Stub() { TraceCall("ResetStreamedFrameCopies"); }
void CopyStreamedFrames_Stub() { TraceCall("CopyStreamedFrames"); }
void DrawBackgroundPass_Stub() { TraceCall("DrawBackgroundPass"); }
void DrawForegroundPass_Stub() { TraceCall("DrawForegroundPass"); }
void DrawOverlays_Stub() { TraceCall("DrawOverlays"); }
void DebugOverlay_Stub() { TraceCall("DebugOverlay"); }
