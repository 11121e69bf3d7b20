// The three linear congruential generators every object draws on.
//
// All three start at 0 and are set to 14,774 at every start and restart of
// a level, so that a level replays identically from a recorded input.
// Callers step them inline and reduce the state as they need.
#pragma once

#include <cstdint>

constexpr uint32_t kRandomSeed = 14774; // 0x39B6

extern uint32_t RandomStateA;
extern uint32_t RandomStateB;
extern uint32_t RandomStateC;

inline uint32_t StepRandomA() { return RandomStateA = RandomStateA * 273u + 341u; }
inline uint32_t StepRandomB() { return RandomStateB = RandomStateB * 341u + 273u; }
inline uint32_t StepRandomC() { return RandomStateC = RandomStateC * 241u + 373u; }

// Sets all three generators to the level seed.
void ResetRandomGenerators();

// Advances generator A and returns the new state modulo n. n must be at
// least 1; 0 gives 0 instead of a division trap.
uint32_t RandomMod(uint32_t n);
