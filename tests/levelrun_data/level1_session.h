// The game program booted in-process on a data-kit tree, for whole-level
// runs of level 1: the program's own start-up (headless library on a clock
// that never sleeps, SDL's dummy drivers, the game objects installed), the
// level run through the headless harness, the orderly exit. Also counts, per
// object type, what the run spawned and how each object ended. No test
// framework in here: the benchmark of level 1 boots the same way.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "levelrun/headless_harness.h"
#include "objects/object_types.h"

namespace level1run {

// Writes the tuning that a scripted run of level 1 needs into the program
// folder's shared tweak file: no title, no level cards, the debug
// invincibility on.
void PrepareTuning(const std::filesystem::path& program);

// Enters the program folder and runs the start-up as main does, then the new
// game set-up. The folder must hold a data-kit tree (tweak files prepared).
void Boot(const std::filesystem::path& program);
// A new game as the main flow starts one after a restart: the tuning and
// the enemy lists read again, score, lives and weapons from their start
// values. Everything else stays as the last run left it.
void NewGame();
// The exit sequence (tuning written back, the library closed) and back to
// the folder that was current before Boot.
void Quit();

// The scripted pilot: fire tapped every fourth frame; the ship keeps near
// the left of the view at the height of the nearest hittable object ahead
// of it (a boss's energy holder first, at one shot in 128 frames), or
// sweeps up and down when there is none; it flies past the first Bully
// without firing and waits behind it. It reads the game's state, so its
// masks differ between two runs only if the game does.
uint32_t PilotMask(uint32_t frame);
constexpr uint32_t kEscape = 0x800000; // ButtonEscape
// Frames after which a run gives up: far beyond the level's scroll and the
// boss fight (whose timeout is 180 s).
constexpr uint32_t kGiveUpFrame = 30000;

// Per-type tallies of one run, exact: every object the type's init was
// called for, and for each one gone from the pool whether its death had
// begun (its death counter running, or a hit that destroyed it: "died") or
// not ("went": left the screen, was soaked, removed by its owner or by its
// own init).
struct Tally {
    std::array<uint32_t, kObjectTypeCount> spawned{};
    std::array<uint32_t, kObjectTypeCount> died{};
    std::array<uint32_t, kObjectTypeCount> went{};
    std::array<uint32_t, kObjectTypeCount> live{}; // still in the pool at the end
    std::array<uint32_t, kObjectTypeCount> hits{}; // calls of the type's hit handler
    // Update passes the type's objects went through alive: objects alive at
    // the end of a step that were alive at the end of the one before.
    std::array<uint32_t, kObjectTypeCount> updates{};
    uint32_t peakLive = 0; // most objects alive after a step
    uint32_t peakStep = 0; // the first step at that peak
    uint32_t steps = 0;
};

// Wraps every type's init and hit handler (after Boot: the start-up fills
// the table) so that the tally counts spawns and deaths; the step hook
// follows the pool.
void InstallTally();
void ResetTally();
const Tally& CurrentTally();
// To be called after every logic step (HeadlessOptions::afterStep).
void TallyStep();

} // namespace level1run
