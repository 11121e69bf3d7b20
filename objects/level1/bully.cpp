// Level 1's Bully: a heavy enemy that follows the ship up and down, lands on
// canisters, is killed at once by the pod from behind, pays more and drops
// power-ups when killed from behind, and fires a chain-shaped back shot at a
// ship behind it. The back shot is a head and four links that trail it one
// step apart; it dissolves on a wall, an obstacle, the ship or a soak.
#include "collision/collision.h"
#include "kit/enemy_pattern.h"
#include "kit/followers.h"
#include "kit/shared_behaviours.h"
#include "kit/table_row.h"
#include "level/level.h"
#include "level1/bully_tweak.h"
#include "level1/level1.h"
#include "levelrun/level_state.h"
#include "lists/object_lists.h"
#include "math/angles.h"
#include "math/fixed.h"
#include "modules/game_modules.h"
#include "objects/callback_ids.h"
#include "objects/object_types.h"
#include "objects/player_records.h"
#include "objects/work_area.h"
#include "player/player_shots.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kBullyFrames = 15; // frame offsets 0..14, 7 level
constexpr int kBullyLevelFrame = 7;
constexpr int kBackshotX = 52; // where the back shot leaves the Bully, px
constexpr int kBackshotY = 36;
constexpr int kFirstScorePowerUp = 9;
constexpr int kScorePowerUpKinds = 3;
// The age stops here, and only from then on is the head tested against obstacles. The Bully is on
// the obstacle list itself, and the shot starts at an offset from its corner.
constexpr uint8_t kBackshotMaxAge = 20;
// The head's byte counter runs 1, 0, 0xFF, 0xFE, 0xFD, 0xFC, 0xFB, so this is its sixth dissolve
// update; link 4, starting at 5, needs five to reach 0.
constexpr uint8_t kHeadLastDissolveStep = 0xFB;

const BullyTweakVars& Group(const BullyWork& w) { return w.levelSix ? BullyL6Tweak : BullyTweak; }
const BullyBackshotTweakVars& Group(const BullyBackshotWork& w)
{
    return w.levelSix ? BullyL6BackshotTweak : BullyBackshotTweak;
}

// Positions are in 1/512 px and sizes in whole px, so half a width is width x 256: a width of 30
// adds 7680, which is 15 px.
int32_t CentreXPx(const Drawable& r) { return (r.x + r.width * 256) >> 9; }
int32_t CentreYPx(const Drawable& r) { return (r.y + r.height * 256) >> 9; }

bool IsCanister(const GameObject& o) { return o.type == ObjType::Stosskanister || o.type == ObjType::Stosskanister_L6; }

// The step limited by every canister below or above the Bully: the Bully's
// collision box lands on the canister's box at its rest line (the bob does
// not move it). Returns the step; speed becomes 0 when a canister cut it.
int32_t LimitStepByCanisters(const GameObject& o, int32_t step, int32_t& speed)
{
    const int32_t bx = o.x >> 9;
    for (uint32_t i = 0; i < LookupListA.count && step != 0; ++i) {
        const GameObject* c = LookupListA.entries[i];
        if (!c || c == &o || !IsCanister(*c)) {
            continue;
        }
        const int32_t d = bx - (c->x >> 9);
        if (!(-int32_t(o.width) < d && d < int32_t(c->width))) {
            continue;
        }
        const int32_t top = (WorkB<StosskanisterWork>(*c).restY + c->box.y) * 512;
        const int32_t bottom = top + c->box.h * 512;
        if (step > 0) {
            const int32_t edge = o.y + (o.box.y + o.box.h) * 512;
            const int32_t after = edge + step;
            // Only an edge that would end inside the box is held. With top 51200, edge 51000 and
            // step 640 it would reach 51640, so the step becomes 200; an edge already below the
            // top gives 0, not a push back up.
            if (after > top && after <= bottom) {
                step = std::max(top - edge, 0);
                speed = 0;
            }
        } else {
            const int32_t edge = o.y + o.box.y * 512;
            const int32_t after = edge + step;
            if (after < bottom && after >= top) {
                step = std::min(bottom - edge, 0);
                speed = 0;
            }
        }
    }
    return step;
}

