// The registry of tweak groups: every module registers its groups' tables
// here by an explicit call, and the set loader walks the seven files' root
// lists that the registry assembles from them.
//
// The files and the groups they hold, in file order and nested as
// parent.child, are fixed (kTweakGroupLayout in tweak_registry.cpp); a module
// can register only a group of that layout. A group that no module has
// registered yet is not part of its file: its text is skipped on reading and
// dropped on writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tweak/tweak_entry.h"

// The seven files of a tweak set, in load order.
enum TweakFileId : int {
    TweakFileShared = 0, // "../tweak/tweak.txt"
    TweakFileLevel1,     // "../tweak/%d/tweak_level1.txt"
    TweakFileLevel2,
    TweakFileLevel3,
    TweakFileLevel4,
    TweakFileLevel5,
    TweakFileLevel6,
    TweakFileCount
};

// One group's table as its module registers it.
struct TweakGroupDef {
    const char* path;        // the group key, nested as parent.child ("enemies_l1.glada")
    TweakList entries;       // the group's own entries, in file order
    const char* comment = nullptr; // the group's comment lines ('\n'-separated)
};

// Registers a group. Registering the same definition again is harmless.
// Returns false, with a message on the console, for a path outside the layout
// or a second, different table for a path already registered.
bool RegisterTweakGroup(const TweakGroupDef& def);

// The root entry list of a file: its registered top-level groups (and the
// parents of registered nested groups) in layout order. The list stays valid
// until the next registration.
TweakList TweakFileRoot(int file);

// The file that holds a group path, or -1 when the path is not in the layout.
int TweakFileOfGroup(const char* path);

// Whether a group path has a registered table.
bool IsTweakGroupRegistered(const char* path);

// Counts over the registered tables (groups with own tables; entries that
// are not groups, headings or commands, and the headings and commands too).
struct TweakRegistryCounts {
    size_t groups = 0;
    size_t variables = 0;
    size_t headings = 0;
    size_t commands = 0;
};
TweakRegistryCounts CountRegisteredTweaks();

// The group paths of the layout (all seven files) in file order, and the
// file of each.
size_t TweakLayoutGroupCount();
const char* TweakLayoutGroupPath(size_t index);
int TweakLayoutGroupFile(size_t index);

// Forgets every registration (tests).
void ClearTweakRegistry();
