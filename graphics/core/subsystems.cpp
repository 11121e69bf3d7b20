#include "core/subsystems.h"

namespace qvd::core {

namespace {

constexpr int kMaxSubsystems = 16;
// Constant-initialised, so registration from other files' static objects is
// safe in any order.
const SubsystemHooks* g_hooks[kMaxSubsystems];
int g_count;

}  // namespace

bool RegisterSubsystem(const SubsystemHooks* hooks)
{
    for (int i = 0; i < g_count; ++i) {
        if (g_hooks[i] == hooks) {
            return true;
        }
    }
    if (hooks != nullptr && g_count < kMaxSubsystems) {
        g_hooks[g_count++] = hooks;
    }
    return true;
}

#define QVD_RUN_HOOKS(member)                          \
    for (int i = 0; i < g_count; ++i) {                \
        if (g_hooks[i]->member != nullptr) {           \
            g_hooks[i]->member();                      \
        }                                              \
    }

void RunInitHooks() { QVD_RUN_HOOKS(init) }
void RunQuitHooks() { QVD_RUN_HOOKS(quit) }
void RunInputSetupHooks() { QVD_RUN_HOOKS(input_setup) }
void RunInputReleaseHooks() { QVD_RUN_HOOKS(input_release) }
void RunWindowOpenedHooks() { QVD_RUN_HOOKS(window_opened) }
void RunWindowPassHooks() { QVD_RUN_HOOKS(window_pass) }
void RunWindowClosingHooks() { QVD_RUN_HOOKS(window_closing) }

bool RunInputUpdateHooks()
{
    bool any = false;
    for (int i = 0; i < g_count; ++i) {
        if (g_hooks[i]->input_update != nullptr) {
            g_hooks[i]->input_update();
            any = true;
        }
    }
    return any;
}

#undef QVD_RUN_HOOKS

}  // namespace qvd::core
