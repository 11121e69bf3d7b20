#include "levelrun/state_hash.h"

#include <cstring>
#include <initializer_list>

#include "input/input.h"
#include "level/level.h"
#include "levelrun/level_state.h"
#include "lists/object_lists.h"
#include "math/random.h"
#include "objects/objects.h"
#include "stubs/stubs.h"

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

void HashObject(Hasher& h, const GameObject& o)
{
    h.Values(SlotOf(o), CallbackIdOf(o.drawA), CallbackIdOf(o.drawB), o.depth, o.bankSlot, o.x, o.y, o.width, o.height,
             o.firstFrame, o.frameOffset, o.depthLayer, o.depthOffset, o.box.x, o.box.y, o.box.w, o.box.h, o.colourA,
             o.colourB, o.emitter != nullptr, CallbackIdOf(o.update), o.type, o.hittable, o.Energy(), o.p1, o.p2, o.p3);
    h.Bytes(o.workA, sizeof o.workA);
    h.Value(SlotOrNone(o.owner));
    h.Bytes(o.workB, sizeof o.workB);
    h.Bytes(o.parts, sizeof o.parts);
    h.Bytes(o.workC, sizeof o.workC);
    h.Values(CallbackIdOf(o.delayedUpdate), o.spawnStamp, o.obstacleIndex, o.lookupIndexA, o.lookupIndexB,
             KillScores[SlotOf(o)]);
}

} // namespace

uint64_t CallbackId(const void* fn)
{
    if (!fn) {
        return 0;
    }
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(fn) - reinterpret_cast<uintptr_t>(&EngineStateHash));
}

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
    h.Bytes(BgOffset, sizeof BgOffset);
    h.Values(Darkness, DarknessZone, CurrentSection, BulletCount, Objects.count, Objects.passCounter);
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
             lo.hitSfxAlternator[1], lo.kamikazeCount, lo.kamikazeTimer, lo.kamikazeX, lo.tophangerFlag);
    const PlayerRecord_Stub& p = Player_Stub;
    h.Bytes(p.score.digit, sizeof p.score.digit);
    for (int32_t v : {p.lives, p.continues, p.checkpointX, p.dyingCounter, p.x, p.soakMeter}) {
        h.Value(v);
    }
    h.Value(Input.stepMask);
    h.Value(Input.stepPressed);
    return h.h;
}
