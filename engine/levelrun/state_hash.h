// A canonical hash of the engine's logic state, for determinism checks:
// references are hashed as pool slots and callbacks as their offset from a
// fixed function of this program (stable across runs of one build), never as
// addresses.
#pragma once

#include <cstdint>

uint64_t EngineStateHash();

// Stable id of a callback: 0 for none, else its offset in the program's code.
uint64_t CallbackId(const void* fn);

template <typename Fn>
uint64_t CallbackIdOf(Fn* fn)
{
    return CallbackId(reinterpret_cast<const void*>(fn));
}
