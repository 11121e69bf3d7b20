// The shared enemy kit's part of installing the game objects.
#pragma once

struct GameModules;

// Resets the draw and sound backend to the engine's and registers the
// shared callbacks for the state hash.
void InstallEnemyKit(GameModules& modules);
