// The whole state of the game back to that of a fresh program, without the
// library or the sound system: every module's entry in the module table,
// the type table with the game objects' handlers, tuning at its built-in
// defaults, options, the score table, the player's records, the object pool
// and its lists, the level state, empty bank slots. Tests start from it;
// everything a module keeps between calls is reset here or by the module's
// own reset that this calls.
#pragma once

void ResetGameState();
