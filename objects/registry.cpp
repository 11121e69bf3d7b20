#include "registry.h"

#include "modules/game_modules.h"
#include "pod/pod.h"
#include "trails/trails.h"

void InstallGameObjects(GameModules& modules)
{
    // The pod and the protector orbs.
    InstallPod(modules);
    // The bounce and X-ray weapons.
    InstallTrails(modules);
}
