/*
 * Restores the engine's output calls, then registers shared callbacks and mine tweaks.
 */
#include "kit/kit_install.h"

#include "kit/kit_output.h"
#include "kit/mine_params.h"
#include "kit/shared_behaviours.h"

void InstallEnemyKit(GameModules&)
{
    ResetObjectOutput();
    RegisterSharedBehaviourCallbacks();
    RegisterMineTweaks();
}
