#include "registry.h"

#include "modules/game_modules.h"

void InstallGameObjects(GameModules& modules)
{
    // No game-object module exists yet: every entry keeps the engine's
    // default and every type the table's defaults (objects that do nothing)
    // until its module is installed here.
    (void)modules;
}
