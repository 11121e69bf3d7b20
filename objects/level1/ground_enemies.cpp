// Level 1's ground walkers and its drifting lumps (the lumps return in
// level 6 with their own group).
#include <algorithm>

#include "collision/collision.h"
#include "draw/sprite_draw.h"
#include "kit/effects_calls.h"
#include "kit/enemy_pattern.h"
#include "kit/kit_output.h"
#include "kit/shared_behaviours.h"
#include "kit/table_row.h"
#include "level/level.h"
#include "level1/ground_enemies_tweak.h"
#include "level1/level1.h"
#include "levelrun/level_state.h"
#include "math/random.h"
#include "objects/callback_ids.h"
#include "objects/object_types.h"
#include "objects/work_area.h"

namespace {

int32_t CentreX(const Drawable& r) { return (r.x + r.width * 256) >> 9; }
int32_t CentreY(const Drawable& r) { return (r.y + r.height * 256) >> 9; }
int32_t ScreenXOf(const Drawable& r) { return (r.x - ActiveLevel.scrollXFine) >> 9; }
int32_t ScreenYOf(const Drawable& r) { return (r.y - ActiveLevel.cameraYFine) >> 9; }

} // namespace

// ---- Walker --------------------------------------------------------------------------------

void Walker_Init(GameObject& o)
{
    const WalkerOwnTweakVars& t = WalkerOwnTweak;
    WalkerWork& w = WorkB<WalkerWork>(o);
    w = WalkerWork{};
    SetEnergyAndScore(o, t.energy, static_cast<uint32_t>(t.score));
    o.frameOffset = o.p1 != 0 ? 30 : 0;
    o.box = CollisionBox{28, 1, 40, static_cast<int16_t>(o.height - 5)};
    w.shootCountdown = static_cast<uint8_t>(t.shoot_period);
    // p2 picks the entry speed; a placement beyond the two takes the second.
    w.xSpeed = static_cast<uint16_t>(TableRow(t.x_speed, o.p2));
    o.drawA = Walker_DrawA;
    o.drawB = Walker_DrawB;
}

void Walker_LockNeighbours(GameObject& o)
{
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    FindRowNeighbours(o, left, right, WalkerOwnTweak.neighbors_max_x_dist);
    for (GameObject* n : {left, right}) {
        if (n) {
            uint8_t& c = WorkB<WalkerWork>(*n).shootCountdown;
            c = static_cast<uint8_t>(std::max<int32_t>(c, WalkerOwnTweak.neighbors_shoot_lock_time));
        }
    }
}

void Walker_Update(GameObject& o)
{
    const WalkerOwnTweakVars& t = WalkerOwnTweak;
    WalkerWork& w = WorkB<WalkerWork>(o);
    const bool dying = o.DeathCounter() != 0;
    if (dying) {
        // It burns on while it walks, slowing down.
        w.xSpeed = static_cast<uint16_t>(std::max<int32_t>(w.xSpeed - t.explode_x_brake, 0));
        if (StandardDeathStep(o, t.explode_period)) {
            RemoveObject(o);
            return;
        }
    }
    if (WalkOnGround(o, w.xSpeed, t.fall_accel, t.max_y_speed)) {
        if (dying) {
            w.xSpeed = 0;
        } else {
            w.xSpeed = static_cast<uint16_t>(t.x_speed[0]);
            o.p2 = 0;
        }
    }
    w.animAccumulator = static_cast<uint16_t>(w.animAccumulator + TableRow(t.anim_speed, o.p2));
    while (w.animAccumulator >= 512) {
        w.animAccumulator = static_cast<uint16_t>(w.animAccumulator - 512);
        int f = o.frameOffset + 1;
        if (f == 30) {
            f = 0;
        } else if (f == 60) {
            f = 30;
        }
        o.frameOffset = static_cast<uint8_t>(f);
    }
    if (!dying && --w.shootCountdown == 0) {
        w.shootCountdown = static_cast<uint8_t>(t.shoot_period);
        if (InFrontMargin(o)) {
            const int type = o.type == ObjType::Walker ? ObjType::WalkerBullet : ObjType::WalkerBullet3;
            SpawnAimedBullet(o, 58, o.p1 == 0 ? 16 : 86, type);
            Walker_LockNeighbours(o);
        }
    }
    const int32_t right = (o.x >> 9) + o.width - 1;
    if (right > ActiveLevel.scrollX) {
        w.entered = 1;
    } else if (w.entered && right < ActiveLevel.scrollX) {
        RemoveObject(o);
        return;
    }
    RedFlash(o);
    HitPlayerOnContact(o);
}

namespace {

// A walker is drawn as two pieces: walking left, frames 60 + f (at its
// position) and 90 + f (39 px right); walking right, 90 + f (59 px right)
// and 120 + f (at its position).
template <void (*Draw)(int, int32_t, int32_t, uint32_t, uint32_t)>
void DrawWalkerPieces(const GameObject& o)
{
    if (o.colourA == 0) {
        return;
    }
    const int f = o.frameOffset;
    const int first = o.firstFrame;
    const int32_t x = ScreenXOf(o), y = ScreenYOf(o);
    if (f < 30) {
        Draw(first + 60 + f, x, y, o.colourA, o.colourB);
        Draw(first + 90 + f, x + 39, y, o.colourA, o.colourB);
    } else {
        Draw(first + 90 + f, x + 59, y, o.colourA, o.colourB);
        Draw(first + 120 + f, x, y, o.colourA, o.colourB);
    }
}

void BlitThroughOutput(int frame, int32_t x, int32_t y, uint32_t a, uint32_t b) { Output.blitFrame(frame, x, y, a, b); }

} // namespace

