// The pause dialog of a level: continue or quit, and a confirmation before
// quitting. Its frames run inside one logic step of the level run and take
// their keys through StepInput, so a recording plays the dialog back too.
#pragma once

// 1: quit to the title; 0: continue.
int PauseMenu();

// kind 0: the pause choice (continue, quit; vertical, starts on entry 0);
// kind 1: the confirmation (yes, no; horizontal, starts on entry 1).
// Returns the chosen entry.
int ChoiceDialog(int kind);
