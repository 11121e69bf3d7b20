#include "registry.h"

#include "beams/enemy_beams.h"
#include "bosses/boss1.h"
#include "bosses/boss_framework.h"
#include "bullets/enemy_bullets.h"
#include "common/common_objects.h"
#include "kit/kit_install.h"
#include "level1/level1.h"
#include "modules/game_modules.h"
#include "player/player_ship.h"
#include "pod/pod.h"
#include "trails/trails.h"

void InstallGameObjects(GameModules& modules)
{
    // One call per module, kit first: it resets the shared backend the
    // others use. A type no module has installed keeps the table's defaults
    // (an object that does nothing).
    InstallEnemyKit(modules);
    InstallCommonObjects(modules);
    InstallEnemyBullets(modules);
    InstallEnemyBeams(modules);
    InstallBossFramework(modules);
    InstallBoss1(modules);
    InstallLevel1Objects(modules);
    // The player side: ship, shots, charge effect, score.
    InstallPlayerModules(modules);
    // The pod and the protector orbs; the bounce and X-ray weapons.
    InstallPod(modules);
    InstallTrails(modules);
}
