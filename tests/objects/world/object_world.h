// The headless world of the object tests: the real pool, lists and type
// table with every module installed and every tuning value at its default;
// synthetic banks (named animations of given sizes, each frame one hit box
// over the whole frame); a collision map drawn as ASCII art; a ship stand-in
// (position, a 32 x 32 hit box, a counter of HitPlayer calls, the pull-active
// flag); recording draw and sound backends and the call trace (blasts and
// explosion sounds are recorded there with their values); a step driver over
// UpdateObjects; the generators at the level seed.
#pragma once

#include "expect_fatal.h"
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "banks/sprite_bank.h"
#include "fatal.h"
#include "kit/kit_output.h"
#include "level/colmap.h"
#include "level/level.h"
#include "levelrun/call_trace.h"
#include "levelrun/level_state.h"
#include "lists/object_lists.h"
#include "math/random.h"
#include "modules/game_modules.h"
#include "objects/objects.h"
#include "objects/player_records.h"
#include "registry.h"
#include "spb_writer.h"
#include "startup/game_state.h"

namespace world {

struct AnimSpec {
    const char* name;
    int frames;
    int width;
    int height;
};

// A bank of the animations, one after the other from frame 0; every frame
// has one hit box over the whole frame and its texture at (16 i, 0).
inline void LoadBank(int slot, int32_t bankId, const std::vector<AnimSpec>& anims)
{
    zarn_writers::SpbBank b;
    for (const AnimSpec& a : anims) {
        zarn_writers::SpbAnimation an;
        an.name = a.name;
        an.firstFrame = static_cast<uint8_t>(b.frames.size());
        an.width = static_cast<uint16_t>(a.width);
        an.height = static_cast<uint16_t>(a.height);
        an.boxWidth = static_cast<uint16_t>(a.width);
        an.boxHeight = static_cast<uint16_t>(a.height);
        b.animations.push_back(an);
        for (int i = 0; i < a.frames; ++i) {
            zarn_writers::SpbFrame f;
            f.tx = static_cast<uint16_t>(16 * (b.frames.size() % 8));
            f.ty = 0;
            f.w = static_cast<int16_t>(a.width);
            f.h = static_cast<int16_t>(a.height);
            f.cw = f.w;
            f.ch = f.h;
            f.firstHitBox = static_cast<uint16_t>(b.hitBoxes.size());
            f.hitBoxCount = 1;
            b.frames.push_back(f);
            b.hitBoxes.push_back({0, 0, static_cast<uint16_t>(a.width), static_cast<uint16_t>(a.height)});
        }
    }
    b.image.format = 4;
    b.image.width = 128;
    b.image.height = 128;
    b.image.fill = 0xF888;
    const std::vector<uint8_t> bytes = zarn_writers::EncodeSpb(b);
    if (SpriteBanks[slot].bankId >= 0) {
        ReleaseBankSlot(slot);
    }
    LoadGraphicsBankFromMemory(slot, bankId, 1, bytes.data(), bytes.size());
}

// Everything the backends and the ship stand-in saw, in order.
struct Recording {
    std::vector<std::string> draws;
    std::vector<std::string> sounds;
    int hitPlayerCalls = 0;
    bool hitPlayerResult = true;
    int32_t z = 1000;
};
inline Recording* Rec = nullptr;

inline std::string Format(const char* f, ...)
{
    char buf[256];
    va_list ap;
    va_start(ap, f);
    std::vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    return buf;
}

inline void RecBlit(int frame, int32_t x, int32_t y, uint32_t a, uint32_t b)
{
    Rec->draws.push_back(Format("Blit(%d,%d,%d,%08X,%06X,z%d)", frame, x, y, a, b, Rec->z));
}
inline void RecScaled(int frame, int32_t x, int32_t y, int32_t s, uint32_t a, uint32_t b)
{
    Rec->draws.push_back(Format("Scaled(%d,%d,%d,%d,%08X,%06X,z%d)", frame, x, y, s, a, b, Rec->z));
}
inline void RecQuad(QVD_ShortRect src, const int32_t c[8], uint32_t a, uint32_t b)
{
    Rec->draws.push_back(Format("Quad(%d,%d,%d,%d;%d,%d %d,%d %d,%d %d,%d;%08X,%06X)", src.x, src.y, src.w, src.h, c[0],
                                c[1], c[2], c[3], c[4], c[5], c[6], c[7], a, b));
}
inline int32_t RecGetZ() { return Rec->z; }
inline void RecSetZ(int32_t z) { Rec->z = z; }
inline void RecSfx(int id, int32_t x, int32_t v) { Rec->sounds.push_back(Format("Sfx(%d,%d,%d)", id, x, v)); }
inline int RecAllocSlot() { return 2; }
inline int RecSfxOnSlot(int slot, int id, int32_t x, int32_t v)
{
    Rec->sounds.push_back(Format("SfxOnSlot(%d,%d,%d,%d)", slot, id, x, v));
    return slot;
}
inline void RecMusic(int track, int32_t out, int32_t in, int32_t pos)
{
    Rec->sounds.push_back(Format("Music(%d,%d,%d,%d)", track, out, in, pos));
}
inline bool RecHitPlayer()
{
    ++Rec->hitPlayerCalls;
    TraceCall("HitPlayer");
    return Rec->hitPlayerResult;
}

class ObjectWorld : public ::testing::Test {
protected:
    static constexpr int kShipSlot = 33;