// The frame leans with the vertical speed: 7 level, 0 and 14 at full speed.
void AnimateBully(GameObject& o, BullyWork& w, const BullyTweakVars& t)
{
    // With max_speed 640, a speed of 640 gives frame 14 and -640 gives frame 0.
    const int target = ClampRow(kBullyLevelFrame + SafeDiv(w.speed * 7, t.max_speed), kBullyFrames);
    int f = o.frameOffset;
    int32_t acc = w.animAccumulator;
    if (f < target) {
        acc += t.anim_change_speed;
        while (acc >= 512 && f < target) {
            acc -= 512;
            ++f;
        }
    } else if (f > target) {
        acc -= t.anim_change_speed;
        while (acc <= -512 && f > target) {
            acc += 512;
            --f;
        }
    }
    // A remainder kept at the target would make the next lean start early.
    if (f == target) {
        acc = 0;
    }
    o.frameOffset = static_cast<uint8_t>(f);
    w.animAccumulator = static_cast<int16_t>(acc);
}

DeathSequence Dying()
{
    DeathSequence d;
    d.flags = kDeathStartBlasts | kDeathExploSfx;
    d.rate = 1;
    return d;
}

} // namespace

// A hitter that is neither a player shot nor the pod gets dx 0, which Bully_HitFromBehind takes as
// not from behind.
HitterMotion MotionOfHitter(const Drawable& hitter)
{
    if (const PlayerShot* s = ShotOfHitter(hitter)) {
        return {s->row, s->dx, s->dy};
    }
    if (&hitter == static_cast<const Drawable*>(&PodRecord)) {
        return {kRowPod, PodRecord.dx, PodRecord.dy};
    }
    return {kWeaponRowCount, 0, 0};
}

void PushPodOutOfObject_Stub(GameObject&) { }

// ---- Bully ------------------------------------------------------------------------------------

void Bully_Init(GameObject& o)
{
    BullyWork& w = WorkB<BullyWork>(o);
    // Clearing comes first: levelSix lies in the work area, and Group needs it to pick the tuning
    // set.
    w = BullyWork{};
    w.levelSix = LevelIndex == 0 ? 0 : 1;
    const BullyTweakVars& t = Group(w);
    AddToLookupListA(o);
    AddToObstacleList(o);
    o.box.y = 10;
    o.box.h = static_cast<int16_t>(o.height - 20);
    SetEnergyAndScore(o, TableRow(t.energy, o.p1), static_cast<uint32_t>(t.score));
}

void Bully_Update(GameObject& o)
{
    BullyWork& w = WorkB<BullyWork>(o);
    const BullyTweakVars& t = Group(w);
    w.hitFromBehind = 0;
    if (o.DeathCounter() != 0) {
        // A soak_uppers_type of -9 turns the release off; other values are clamped to 0..2 and
        // give kinds 9 to 11, so type 1 gives kind 10.
        if (o.DeathCounter() == 1 && w.releasePowerUps && t.soak_uppers_type + kFirstScorePowerUp != 0) {
            ReleasePowerUps(kFirstScorePowerUp + ClampRow(t.soak_uppers_type, kScorePowerUpKinds), o, t.soak_uppers_num,
                            t.soak_uppers_radius);
        }
        DeathSequenceStep(o, o.DeathCounter(), t.explode_time, Dying());
        ++o.DeathCounter();
        // The counter has already moved on, so with explode_time 80 the object goes after step 79.
        // The counter is one byte, so explode_time must not exceed 255.
        if (o.DeathCounter() >= t.explode_time) {
            RemoveObject(o);
        }
        return;
    }

    // Follow the ship up and down, braking close to its line.
    const int32_t dy = CentreYPx(Ship) - CentreYPx(o);
    int32_t speed = w.speed;
    // Braking comes before the acceleration, which still acts near the line: with brake_speed_mult
    // 400 and accel_speed 75, a speed of 640 becomes 500, then 575. At dy 0 nothing is added.
    if (std::abs(dy) < t.brake_dist) {
        speed = static_cast<int32_t>(int64_t(speed) * t.brake_speed_mult / 512);
    }
    if (dy > 0 && speed < t.max_speed) {
        speed = std::min(speed + t.accel_speed, t.max_speed);
    }
    if (dy < 0 && speed > -t.max_speed) {
        speed = std::max(speed - t.accel_speed, -t.max_speed);
    }
    const int32_t step = LimitStepByCanisters(o, speed, speed);
    w.speed = static_cast<int16_t>(speed);
    if (MoveAgainstMap(o, 0, step) != 0) {
        w.speed = 0;
    }
    PushPodOutOfObject_Stub(o);
    HitPlayerOnContact(o);
    AnimateBully(o, w, t);

    // The back shot charges while the ship is behind the Bully and close to its line.
    if (CentreXPx(Ship) >= (o.x >> 9) + o.width - 1 && std::abs(dy) < t.shoot_dist) {
        if (w.chargeCounter < t.charge_time) {
            ++w.chargeCounter;
        }
        if (w.chargeCounter == t.charge_time) {
            SpawnRecord r;
            r.type = ObjType::BullyBackshot;
            SpawnObject(&o, (o.x >> 9) + kBackshotX, (o.y >> 9) + kBackshotY, r);
            w.chargeCounter = 0;
        }
    } else if (w.chargeCounter > 0) {
        --w.chargeCounter;
    }

    RedFlash(o);
    if ((o.x >> 9) + o.width + 10 < ActiveLevel.scrollX) {
        RemoveObject(o);
    }
}

