// A canonical hash of the engine's logic state, for determinism checks:
// references are hashed as pool slots and callbacks by their registered ids
// (objects/callback_ids.h), never as addresses, so that one scripted run
// gives the same hashes in every build.
#pragma once

#include <cstdint>

uint64_t EngineStateHash();
