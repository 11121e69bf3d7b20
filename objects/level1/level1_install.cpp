/*
 * Runs the installers of level 1's six object families in turn.
 */
#include "level1/level1.h"

void InstallLevel1Objects(GameModules&)
{
    InstallWaveEnemies();
    InstallGroundEnemies();
    InstallLevel1Scenery();
    InstallHeavyEnemies();
    InstallBully();
    InstallStosskanister();
}
