// The program's start-up, its outer flow between the front end and games,
// and the orderly exit.
#pragma once

#include <cstdint>
#include <string>

#include "levelrun/level_state.h"
#include "vantrel_qvd.h"

// The level run the flow calls; tests put a scripted one in its place.
using PlayLevelFn = void (*)(LevelSession&);
void SetPlayLevelFn(PlayLevelFn fn); // nullptr restores PlayLevel

// The sound set-up that StartUp runs (InitSound); tests put one without a
// sound device in its place. nullptr restores InitSound.
void SetSoundInitFn(void (*fn)());

// The game's own memory copy and fill routines, chosen at start-up.
struct MemoryRoutines;
extern MemoryRoutines GameMemoryRoutines;

// The target palette of the level-2 colour blend.
extern uint32_t AltPalette[128];
extern const QVD_Screen* ScreenHandle;
extern QVD_Font* MenuFont; // "arial.ttf" at 22 px, for the menus and cards

// Reads "level2_alt_pal" (fatal error 6: sub-code 0 when it is missing,
// 1 when it is short).
void LoadAltPalette(const char* name);

// What runs before the program's entry: the frame timer,
// the object type table (with every module's handler registrations), the
// program's static strings.
void RunStaticInitialisers();

// Clears the once-per-run flags (particle frames adjusted, blast sizes
// looked up), as StartUp does.
void ResetOncePerRunFlags();

// Start-up: memory routines, the library and the screen, sound, enemy lists,
// the level-2 palette, tweaks, banks, the font, input recording, the save file.
void StartUp();

// The outer loop until a level run returns LevelQuitProgram.
void RunOuterLoop();

// The exit: bank resources freed, the debug menu copied back, the tweak
// sets saved, the input recording flushed, the library shut down. False when a tweak file or dump, the input recording or
// a save file of this run could not be written (each is reported on the
// console; the other writes and the library's shutdown still happen).
bool ExitSequence();

// Loads the tweak set of a loop.
void ReloadTweaks(int loop);

// New-game values of the ship record and the next level and checkpoint.
void NewGameSetUp(int& nextLevel, uint32_t& nextCheckpoint);

// The score-table check with its name entry, for a stage text of three characters.
void CheckScoreAndEnterName(const char* stage);

// The whole program: working folder, static initialisers, start-up, flow,
// exit. Reports an uncaught exception, still shuts the library down and
// returns 1 then; 0 after a normal exit.
int ZarnMain(const std::string& programFolder);