// The Bully's back is its right side. The hitter may already be past that edge, so its path is
// traced back: with its centre 10 px left of the edge, dx -4 and dy 2, it crossed 5 px higher up.
bool Bully_HitFromBehind(const GameObject& o, const Drawable& hitter)
{
    const HitterMotion m = MotionOfHitter(hitter);
    // Only a hitter moving left can come from behind; this also keeps dx 0 out of the division
    // below.
    if (m.dx >= 0) {
        return false;
    }
    const int32_t bx = o.x >> 9, by = o.y >> 9;
    const int32_t rightEdge = bx + o.width - 1;
    // The hitter's path traced back from its centre to the Bully's right edge.
    const int64_t y = CentreYPx(hitter) + int64_t(rightEdge - CentreXPx(hitter)) * m.dy / m.dx;
    const int32_t hitterRight = (hitter.x >> 9) + hitter.width - 1;
    bool behind = (by - 1 <= y && y < by + o.height + 1) || hitterRight >= bx + o.width;
    if (m.row == kRowPod) {
        // The pod must also still reach the right edge, since a true result makes it kill at once
        // in Bully_Hit.
        behind = behind && hitterRight >= rightEdge;
    }
    return behind;
}

bool Bully_Hit(GameObject& o, Drawable& hitter, int32_t damage)
{
    BullyWork& w = WorkB<BullyWork>(o);
    const BullyTweakVars& t = Group(w);
    const bool fromBehind = Bully_HitFromBehind(o, hitter);
    if (fromBehind) {
        w.hitFromBehind = 1;
        // The pod's damage is all the energy that is left; other hitters from behind count double,
        // 40 becoming 80.
        damage = MotionOfHitter(hitter).row == kRowPod ? o.Energy() : 2 * damage;
    }
    o.SetEnergy(o.Energy() - damage);
    if (o.Energy() > 0) {
        Modules.playEnemyHitSfx(hitter, o, CentreXPx(o), 0);
        o.FlashTimer() = 3;
        return true;
    }
    Modules.awardObjectScore(o, fromBehind ? static_cast<uint32_t>(t.score_hinten) : KillScores[SlotOf(o)]);
    o.DeathCounter() = 1;
    o.hittable = 0;
    o.FlashTimer() = 3;
    // The flag covers hits since the latest update, so an earlier hit from behind also brings the
    // power-ups, while the score goes by the killing hit alone.
    if (w.hitFromBehind) {
        w.releasePowerUps = 1;
    }
    return true;
}

// ---- BullyBackshot ------------------------------------------------------------------------------

