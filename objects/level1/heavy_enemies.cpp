// Level 1's heavier enemies: the Abprallkiste, a crate that bounces off the
// terrain, takes triple damage from rockets and leaves an extra life; the
// Rotatecannon, a turning body carrying a ring of eight destructible balls
// that fire homing shots.
#include "collision/collision.h"
#include "kit/enemy_pattern.h"
#include "kit/effects_calls.h"
#include "kit/kit_output.h"
#include "kit/shared_behaviours.h"
#include "level/colmap.h"
#include "level/level.h"
#include "level1/heavy_enemies_tweak.h"
#include "level1/level1.h"
#include "levelrun/level_state.h"
#include "math/angles.h"
#include "modules/game_modules.h"
#include "objects/callback_ids.h"
#include "objects/object_types.h"
#include "objects/player_records.h"
#include "objects/work_area.h"
#include "sound/sfx.h"

namespace {

// The values of PlayerShot::row that count as rockets in Abprallkiste_Hit.
constexpr uint8_t kRocketRows[] = {21, 22};
constexpr int kExtraLife = 8;

const AbprallkisteTweakVars& KisteGroup(const AbprallkisteWork& w)
{
    return w.levelSix ? AbprallkisteL6Tweak : AbprallkisteTweak;
}

} // namespace

// Finds out whether a hitter is a player shot from its address alone: it must lie in the shot pool
// and exactly at the start of a slot. Otherwise the result is null, which callers have to expect.
// This works as long as a shot's Drawable part sits at the very start of PlayerShot.
const PlayerShot* ShotOfHitter(const Drawable& hitter)
{
    const auto* p = reinterpret_cast<const unsigned char*>(&hitter);
    const auto* first = reinterpret_cast<const unsigned char*>(&Shots.shots[0]);
    const auto* end = reinterpret_cast<const unsigned char*>(&Shots.shots[kShotPoolSize]);
    if (p < first || p >= end || (p - first) % sizeof(PlayerShot) != 0) {
        return nullptr;
    }
    return reinterpret_cast<const PlayerShot*>(p);
}

void Abprallkiste_Init(GameObject& o)
{
    AbprallkisteWork& w = WorkB<AbprallkisteWork>(o);
    w = AbprallkisteWork{};
    w.levelSix = LevelIndex == 5 ? 1 : 0;
    const AbprallkisteTweakVars& t = KisteGroup(w);
    // Only created at or beyond the right screen edge.
    if (((o.x + o.width * 256) >> 9) < ActiveLevel.scrollX + 640) {
        RemoveObject(o);
        return;
    }
    SetEnergyAndScore(o, t.energy, static_cast<uint32_t>(t.score));
    // Sets off to the left at the same speed on both axes, upwards for p1 = 0 and downwards
    // otherwise.
    w.dx = static_cast<int16_t>(-t.speed);
    w.dy = static_cast<int16_t>(o.p1 == 0 ? -t.speed : t.speed);
    const int16_t W = static_cast<int16_t>(o.width), H = static_cast<int16_t>(o.height);
    o.box = LevelIndex == 0 ? CollisionBox{3, 3, static_cast<int16_t>(W - 6), static_cast<int16_t>(H - 6)}
                            : CollisionBox{28, 2, static_cast<int16_t>(W - 56), static_cast<int16_t>(H - 4)};
}

