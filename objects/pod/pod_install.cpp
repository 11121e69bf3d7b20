/*
 * Enters the pod and orb functions in the module table, through which ExplodePodOnContact also
 * calls them.
 */
#include "modules/game_modules.h"
#include "objects/callback_ids.h"
#include "pads.h"
#include "pod.h"

void InstallPod(GameModules& modules)
{
    modules.initPod.fn = InitPod;
    modules.updatePod.fn = UpdatePod;
    modules.addPodSlice.fn = AddPodSlice;
    modules.destroyPod.fn = DestroyPod;
    // Wrapped because BringInPod takes the pod as an argument.
    modules.bringInPod.fn = [] { BringInPod(PodRecord); };
    modules.initPad.fn = InitPad;
    modules.padStep.fn = PadStep;
    modules.destroyPad.fn = DestroyPad;
}
