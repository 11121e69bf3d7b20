#include "registry.h"

#include "modules/game_modules.h"
#include "player/player_ship.h"

void InstallGameObjects(GameModules& modules)
{
    // The player side: ship, shots, charge effect, score.
    InstallPlayerModules(modules);
}
