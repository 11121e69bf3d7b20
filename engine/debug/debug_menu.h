// The debug menu's state: open or closed, where its cursor stands, and the
// menu's own variables (switches and choices, one byte each, as the tweak
// entries of its tree hold them). The level run, the object pass, the HUD
// and the debug overlay read the switches here.
#pragma once

#include <cstdint>

#include "tweak/tweak_entry.h"

class QVD_Font;

constexpr int kDebugMenuDepths = 4;

struct DebugMenuState {
    bool open = false;
    // Player
    uint8_t invincible = 0;
    // Debug
    uint8_t showBossEnergy = 0;
    uint8_t showNumEnemies = 0;
    uint8_t showPositions = 0;
    uint8_t showSplines = 0;
    uint8_t showPodSlice = 0;
    uint8_t showChains = 0;
    uint8_t showEnemies = 0;
    uint8_t stopEnemies = 0;
    // the root
    uint8_t showHud = 0;
    uint8_t showTitle = 0;
    uint8_t showLogos = 0;
    uint8_t showLtar = 0;
    uint8_t startLevel = 0;      // choice index: level 1..6
    uint8_t startCheckpoint = 0; // choice index: checkpoint 0..9
    uint8_t selectLoop = 0;      // choice index: loop 1..3 (CurrentLoop)
    // Navigation: the list shown at each depth (0 the root) and its cursor row.
    int depth = 0;
    const TweakEntry* lists[kDebugMenuDepths] = {};
    uint32_t listSizes[kDebugMenuDepths] = {};
    int cursor[kDebugMenuDepths] = {};
    // Set by the developer keys and the menu's commands for the level run,
    // which ends the run with LevelRestart and clears it.
    uint8_t restartRequest = 0;
    // The menu's font, made the first time the menu is drawn open.
    QVD_Font* font = nullptr;
};

extern DebugMenuState DebugMenu;

inline bool DebugStopEnemies() { return DebugMenu.stopEnemies != 0; }
