// The model bullet, the walkers' bullets and the knob shots.
#include "bullets/enemy_bullets.h"

#include "bullets/bullet_tweak.h"
#include "collision/collision.h"
#include "kit/enemy_pattern.h"
#include "levelrun/level_state.h"
#include "lists/object_lists.h"
#include "math/angles.h"
#include "objects/callback_ids.h"
#include "objects/object_type_ids.h"
#include "objects/object_types.h"
#include "objects/player_records.h"
#include "objects/work_area.h"

#include "Exception.h"

namespace {

// Sets up, moves and ends the simple enemy bullets, and registers handlers for them and for the
// three-piece knob shot. An init turns the angle in the spawn parameters into a velocity in the
// object's work area, then passes the zoom and soak values of a tweak group to InitSoakBullet.
// Later updates grow the zoom, add the soak pull to that velocity, move, test for removal and end
// with the look and trail. A step that removes the bullet returns at once, so later steps run only
// on a live one. Positions count 1/512 pixel.
SoakBulletLook LookOf(int32_t soakAdd, int32_t soakScore, int len, int32_t zoom)
{
    return SoakBulletLook{soakAdd, static_cast<uint32_t>(soakScore), len, static_cast<uint16_t>(zoom)};
}

int16_t I16(int32_t v) { return static_cast<int16_t>(v); }

// Steps 1 to 6 of a bullet: zoom, pull, move, soak force, ship, screen.
// Returns false when the bullet was removed.
bool BulletSteps(GameObject& b, int32_t vx, int32_t vy, int32_t zoomSpeed, int32_t soakForce, bool throughWalls)
{
    GrowZoom(b, zoomSpeed);
    int32_t px = 0, py = 0;
    // The pull is fetched before the move so that it joins the velocity in one displacement. The
    // map test then covers both, and a bullet pulled into a wall ends there.
    SoakPull(b, soakForce, px, py);
    if (throughWalls) {
        b.x += vx + px;
        b.y += vy + py;
    } else if (MoveAgainstMap(b, vx + px, vy + py) != 0) {
        RemoveObject(b);
        return false;
    }
    CheckSoakForce(soakForce);
    if (BulletHitsShip(b)) {
        RemoveObject(b);
        return false;
    }
    if (!IsOnScreen(b)) {
        RemoveObject(b);
        return false;
    }
    return true;
}

// Each full 512 in the accumulator advances one frame and the rest carries over: 500 + 100 gives
// one frame and leaves 88. Only offset 29 wraps to 0, so the offset must start within 0..29.
void AnimateThirty(GameObject& o, uint16_t& acc, int32_t speed)
{
    int32_t a = acc + speed;
    while (a >= 512) {
        a -= 512;
        o.frameOffset = static_cast<uint8_t>(o.frameOffset + 1 == 30 ? 0 : o.frameOffset + 1);
    }
    acc = static_cast<uint16_t>(a);
}

} // namespace

// ---- the model bullet ---------------------------------------------------------------

void Bullet_Init(GameObject& o)
{
    BulletWork& w = WorkB<BulletWork>(o);
    w = BulletWork{};
    w.group = CurrentLoop == 1 ? 1 : CurrentLoop == 2 ? 2 : 0;
    const BulletTweakVars& g = BulletTweak[w.group];
    // p1 and the lowest bit of p2 form a nine-bit angle, 512 to the turn: p1 = 10 with p2 = 1
    // gives 266. The mask drops the other bits of p2.
    const Velocity v = VelocityFromAngle((o.p1 + 256 * o.p2) & 511, g.speed);
    w.vx = I16(v.dx);
    w.vy = I16(v.dy);
    InitSoakBullet(o, LookOf(g.soak_add, g.soak_score, g.soak_len, g.zoom_start));
}

void Bullet_Update(GameObject& o)
{
    const BulletWork& w = WorkB<BulletWork>(o);
    const BulletTweakVars& g = BulletTweak[w.group % 3];
    // On false the object is already removed, so nothing below may touch it.
    if (!BulletSteps(o, w.vx, w.vy, g.zoom_speed, g.soak_force, g.go_through_walls != 0)) {
        return;
    }
    // A bullet passes through its shooter's kind of obstacle until it has
    // once been clear of every obstacle.
    if (HitsObstacle(o)) {
        if (HitsObstacleExcept(o, o.ShooterType(), o.ShooterType())) {
            RemoveObject(o);
            return;
        }
    } else {
        o.ShooterType() = 0;
    }
    FinishBulletStep(o);
}

// ---- walker bullets --------------------------------------------------------------------

void WalkerBullet_Init(GameObject& o)
{
    const WalkerBulletTweakVars* g = nullptr;
    int k = 0;
    if (o.type == ObjType::WalkerBullet) {
        g = &WalkerTweak;
        k = 8;
    } else if (o.type == ObjType::WalkerBullet3) {
        g = &Walker3Tweak;
        k = 10;
    } else {
        throw Exception();
    }
    WalkerBulletWork& w = WorkB<WalkerBulletWork>(o);
    w = WalkerBulletWork{};
    const Velocity v = VelocityFromAngle((o.p1 + 256 * o.p2) & 511, g->bullet_speed);
    w.vx = I16(v.dx);
    w.vy = I16(v.dy);
    // With the tweak values copied into the work area, one update serves both walker types without
    // asking the type. A later tweak change reaches only bullets created after it.
    w.animSpeed = static_cast<uint16_t>(g->bullet_anim_speed);
    w.soakForce = static_cast<uint16_t>(g->bullet_soak_force);
    w.walls = g->bullet_go_through_walls;
    w.zoomSpeed = static_cast<uint8_t>(g->bullet_zoom_speed);
    InitSoakBullet(o, LookOf(g->bullet_soak_add, g->bullet_soak_score, g->bullet_soak_len, g->bullet_zoom_start));
    // The box is inset by k on each side: a 32-pixel sprite with k = 8 gets a 16-pixel box that
    // starts at 8.
    o.box = {static_cast<int16_t>(k), static_cast<int16_t>(k), static_cast<int16_t>(o.width - 2 * k),
             static_cast<int16_t>(o.height - 2 * k)};
}

