#include "ProcessPriority.h"

#include <sys/resource.h>

bool PriorityClassForMode(uint32_t mode, PriorityClass& out) {
    switch (mode) {
    case 0:
    case 1: out = PriorityClass::Normal; return true;
    case 2:
    case 3: out = PriorityClass::High; return true;
    default: return false;
    }
}

int NiceValueFor(PriorityClass priority) { return priority == PriorityClass::High ? -10 : 0; }

void SetProcessPriority(uint32_t mode) {
    PriorityClass priority;
    if (!PriorityClassForMode(mode, priority)) return;
    // Best effort: without the privilege to raise the priority the call
    // fails and the process keeps running at its current priority.
    (void)setpriority(PRIO_PROCESS, 0, NiceValueFor(priority));
}
