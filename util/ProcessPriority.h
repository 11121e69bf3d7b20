// The scheduling priority of the whole process, from a mode number.
#pragma once

#include <cstdint>

enum class PriorityClass : uint8_t {
    Normal,
    High,
};

// Modes 0 and 1 normal, 2 and 3 high; any other mode changes nothing
// (returns false).
bool PriorityClassForMode(uint32_t mode, PriorityClass& out);

// Nice value that stands for a class (Normal 0, High -10).
int NiceValueFor(PriorityClass priority);

// Sets the priority class of the current process. Raising it needs the
// privilege to do so; without it the call changes nothing (best effort, no
// error). Run it before any thread is started: threads inherit it.
void SetProcessPriority(uint32_t mode);
