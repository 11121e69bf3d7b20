// The pod: the ship's companion (`PodRecord`). It docks at the ship's front
// or back, can be fired away across the screen, follows the ship, returns
// to it, hurts every enemy it touches (the shot pass deals the contact
// damage and calls AddPodSlice) and carries the soak field.
//
// Coordinates of MovePod's target: screen px of the pod's centre in x
// (level x minus the scroll), level px in y.
#pragma once

#include <cstdint>

#include "objects/player_records.h"

struct GameModules;
struct GameObject;

constexpr int kPodBankSlot = 4;
// Frames of the pod's bank past its animation frames whose hit boxes form
// the soak field.
constexpr int kPodSoakFrames = 90;

void InitPod();
void UpdatePod();
void MovePod(Pod& pod, int32_t targetX, int32_t targetY);
void FirePod();
void AttachPod(bool front);
void BringInPod(Pod& pod);
void StopPodRecall();
void RecallPod();
void DestroyPod();
// A negative amount adds pod.slice_add.
void AddPodSlice(int amount);
void PushPodOutOfObject(GameObject& object);
bool TouchesPod(GameObject& object);
void ExplodePodOnContact(GameObject& object);

// The pod's, the orbs' and the trail weapons' entries of the module table
// and their callbacks.
void InstallPod(GameModules& modules);