namespace {

bool IsHead(const GameObject& o) { return o.type == ObjType::BullyBackshot && o.p1 == 0; }

// Called before the record moves, so the one behind it reads where it was a step ago. With the
// list order head, 1, 2, 3, 4, link k lies k steps back on the head's path.
void RememberPosition(GameObject& o, BullyBackshotWork& w)
{
    w.lastX = static_cast<int16_t>(o.x >> 9);
    w.lastY = static_cast<int16_t>(o.y >> 9);
}

// A link takes the position its predecessor remembered in this step; false
// (the link removed) when the predecessor is gone.
bool FollowPredecessor(GameObject& o)
{
    const GameObject* front = Resolve(o.parts[0]);
    if (!front) {
        RemoveObject(o);
        return false;
    }
    const BullyBackshotWork& f = WorkB<BullyBackshotWork>(*front);
    o.x = f.lastX * 512;
    o.y = f.lastY * 512;
    return true;
}

void SwitchToDissolve(GameObject& o)
{
    // A record still waiting for its first update keeps waiting, then dissolves.
    if (o.update == DelayedFirstUpdate) {
        o.delayedUpdate = BullyBackshot_UpdateDissolve;
    } else {
        o.update = BullyBackshot_UpdateDissolve;
    }
}

} // namespace

// A wave value of 0 gives a = 128 and c = 191, so the colour 0x80BFBF. The top byte of colourA is
// kept, because each link has its own from Init.
void BullyBackshot_Pulse(GameObject& o, bool dissolving)
{
    const BullyBackshotWork& w = WorkB<BullyBackshotWork>(o);
    const int32_t a = ((TriangleWave[w.phase & kAngleMask] + 512) >> 2) & 0xFF;
    const int32_t c = 255 - (a >> 1);
    const uint32_t rgb = (uint32_t(a) << 16) | (uint32_t(c) << 8) | uint32_t(c);
    o.colourA = (o.colourA & 0xFF000000u) | rgb;
    // The mask drops the two low bits of each byte, so the shift quarters each one without
    // spilling into its neighbour: 0x80BFBF becomes 0x202F2F.
    o.colourB = dissolving ? rgb : (rgb & 0xFCFCFCu) >> 2;
}

void BullyBackshot_Init(GameObject& o)
{
    BullyBackshotWork& w = WorkB<BullyBackshotWork>(o);
    w = BullyBackshotWork{};
    w.levelSix = LevelIndex == 0 ? 0 : 1;
    const BullyBackshotTweakVars& t = Group(w);
    // The whole chain must fit: the head and its four links.
    if (IsHead(o) && Objects.count + kBullyBackshotLinks > uint32_t(kObjectPoolSize)) {
        RemoveObject(o);
        return;
    }
    o.box = CollisionBox{static_cast<int16_t>(o.box.x + 7), static_cast<int16_t>(o.box.y + 7),
                         static_cast<int16_t>(o.box.w - 14), static_cast<int16_t>(o.box.h - 14)};
    o.hittable = 0;
    if (IsHead(o)) {
        w.speed = static_cast<int16_t>(t.start_speed);
        // Each link directly behind the head, the last first: the list runs head, 1, 2, 3, 4.
        GameObject* links[kBullyBackshotLinks] = {};
        FollowerChain chain(o, FollowerLink::BehindLeader);
        for (int k = kBullyBackshotLinks; k >= 1; --k) {
            SpawnRecord r;
            r.type = ObjType::BullyBackshotSlave;
            r.p1 = static_cast<uint8_t>(k);
            r.p2 = static_cast<uint8_t>(k);
            r.flags = kSpawnOwnerGiven;
            r.owner = &o;
            links[k - 1] = SpawnFollower(chain, o.x >> 9, o.y >> 9, r);
        }
        GameObject* front = &o;
        for (int k = 0; k < kBullyBackshotLinks; ++k) {
            // An absent link is stepped over, and the next one follows the last that is there. The
            // head's parts refer to the links, a link's parts[0] to the record in front.
            if (links[k] && links[k]->type == ObjType::BullyBackshotSlave) {
                o.parts[k] = RefOf(*links[k]);
                links[k]->parts[0] = RefOf(*front);
                front = links[k];
            }
        }
        o.depthOffset = 32;
    } else {
        const int k = o.p1;
        // The top byte falls along the chain: 0xA4, 0x78, 0x4C and 0x20 for links 1 to 4.
        o.colourA = (uint32_t(0xD0 - 0x2C * k) << 24) | 0xFFFFFFu;
        o.depthOffset = static_cast<int8_t>((2 - k) * 16);
    }
    BullyBackshot_Pulse(o, false);
    SetEnergyAndScore(o, t.soak_add, static_cast<uint32_t>(t.soak_score));
}

