/*
 * Holds the steps that enemy handlers combine: setup, hit flash, death, child slots, cannon charge
 * and soakable bullets. The functions keep no state of their own; they work on the object, on
 * counters the caller passes in, and on the shared level, ship and darkness values. The functions
 * that explode an object also remove it, so the handler must be finished with it by then.
 */
#include "kit/enemy_pattern.h"

#include "fatal.h"
#include "kit/effects_calls.h"
#include "kit/kamikaze.h"
#include "level/level.h"
#include "math/angles.h"
#include "levelrun/level_state.h"
#include "objects/player_records.h"

void SetEnergyAndScore(GameObject& o, int32_t energy, uint32_t killScore)
{
    o.SetEnergy(energy);
    // The kill score is kept outside the object, in a table indexed by its slot.
    KillScores[SlotOf(o)] = killScore;
}

void RedFlash(GameObject& o)
{
    if (o.FlashTimer() != 0) {
        --o.FlashTimer();
        o.colourB = 0xFF0000;
    } else {
        o.colourB = 0;
    }
}

void ExplodeAndRemove(GameObject& o)
{
    // Half the width in 1/512 px is width * 256: x 5120 and width 20 give pixel 20. Sound and
    // blast read the object, so they come before its removal.
    ObjectExploSfx((o.x + o.width * 256) >> 9, 256);
    BlastAtCentre(o);
    RemoveObject(o);
}

void ExplodeOrganicAndRemove(GameObject& o)
{
    ObjectOrganicExploSfx((o.x + o.width * 256) >> 9, 256);
    BlastAtCentre(o);
    RemoveObject(o);
}

bool DyingStep(GameObject& o, int32_t total, uint8_t flags, uint16_t rate)
{
    // From a counter of 0, a total of 3 runs steps 0 to 3, and the fourth call returns true. Later
    // calls return true without another step.
    if (o.DeathCounter() > total) {
        return true;
    }
    DeathSequence seq;
    seq.flags = flags;
    seq.rate = rate;
    DeathSequenceStep(o, o.DeathCounter(), total, seq);
    ++o.DeathCounter();
    return o.DeathCounter() > total;
}

bool IsOffLeftEdge(const GameObject& o) { return (o.x >> 9) + o.width - 1 < ActiveLevel.scrollX; }

bool IsBeyondLeftMargin(const GameObject& o, int32_t margin) { return (o.x >> 9) > ActiveLevel.scrollX + margin; }

bool AddChild(GameObject& parent, GameObject& child)
{
    for (ObjectRef& p : parent.parts) {
        // A slot counts as free once its reference no longer resolves, so a dead child's slot is
        // reused even without DetachChild.
        if (!Resolve(p)) {
            p = RefOf(child);
            return true;
        }
    }
    return false;
}

void DetachChild(GameObject& parent, const GameObject& child)
{
    const ObjectRef ref = RefOf(child);
    for (ObjectRef& p : parent.parts) {
        if (p == ref) {
            p = kNoObject;
        }
    }
}

int LiveChildCount(GameObject& parent)
{
    int n = 0;
    for (ObjectRef p : parent.parts) {
        n += Resolve(p) ? 1 : 0;
    }
    return n;
}

void ApplySoakLook(GameObject& b)
{
    // The colours are read from the ship on each call, so a bullet that ends its steps with
    // FinishBulletStep follows changes to them in flight.
    b.colourA = Ship.soakColourA;
    b.colourB = Ship.soakColourB;
}

void InitSoakBullet(GameObject& b, const SoakBulletLook& look)
{
    SetEnergyAndScore(b, look.soakAdd, look.soakScore);
    b.drawA = DrawTrailScaled;
    b.drawB = DrawNothing;
    StartTrail(b, look.soakLength);
    ApplySoakLook(b);
    b.SetZoom(look.zoom);
}

void GrowZoom(GameObject& b, int32_t speed)
{
    // The sum is made in 32 bits and capped before narrowing, so it cannot wrap past 16 bits on
    // the way up.
    int32_t z = b.Zoom() + speed;
    b.SetZoom(static_cast<uint16_t>(z > 256 ? 256 : z));
}

void CheckSoakForce(int32_t soakForce)
{
    if (soakForce == 0) {
        Fatal(21, 0);
    }
}

bool BulletHitsShip(GameObject& b) { return !Ship.pullActive && HitPlayerOnContactScaled(b, b.Zoom()); }

void FinishBulletStep(GameObject& b)
{
    RecordTrail(b);
    ApplySoakLook(b);
}

bool ChargeOrCool(uint16_t& charge, uint8_t& fired, bool mayCharge, int32_t chargeSpeed, int32_t coolSpeed)
{
    if (!fired && mayCharge) {
        // A charge of 500 plus 20 stops at 512 and returns true, and does so again on each call
        // until the caller sets fired or charging is no longer allowed.
        const int32_t c = charge + chargeSpeed;
        charge = static_cast<uint16_t>(c > 512 ? 512 : c);
        return charge == 512;
    }
    const int32_t c = charge - coolSpeed;
    charge = static_cast<uint16_t>(c < 0 ? 0 : c);
    if (charge == 0) {
        fired = 0;
    }
    return false;
}

void FindListedRowNeighbours(const LookupListState& list, const GameObject& o, int32_t maxDistance, GameObject*& left,
                             GameObject*& right)
{
    left = nullptr;
    right = nullptr;
    const int32_t ox = o.x >> 9, oy = o.y >> 9;
    for (uint32_t i = 0; i < list.count && i < uint32_t(kObjectListCapacity); ++i) {
        GameObject* c = list.entries[i];
        if (!c || c == &o || c->type != o.type || (c->y >> 9) != oy) {
            continue;
        }
        const int32_t cx = c->x >> 9;
        // Distances are in whole pixels. An object at the same x fits neither side, and of two at
        // equal distance the first listed stays.
        if (cx < ox && ox - cx <= maxDistance && (!left || cx > (left->x >> 9))) {
            left = c;
        } else if (cx > ox && cx - ox <= maxDistance && (!right || cx < (right->x >> 9))) {
            right = c;
        }
    }
}

int32_t RockingOffset(int32_t phase, int32_t range)
{
    const int32_t fourR = 4 * range;
    if (fourR == 0) {
        return 0;
    }
    // With range 10, phases 0, 10, 20 and 30 give -10, 0, 10 and 0.
    int32_t m = phase % fourR;
    if (m > 2 * range) {
        m = fourR - m;
    }
    return m - range;
}

uint32_t DarknessGrey(int32_t k)
{
    // A k of 0 gives 255, plain white. With k 256 and a shifted darkness of 128 it is 128 * 255 /
    // 256 = 127, or 0xFF7F7F7F.
    const int32_t v = (256 - (int32_t(Darkness) >> 4) * k / 256) * 255 / 256;
    const uint32_t g = static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    return 0xFF000000u | g * 0x010101u;
}

void KamikazeBlink(GameObject& o, uint8_t& blink, int32_t speed)
{
    KamikazeColours(o, TriangleWave[blink & 255]);
    blink = static_cast<uint8_t>(blink + speed);
}