void Walker_DrawA(Drawable& r) { DrawWalkerPieces<BlitThroughOutput>(static_cast<GameObject&>(r)); }
void Walker_DrawB(Drawable& r) { DrawWalkerPieces<DrawFrameCore>(static_cast<GameObject&>(r)); }

// ---- Lumps ---------------------------------------------------------------------------------------

namespace {

const LumpsTweakVars& LumpGroup(const LumpWork& w) { return w.levelSix ? LumpsL6Tweak : LumpsTweak; }

constexpr int kLump2 = 1;

} // namespace

void Lump_Init(GameObject& o)
{
    LumpWork& w = WorkB<LumpWork>(o);
    w = LumpWork{};
    w.levelSix = LevelIndex == 5 ? 1 : 0;
    const LumpsTweakVars& t = LumpGroup(w);
    // The size comes from the type itself, so that a lump of either set is
    // one of the three in every level.
    w.size = static_cast<uint8_t>(o.type >= ObjType::Lump1_L6 ? o.type - ObjType::Lump1_L6 : o.type - ObjType::Lump1);
    SetEnergyAndScore(o, t.energy[w.size], static_cast<uint32_t>(t.score[w.size]));
    w.animSpeed = static_cast<uint16_t>(TableRow(t.anim_speed, o.p1));
    w.moveSpeed = static_cast<uint16_t>(TableRow(t.move_speed, o.p1));
    const int16_t W = static_cast<int16_t>(o.width), H = static_cast<int16_t>(o.height);
    switch (w.size) {
    case 0:
        o.box = CollisionBox{16, 15, static_cast<int16_t>(W - 16), static_cast<int16_t>(H - 30)};
        break;
    case 1:
        o.box = CollisionBox{19, 19, static_cast<int16_t>(W - 19), static_cast<int16_t>(H - 38)};
        break;
    default:
        o.box = CollisionBox{10, 14, static_cast<int16_t>(W - 20), static_cast<int16_t>(H - 28)};
        break;
    }
}

void Lump_Update(GameObject& o)
{
    LumpWork& w = WorkB<LumpWork>(o);
    if (o.DeathCounter() != 0) {
        if (o.DeathCounter() == 1) {
            BlastAtCentre(o);
            ObjectExploSfx(CentreX(o), 256);
            if (w.size != kLump2) {
                RemoveObject(o);
                return;
            }
        }
        if (o.DeathCounter() == 7) {
            // The middle size bursts twice more, a little apart.
            const int32_t r1 = static_cast<int32_t>(StepRandomB() % 11) - 5;
            const int32_t r2 = static_cast<int32_t>(StepRandomB() % 11) - 5;
            const int32_t cx = CentreX(o), cy = CentreY(o);
            ObjectBlast(cx - o.width / 4 - 38, cy - r1 - 38, o.depthLayer, 0);
            ObjectBlast(cx + o.width / 4 - 38, cy + r2 - 38, o.depthLayer, 0);
            RemoveObject(o);
            return;
        }
        ++o.DeathCounter();
    }
    w.animAccumulator = static_cast<uint16_t>(w.animAccumulator + w.animSpeed);
    while (w.animAccumulator >= 512) {
        w.animAccumulator = static_cast<uint16_t>(w.animAccumulator - 512);
        o.frameOffset = static_cast<uint8_t>(o.frameOffset + 1 >= 30 ? 0 : o.frameOffset + 1);
    }
    if (MoveAgainstMap(o, -w.moveSpeed, 0) != 0 && o.DeathCounter() == 0) {
        o.DeathCounter() = 1;
    }
    if (o.DeathCounter() != 0) {
        return;
    }
    if (IsOffLeftEdge(o)) {
        RemoveObject(o);
        return;
    }
    // The frames 30 on carry the boxes it touches others with.
    o.frameOffset = static_cast<uint8_t>(o.frameOffset + 30);
    const bool touches = TouchesHittableObject(o);
    o.frameOffset = static_cast<uint8_t>(o.frameOffset - 30);
    if (touches && !BossPresent) {
        o.DeathCounter() = 1;
        o.hittable = 0;
    }
    RedFlash(o);
    HitPlayerOnContact(o);
}

// ---- install --------------------------------------------------------------------------------------

void InstallGroundEnemies()
{
    RegisterTypeHandlers(ObjType::Walker, Walker_Init, Walker_Update, nullptr, nullptr);
    for (int type : {ObjType::Lump1, ObjType::Lump2, ObjType::Lump3, ObjType::Lump1_L6, ObjType::Lump2_L6,
                     ObjType::Lump3_L6}) {
        RegisterTypeHandlers(type, Lump_Init, Lump_Update, nullptr, nullptr);
    }
    ZARN_REGISTER_CALLBACK(Walker_DrawA);
    ZARN_REGISTER_CALLBACK(Walker_DrawB);
    RegisterGroundEnemyTweaks();
}
