#include "levelrun/state_hash.h"

#include <cstring>
#include <initializer_list>

#include "effects/blasts.h"
#include "effects/particles.h"
#include "effects/stars.h"
#include "effects/water.h"
#include "input/input.h"
#include "level/level.h"
#include "levelrun/level_state.h"
#include "lists/object_lists.h"
#include "math/random.h"
#include "objects/objects.h"
#include "objects/callback_ids.h"
#include "objects/player_records.h"

namespace {

struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) {
            h = (h ^ b[i]) * 1099511628211ull;
        }
    }
    template <typename T>
    void Value(T v)
    {
        Bytes(&v, sizeof v);
    }
    template <typename... T>
    void Values(T... v)
    {
        (Value(v), ...);
    }
};

int64_t SlotOrNone(const GameObject* o) { return o ? SlotOf(*o) : -1; }
int64_t ShotSlotOrNone(const PlayerShot* s) { return s ? ShotSlotOf(Shots, *s) : -1; }

// The drawable header without its depth, which the render passes rewrite
// every frame.
void HashDrawable(Hasher& h, const Drawable& d)
{
    h.Values(CallbackIdOf(d.drawA), CallbackIdOf(d.drawB), d.drawListPos, d.bankSlot, d.x, d.y, d.width, d.height,
             d.firstFrame, d.frameOffset, d.depthLayer, d.depthOffset, d.box.x, d.box.y, d.box.w, d.box.h, d.colourA,
             d.colourB, d.emitter != nullptr);
}

// The effects' logic state: live blasts, the taken emitters (a splash that
// finds none draws no random numbers), the star field and the water line.
// The particles themselves are left out: they never act on the game, and the
// level run counts them down once per frame (for the steps of the previous
// frame), so a playback that runs another number of steps per frame would
// differ.
void HashEffects(Hasher& h)
{
    h.Bytes(Blasts.live, sizeof Blasts.live);
    for (int i = 0; i < kBlastPoolSize; ++i) {
        if (Blasts.live[i >> 5] & (1u << (i & 31))) {
            const Blast& b = Blasts.blasts[i];
            h.Values(b.x, b.y, b.timer, b.period, b.framesLeft, b.frame, b.depth);
        }
    }
    h.Value(Particles.emitterMask);
    h.Value(Stars.placed);
    for (const Star& s : Stars.stars) {
        h.Values(s.x, s.y, s.speed, s.layer);
    }
    h.Values(Water.waypoint, Water.speed, Water.disabled, Water.level, Water.levelPx);
}

void HashDigits(Hasher& h, const ScoreDigits& d) { h.Bytes(d.digit, sizeof d.digit); }

void HashCharge(Hasher& h, const ChargeEffect& c)
{
    HashDrawable(h, c);
    h.Values(c.group, c.seed, c.activeMask, c.spawnAccumulator, c.centreX, c.centreY, c.lastAngle);
    for (const ChargeParticle& p : c.particles) {
        h.Values(p.x, p.y, p.distanceLeft, p.particleClass, p.halfAngle, p.dirX, p.dirY);
    }
}

// An inactive chain's value and stamp are never read again (the next award
// starts a new chain), and a level start clears only the flag: they count
// only while the chain runs, so that a level played after another hashes
// as one played first.
void HashChain(Hasher& h, const PopupCounter& c)
{
    h.Value(c.active);
    if (c.active) {
        HashDigits(h, c.value);
        h.Value(c.stamp);
    }
}

void HashShip(Hasher& h, const Player& p)
{
    HashDrawable(h, p);
    HashCharge(h, p.charge);
    HashDigits(h, p.score);
    HashDigits(h, p.shownScore);
    h.Values(p.stepCounter, p.bounceBudget, p.xrayBudget, p.speedIndex, p.chargeCounter, p.dyingCounter, p.bounceLock,
             p.xrayLock, p.rocketLock, p.bombLock, p.chargeSoundVolume, p.lives, p.continues, p.chargeSoundSlot,
             p.shotQueued, p.starBonus, p.shotLock, p.tiltAccumulator, p.explosionTimer, p.explosionFlicker);
    h.Values(p.downForce, p.wallContact, p.wallBlinkPhase, p.wallBlinkSpeed, p.dx, p.dy, p.soakMeter, p.soakPower,
             p.soakPointX, p.soakPointY, p.soaking, p.flyingIn, p.pullActive, p.flyInSpeed, p.sliceScoreFraction,
             p.hudFade, p.chargeBlinkPhase, p.soakBlinkPhase, p.soakBlinkStrength, p.soakLevel);
    h.Bytes(p.soakTrail, sizeof p.soakTrail);
    h.Values(p.soakColourA, p.soakColourB);
    h.Bytes(p.soakTrailFull, sizeof p.soakTrailFull);
    HashChain(h, p.killChain);
    HashChain(h, p.soakChain);
    h.Values(p.upperPadOwned, p.lowerPadOwned, p.pressedAgainstWall, p.podLevel, p.secondaryLevel, p.mainWeapon,
             p.secondaryWeapon, p.hypershotLeft, p.hypershotLevel, p.hypershotCountdown);
    h.Bytes(p.xHistory, sizeof p.xHistory);
    h.Bytes(p.yHistory, sizeof p.yHistory);
    h.Bytes(p.scrollHistory, sizeof p.scrollHistory);
    for (const ObjectRef& r : p.pushers) {
        h.Values(r.slot, r.generation);
    }
    h.Value(p.pusherCount);
}

