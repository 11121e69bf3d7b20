// The two protector orbs (`Pads[0]` upper, `Pads[1]` lower) and the absorb
// test that the pod and the orbs share.
#pragma once

#include "objects/player_records.h"

struct GameObject;

constexpr int kPadBankSlot = 0;

void InitPad(Pad& pad, bool upper);
void PlacePad(Pad& pad);
void MovePad(Pad& pad);
// The per-step treatment of an active orb (the level run calls it for the
// upper orb, then the lower).
void PadStep(Pad& pad);
void DestroyPad(Pad& pad);
void ExplodeOrbsOnContact(GameObject& object);
// Absorbs every enemy bullet (kinds 10 and 11) that touches the absorber,
// in pool-slot order, through its type's soak handler; true if any was.
bool SoakBullets(Drawable& absorber);
