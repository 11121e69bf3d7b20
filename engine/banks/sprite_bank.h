// Sprite banks: the 34 bank slots, the ".spb" reader and its image decoder,
// the pools that hold the decoded surfaces and the bank textures, and the
// operations that load, find, upload and free banks.
#pragma once

#include <cstddef>
#include <cstdint>

class QVD_Surface;
class QVD_Texture;

inline constexpr int kBankSlotCount = 34;
inline constexpr int kBankIdCount = 170;
inline constexpr int kMaxAnimations = 20;
inline constexpr int kMaxFrames = 360;
inline constexpr int kMaxHitBoxes = 1800;
inline constexpr int kSpanBlockWords = 16384;
inline constexpr int kFirstDynamicSlot = 11;
inline constexpr int kSurfacePoolEntries = 32;
inline constexpr int kTexturePoolEntries = 33;
inline constexpr uint32_t kSurfacePoolBudget = 9446000;
// Largest image side a bank may have; larger ones are refused as a bad file.
inline constexpr int kMaxBankImageSide = 4096;

// Bank ids with a special role.

extern const char* const BankNames[kBankIdCount];

struct Animation {
    char name[11];
    uint8_t firstFrame;
    uint16_t width;
    uint16_t height;
    uint16_t boxX;
    uint16_t boxY;
    uint16_t boxWidth;
    uint16_t boxHeight;
};

struct HitBox {
    uint16_t x;
    uint16_t y;
    uint16_t w;
    uint16_t h;
};

// Per frame: its hit boxes in the bank's pool, its span tables (pairs of
// words, one per row or column; null when none) and its texture position as
// loaded.
struct FrameHitBoxes {
    uint16_t count;
    const HitBox* first;
    const uint16_t* rowSpans;
    const uint16_t* columnSpans;
    uint16_t texX;
    uint16_t texY;
};

struct BankFrame {
    int16_t ox;
    int16_t oy;
    uint16_t tx;
    uint16_t ty;
    int16_t w;   // negative: mirrored left to right
    int16_t h;   // negative: mirrored top to bottom
    int16_t cx;
    int16_t cy;
    int16_t cw;
    int16_t ch;
};

struct PieceRect {
    int16_t x;
    int16_t y;
    int16_t w;
    int16_t h;
};

// count 0..4; 5 means the bank has no piece records.
struct FramePieces {
    uint16_t count;
    PieceRect rect[4];
};

struct BankSurfaceEntry {
    uint32_t size;
    uint16_t colours;
    uint16_t width;
    uint16_t height;
    uint8_t format;
    QVD_Surface* surface;
};

struct BankTextureEntry {
    uint32_t size;
    uint8_t format;
    QVD_Texture* texture;
    QVD_Surface* surface;
};

struct SpriteBank {
    Animation animations[kMaxAnimations];
    FrameHitBoxes frameHitBoxes[kMaxFrames];
    BankFrame frames[kMaxFrames];
    FramePieces pieces[kMaxFrames];
    HitBox hitBoxes[kMaxHitBoxes];
    uint16_t* spanWords;
    BankTextureEntry* texture;
    BankSurfaceEntry* surface;
    uint8_t hasTexture;
    uint8_t streamed;
    uint8_t animationCount;
    uint16_t slotIndex;
    int16_t bankId = -1;  // -1: empty
    uint16_t frameCount;
    uint8_t textureReady;
    uint32_t uploadProgress;
    uint32_t palette[256];
    QVD_Surface* indexSurface;  // bank 29 only
    QVD_Texture* blendTexture;  // bank 29 only
};

extern SpriteBank SpriteBanks[kBankSlotCount];
// The bank the frame primitives draw from; null between passes.
extern SpriteBank* CurrentBank;

// The target of the level-2 palette blend is AltPalette (startup/main_flow.h),
// the 128 colours of "level2_alt_pal" read at start-up.

// Start-up: every slot empty with its slot index, pools empty. Frees nothing.
void ResetBankSlots();
// Releases every pooled texture and surface, newest first (exit, tests).
void FreeAllBankResources();

void LoadGraphicsBank(int slot, int32_t bankId, int target);
const Animation* FindAnimation(const SpriteBank& bank, const char* name);
SpriteBank& FindSpriteBank(int32_t bankId);
// The slot holding the bank, or -1 (no fatal error).
int SlotOfBank(int32_t bankId);
int LoadBankById(int32_t bankId, int target);
void UnloadBankById(int32_t bankId);
// Releases a fixed slot's bank (span block, texture, surface, blend images).
void ReleaseBankSlot(int slot);
void MakeBankTexture(int slot);
void MakeBankTextureById(int32_t bankId);
void CopySurfaceToBankTexture(int slot);
uint32_t StepBankUpload(int slot, uint32_t budget);
void UploadBankTextures();
void FreeBankTexture(int32_t bankId);
void CopyBankFrame(int frame, int slot);
void BlendBankPalette(int32_t factor, int slot);
// Whether the slot has a texture that does not hold its image yet.
bool BankTexturePending(int slot);
// "Palette ranges" of a bank texture (game over): all bank textures are
// A8R8G8B8, so giving back and taking a range only checks that the slot's
// bank has its texture: fatal 23 (give back) or 22 (take) with the bank id.
void GiveBackPaletteRange(int slot);
void TakePaletteRange(int slot);

uint32_t MortonIndex(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
uint32_t Log2Exact(uint32_t value);

// Pools.
uint16_t* AllocSpanBlock();
void FreeSpanBlock(uint16_t* block);
BankSurfaceEntry* CreatePoolSurface(uint8_t format, uint16_t colours, uint16_t width, uint16_t height,
                                    uint32_t dataSize);
void FreePoolSurface(BankSurfaceEntry* entry);
// size 0 takes the default size (power-of-two sides).
BankTextureEntry* CreatePoolTexture(uint16_t width, uint16_t height, uint8_t format, uint32_t size);
void FreePoolTexture(BankTextureEntry* entry);
void* WorkBufferTake(void* opaque, unsigned items, unsigned size);
void WorkBufferGive(void* opaque, void* address);

// Counts for tests and checks.
int SurfacePoolCount();
int TexturePoolCount();
uint32_t SurfacePoolBytes();
int SpanBlocksTaken();
int WorkBuffersTaken();

// Reads a bank from memory into a slot, as LoadGraphicsBank does with the
// file's bytes (the fuzz target and tests use it).
void LoadGraphicsBankFromMemory(int slot, int32_t bankId, int target, const uint8_t* data, size_t size);
