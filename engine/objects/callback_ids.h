// Stable ids of the callbacks that records hold (updates, draws, type
// handlers, pre-update handlers), so that the state hash names a callback
// the same way in every build: the id is a hash of the name it was
// registered with, never its address.
//
// The type table registers each type's handlers as "<type name>.init",
// ".update", ".hit" and ".soak"; a module registers the other callbacks it
// stores (a state change's update, its draws) with RegisterCallback. A
// callback registered twice keeps its first name.
#pragma once

#include <cstdint>

void RegisterCallbackId(const void* fn, const char* name);

template <typename Fn>
void RegisterCallback(Fn* fn, const char* name)
{
    RegisterCallbackId(reinterpret_cast<const void*>(fn), name);
}

// Registers a function under its own name.
#define ZARN_REGISTER_CALLBACK(fn) RegisterCallback(&fn, #fn)

// The id of a callback read when hashing.
constexpr uint64_t kNoCallbackId = 0;
constexpr uint64_t kUnregisteredCallbackId = 1;
uint64_t CallbackId(const void* fn);

template <typename Fn>
uint64_t CallbackIdOf(Fn* fn)
{
    return CallbackId(reinterpret_cast<const void*>(fn));
}

// The name a callback was registered with, or nullptr.
const char* CallbackName(const void* fn);

// How many times an unregistered callback was hashed since the last reset;
// a determinism check expects 0.
uint32_t UnregisteredCallbackCount();
void ResetUnregisteredCallbackCount();