    void SetUp() override
    {
        previousFatal_ = SetFatalHandler(FatalThrowHandler);
        SetGameObjectsInstaller(InstallGameObjects);
        ResetGameState();
        PrepareObjectTypes();
        Rec = &rec_;
        Output = ObjectOutput{RecBlit, RecScaled, RecQuad, RecGetZ, RecSetZ, RecSfx, RecAllocSlot, RecSfxOnSlot, RecMusic};
        Modules.hitPlayer.fn = RecHitPlayer;
        SetCallTraceSink(&trace_);
        ResetRandomGenerators();
        // The permanent banks where start-up puts them: slot 0 the bullets and
        // the closed carriers, slot 1 the open power-ups and the star, slot 2
        // the explosions.
        LoadBank(0, 0, {{"bullet", 8, 16, 16}, {"powerupper", 15, 64, 48}});
        LoadBank(1, 1, {{"star", 8, 24, 24}, {"powerupper", 30, 48, 48}});
        LoadBank(2, 2, {{"explo", 20, 64, 64}});
        // The ship stand-in: a 32 x 32 frame with one hit box, far away.
        LoadBank(kShipSlot, 3, {{"ship", 1, 32, 32}});
        Ship.bankSlot = kShipSlot;
        Ship.firstFrame = 0;
        Ship.width = 32;
        Ship.height = 32;
        PlaceShip(2000, 2000);
        nextSlot_ = 11;
    }
    void TearDown() override
    {
        SetCallTraceSink(nullptr);
        ResetObjectOutput();
        Rec = nullptr;
        FreeAllBankResources();
        ResetBankSlots();
        SetGameObjectsInstaller(nullptr);
        SetFatalHandler(previousFatal_);
    }

    // Strips a type's row to an inert stand-in (no init, an update that does
    // nothing), for tests that need an ordinary body of a given bank without
    // the behaviour a module installed for it.
    static void MakeStandIn(int type)
    {
        ObjectTypeTable[type].init = nullptr;
        ObjectTypeTable[type].update = DoNothing;
    }

    // A bank for a type's bank id (at the current level) with the given animations.
    void BankFor(int type, const std::vector<AnimSpec>& anims)
    {
        const int32_t id = ObjectBankForLevel(type, LevelIndex);
        const int have = SlotOfBank(id);
        LoadBank(have >= 0 ? have : nextSlot_++, id, anims);
    }

    GameObject* Spawn(int type, int32_t x, int32_t y, uint8_t p1 = 0, uint8_t p2 = 0, uint8_t p3 = 0,
                      uint8_t flags = 0, GameObject* owner = nullptr)
    {
        SpawnRecord r;
        r.type = static_cast<uint8_t>(type);
        r.p1 = p1;
        r.p2 = p2;
        r.p3 = p3;
        r.flags = flags;
        if (owner) {
            r.flags |= kSpawnOwnerGiven;
            r.owner = owner;
        }
        return SpawnObject(Objects.tail, x, y, r);
    }

    void PlaceShip(int32_t x, int32_t y)
    {
        Ship.x = x << 9;
        Ship.y = y << 9;
    }

    // Rows of '#' (solid) and '.' (open) cells of 4 x 4 px, the first row's
    // first cell at (x, y) level px.
    void DrawMap(int32_t x, int32_t y, const std::vector<std::string>& rows)
    {
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t c = 0; c < rows[r].size(); ++c) {
                if (rows[r][c] == '#') {
                    ColMapSetRect(ActiveLevel, x + 4 * int32_t(c), y + 4 * int32_t(r), 4, 4);
                }
            }
        }
    }

    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            UpdateObjects(Objects);
        }
    }

    int CountType(int type) const
    {
        int n = 0;
        for (GameObject* o = Objects.head; o; o = o->next) {
            n += o->type == type ? 1 : 0;
        }
        return n;
    }
    GameObject* FirstOfType(int type) const
    {
        for (GameObject* o = Objects.head; o; o = o->next) {
            if (o->type == type) {
                return o;
            }
        }
        return nullptr;
    }
    // The trace entries that start with the prefix.
    std::vector<std::string> Traced(const std::string& prefix) const
    {
        std::vector<std::string> v;
        for (const std::string& s : trace_) {
            if (s.rfind(prefix, 0) == 0) {
                v.push_back(s);
            }
        }
        return v;
    }

    Recording rec_;
    CallTraceSink trace_;
    FatalHandler previousFatal_ = nullptr;
    int nextSlot_ = 11;
};

} // namespace world

