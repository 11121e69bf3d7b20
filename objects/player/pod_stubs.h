// Stand-ins for the pod, the protector orbs, soaking and the trail weapons
// (bounce and X-ray), which come with their own module. The ship calls them
// at the points where their behaviour joins its step; each does nothing.
#pragma once

#include <cstdint>

// Pod commands from the ship's control step.
void FirePod_Stub();
void StopPodRecall_Stub();
void AttachPod_Stub(bool front);
void BringInPod_Stub();
// A protector orb placed by the power-ups 4 and 5 (0 upper, 1 lower).
void PlacePad_Stub(int pad);
// Soaking: the switch, the per-step power and meter, the look and the blink.
void SwitchSoakOn_Stub();
void SoakStep_Stub();
void SoakLook_Stub();
void SoakBlink_Stub();
// A bounce (false) or X-ray (true) salvo at the end of the control step.
void FireTrailWeapon_Stub(bool xray);