// Moves the crate and turns round the part of its velocity that the terrain stopped; in a corner
// both parts turn. The move also runs while it dies, so a bursting crate still bounces. It then no
// longer hurts the ship and is not removed for leaving the screen.
void Abprallkiste_Update(GameObject& o)
{
    AbprallkisteWork& w = WorkB<AbprallkisteWork>(o);
    const AbprallkisteTweakVars& t = KisteGroup(w);
    const int stopped = MoveAgainstMap(o, w.dx, w.dy);
    if (stopped & kStoppedX) {
        w.dx = static_cast<int16_t>(-w.dx);
    }
    if (stopped & kStoppedY) {
        w.dy = static_cast<int16_t>(-w.dy);
    }
    if (o.DeathCounter() != 0) {
        // The counter is 1 in just one step, so the sound and the extra life come once.
        if (o.DeathCounter() == 1) {
            Output.playSfx(SfxExploKiste2, (o.x + o.width * 256) >> 9, 255);
            ReleasePowerUps(kExtraLife, o, 1, 0);
        }
        // The multiplier is in 1/512: a speed of 1000 with 256 becomes 500 in the next step.
        w.dx = static_cast<int16_t>((w.dx * t.explode_speed_mult) >> 9);
        w.dy = static_cast<int16_t>((w.dy * t.explode_speed_mult) >> 9);
        // The blasts run ahead of the slowing crate.
        o.x += 2 * w.dx;
        o.y += 2 * w.dy;
        // Given twice the time the crate has left to live, this sequence gets through about the
        // first half of its length before the crate is removed.
        DeathSequenceStep(o, o.DeathCounter(), 2 * t.explode_time, DeathSequence{kDeathStartBlasts, 3});
        DeathSequenceStep(o, o.DeathCounter(), t.explode_time, DeathSequence{0, 0});
        // The shift was for placing the blasts and is taken back with the same dx and dy, so the
        // next move starts from the crate's true position.
        o.x -= 2 * w.dx;
        o.y -= 2 * w.dy;
        ++o.DeathCounter();
        if (o.DeathCounter() >= t.explode_time) {
            RemoveObject(o);
        }
        return;
    }
    HitPlayerOnContact(o);
    if (!IsOnScreen(o)) {
        RemoveObject(o);
        return;
    }
    RedFlash(o);
}

bool Abprallkiste_Hit(GameObject& o, Drawable& hitter, int32_t damage)
{
    if (const PlayerShot* s = ShotOfHitter(hitter); s && (s->row == kRocketRows[0] || s->row == kRocketRows[1])) {
        damage *= 3;
    }
    return DefaultHit(o, hitter, damage);
}

// ---- Rotatecannon -----------------------------------------------------------------------------

namespace {

constexpr int kBalls = 8;
constexpr int kStepMapFrame = 30;

// Marks the map with the fixed shape of frame 30, whichever way the body is turned, and then
// restores the drawn frame. The mark is renewed in each update of a living cannon; a dying one
// returns before that.
void MarkStepMap(GameObject& o)
{
    const uint8_t f = o.frameOffset;
    o.frameOffset = kStepMapFrame;
    ColMapSetObjectStep(o);
    o.frameOffset = f;
}

// Walks the chain through the first part slots. The next ball is looked up before the current one
// is removed, since the link is stored in the ball itself. The 255 lies outside the frames 0 to 29
// and so stands for no cannon.
void RemoveCannonAndChain(GameObject& o)
{
    GameObject* b = Resolve(o.parts[0]);
    for (int i = 0; b && i < kBalls; ++i) {
        GameObject* next = Resolve(b->parts[0]);
        RemoveObject(*b);
        b = next;
    }
    RemoveObject(o);
    LevelObjects.rotatecannonFrame = 255;
}

} // namespace

void Rotatecannon_Init(GameObject& o)
{
    const RotatecannonTweakVars& t = RotatecannonTweak;
    RotatecannonWork& w = WorkB<RotatecannonWork>(o);
    w = RotatecannonWork{};
    o.x += 18 * 512;
    o.y += 18 * 512;
    w.chargeCountdown = static_cast<uint8_t>(t.charge_time);
    w.aliveMask = 0xFF;
    // The balls follow the cannon directly in the update list, each
    // referring to the next through its first part slot.
    ObjectRef* link = &o.parts[0];
    for (int i = 0; i < kBalls; ++i) {
        SpawnRecord r;
        r.type = ObjType::RotatecannonKugel;
        r.p2 = static_cast<uint8_t>(i);
        r.flags = kSpawnOwnerGiven;
        r.owner = &o;
        GameObject* b = SpawnObject(&o, o.x >> 9, o.y >> 9, r);
        if (!b) {
            break;
        }
        *link = RefOf(*b);
        // The link moves on to the new ball's slot, so the chain keeps the order of p2. The update
        // relies on this when it gives the k-th ball its angle.
        link = &b->parts[0];
    }
    o.drawA = DefaultDrawA;
    o.drawB = DefaultDrawPiecesB;
    LevelObjects.rotatecannonFrame = o.frameOffset;
    MarkStepMap(o);
}

