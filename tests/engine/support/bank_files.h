// Small sprite banks for the spine, level and score tests, made with the
// ".spb" writer: every bank holds eight 16 x 16 frames and, for each object
// type that draws from it (at any level), that type's animation (first frame
// 0, 16 x 16, box 16 x 16), and the animations the effects look up. Banks go into a program folder as files (what a
// level run loads by itself) or straight into a slot (what start-up would
// have loaded).
#pragma once

#include <cstdint>
#include "banks/bank_ids.h"
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "banks/level_banks.h"
#include "banks/sprite_bank.h"
#include "objects/object_types.h"
#include "spb_writer.h"

namespace spine_banks {

// Colour 0 of the fixture's "level2" bank (bank 29).
inline constexpr uint32_t kLevel2Red = 0xFFFF0000u;

// side: the frames' width and height (16 or 32), each with one hit box
// over the whole frame.
inline zarn_writers::SpbBank FixtureBank(int32_t bankId, int side = 16)
{
    zarn_writers::SpbBank b;
    const uint16_t n = static_cast<uint16_t>(side);
    for (int i = 0; i < 8; ++i) {
        zarn_writers::SpbFrame f;
        f.tx = static_cast<uint16_t>((i % 4) * side);
        f.ty = static_cast<uint16_t>((i / 4) * side);
        f.w = static_cast<int16_t>(side);
        f.h = static_cast<int16_t>(side);
        f.cw = static_cast<int16_t>(side);
        f.ch = static_cast<int16_t>(side);
        f.firstHitBox = static_cast<uint16_t>(i);
        f.hitBoxCount = 1;
        b.frames.push_back(f);
        b.hitBoxes.push_back({0, 0, n, n});
    }
    std::set<std::string> names;
    for (int t = 1; t < kObjectTypeCount; ++t) {
        for (int level = 0; level < 6; ++level) {
            const char* name = ObjectTypeTable[t].animation;
            if (ObjectBankForLevel(t, level) == bankId && name && *name && b.animations.size() < static_cast<size_t>(kMaxAnimations) &&
                names.insert(name).second) {
                zarn_writers::SpbAnimation a;
                a.name = name;
                a.width = 16;
                a.height = 16;
                a.boxWidth = 16;
                a.boxHeight = 16;
                b.animations.push_back(a);
            }
        }
    }
    // The animations the engine's effects look up by name: the particles of
    // "standard", the blasts of "explosions" and the stars of the level
    // backgrounds "bg1".."bg6".
    std::vector<const char*> engineNames;
    if (bankId == BankId::standard) {
        engineNames = {"particles"};
    } else if (bankId == BankId::explosions) {
        engineNames = {"explo", "explo_mid", "hit"};
    } else if (bankId >= BankId::bg1 && bankId <= BankId::bg6) {
        engineNames = {"stars"};
    }
    for (const char* name : engineNames) {
        if (b.animations.size() < static_cast<size_t>(kMaxAnimations) && names.insert(name).second) {
            zarn_writers::SpbAnimation a;
            a.name = name;
            a.width = 16;
            a.height = 16;
            b.animations.push_back(a);
        }
    }
    if (b.animations.empty()) {
        zarn_writers::SpbAnimation a;
        a.name = "anim";
        a.width = 16;
        a.height = 16;
        b.animations.push_back(a);
    }
    b.image.format = 4;
    b.image.width = 128;
    b.image.height = 128;
    b.image.fill = 0xF888;
    if (bankId == BankId::level2) {
        // Level 2's picture bank is palettised (its palette is blended):
        // every pixel is index 0, opaque red.
        b.image.format = 1;
        b.image.palette.assign(128, 0xFF000000u);
        b.image.palette[0] = kLevel2Red;
        b.image.fill = 0;
    }
    return b;
}

inline void WriteBankFile(const std::filesystem::path& folder, int32_t bankId)
{
    zarn_writers::WriteSpb(folder / (std::string(BankNames[bankId]) + ".spb"), FixtureBank(bankId));
}

// Every bank a run of the level loads: its level and section lists and its
// title-card bank.
inline void WriteLevelBankFiles(const std::filesystem::path& folder, int levelIndex)
{
    for (const BankListEntry* list : {LevelBankList(levelIndex), SectionBankList(levelIndex)}) {
        for (const BankListEntry* e = list; e->bankId != -1; ++e) {
            WriteBankFile(folder, e->bankId);
        }
    }
    WriteBankFile(folder, 57 + levelIndex);
}

// Loads a fixture bank into a slot without a file.
inline void LoadFixtureBank(int slot, int32_t bankId, int target, int side = 16)
{
    const std::vector<uint8_t> bytes = zarn_writers::EncodeSpb(FixtureBank(bankId, side));
    LoadGraphicsBankFromMemory(slot, bankId, target, bytes.data(), bytes.size());
}

struct FrameBoxes {
    int frame;
    std::vector<zarn_writers::SpbHitBox> boxes;
};

// Puts into the slot a bank of `frames` frames of one signed width (16 px
// high) with the hit boxes listed (other frames have none); target 0 makes
// its texture. A bank already there is released first (it must be the
// newest one in the pools) and its id kept; an empty slot gets bank id
// 100 + slot.
inline void SetSlotFrames(int slot, int frames, int16_t width, const std::vector<FrameBoxes>& boxes = {},
                          int target = 1)
{
    int32_t id = SpriteBanks[slot].bankId;
    if (id >= 0) {
        ReleaseBankSlot(slot);
    } else {
        id = 100 + slot;
    }
    zarn_writers::SpbBank b = FixtureBank(id);
    b.frames.clear();
    b.hitBoxes.clear();
    for (int i = 0; i < frames; ++i) {
        zarn_writers::SpbFrame f;
        f.w = width;
        f.h = 16;
        f.cw = static_cast<int16_t>(width < 0 ? -width : width);
        f.ch = 16;
        f.firstHitBox = static_cast<uint16_t>(b.hitBoxes.size());
        for (const FrameBoxes& fb : boxes) {
            if (fb.frame == i) {
                b.hitBoxes.insert(b.hitBoxes.end(), fb.boxes.begin(), fb.boxes.end());
            }
        }
        f.hitBoxCount = static_cast<uint16_t>(b.hitBoxes.size() - f.firstHitBox);
        b.frames.push_back(f);
    }
    for (zarn_writers::SpbAnimation& a : b.animations) {
        a.firstFrame = 0;
    }
    const std::vector<uint8_t> bytes = zarn_writers::EncodeSpb(b);
    LoadGraphicsBankFromMemory(slot, id, target, bytes.data(), bytes.size());
}

// The nine banks start-up loads: slots 0-4 with their textures, 7-10 as
// surfaces.
inline void LoadPermanentBanks()
{
    const int32_t ids[9] = {0, 1, 2, 3, 4, 5, 15, 56, 6};
    const int slots[9] = {0, 1, 2, 3, 4, 7, 8, 9, 10};
    for (int i = 0; i < 9; ++i) {
        LoadFixtureBank(slots[i], ids[i], i < 5 ? 0 : 1);
    }
}

// Every bank id of a level's lists and its title bank (the level run loads
// them itself).
inline bool LevelLoadsBank(int levelIndex, int32_t bankId)
{
    for (const BankListEntry* list : {LevelBankList(levelIndex), SectionBankList(levelIndex)}) {
        for (const BankListEntry* e = list; e->bankId != -1; ++e) {
            if (e->bankId == bankId) {
                return true;
            }
        }
    }
    return bankId == 57 + levelIndex;
}

} // namespace spine_banks
