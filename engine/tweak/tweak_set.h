// Tweak files and sets: the shared file and the six level files of a loop,
// loaded at start-up, before every game, on a restart and when the debug
// menu selects a loop; written back at exit with the dumps of the variables.
#pragma once

#include <filesystem>
#include <string>

#include "tweak/tweak_entry.h"
#include "tweak/tweak_registry.h"

// The folder the tweak paths and dumps are relative to. Empty (the default)
// means the working directory. Tests point it at a temporary tree.
void SetTweakWorkFolder(const std::filesystem::path& folder);
const std::filesystem::path& TweakWorkFolder();

// The step that ends every LoadTweakSet: by default the object system's
// PrepareObjectTypes (fills empty handlers; the level-5 worm paths are scaled
// to 1/512 px through its own hook). Tests replace it; nullptr for none.
using TweakHook = void (*)();
void SetTweakPrepareHook(TweakHook hook);
// Called before text files are written and dumps taken: brings variables that
// memory holds in other units back to file units (the worm paths >> 9).
void SetTweakFileUnitsHook(TweakHook hook);

// "../tweak/tweak.txt" and "../tweak/%d/tweak_level1.txt".."tweak_level6.txt".
const char* TweakFilePattern(int file);
// The name of a file of a loop: %d is loop + 1.
std::string TweakFileName(int file, int loop);

enum class TweakLoadResult {
    Loaded,  // read to the end
    Missing, // not there: every variable of it keeps its default
    Failed,  // a structural fault ended the reading (reported on the console)
};

// Prints "Loading %s...\n", gives every variable of the root list its
// default, then reads the file if it opens.
TweakLoadResult LoadTweakFile(const char* fileName, TweakList root);

// Loads the shared file and the six level files of the loop (folder loop + 1),
// then runs the prepare step (PrepareObjectTypes). False when a file had a structural
// fault (the others are still read).
bool LoadTweakSet(int loop);

// Writes the text of a root list through a temporary file renamed over the
// old one, creating missing folders. Reports a failure and returns false.
bool SaveTweakFile(const char* fileName, TweakList root);

// Writes every tweak variable of the seven files in one fixed order, each in
// its in-memory width. Reports a failure and returns false.
bool DumpTweakVariables(const char* fileName);

// At exit: the shared file from memory, then for loops 1..3 their level files
// re-read and rewritten, the dumps "tweak%d" and, after the conversion to 50
// frames per second, "tweak%dp". Every write is tried; a file whose last load
// hit a structural fault is left as it is (so its text is not lost), and so
// is a level file none of whose groups is registered yet. Returns
// false when anything failed; the program's exit status should then say so.
bool SaveTweakSets();