void Rotatecannon_Update(GameObject& o)
{
    const RotatecannonTweakVars& t = RotatecannonTweak;
    RotatecannonWork& w = WorkB<RotatecannonWork>(o);
    // The rotation is an angle times 32, and 0x3FFF wraps it at one full turn of 512 angles.
    w.rotation = static_cast<uint16_t>((w.rotation + t.rotate_speed) & 0x3FFF);
    const int32_t step = w.rotation >> 5;
    // With eight balls 64 angles apart the body looks the same after an eighth of a turn, so 30
    // frames cover those 64 angles: step 0 shows frame 29, step 32 frame 14 and step 63 frame 0.
    o.frameOffset = static_cast<uint8_t>(29 - (((step & 63) * 30) >> 6));
    GameObject* b = Resolve(o.parts[0]);
    for (int k = 0; b && k < kBalls; ++k) {
        WorkB<RotatecannonKugelWork>(*b).angle = static_cast<uint16_t>((w.rotation + k * 2048) & 0x3FFF);
        b = Resolve(b->parts[0]);
    }
    if (w.deathCounter != 0) {
        if (w.deathCounter >= t.explode_time) {
            RemoveCannonAndChain(o);
            return;
        }
        DeathSequenceStep(o, w.deathCounter, t.explode_time, DeathSequence{kDeathMidBlasts | kDeathExploSfx, 6});
        ++w.deathCounter;
        return;
    }
    const int32_t cx = (o.x + o.width * 256) >> 9, cy = (o.y + o.height * 256) >> 9;
    // When charged, picks the ball nearest to the ship among those still alive and within 64
    // angles, an eighth of a turn, of the line from the cannon to the ship. If none fits, or the
    // chosen one is not more than 140 px inside the left edge, this charge passes without a shot.
    if (--w.chargeCountdown == 0) {
        w.chargeCountdown = static_cast<uint8_t>(t.charge_time);
        const int32_t sx = (Ship.x + Ship.width * 256) >> 9, sy = (Ship.y + Ship.height * 256) >> 9;
        const int32_t aim = GetAngle(cx, cy, sx, sy);
        int32_t best = 10000;
        int chosen = -1;
        int32_t chosenX = 0;
        for (int i = 0; i < kBalls; ++i) {
            const int32_t a = step + 64 * i;
            if (!(w.aliveMask & (1 << i)) || GetAngleDistance(a, aim) > 64) {
                continue;
            }
            const int32_t px = cx + ((Cosine(a) * ((o.width - 16) / 2)) >> 9);
            const int32_t py = cy - ((Sine(a) * ((o.height - 16) / 2)) >> 9);
            const int64_t dx = px - sx, dy = py - sy;
            // The sum is formed in 64 bits and limited to 32 before the root, so a far-off ship
            // cannot wrap round to a short distance.
            const uint64_t sq = uint64_t(dx * dx + dy * dy);
            const int32_t d = IntSqrt(sq > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(sq));
            if (d < best) {
                best = d;
                chosen = i;
                chosenX = px;
            }
        }
        if (chosen >= 0 && chosenX > ActiveLevel.scrollX + 140) {
            w.shootCountdown = static_cast<uint8_t>(t.shoot_pos_delay);
            w.chosenBall = static_cast<uint8_t>(chosen);
        }
    }
    // This runs in the same update that sets the delay, so a delay of 1 fires at once and one of
    // 10 nine updates later.
    if (w.shootCountdown != 0 && --w.shootCountdown == 0) {
        // The ball fires from where it stands now, even if it was destroyed meanwhile.
        const int32_t a = (((w.rotation + 16) >> 5) + 64 * w.chosenBall) & kAngleMask;
        SpawnRecord r;
        r.type = ObjType::Knubbelshot_Big;
        // The angle is halved to fit a byte: 300 is sent as 150.
        r.p1 = static_cast<uint8_t>(a >> 1);
        r.p2 = 1;
        r.p3 = 1;
        r.flags = kSpawnCentreX | kSpawnCentreY;
        SpawnObject(Objects.tail, (o.x >> 9) + o.width / 2 + ((Cosine(a) * (o.width / 2)) >> 9),
                    (o.y >> 9) + o.height / 2 - ((Sine(a) * (o.height / 2)) >> 9), r);
    }
    if ((o.x >> 9) + o.width - 1 < ActiveLevel.scrollX - 20) {
        RemoveCannonAndChain(o);
        return;
    }
    MarkStepMap(o);
    HitPlayerOnContact(o);
    LevelObjects.rotatecannonFrame = o.frameOffset;
}

