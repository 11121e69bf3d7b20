// The engine's tweak groups. main calls RegisterEngineTweakGroups once, at the
// top of the program before the first tweak set is loaded (the objects
// register theirs the same way, through their own aggregate call).
#pragma once

void RegisterEngineTweakGroups();
