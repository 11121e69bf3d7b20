// Level 1's heavier enemies. So far the Abprallkiste: a crate that bounces
// off the terrain, takes triple damage from rockets and leaves an extra life.
#include "collision/collision.h"
#include "kit/enemy_pattern.h"
#include "kit/kit_output.h"
#include "kit/shared_behaviours.h"
#include "level/level.h"
#include "level1/heavy_enemies_tweak.h"
#include "level1/level1.h"
#include "levelrun/level_state.h"
#include "objects/object_types.h"
#include "objects/player_records.h"
#include "objects/work_area.h"
#include "sound/sfx.h"

namespace {

constexpr uint8_t kRocketRows[] = {21, 22};
constexpr int kExtraLife = 8;

const AbprallkisteTweakVars& KisteGroup(const AbprallkisteWork& w)
{
    return w.levelSix ? AbprallkisteL6Tweak : AbprallkisteTweak;
}

} // namespace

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
    w.dx = static_cast<int16_t>(-t.speed);
    w.dy = static_cast<int16_t>(o.p1 == 0 ? -t.speed : t.speed);
    const int16_t W = static_cast<int16_t>(o.width), H = static_cast<int16_t>(o.height);
    o.box = LevelIndex == 0 ? CollisionBox{3, 3, static_cast<int16_t>(W - 6), static_cast<int16_t>(H - 6)}
                            : CollisionBox{28, 2, static_cast<int16_t>(W - 56), static_cast<int16_t>(H - 4)};
}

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
        if (o.DeathCounter() == 1) {
            Output.playSfx(SfxExploKiste2, (o.x + o.width * 256) >> 9, 255);
            ReleasePowerUps(kExtraLife, o, 1, 0);
        }
        w.dx = static_cast<int16_t>((w.dx * t.explode_speed_mult) >> 9);
        w.dy = static_cast<int16_t>((w.dy * t.explode_speed_mult) >> 9);
        // The blasts run ahead of the slowing crate.
        o.x += 2 * w.dx;
        o.y += 2 * w.dy;
        DeathSequenceStep(o, o.DeathCounter(), 2 * t.explode_time, DeathSequence{kDeathStartBlasts, 3});
        DeathSequenceStep(o, o.DeathCounter(), t.explode_time, DeathSequence{0, 0});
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

void InstallHeavyEnemies()
{
    RegisterTypeHandlers(ObjType::Abprallkiste, Abprallkiste_Init, Abprallkiste_Update, Abprallkiste_Hit, nullptr);
    RegisterHeavyEnemyTweaks();
}
