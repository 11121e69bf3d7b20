// The pattern most enemy types follow, as functions their handlers call:
// energy and kill score at init, the red hit flash, the plain and organic
// explosions, the screen edges, the level-6 twin groups, the dying step,
// child slots and soakable bullets.
#pragma once

#include <cstdint>

#include "kit/shared_behaviours.h"
#include "lists/object_lists.h"
#include "objects/objects.h"

// ---- life ------------------------------------------------------------------------

void SetEnergyAndScore(GameObject& object, int32_t energy, uint32_t killScore);
// While the flash timer runs: colour B red and the timer counts down; else 0.
void RedFlash(GameObject& object);
// PlayExploSfx at the centre (256), a size-0 blast at the centre, removed.
void ExplodeAndRemove(GameObject& object);
// The same with the organic explosion sound.
void ExplodeOrganicAndRemove(GameObject& object);
// One frame of a death sequence of `total` steps with (flags, rate); true
// once the death counter has passed the total (the type then removes it).
bool DyingStep(GameObject& object, int32_t total, uint8_t flags, uint16_t rate);

// ---- screen edges ----------------------------------------------------------------

// The right edge has scrolled off the left of the view (x + width - 1 < scroll x).
bool IsOffLeftEdge(const GameObject& object);
// The left edge lies more than `margin` px into the view from its left.
bool IsBeyondLeftMargin(const GameObject& object, int32_t margin);

// ---- groups by level --------------------------------------------------------------

// The level-6 twin of a group in the sixth level, else the normal one.
template <typename T>
T& GroupForLevel(T& normal, T& levelSix, int levelIndex)
{
    return levelIndex == 5 ? levelSix : normal;
}

// ---- child slots ------------------------------------------------------------------

// Enters the child in the first free part slot; false when all eight hold one.
bool AddChild(GameObject& parent, GameObject& child);
// Clears the part slot that holds the child, if any.
void DetachChild(GameObject& parent, const GameObject& child);
// Number of part slots that hold a live object.
int LiveChildCount(GameObject& parent);

// ---- rocking and darkness ---------------------------------------------------------

// The rocking offset of a phase, a triangle wave between -range and +range:
// m = phase mod 4 x range (the sign of the phase), folded to 4 x range - m
// above 2 x range, minus range. A range of 0 gives 0.
int32_t RockingOffset(int32_t phase, int32_t range);
// The opaque grey of an object standing in level 3's darkness, k the key
// that says how much the darkness takes (256 = all of it at full darkness).
uint32_t DarknessGrey(int32_t k);

// The blink of a diving kamikaze: with w = TriangleWave[blink & 255] and
// b = ((w + 512) >> 2) & 255, colour A white losing green and blue by b,
// colour B red b; then the phase advances by speed (8 bits).
void KamikazeBlink(GameObject& object, uint8_t& blink, int32_t speed);

// ---- cannons ------------------------------------------------------------------------

// The charge of a cannon (0..512): while it may charge and has not fired it
// rises by chargeSpeed; otherwise it falls by coolSpeed, and a cannon that
// fired must cool to 0 before it charges again. True while it stands at
// full charge and may charge (the caller fires when its lock allows, and
// then sets fired).
bool ChargeOrCool(uint16_t& charge, uint8_t& fired, bool mayCharge, int32_t chargeSpeed, int32_t coolSpeed);
// The nearest objects of the same type in the lookup list on the same pixel
// row, left and right, at most maxDistance px away (the largest x on the
// left, the smallest on the right); nullptr when none.
void FindListedRowNeighbours(const LookupListState& list, const GameObject& object, int32_t maxDistance,
                             GameObject*& left, GameObject*& right);

// ---- soakable bullets -------------------------------------------------------------

struct SoakBulletLook {
    int32_t soakAdd;   // energy: what the soak meter gains
    uint32_t soakScore;
    int soakLength;    // trail length 2..5
    uint16_t zoom;     // starting zoom, 256 = full size
};
// Energy, kill score, the scaled trail draws, the trail and the soak-look colours.
void InitSoakBullet(GameObject& bullet, const SoakBulletLook& look);
// zoom = min(zoom + speed, 256).
void GrowZoom(GameObject& bullet, int32_t speed);
// A soak force of 0 stops the game (fatal error 21), as every bullet group requires one.
void CheckSoakForce(int32_t soakForce);
// Unless the soak pull is active: the scaled hit boxes against the ship, then HitPlayer.
bool BulletHitsShip(GameObject& bullet);
// The end of a bullet step: the trail position and the soak-look colours.
void FinishBulletStep(GameObject& bullet);
void ApplySoakLook(GameObject& bullet);
