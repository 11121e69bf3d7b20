#include "kit/enemy_pattern.h"

#include "fatal.h"
#include "kit/effects_stub.h"
#include "level/level.h"
#include "objects/player_records.h"

void SetEnergyAndScore(GameObject& o, int32_t energy, uint32_t killScore)
{
    o.SetEnergy(energy);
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
    PlayExploSfx_Stub((o.x + o.width * 256) >> 9, 256);
    BlastAtCentre(o);
    RemoveObject(o);
}

void ExplodeOrganicAndRemove(GameObject& o)
{
    PlayOrganicExploSfx_Stub((o.x + o.width * 256) >> 9, 256);
    BlastAtCentre(o);
    RemoveObject(o);
}

bool DyingStep(GameObject& o, int32_t total, uint8_t flags, uint16_t rate)
{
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
