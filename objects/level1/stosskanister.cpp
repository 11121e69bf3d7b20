// Level 1's Stosskanister (and its level-6 twin): a floating canister that
// bobs about its rest line, is pushed to the right by shots until it meets a
// Bully or another canister, blocks the terrain for the ship's map tests and
// takes no damage from shots flying left, bounce and X-ray shots or the pod.
#include "collision/collision.h"
#include "kit/enemy_pattern.h"
#include "kit/shared_behaviours.h"
#include "level/colmap.h"
#include "level/level.h"
#include "level1/level1.h"
#include "level1/stosskanister_tweak.h"
#include "lists/object_lists.h"
#include "math/angles.h"
#include "modules/game_modules.h"
#include "objects/object_types.h"
#include "objects/player_records.h"
#include "objects/work_area.h"
#include "player/player_shots.h"

#include <algorithm>

namespace {

const StosskanisterTweakVars& Group(const StosskanisterWork& w)
{
    return w.levelSix ? StosskanisterL6Tweak : StosskanisterTweak;
}

bool StopsCanister(const GameObject& o)
{
    return o.type == ObjType::Bully || o.type == ObjType::Stosskanister || o.type == ObjType::Stosskanister_L6;
}

// The push step, cut where the canister's right edge would enter a Bully or
// another canister on its rows: it ends at the other's left side.
int32_t LimitPush(const GameObject& o, int32_t step, int16_t& pushSpeed)
{
    const int32_t y = o.y >> 9;
    for (uint32_t i = 0; i < LookupListA.count && step > 0; ++i) {
        const GameObject* other = LookupListA.entries[i];
        if (!other || other == &o || !StopsCanister(*other)) {
            continue;
        }
        const int32_t ox = other->x >> 9;
        const int32_t d = y - ((other->y >> 9) + other->box.y);
        if (!(-int32_t(o.height) < d && d < other->box.h)) {
            continue;
        }
        const int32_t rightAfter = ((o.x + step) >> 9) + o.width - 1;
        if (rightAfter > ox && rightAfter < ox + other->width - 1) {
            step = std::max((ox - o.width) * 512 - o.x, 0);
            pushSpeed = 0;
        }
    }
    return step;
}

constexpr uint8_t kRowFirstBomb = 23; // bombs and their explosions: 23..26
constexpr uint8_t kRowLastBomb = 26;

DeathSequence Dying()
{
    DeathSequence d;
    d.flags = kDeathStartBlasts | kDeathExploSfx;
    d.rate = 2;
    return d;
}

} // namespace

void Stosskanister_Init(GameObject& o)
{
    StosskanisterWork& w = WorkB<StosskanisterWork>(o);
    w = StosskanisterWork{};
    w.restY = static_cast<int16_t>(o.y >> 9);
    AddToLookupListA(o);
    AddToObstacleList(o);
    w.levelSix = o.type == ObjType::Stosskanister_L6 ? 1 : 0;
    const StosskanisterTweakVars& t = Group(w);
    o.box = CollisionBox{4, 10, static_cast<int16_t>(o.width - 8), static_cast<int16_t>(o.height - 20)};
    w.bobPhase = 128;
    SetEnergyAndScore(o, t.energy, static_cast<uint32_t>(t.score));
    if (ObjectsCollide(o, Ship)) {
        RemoveObject(o);
    }
}

void Stosskanister_Update(GameObject& o)
{
    StosskanisterWork& w = WorkB<StosskanisterWork>(o);
    const StosskanisterTweakVars& t = Group(w);
    const int32_t step = LimitPush(o, w.pushSpeed, w.pushSpeed);

    // The map test runs on the rest line; the bob moves y about it.
    const int32_t yBefore = o.y;
    o.y = w.restY * 512;
    if (MoveAgainstMap(o, step, 0) != 0) {
        w.pushSpeed = 0;
    }
    o.y = yBefore + ((Sine(w.bobPhase) * t.speed) >> 9);

    if (o.DeathCounter() != 0) {
        if (o.DeathCounter() == 1) {
            RemoveFromLookupListA(o);
        }
        DeathSequenceStep(o, o.DeathCounter(), t.explode_time, Dying());
        ++o.DeathCounter();
        if (o.DeathCounter() >= t.explode_time) {
            RemoveObject(o);
        }
        return;
    }

    HitPlayerOnContact(o);
    // Solid for the ship this step: two crossed rectangles about the rest line.
    const int32_t x = o.x >> 9, W = o.width, H = o.height;
    ColMapSetRectStep(ActiveLevel, x + 20, w.restY + 12, W - 40, H - 24);
    ColMapSetRectStep(ActiveLevel, x + 12, w.restY + 20, W - 24, H - 40);

    if (IsOffLeftEdge(o)) {
        RemoveObject(o);
        return;
    }
    RedFlash(o);

    w.bobPhase = static_cast<uint16_t>(w.bobPhase + t.angle_speed);
    const int32_t braked = (w.pushSpeed * t.brake_mult) >> 9;
    w.pushSpeed = static_cast<int16_t>(((braked * t.brake_mult) >> 9) == braked ? 0 : braked);
}

bool Stosskanister_Hit(GameObject& o, Drawable& hitter, int32_t damage)
{
    const HitterMotion m = MotionOfHitter(hitter);
    if (m.dx < 0) {
        return false;
    }
    const uint8_t kind = WeaponRow(m.row).kind;
    if (kind == kWeaponBounce || kind == kWeaponXray || kind == kWeaponPod) {
        return false;
    }
    StosskanisterWork& w = WorkB<StosskanisterWork>(o);
    const StosskanisterTweakVars& t = Group(w);
    if (m.row < kRowFirstBomb || m.row > kRowLastBomb) {
        // A push too strong for 16 bits is the fastest push, never one to the left.
        const int64_t push = int64_t(t.stoss_speed) * std::max(1, damage / 200);
        w.pushSpeed = static_cast<int16_t>(std::clamp<int64_t>(std::max<int64_t>(w.pushSpeed, push), -32768, 32767));
    }
    o.FlashTimer() = 3;
    o.SetEnergy(o.Energy() - damage);
    if (o.Energy() <= 0) {
        Modules.awardObjectScore(o, KillScores[SlotOf(o)]);
        o.DeathCounter() = 1;
        o.hittable = 0;
    }
    return false;
}

void InstallStosskanister()
{
    RegisterTypeHandlers(ObjType::Stosskanister, Stosskanister_Init, Stosskanister_Update, Stosskanister_Hit, nullptr);
    RegisterTypeHandlers(ObjType::Stosskanister_L6, Stosskanister_Init, Stosskanister_Update, Stosskanister_Hit,
                         nullptr);
    RegisterStosskanisterTweaks();
}
