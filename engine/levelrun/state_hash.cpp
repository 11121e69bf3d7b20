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
};

int64_t SlotOrNone(const GameObject* o) { return o ? SlotOf(*o) : -1; }

void HashObject(Hasher& h, const GameObject& o)
{
    h.Value(SlotOf(o));
    h.Value(CallbackIdOf(o.drawA));
    h.Value(CallbackIdOf(o.drawB));
    h.Value(o.depth);
    h.Value(o.bankSlot);
    h.Value(o.x);
    h.Value(o.y);
    h.Value(o.width);
    h.Value(o.height);
    h.Value(o.firstFrame);
    h.Value(o.frameOffset);
    h.Value(o.depthLayer);
    h.Value(o.depthOffset);
    h.Value(o.box.x);
    h.Value(o.box.y);
    h.Value(o.box.w);
    h.Value(o.box.h);
    h.Value(o.colourA);
    h.Value(o.colourB);
    h.Value(o.emitter != nullptr);
    h.Value(CallbackIdOf(o.update));
    h.Value(o.type);
    h.Value(o.hittable);
    h.Value(o.Energy());
    h.Value(o.p1);
    h.Value(o.p2);
    h.Value(o.p3);
    h.Bytes(o.workA, sizeof o.workA);
    h.Value(SlotOrNone(o.owner));
    h.Bytes(o.workB, sizeof o.workB);
    h.Bytes(o.parts, sizeof o.parts);
    h.Bytes(o.workC, sizeof o.workC);
    h.Value(CallbackIdOf(o.delayedUpdate));
    h.Value(o.spawnStamp);
    h.Value(o.obstacleIndex);
    h.Value(o.lookupIndexA);
    h.Value(o.lookupIndexB);
    h.Value(KillScores[SlotOf(o)]);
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
    h.Value(StepCounter);
    h.Value(ActiveLevel.scrollXFine);
    h.Value(ActiveLevel.cameraYFine);
    h.Value(ActiveLevel.scrollDelta);
    h.Value(ActiveLevel.spawnIndex);
    h.Value(ActiveLevel.wavePhase);
    for (const LevelLayer& layer : ActiveLevel.layers) {
        h.Value(layer.cursor);
        h.Value(layer.windowCount);
    }
    h.Value(RandomStateA);
    h.Value(RandomStateB);
    h.Value(RandomStateC);
    h.Value(FadeLevel);
    h.Value(PauseFade);
    h.Value(PauseActive);
    h.Value(PauseState);
    h.Value(EndOfRunRequest);
    h.Value(StageEndState);
    h.Value(BossPresent);
    h.Value(BossDefeated);
    h.Value(BossScrollStop);
    h.Value(BossMusicRunning);
    h.Value(BossMusicFrames);
    h.Value(BossTimedOut);
    h.Value(BossSfxSlot);
    h.Bytes(BgOffset, sizeof BgOffset);
    h.Value(Darkness);
    h.Value(DarknessZone);
    h.Value(CurrentSection);
    h.Value(BulletCount);
    h.Value(Objects.count);
    h.Value(Objects.passCounter);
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
        h.Value(t.slot);
        h.Value(t.timer);
        h.Value(t.id);
    }
    h.Value(lo.effectRegCount[0]);
    h.Value(lo.effectRegCount[1]);
    h.Value(lo.boss3Flag);
    h.Value(lo.l4BonusBaseValue);
    h.Value(lo.l4BaseValue);
    h.Value(lo.lasorAlternator);
    h.Value(lo.roehreAlternator);
    h.Value(lo.exploSfxCycle);
    h.Value(lo.organicExploSfxCycle);
    h.Value(lo.hitSfxAlternator[0]);
    h.Value(lo.hitSfxAlternator[1]);
    h.Value(lo.kamikazeCount);
    h.Value(lo.kamikazeTimer);
    h.Value(lo.kamikazeX);
    h.Value(lo.tophangerFlag);
    const PlayerRecord_Stub& p = Player_Stub;
    h.Bytes(p.score.digit, sizeof p.score.digit);
    for (int32_t v : {p.lives, p.continues, p.checkpointX, p.dyingCounter, p.x, p.soakMeter}) {
        h.Value(v);
    }
    h.Value(Input.stepMask);
    h.Value(Input.stepPressed);
    return h.h;
}