void HashShots(Hasher& h, const ShotPool& pool)
{
    h.Values(pool.count, pool.updating, pool.passCounter);
    h.Bytes(pool.bitmap, sizeof pool.bitmap);
    for (const PlayerShot* s = pool.head; s; s = s->next) {
        HashDrawable(h, *s);
        h.Values(ShotSlotOf(pool, *s), ShotSlotOrNone(s->previous), s->dx, s->dy, s->strength, s->passStrength, s->row,
                 s->state, s->p1, s->p2, s->p3);
        h.Bytes(s->work, sizeof s->work);
        h.Values(CallbackIdOf(s->savedUpdate), s->stamp, s->link, CallbackIdOf(s->update), s->path, s->pathBorrowed,
                 s->segments[0], s->segments[1], s->segments[2]);
    }
}

void HashPod(Hasher& h, const Pod& p)
{
    HashDrawable(h, p);
    h.Values(p.dx, p.dy, p.contactStrength, p.firedAwayStrength, p.row);
    HashCharge(h, p.charge1);
    HashCharge(h, p.charge2);
    h.Values(p.state, p.sideSwitchCounter, p.absorbBlink, p.animationFrame, p.animationAccumulator, p.sliceMeter,
             p.followTargetX, p.previousFollowTargetX, p.followLock, p.slide, p.slideChosen, p.outOfPlay, p.sliced,
             p.sliceBlinkPhase);
}

void HashPad(Hasher& h, const Pad& p)
{
    HashDrawable(h, p);
    h.Values(p.upper, p.active, p.absorbBlink, p.speed);
}

void HashObject(Hasher& h, const GameObject& o)
{
    h.Values(SlotOf(o), CallbackIdOf(o.drawA), CallbackIdOf(o.drawB), o.bankSlot, o.x, o.y, o.width, o.height,
             o.firstFrame, o.frameOffset, o.depthLayer, o.depthOffset, o.box.x, o.box.y, o.box.w, o.box.h, o.colourA,
             o.colourB, o.emitter != nullptr, CallbackIdOf(o.update), o.type, o.hittable, o.Energy(), o.p1, o.p2, o.p3);
    h.Bytes(o.workA, sizeof o.workA);
    h.Values(o.owner.slot, o.owner.generation);
    h.Bytes(o.workB, sizeof o.workB);
    h.Bytes(o.parts, sizeof o.parts);
    h.Bytes(o.workC, sizeof o.workC);
    h.Values(CallbackIdOf(o.delayedUpdate), o.spawnStamp, o.obstacleIndex, o.lookupIndexA, o.lookupIndexB,
             KillScores[SlotOf(o)]);
    // The trail or the list of attached objects (plain data: positions and checked references).
    h.Bytes(SlotBuffer[SlotOf(o)], kSlotBufferBytes);
}

} // namespace

uint64_t EngineStateHash()
{
    Hasher h;
    h.Values(StepCounter, ActiveLevel.scrollXFine, ActiveLevel.cameraYFine, ActiveLevel.scrollDelta,
             ActiveLevel.spawnIndex, ActiveLevel.wavePhase);
    for (const LevelLayer& layer : ActiveLevel.layers) {
        h.Value(layer.cursor);
        h.Value(layer.windowCount);
    }
    h.Values(RandomStateA, RandomStateB, RandomStateC, FadeLevel, PauseFade, PauseActive, PauseState, EndOfRunRequest,
             StageEndState, BossPresent, BossDefeated, BossScrollStop, BossMusicRunning, BossMusicFrames, BossTimedOut,
             BossSfxSlot);
    // Left out: what the render passes change once per frame (the parallax
    // offsets they fold, the darkness fade, the objects' depths), so that a
    // playback that runs a different number of steps per frame compares
    // step by step.
    h.Values(CurrentSection, BulletCount, Objects.count, Objects.passCounter);
    h.Bytes(Objects.generation, sizeof Objects.generation);
    h.Bytes(Objects.bitmap, sizeof Objects.bitmap);
    for (const GameObject* o = Objects.head; o; o = o->next) {
        HashObject(h, *o);
    }
    h.Value(ObstacleList.count);
    for (uint32_t i = 0; i < ObstacleList.count; ++i) {
        h.Value(SlotOrNone(ObstacleList.entries[i]));
    }
    for (const LookupListState* l : {&LookupListA, &LookupListB}) {
        h.Value(l->count);
        for (uint32_t i = 0; i < l->count; ++i) {
            h.Value(SlotOrNone(l->entries[i]));
        }
    }
    h.Value(PreUpdateList.count);
    for (int i = 0; i < PreUpdateList.count; ++i) {
        h.Value(SlotOrNone(PreUpdateList.entries[i].object));
        h.Value(CallbackIdOf(PreUpdateList.entries[i].handler));
    }
    const LevelObjectState& lo = LevelObjects;
    for (const HitSfxThrottle& t : lo.hitSfx) {
        h.Values(t.slot, t.timer, t.id);
    }
    h.Values(lo.effectRegCount[0], lo.effectRegCount[1], lo.boss3Flag, lo.l4BonusBaseValue, lo.l4BaseValue,
             lo.lasorAlternator, lo.roehreAlternator, lo.exploSfxCycle, lo.organicExploSfxCycle, lo.hitSfxAlternator[0],
             lo.hitSfxAlternator[1], lo.kamikazeCount, lo.kamikazeTimer, lo.kamikazeX, lo.tophangerFlag,
             lo.flyerFromBehind, lo.rotatecannonFrame);
    HashShip(h, Ship);
    HashShots(h, Shots);
    HashPod(h, PodRecord);
    HashPad(h, Pads[0]);
    HashPad(h, Pads[1]);
    HashEffects(h);
    // The fast and slow keys are always taken live, never from a recording:
    // a playback at another speed is the same run.
    h.Value(Input.stepMask & ~kButtonLiveDuringPlayback);
    h.Value(Input.stepPressed & ~kButtonLiveDuringPlayback);
    return h.h;
}