// Puts the ball on a circle of 125 px around the cannon's centre; the 21 goes from the ball's
// centre to its corner. Adding 16 before the shift rounds to the nearest angle. Without a cannon
// the ball stays where it is.
void RotatecannonKugel_Place(GameObject& b)
{
    const GameObject* c = Resolve(b.owner);
    if (!c) {
        return;
    }
    const int32_t a = ((WorkB<RotatecannonKugelWork>(b).angle + 16) >> 5) & kAngleMask;
    b.x = ((c->x >> 9) + c->width / 2 - 21) * 512 + (((Cosine(a) * 125) >> 9) << 9);
    b.y = ((c->y >> 9) + c->height / 2 - 21 - ((Sine(a) * 125) >> 9)) * 512;
}

void RotatecannonKugel_Init(GameObject& b)
{
    WorkB<RotatecannonKugelWork>(b) = RotatecannonKugelWork{};
    SetEnergyAndScore(b, RotatecannonTweak.ball_energy, static_cast<uint32_t>(RotatecannonTweak.ball_score));
    RotatecannonKugel_Place(b);
}

void RotatecannonKugel_Update(GameObject& b)
{
    b.depthLayer = 4;
    b.colourA = 0xFFFFFFFF;
    if (b.FlashTimer() != 0) {
        --b.FlashTimer();
        b.colourB = 0xFF4040;
    } else {
        b.colourB = 0;
    }
    RotatecannonKugel_Place(b);
}

// Takes the damage and, at zero energy, clears the ball's bit in the cannon's mask: for ball 3,
// 0xFF becomes 0xF7. The cannon itself ignores hits, so an empty mask is what starts its death.
bool RotatecannonKugel_Hit(GameObject& b, Drawable& hitter, int32_t damage)
{
    b.SetEnergy(b.Energy() - damage);
    if (b.Energy() > 0) {
        Modules.playEnemyHitSfx(hitter, b, (b.x + b.width * 256) >> 9, 0);
        b.FlashTimer() = 3;
        return true;
    }
    ObjectExploSfx((b.x + b.width * 256) >> 9, 256);
    if (GameObject* c = Resolve(b.owner)) {
        RotatecannonWork& w = WorkB<RotatecannonWork>(*c);
        w.aliveMask = static_cast<uint8_t>(w.aliveMask & ~(1u << (b.p2 & 7)));
        if (w.aliveMask == 0) {
            // The last ball: the cannon dies, pays its score and leaves an extra life.
            c->hittable = 0;
            w.deathCounter = 1;
            Modules.addScore(static_cast<uint32_t>(RotatecannonTweak.score), true);
            ReleasePowerUps(kExtraLife, *c, 1, 0);
        }
    }
    // The ball is hidden and made unhittable but not removed. It holds the link to the next one,
    // and without it the balls behind would get no more angles and be left over when the cannon
    // goes.
    b.drawA = DrawNothing;
    b.drawB = DrawNothing;
    b.hittable = 0;
    Modules.awardObjectScore(b, KillScores[SlotOf(b)]);
    BlastAtCentre(b);
    b.FlashTimer() = 3;
    return true;
}

void InstallHeavyEnemies()
{
    RegisterTypeHandlers(ObjType::Abprallkiste, Abprallkiste_Init, Abprallkiste_Update, Abprallkiste_Hit, nullptr);
    RegisterTypeHandlers(ObjType::Rotatecannon, Rotatecannon_Init, Rotatecannon_Update, IgnoreHit, nullptr);
    RegisterTypeHandlers(ObjType::RotatecannonKugel, RotatecannonKugel_Init, RotatecannonKugel_Update,
                         RotatecannonKugel_Hit, nullptr);
    RegisterHeavyEnemyTweaks();
}