void BullyBackshot_Update(GameObject& o)
{
    BullyBackshotWork& w = WorkB<BullyBackshotWork>(o);
    const BullyBackshotTweakVars& t = Group(w);
    RememberPosition(o, w);
    w.phase = static_cast<uint16_t>(w.phase + t.blink_speed);
    BullyBackshot_Pulse(o, false);
    if (!IsHead(o)) {
        FollowPredecessor(o);
        return;
    }
    // Without the cap the byte would wrap round and switch the obstacle test off again.
    w.age = std::min<uint8_t>(static_cast<uint8_t>(w.age + 1), kBackshotMaxAge);
    if (w.age == kBackshotMaxAge && HitsObstacle(o)) {
        BullyBackshot_StartDissolve(o);
        return;
    }
    int32_t px = 0, py = 0;
    SoakPull(o, t.soak_force, px, py);
    // The pull shifts this step's move only and does not build up in w.speed.
    if (MoveAgainstMap(o, w.speed + px, py) != 0) {
        BullyBackshot_StartDissolve(o);
        return;
    }
    w.speed = static_cast<int16_t>(w.speed + t.accel);
    CheckSoakForce(t.soak_force);
    if (!Ship.pullActive && HitPlayerOnContact(o)) {
        BullyBackshot_StartDissolve(o);
    }
}

// Must be given the head, as a link's parts[0] is its predecessor. The chain vanishes from front
// to back: the head hides on its first dissolve update, link 4 on its fifth.
void BullyBackshot_StartDissolve(GameObject& head)
{
    WorkB<BullyBackshotWork>(head).dissolving = 1;
    head.DeathCounter() = 1;
    SwitchToDissolve(head);
    for (int k = 1; k <= kBullyBackshotLinks; ++k) {
        if (GameObject* link = Resolve(head.parts[k - 1])) {
            link->DeathCounter() = static_cast<uint8_t>(k + 1);
            SwitchToDissolve(*link);
        }
    }
}

// The head no longer moves, but links go on taking their predecessor's last position, so the tail
// runs up into the head.
void BullyBackshot_UpdateDissolve(GameObject& o)
{
    BullyBackshotWork& w = WorkB<BullyBackshotWork>(o);
    const BullyBackshotTweakVars& t = Group(w);
    RememberPosition(o, w);
    w.phase = static_cast<uint16_t>(w.phase + t.blink_speed);
    // Once hidden, a record stays hidden.
    if (o.colourA != 0) {
        BullyBackshot_Pulse(o, true);
    }
    // When FollowPredecessor returns false it has already removed the record, so nothing below may
    // touch it.
    if (!IsHead(o) && !FollowPredecessor(o)) {
        return;
    }
    if (--o.DeathCounter() == 0) {
        o.colourA = 0;
    }
    if (IsHead(o) && o.DeathCounter() == kHeadLastDissolveStep) {
        for (ObjectRef& ref : o.parts) {
            if (GameObject* link = Resolve(ref)) {
                RemoveObject(*link);
            }
        }
        RemoveObject(o);
    }
}

// The flag is set on the head alone, the one type here with a soak handler, and stops a second
// soak from counting.
bool BullyBackshot_Soak(GameObject& o)
{
    if (WorkB<BullyBackshotWork>(o).dissolving) {
        return false;
    }
    BullyBackshot_StartDissolve(o);
    SoakUpObject(o);
    return true;
}

void InstallBully()
{
    RegisterTypeHandlers(ObjType::Bully, Bully_Init, Bully_Update, Bully_Hit, nullptr);
    RegisterTypeHandlers(ObjType::BullyBackshot, BullyBackshot_Init, BullyBackshot_Update, nullptr, BullyBackshot_Soak);
    // Links share the head's Init and Update, where IsHead tells them apart.
    RegisterTypeHandlers(ObjType::BullyBackshotSlave, BullyBackshot_Init, BullyBackshot_Update, IgnoreHit, nullptr);
    ZARN_REGISTER_CALLBACK(BullyBackshot_UpdateDissolve);
    RegisterBullyTweaks();
}
