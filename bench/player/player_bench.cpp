// Costs of the player side's per-step work: the shot pass over a full pool,
// the ship's step while it steers, fires and charges, and a charge effect
// with every particle alive.
#include <benchmark/benchmark.h>

#include <string>

#include "banks/bank_ids.h"
#include "banks/sprite_bank.h"
#include "fatal.h"
#include "input/button_mask.h"
#include "input/input.h"
#include "level/level.h"
#include "levelrun/player_tweak.h"
#include "modules/game_modules.h"
#include "objects/player_records.h"
#include "player/charge_effect.h"
#include "player/player_ship.h"
#include "player/player_shots.h"
#include "registry.h"
#include "spb_writer.h"
#include "startup/game_state.h"

namespace {

// Every animation the player side looks up, 32 x 32 frames (the beam's 128
// wide) with a full hit box.
zarn_writers::SpbBank Bank(std::initializer_list<const char*> names, int frames)
{
    zarn_writers::SpbBank b;
    for (const char* name : names) {
        zarn_writers::SpbAnimation a;
        a.name = name;
        // Index into the frame list shared by the whole bank, taken before this animation's frames
        // are appended. The field holds 8 bits, so an animation must start at frame 255 or lower;
        // with seven names of 11 frames the last one starts at 66.
        a.firstFrame = static_cast<uint8_t>(b.frames.size());
        const uint16_t w = std::string(name) == "beam" ? 128 : 32;
        a.width = a.boxWidth = w;
        a.height = a.boxHeight = 32;
        b.animations.push_back(a);
        for (int i = 0; i < frames; ++i) {
            zarn_writers::SpbFrame f;
            f.w = f.cw = static_cast<int16_t>(w);
            f.h = f.ch = 32;
            // Read before the push below, so it is the index of the box about to be added: every
            // frame owns exactly one.
            f.firstHitBox = static_cast<uint16_t>(b.hitBoxes.size());
            f.hitBoxCount = 1;
            b.hitBoxes.push_back({0, 0, w, 32});
            b.frames.push_back(f);
        }
    }
    return b;
}

void Load(int slot, int32_t id, const zarn_writers::SpbBank& bank)
{
    const std::vector<uint8_t> bytes = zarn_writers::EncodeSpb(bank);
    LoadGraphicsBankFromMemory(slot, id, 1, bytes.data(), bytes.size());
}

void SetUpPlayerSide()
{
    // Built once and kept for the whole run; copying it into ActiveLevel gives each benchmark the
    // same starting level.
    static Level* level = new Level();
    SetGameObjectsInstaller(InstallGameObjects);
    ResetGameState();
    Load(0, BankId::standard, Bank({"schuss", "hypershot", "beam", "hyperbeam", "rocket", "bombs", "beam_auflad"}, 11));
    Load(2, BankId::explosions, Bank({"explo"}, 20));
    Load(3, BankId::player, Bank({"player"}, 30));
    ActiveLevel = *level;
    ActiveLevel.scrollX = 1000;
    // The same position as scrollX in units of 1/512 pixel; change both together.
    ActiveLevel.scrollXFine = 1000 * 512;
    ResetShotPool();
    Ship.speedIndex = 1;
    InitPlayer(1000);
    // Has to follow InitPlayer, so that 0 is the value the benchmark starts with whatever the call
    // stores there.
    Ship.flyingIn = 0;
}

void BM_ShotPassFullPool(benchmark::State& state)
{
    SetUpPlayerSide();
    PlayerTweak.schuss_speed = 0; // the shots stay in view
    for (int i = 0; i < kShotPoolSize; ++i) {
        // Rows of 500 shots, one pixel apart from x = 1100 and 40 pixels apart in y: shot 499 is
        // at (1599, 20), shot 500 at (1100, 60).
        FireShot(kRowSchuss, 1100 + i % 500, 20 + (i / 500) * 40);
    }
    for (auto _ : state) {
        UpdatePlayerShots();
    }
    state.SetItemsProcessed(state.iterations() * kShotPoolSize);
}
BENCHMARK(BM_ShotPassFullPool);

void BM_ShipStepSteeringFiringCharging(benchmark::State& state)
{
    SetUpPlayerSide();
    uint32_t t = 0;
    for (auto _ : state) {
        // The old mask must be saved before the new one is built, because stepPressed keeps only
        // the bits that were up in the step before.
        Input.previousStepMask = Input.stepMask;
        // Steering flips every 16 steps, down first. ButtonA is held for 80 steps and released for
        // 10, so it counts as newly pressed again at t = 90.
        Input.stepMask = ((t / 16) % 2 ? ButtonUp : ButtonDown) | ((t % 90) < 80 ? ButtonA : 0);
        Input.stepPressed = Input.stepMask & ~Input.previousStepMask;
        UpdatePlayerShots();
        UpdatePlayer();
        ++t;
    }
}
BENCHMARK(BM_ShipStepSteeringFiringCharging);

void BM_ChargeEffectFull(benchmark::State& state)
{
    SetUpPlayerSide();
    ChargeEffect e;
    // Created once outside the loop, so the iterations keep stepping one effect instead of timing
    // its creation.
    CreateChargeEffect(e, kChargeBeam, 300, 200, 0xFFFFFFFFu, 0);
    for (auto _ : state) {
        UpdateChargeEffect(e, 512, 300, 200, true);
        benchmark::DoNotOptimize(e.activeMask);
    }
}
BENCHMARK(BM_ChargeEffectFull);

} // namespace

BENCHMARK_MAIN();
