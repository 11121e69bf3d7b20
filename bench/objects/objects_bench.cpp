// The object pass of one logic step over a busy stretch of level 1: every
// level-1 type this project has built on screen at once (five Gladas, four
// Bogas with their salvos, six Cannons, a Flyer with four followers, four
// Walkers, three Blasters, six Lumps, two crates, a Rotatecannon with its
// eight balls, the scenery), the ship among them, on synthetic banks. The
// scene is rebuilt every 240 steps so that the stretch stays busy. Goal:
// the object pass under 0.5 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "banks/sprite_bank.h"
#include "kit/kit_output.h"
#include "level/colmap.h"
#include "level/level.h"
#include "levelrun/level_state.h"
#include "math/random.h"
#include "modules/game_modules.h"
#include "objects/object_type_ids.h"
#include "objects/objects.h"
#include "objects/player_records.h"
#include "registry.h"
#include "spb_writer.h"
#include "startup/game_state.h"

namespace {

struct Anim {
    const char* name;
    int frames, w, h;
};

// Builds a bank with one hit box per frame, encodes it and loads it from memory, so the benchmark
// needs no files.
void LoadBank(int slot, int32_t id, const std::vector<Anim>& anims)
{
    zarn_writers::SpbBank b;
    for (const Anim& a : anims) {
        zarn_writers::SpbAnimation an;
        an.name = a.name;
        // Must be read before this animation's frames are added: the count so far is its first
        // index. In the Glada bank the five animations start at 0, 30, 60, 68 and 98. The field
        // has 8 bits, so no animation may start beyond frame 255.
        an.firstFrame = static_cast<uint8_t>(b.frames.size());
        an.width = an.boxWidth = static_cast<uint16_t>(a.w);
        an.height = an.boxHeight = static_cast<uint16_t>(a.h);
        b.animations.push_back(an);
        for (int i = 0; i < a.frames; ++i) {
            zarn_writers::SpbFrame f;
            f.w = f.cw = static_cast<int16_t>(a.w);
            f.h = f.ch = static_cast<int16_t>(a.h);
            // Taken before the push below, so it is the index of the box about to be added.
            f.firstHitBox = static_cast<uint16_t>(b.hitBoxes.size());
            f.hitBoxCount = 1;
            b.frames.push_back(f);
            b.hitBoxes.push_back({0, 0, static_cast<uint16_t>(a.w), static_cast<uint16_t>(a.h)});
        }
    }
    b.image.format = 4;
    b.image.width = 128;
    b.image.height = 128;
    const std::vector<uint8_t> bytes = zarn_writers::EncodeSpb(b);
    LoadGraphicsBankFromMemory(slot, id, 1, bytes.data(), bytes.size());
}

void NoBlit(int, int32_t, int32_t, uint32_t, uint32_t) { }
void NoScaled(int, int32_t, int32_t, int32_t, uint32_t, uint32_t) { }
void NoQuad(QVD_ShortRect, const int32_t*, uint32_t, uint32_t) { }
// Unlike the other stubs this pair keeps state: GetZ returns what SetZ last stored.
int32_t Z = 0;
int32_t GetZ() { return Z; }
void SetZ(int32_t z) { Z = z; }
void NoSfx(int, int32_t, int32_t) { }
int Slot() { return 2; }
// Hands the caller's own slot back as the result.
int NoSfxOnSlot(int s, int, int32_t, int32_t) { return s; }
void NoMusic(int, int32_t, int32_t, int32_t) { }
bool NoHit() { return false; }

// Spawns one object, with unused parameters left at 0. Objects.tail is read anew on each call,
// since earlier spawns may have moved it. The type is cut to 8 bits.
GameObject* Put(int type, int32_t x, int32_t y, uint8_t p1 = 0, uint8_t p2 = 0, uint8_t p3 = 0)
{
    SpawnRecord r;
    r.type = static_cast<uint8_t>(type);
    r.p1 = p1;
    r.p2 = p2;
    r.p3 = p3;
    return SpawnObject(Objects.tail, x, y, r);
}

void BuildScene()
{
    // Clearing the pool and restarting the random generators makes every rebuilt scene start from
    // the same state.
    ResetObjects(Objects);
    ResetRandomGenerators();
    for (int i = 0; i < 160; ++i) {
        // 160 pieces, each 4 wide, cover x from 0 to 639; the last starts at 636.
        ColMapSetRect(ActiveLevel, 4 * i, 440, 4, 40); // the floor
    }
    // The ship is placed in fixed point with 9 fractional bits, while Put is given plain numbers.
    Ship.x = 120 << 9;
    Ship.y = 240 << 9;
    for (int i = 0; i < 5; ++i) {
        Put(ObjType::Glada, 420 + 40 * i, 80 + 30 * i, uint8_t(i), uint8_t(i));
    }
    for (int i = 0; i < 4; ++i) {
        Put(ObjType::Boga, 380 + 60 * i, 200 + 40 * (i & 1));
    }
    for (int i = 0; i < 6; ++i) {
        Put(ObjType::Cannon, 200 + 70 * i, 390, 1);
    }
    Put(ObjType::Flyer, 500, 60, 0, 4);
    for (int i = 0; i < 4; ++i) {
        Put(ObjType::Walker, 300 + 80 * i, 404, uint8_t(i & 1));
    }
    for (int i = 0; i < 3; ++i) {
        Put(ObjType::Blaster, 260 + 130 * i, 380);
    }
    for (int i = 0; i < 6; ++i) {
        // Relies on the three Lump types having consecutive ids: i = 4 spawns Lump1 + 1 at 540,
        // 260.
        Put(ObjType::Lump1 + i % 3, 360 + 45 * i, 120 + 35 * i, uint8_t(i));
    }
    Put(ObjType::Abprallkiste, 620, 200, 0);
    Put(ObjType::Abprallkiste, 620, 300, 1);
    Put(ObjType::Rotatecannon, 420, 160);
    Put(ObjType::Planet, 700, 0, 2);
    Put(ObjType::Fensterboss, 0, 0);
    Put(ObjType::Fensterbox, 500, 100, 0, 1, 1);
    Put(ObjType::Balken, 560, 240, 0, 3, 1);
}

void SetUpWorld()
{
    // The installer is registered before the state is reset and the types are prepared. The output
    // stubs and the hit hook come after those calls, so nothing set there can replace them.
    SetGameObjectsInstaller(InstallGameObjects);
    ResetGameState();
    PrepareObjectTypes();
    // Filled by position, so the order must match the fields of ObjectOutput. GetZ and Slot both
    // take nothing and return a plain integer, so the compiler may not notice if they are swapped.
    Output = ObjectOutput{NoBlit, NoScaled, NoQuad, GetZ, SetZ, NoSfx, Slot, NoSfxOnSlot, NoMusic};
    Modules.hitPlayer.fn = NoHit;
    LoadBank(0, 0, {{"bullet", 8, 16, 16}, {"powerupper", 15, 64, 48}});
    LoadBank(1, 1, {{"star", 8, 24, 24}, {"powerupper", 30, 48, 48}});
    LoadBank(2, 2, {{"explo", 20, 64, 64}});
    LoadBank(33, 3, {{"ship", 1, 32, 32}});
    Ship.bankSlot = 33;
    Ship.width = Ship.height = 32;
    int slot = 11;
    // Gives each bank the next free slot, from 11 up to 21 for the eleven calls below. The id is
    // looked up from the object type for level index 0.
    auto bank = [&](int type, const std::vector<Anim>& a) { LoadBank(slot++, ObjectBankForLevel(type, 0), a); };
    // This bank also carries the "boga" and "walker" animations, which is why those types have no
    // call of their own.
    bank(ObjType::Glada, {{"glada", 30, 40, 32},
                          {"boga", 30, 44, 44},
                          {"schuss", 8, 38, 38},
                          {"walkerbull", 30, 24, 24},
                          {"walker", 180, 72, 32}});
    bank(ObjType::Cannon, {{"egghead", 45, 58, 50}});
    bank(ObjType::Flyer, {{"flyer", 120, 72, 72}});
    bank(ObjType::Blaster, {{"blaster", 74, 128, 48}, {"blasterbull", 16, 56, 56}});
    bank(ObjType::Lump1, {{"lump1", 60, 32, 32}, {"lump2", 60, 40, 40}, {"lump3", 60, 32, 32}});
    bank(ObjType::Abprallkiste, {{"abprallkist", 12, 40, 40}, {"bonuskiste", 8, 40, 40}});
    bank(ObjType::Rotatecannon, {{"rotatcannon", 31, 64, 64}});
    bank(ObjType::RotatecannonKugel, {{"rotate_ball", 8, 42, 42}, {"knubbelshot", 3, 28, 28}});
    bank(ObjType::Planet, {{"planet", 127, 24, 16}});
    bank(ObjType::Fensterboss, {{"fensterboss", 25, 50, 50}, {"fensterbox", 12, 40, 30}});
    bank(ObjType::Balken, {{"balken", 7, 242, 120}});
}

void BM_Level1BusyObjectPass(benchmark::State& state)
{
    SetUpWorld();
    BuildScene();
    int steps = 0;
    for (auto _ : state) {
        // The rebuild comes before the step, with the timer stopped. The first scene therefore
        // runs for 239 steps and each later one for 240.
        if (++steps == 240) {
            state.PauseTiming();
            BuildScene();
            steps = 0;
            state.ResumeTiming();
        }
        UpdateObjects(Objects);
        benchmark::DoNotOptimize(Objects.count);
    }
    // Read once after the loop: the count after the last step, not an average over the run.
    state.counters["objects"] = static_cast<double>(Objects.count);
}
BENCHMARK(BM_Level1BusyObjectPass)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
