/*
 * Keeps two tables of hook records and runs a chosen hook across the active one. AddSubsystem
 * writes to the pending table, and RegisterLibrarySubsystems rebuilds the active one from the
 * built-in parts followed by the pending records, so an added record runs nothing until that
 * rebuild. Both tables hold bare pointers, so a record must outlive its registration.
 */
#include "core/subsystems.h"

#include <algorithm>

#include "Exception.h"

namespace qvd::core {

namespace {

using PartFn = const SubsystemHooks& (*)();

// The library's parts in the order their hooks run: the surfaces' pools
// first, then fonts, the input state, and the SDL backend below it.
constexpr PartFn kLibraryParts[] = {SurfaceSubsystem, FontSubsystem, InputSubsystem, SdlInputSubsystem};
constexpr int kLibraryPartCount = static_cast<int>(sizeof(kLibraryParts) / sizeof(kLibraryParts[0]));

// The table the hooks run from, and the records added for the next QVD_Init.
const SubsystemHooks* g_hooks[kMaxSubsystems];
int g_count;
const SubsystemHooks* g_added[kMaxSubsystems];
int g_added_count;

[[noreturn]] void ThrowTooMany() { throw InternalException("QVD: too many subsystems registered"); }

// Closes the gap and keeps the order: removing B from {A, B, C} leaves {A, C} and a count of 2. An
// absent record leaves the count as it was.
void Remove(const SubsystemHooks** table, int& count, const SubsystemHooks* hooks)
{
    const SubsystemHooks** end = std::remove(table, table + count, hooks);
    count = static_cast<int>(end - table);
}

}  // namespace

void RegisterLibrarySubsystems()
{
    static_assert(kLibraryPartCount <= kMaxSubsystems);
    // Checked before g_count is reset, so a throw leaves the active table intact.
    if (kLibraryPartCount + g_added_count > kMaxSubsystems) {
        ThrowTooMany();
    }
    g_count = 0;
    for (PartFn part : kLibraryParts) {
        g_hooks[g_count++] = &part();
    }
    for (int i = 0; i < g_added_count; ++i) {
        g_hooks[g_count++] = g_added[i];
    }
}

void AddSubsystem(const SubsystemHooks* hooks)
{
    if (hooks == nullptr) {
        throw InternalException("QVD: null subsystem registered");
    }
    // Looks at added records only; a duplicate is ignored even when the table is full.
    if (std::find(g_added, g_added + g_added_count, hooks) != g_added + g_added_count) {
        return;
    }
    // Reserves the built-in parts' slots, so the next rebuild has room for everything.
    if (kLibraryPartCount + g_added_count >= kMaxSubsystems) {
        ThrowTooMany();
    }
    g_added[g_added_count++] = hooks;
}

void RemoveSubsystem(const SubsystemHooks* hooks)
{
    Remove(g_added, g_added_count, hooks);
    Remove(g_hooks, g_count, hooks);
}

std::vector<const char*> RegisteredSubsystemNames()
{
    std::vector<const char*> names;
    for (int i = 0; i < g_count; ++i) {
        // A null name becomes "", which keeps one entry per active record.
        names.push_back(g_hooks[i]->name != nullptr ? g_hooks[i]->name : "");
    }
    return names;
}

#define QVD_RUN_HOOKS(member)                          \
    for (int i = 0; i < g_count; ++i) {                \
        if (g_hooks[i]->member != nullptr) {           \
            g_hooks[i]->member();                      \
        }                                              \
    }

void RunInitHooks() { QVD_RUN_HOOKS(init) }
// Runs in the same order as init, not in reverse.
void RunQuitHooks() { QVD_RUN_HOOKS(quit) }
void RunInputSetupHooks() { QVD_RUN_HOOKS(input_setup) }
void RunInputReleaseHooks() { QVD_RUN_HOOKS(input_release) }
void RunWindowOpenedHooks() { QVD_RUN_HOOKS(window_opened) }
void RunWindowPassHooks() { QVD_RUN_HOOKS(window_pass) }
void RunWindowClosingHooks() { QVD_RUN_HOOKS(window_closing) }

// The result tells whether a hook was present, not whether any input changed.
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
