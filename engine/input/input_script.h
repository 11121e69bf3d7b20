// Scripted input for headless runs: a function gives the button mask held in
// each frame, played through a scripted key source under the input module.
#pragma once

#include <cstdint>

// Installs the script (frame 0 next); nullptr removes it (no keys held).
void SetInputScript(uint32_t (*script)(uint32_t frame));
// An optional second script for the keys no button stands for (the
// developer keys): after the buttons of each frame are held it may hold
// more keys by their codes. nullptr removes it.
class ScriptedKeyStateSource;
void SetInputKeyScript(void (*script)(uint32_t frame, ScriptedKeyStateSource& keys));
// Moves the script to its next frame (the library-call layer calls it after
// each input update).
void AdvanceInputScript();
