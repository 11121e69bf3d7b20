#include "registry.h"

#include "modules/game_modules.h"
#include "pod/pod.h"

void InstallGameObjects(GameModules& modules)
{
    // The pod and the protector orbs.
    InstallPod(modules);
}
