// The debug menu's state as the level run and the object pass see it: open
// or closed, the "Stop enemies" switch, and the loop that the menu selects
// (the level run reloads the tweak set when it changes).
#pragma once

struct DebugMenuState {
    bool open = false;
    bool stopEnemies = false;
    int selectLoop = 0;
};

extern DebugMenuState DebugMenu;

inline bool DebugStopEnemies() { return DebugMenu.stopEnemies; }