void WalkerBullet_Update(GameObject& o)
{
    WalkerBulletWork& w = WorkB<WalkerBulletWork>(o);
    if (!BulletSteps(o, w.vx, w.vy, w.zoomSpeed, w.soakForce, w.walls != 0)) {
        return;
    }
    // The model bullet's exemption for its shooter's kind does not exist here, so obstacles count
    // from the first step.
    if (HitsObstacle(o)) {
        RemoveObject(o);
        return;
    }
    AnimateThirty(o, w.animAccumulator, w.animSpeed);
    ApplySoakLook(o);
    RecordTrail(o);
}

// ---- knob shots --------------------------------------------------------------------------

namespace {

const KnubbshotTweakVars& KnubbshotGroup(uint8_t g)
{
    return g == 0 ? Boss3KnubbshotTweak : g == 1 ? Boss4KnubbshotTweak : Boss6KnubbshotTweak;
}

void SetUpKnubbschuss(GameObject& o, uint8_t group)
{
    const KnubbshotTweakVars& g = KnubbshotGroup(group);
    KnubbschussWork& w = WorkB<KnubbschussWork>(o);
    w = KnubbschussWork{};
    w.group = group;
    // p1 alone gives the angle, in steps of 2 out of 512, because p2 serves as a distance in the
    // update.
    const Velocity v = VelocityFromAngle(2 * o.p1, g.speed);
    w.vx = I16(v.dx);
    w.vy = I16(v.dy);
    InitSoakBullet(o, LookOf(g.soak_add, g.soak_score, g.soak_len, g.zoom_start));
}

} // namespace

void Boss3_Knubbschuss_Init(GameObject& o) { SetUpKnubbschuss(o, 0); }
void Boss4_Knubbschuss_Init(GameObject& o) { SetUpKnubbschuss(o, 1); }
void Boss6_Knubbshot_Init(GameObject& o) { SetUpKnubbschuss(o, 2); }

void Knubbschuss_Update(GameObject& o)
{
    KnubbschussWork& w = WorkB<KnubbschussWork>(o);
    const KnubbshotTweakVars& g = KnubbshotGroup(w.group);
    GrowZoom(o, g.zoom_speed);
    int32_t px = 0, py = 0;
    SoakPull(o, g.soak_force, px, py);
    const int32_t dx = w.vx + px, dy = w.vy + py;
    o.x += dx;
    o.y += dy;
    const int64_t sq = int64_t(dx) * dx + int64_t(dy) * dy;
    // The length of this step, pull included, adds to the path flown. The sum is capped before it
    // is stored, since a wrapped 16-bit value would make obstacles harmless again.
    const int32_t travelled = w.travelled + IntSqrt(sq > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(sq));
    w.travelled = static_cast<uint16_t>(travelled > 32768 ? 32768 : travelled);
    if (!IsOnScreen(o)) {
        RemoveObject(o);
        return;
    }
    // p2 is a free distance in pixels: with p2 = 20, obstacles count once 10240 units are flown.
    // The cap of 32768 equals 64 pixels, so with p2 above 64 obstacles do not end the shot.
    if (HitsObstacle(o) && w.travelled / 512 >= o.p2) {
        RemoveObject(o);
        return;
    }
    CheckSoakForce(g.soak_force);
    if (!Ship.pullActive && HitPlayerOnContactScaled(o, o.Zoom())) {
        RemoveObject(o);
        return;
    }
    AnimateThirty(o, w.animAccumulator, g.anim_speed);
    FinishBulletStep(o);
}

void InstallEnemyBullets(GameModules&)
{
    RegisterTypeHandlers(ObjType::Bullet, Bullet_Init, Bullet_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::WalkerBullet, WalkerBullet_Init, WalkerBullet_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::WalkerBullet3, WalkerBullet_Init, WalkerBullet_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::Boss3_Knubbschuss, Boss3_Knubbschuss_Init, Knubbschuss_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::Boss4_Knubbschuss, Boss4_Knubbschuss_Init, Knubbschuss_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::Boss6_Knubbshot, Boss6_Knubbshot_Init, Knubbschuss_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::Knubbelshot_Big, Knubbelshot_Big_Init, Knubbelshot_Big_Update, nullptr,
                         Knubbelshot_Big_Soak);
    RegisterTypeHandlers(ObjType::Knubbelshot_Small, Knubbelshot_Piece_Init, Knubbelshot_Piece_Update, nullptr,
                         nullptr);
    RegisterTypeHandlers(ObjType::Knubbelshot_Tiny, Knubbelshot_Piece_Init, Knubbelshot_Piece_Update, nullptr,
                         nullptr);
    // This update is assigned to a running object and stands in no type's handlers, so it is
    // registered by itself.
    ZARN_REGISTER_CALLBACK(Knubbelshot_Big_UpdateVanish);
    RegisterBulletTweaks();
}
