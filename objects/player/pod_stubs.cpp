/*
 * Gives the pod, pad, soak and trail weapon calls empty bodies that do nothing.
 */
#include "pod_stubs.h"

void FirePod_Stub() { }
void StopPodRecall_Stub() { }
void AttachPod_Stub(bool) { }
void BringInPod_Stub() { }
void PlacePad_Stub(int) { }
void SwitchSoakOn_Stub() { }
void SoakStep_Stub() { }
void SoakLook_Stub() { }
void SoakBlink_Stub() { }
void FireTrailWeapon_Stub(bool) { }
