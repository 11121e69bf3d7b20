// Level 1's ground walkers, the indestructible wall turret (Blaster) with
// its wall-passing shot, and its drifting lumps (the lumps return in level 6
// with their own group).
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
#include "level/colmap.h"
#include "lists/object_lists.h"
#include "math/angles.h"
#include "math/random.h"
#include "objects/player_records.h"
#include "sound/sfx.h"
#include "objects/callback_ids.h"
#include "objects/object_types.h"
#include "objects/work_area.h"

namespace {

// Positions are held in 1/512 px, so half a width in that unit is width * 256 and the shift by 9
// comes last. An object at x = 5120 with a width of 40 has its centre at (5120 + 10240) >> 9 = 30
// px.
int32_t CentreX(const Drawable& r) { return (r.x + r.width * 256) >> 9; }
int32_t CentreY(const Drawable& r) { return (r.y + r.height * 256) >> 9; }
int32_t ScreenXOf(const Drawable& r) { return (r.x - ActiveLevel.scrollXFine) >> 9; }
int32_t ScreenYOf(const Drawable& r) { return (r.y - ActiveLevel.cameraYFine) >> 9; }

} // namespace

// ---- Walker --------------------------------------------------------------------------------

void Walker_Init(GameObject& o)
{
    // p1 selects the half of the 60 animation frames the walker stays in: 0 to 29, or 30 to 59.
    // The update wraps inside that half, and the drawing and the bullet's spawn offset tell the
    // direction from it or from p1, so the two have to agree.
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

// Keeps walkers standing close together from shooting right after one another. The shooter raises
// a neighbour's countdown to the lock time and never shortens it: with a lock of 80, a count of 12
// becomes 80 and a count of 90 stays. Either neighbour may be null, and a found one is read as a
// WalkerWork.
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

// Runs one step in a fixed order: death braking, ground movement, animation, shooting, the
// left-edge check, then flash and contact. A dying walker still moves, animates and hurts on
// contact, but its shot countdown stands still.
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
    // On a true result a live walker goes over to row 0 of both tables. p2 is cleared together
    // with the speed because the animation speed below is looked up with it. A dying walker gets 0
    // instead, since x_speed[0] would undo its braking.
    if (WalkOnGround(o, w.xSpeed, t.fall_accel, t.max_y_speed)) {
        if (dying) {
            w.xSpeed = 0;
        } else {
            w.xSpeed = static_cast<uint16_t>(t.x_speed[0]);
            o.p2 = 0;
        }
    }
    w.animAccumulator = static_cast<uint16_t>(w.animAccumulator + TableRow(t.anim_speed, o.p2));
    // 512 units make one frame and the rest is carried over. At a speed of 768 the walker advances
    // one frame in the first step (256 left) and two in the next (1024, nothing left).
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
    // The countdown restarts even when the walker is outside the front margin, so a shot that
    // falls due there is dropped, not saved up. The neighbours are locked only after a shot that
    // was really fired.
    if (!dying && --w.shootCountdown == 0) {
        w.shootCountdown = static_cast<uint8_t>(t.shoot_period);
        if (InFrontMargin(o)) {
            const int type = o.type == ObjType::Walker ? ObjType::WalkerBullet : ObjType::WalkerBullet3;
            SpawnAimedBullet(o, 58, o.p1 == 0 ? 16 : 86, type);
            Walker_LockNeighbours(o);
        }
    }
    // A walker may be placed left of the view and walk in from there. It therefore counts as gone
    // only after its right edge has once been past scrollX; without the entered flag such a walker
    // would be removed in its first step.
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
    // The direction is read off the frame half, not p1. Offset 0 gives the images 60 and 90,
    // offset 30 gives 120 and 150, so the four image rows of 30 do not overlap. A colourA of 0
    // draws nothing.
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

// A template argument has to be a function fixed at compile time, while blitFrame is reached
// through the Output object. This wrapper bridges the two.
void BlitThroughOutput(int frame, int32_t x, int32_t y, uint32_t a, uint32_t b) { Output.blitFrame(frame, x, y, a, b); }

} // namespace

void Walker_DrawA(Drawable& r) { DrawWalkerPieces<BlitThroughOutput>(static_cast<GameObject&>(r)); }
void Walker_DrawB(Drawable& r) { DrawWalkerPieces<DrawFrameCore>(static_cast<GameObject&>(r)); }

// ---- Blaster ----------------------------------------------------------------------------------

namespace {

// The barrel holds an angle times 32, with 512 angles to the circle. The limits are thus the
// angles 164 and 348, lying 92 to either side of the rest position 256 (0x2000).
constexpr uint16_t kBarrelMin = 0x1480;
constexpr uint16_t kBarrelMax = 0x2B80;
constexpr int kFirstBarrelFrame = 4;
constexpr int kLastBarrelFrame = 34;

// The ceiling turret's pivot is the floor turret's mirrored: row 101 counted from the bottom is
// height - 1 - 101, hence height - 102.
int32_t BlasterPivotY(const GameObject& o) { return (o.y >> 9) + (o.p1 == 0 ? 101 : o.height - 102); }

} // namespace

// The tiles of the data set's "blaster" bank: the housing's eight pieces in
// the first two rows (the first column empty), then one barrel piece per
// lower row and frame.
uint16_t BlasterTile(int f, int row, int column)
{
    // Anything outside the 31 barrel frames, four rows and five columns yields kNoBlasterTile,
    // which the drawing skips. Inside, the housing takes tiles 0 to 7 and the barrel two per
    // frame: 8 and 9 for frame 4, up to 68 and 69 for frame 34.
    if (f < kFirstBarrelFrame || f > kLastBarrelFrame || row < 0 || row > 3 || column < 0 || column > 4) {
        return kNoBlasterTile;
    }
    if (row < 2) {
        return column == 0 ? kNoBlasterTile : static_cast<uint16_t>(row * 4 + column - 1);
    }
    return column == 0 ? static_cast<uint16_t>(8 + 2 * (f - kFirstBarrelFrame) + row - 2) : kNoBlasterTile;
}

// Spreads the angles 164 to 348 over the frames 34 down to 4, about 6.2 angles a frame; the 92
// rounds to the nearest. Angle 256 gives (92 * 30 + 92) / 185 = 15 and so frame 19. The
// subtraction is unsigned, so the barrel must not lie below kBarrelMin.
uint8_t BlasterFrameOfBarrel(uint16_t barrel)
{
    const uint32_t step = barrel >> 5;
    return static_cast<uint8_t>(34 - ((step - 164) * 30 + 92) / 185);
}

// Goes back from a frame to an angle, near the middle of the range that frame stands for. Frame 19
// gives 2790 / 30 + 164 = 257, so a round trip from 256 may be off by a little.
int32_t BlasterDirectionOfFrame(int f) { return (5565 - (f - 4) * 185) / 30 + 164; }

void Blaster_Init(GameObject& o)
{
    const BlasterTweakVars& t = BlasterTweak;
    BlasterWork& w = WorkB<BlasterWork>(o);
    w = BlasterWork{};
    w.barrel = 0x2000;
    o.drawA = Blaster_DrawA;
    o.drawB = Blaster_DrawB;
    // A turret in the upper 240 px starts two steps ahead, so a ceiling and a floor turret created
    // together do not come due in the same step.
    w.shootCountdown = static_cast<uint8_t>(t.shoot_period - ((o.y >> 9) < 240 ? 2 : 0));
    o.depthLayer = 6;
    AddToLookupListA(o);
    // The terrain stamp is made with frame p1, so the offset is set for that one call and replaced
    // by the barrel's frame right after. Swapping these lines would stamp the shape of a barrel
    // frame.
    o.frameOffset = o.p1;
    ColMapSetObject(o); // terrain until the map is restored
    o.frameOffset = BlasterFrameOfBarrel(w.barrel);
    o.hittable = 0;
}

// Turns the barrel towards the ship and fires once the countdown is at 0 and the aim is close
// enough. The barrel is kept as if the turret stood on the floor; for a ceiling turret the aim is
// mirrored on the way in and the shot's direction on the way out.
void Blaster_Update(GameObject& o)
{
    const BlasterTweakVars& t = BlasterTweak;
    BlasterWork& w = WorkB<BlasterWork>(o);
    const int32_t px = (o.x >> 9) + 104, py = BlasterPivotY(o);
    int32_t aim = GetAngle(px, py, (Ship.x + Ship.width * 256) >> 9, (Ship.y + Ship.height * 256) >> 9) & kAngleMask;
    const int32_t shipX = Ship.x >> 9;
    // The two limits differ on purpose of stability: the flag is set at the turret's right edge
    // and cleared left of its centre. For a turret at 1000 px, 200 wide, a ship at 1199 sets it,
    // one at 1099 clears it, and between them the last state holds.
    if (shipX >= (o.x >> 9) + o.width - 1) {
        w.shipBehind = 1;
    } else if (shipX < (o.x + o.width * 256) >> 9) {
        w.shipBehind = 0;
    }
    if (w.shipBehind) {
        // Holding the count at 5 or more keeps it from reaching 0 while the ship is behind, so the
        // turret swings to rest without firing and needs a few steps before it can shoot again.
        w.shootCountdown = std::max<uint8_t>(w.shootCountdown, 5);
        aim = 256; // the rest position
    }
    if (o.p1 != 0) {
        aim = (512 - aim) & kAngleMask;
    }
    // After a shot the barrel stands still until the lock has run out. A difference below 2 angles
    // is left alone, otherwise the barrel would swing back and forth around its aim. The new value
    // is limited as a signed number before it is narrowed to 16 bits.
    if (w.rotationLock != 0) {
        --w.rotationLock;
    } else if (GetAngleDistance(aim, w.barrel >> 5) >= 2) {
        if (IsAngleAfter(aim, w.barrel >> 5)) {
            w.barrel = static_cast<uint16_t>(std::min<int32_t>(w.barrel + t.rotate_speed, kBarrelMax));
        } else {
            w.barrel = static_cast<uint16_t>(std::max<int32_t>(w.barrel - t.rotate_speed, kBarrelMin));
        }
    }
    o.frameOffset = BlasterFrameOfBarrel(w.barrel);
    if (w.shootCountdown != 0) {
        --w.shootCountdown;
    } else if (GetAngleDistance(aim, w.barrel >> 5) < t.shoot_max_angle_diff) {
        w.shootCountdown = static_cast<uint8_t>(t.shoot_period);
        // The shot takes the direction of the drawn frame, not the exact barrel angle, so it
        // leaves along the barrel the player sees. Directions need nine bits and travel in two
        // bytes: 300 is sent as p1 = 44 and p2 = 1, which BlasterBullet_Init puts together again.
        int32_t d = BlasterDirectionOfFrame(o.frameOffset);
        if (o.p1 != 0) {
            d = (512 - d) & kAngleMask;
        }
        SpawnRecord r;
        r.type = ObjType::BlasterBullet;
        r.p1 = static_cast<uint8_t>(d & 255);
        r.p2 = static_cast<uint8_t>(d >> 8);
        r.flags = kSpawnCentreX | kSpawnCentreY;
        SpawnObject(&o, px, py, r);
        w.rotationLock = static_cast<uint8_t>(t.rotate_lock_after_shoot);
        Output.playSfx(SfxWasserblub, px, 255);
        // The others fire in the step this one fires next: the ones already
        // updated in this pass count from the same value, the ones still to
        // come one more (they count once more in this pass); one still to
        // come that is due now fires in this step itself.
        bool updated = true;
        for (GameObject* q = Objects.head; q; q = q->next) {
            if (q == &o) {
                updated = false;
                continue;
            }
            if (q->type != ObjType::Blaster) {
                continue;
            }
            uint8_t& c = WorkB<BlasterWork>(*q).shootCountdown;
            if (updated) {
                c = static_cast<uint8_t>(t.shoot_period);
            } else if (c != 0) {
                // With a period of 80 a later turret gets 81 and counts down to 80 before this
                // pass ends. The sum has to fit a byte, so the period may be 254 at most; 255
                // would wrap to 0.
                c = static_cast<uint8_t>(t.shoot_period + 1);
            }
        }
    }
    if (IsOffLeftEdge(o)) {
        RemoveObject(o);
    }
}

namespace {

// The side piece has a draw function of its own because it is not flipped: the ceiling turret has
// a separate image for it, first + 3 instead of first + 2. Just the tile grid goes through the
// flipping function.
template <void (*Draw)(int, int32_t, int32_t, uint32_t, uint32_t),
          void (*DrawSide)(int, int32_t, int32_t, uint32_t, uint32_t)>
void DrawBlaster(const GameObject& o)
{
    const int first = o.firstFrame;
    const int32_t x = ScreenXOf(o), y = ScreenYOf(o);
    const int f = o.frameOffset;
    auto grid = [&](bool flipped) {
        for (int row = 0; row < 4; ++row) {
            // Mirrored, row 0 sits lowest at y + 208 and row 3 at y + 52. This turns the order of
            // the rows; the image inside a tile is turned by Draw.
            const int32_t ry = flipped ? y + 208 - 52 * row : y + 52 * row;
            for (int column = 0; column < 5; ++column) {
                const uint16_t tile = BlasterTile(f, row, column);
                if (tile != kNoBlasterTile) {
                    Draw(first + 4 + tile, x + 25 * column, ry, o.colourA, o.colourB);
                }
            }
        }
    };
    if (o.p1 == 0) {
        grid(false);
        DrawSide(first + 2, x + 125, y, o.colourA, o.colourB);
    } else {
        DrawSide(first + 3, x + 125, y, o.colourA, o.colourB);
        grid(true); // the ceiling turret's grid mirrored top to bottom
    }
}

void BlitThrough(int frame, int32_t x, int32_t y, uint32_t a, uint32_t b) { Output.blitFrame(frame, x, y, a, b); }

} // namespace

void Blaster_DrawA(Drawable& r)
{
    const GameObject& o = static_cast<GameObject&>(r);
    if (o.p1 == 0) {
        DrawBlaster<BlitThrough, BlitThrough>(o);
    } else {
        DrawBlaster<DrawFrameFlipped, BlitThrough>(o);
    }
}

void Blaster_DrawB(Drawable& r)
{
    const GameObject& o = static_cast<GameObject&>(r);
    if (o.p1 == 0) {
        DrawBlaster<DrawFrameCore, DrawFrameCore>(o);
    } else {
        DrawBlaster<DrawFrameFlippedCore, DrawFrameCore>(o);
    }
}

// ---- BlasterBullet ------------------------------------------------------------------------------

void BlasterBullet_Init(GameObject& o)
{
    const BlasterTweakVars& t = BlasterTweak;
    BlasterBulletWork& w = WorkB<BlasterBulletWork>(o);
    w = BlasterBulletWork{};
    w.direction = static_cast<uint16_t>((o.p1 + 256 * o.p2) & kAngleMask);
    // It leaves the barrel's mouth, abschuss_radius px from the pivot.
    o.x += Cosine(w.direction) * t.abschuss_radius;
    // The sine is subtracted because y grows downwards while angles turn upwards. Sine and cosine
    // are scaled by 512, so their product with a radius in px is already in position units.
    o.y -= Sine(w.direction) * t.abschuss_radius;
    o.box = CollisionBox{24, 24, static_cast<int16_t>(o.width - 48), static_cast<int16_t>(o.height - 48)};
    o.depthLayer = 5;
    InitSoakBullet(o, SoakBulletLook{t.bullet_soak_add, static_cast<uint32_t>(t.bullet_soak_score), t.bullet_soak_len,
                                     static_cast<uint16_t>(t.bullet_zoom_start)});
}

// The velocity is worked out anew from the fixed direction in each step and the ship's pull is
// added on top. The pull shifts the shot but does not bend its course: once it ends, the shot
// flies on in its old direction.
void BlasterBullet_Update(GameObject& o)
{
    const BlasterTweakVars& t = BlasterTweak;
    BlasterBulletWork& w = WorkB<BlasterBulletWork>(o);
    if (!IsOnScreen(o)) {
        RemoveObject(o);
        return;
    }
    GrowZoom(o, t.bullet_zoom_speed);
    int32_t pullX = 0, pullY = 0;
    SoakPull(o, t.bullet_soak_force, pullX, pullY);
    const Velocity v = VelocityFromAngle(w.direction, t.bullet_speed);
    // For its first 24 steps it leaves the turret's wall freely.
    if (w.age >= 24 && !t.bullet_go_through_walls) {
        // From here on, touching terrain ends the shot. With bullet_go_through_walls set, the map
        // is not asked at all.
        if (MoveAgainstMap(o, v.dx + pullX, v.dy + pullY) != 0) {
            RemoveObject(o);
            return;
        }
    } else {
        o.x += v.dx + pullX;
        o.y += v.dy + pullY;
    }
    w.animAccumulator = static_cast<uint16_t>(w.animAccumulator + t.bullet_anim_speed);
    while (w.animAccumulator >= 512) {
        w.animAccumulator = static_cast<uint16_t>(w.animAccumulator - 512);
        o.frameOffset = static_cast<uint8_t>(o.frameOffset + 1 >= 16 ? 0 : o.frameOffset + 1);
    }
    // The age stops at 24, so it cannot wrap around and hand the shot a second free passage
    // through walls.
    if (w.age < 24) {
        ++w.age;
    }
    CheckSoakForce(t.bullet_soak_force);
    // While the ship's pull is active the shot can be drawn in, so touching the ship does no harm
    // then.
    if (!Ship.pullActive) {
        HitPlayerOnContact(o);
    }
    FinishBulletStep(o);
}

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
    // Energy and score go by size, the two speeds by the placement's p1, so lumps of one size can
    // differ in pace.
    SetEnergyAndScore(o, t.energy[w.size], static_cast<uint32_t>(t.score[w.size]));
    w.animSpeed = static_cast<uint16_t>(TableRow(t.anim_speed, o.p1));
    w.moveSpeed = static_cast<uint16_t>(TableRow(t.move_speed, o.p1));
    const int16_t W = static_cast<int16_t>(o.width), H = static_cast<int16_t>(o.height);
    switch (w.size) {
    // The box is left, top, width, height. Sizes 0 and 1 are inset on the left but reach the right
    // edge of the image (16 + W - 16 = W), while the last size is inset on both sides.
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

// Drifts left until it meets terrain or another hittable object, then bursts. Setting the death
// counter to 1 starts the burst, which is carried out at the top of the next update. Size 1 goes
// on drifting and turning until its counter reaches 7; the others are removed at once.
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
    // The move is made by the call itself, so it has to stand first in the condition for a dying
    // lump to keep drifting. The counter test after it keeps a lump pressed against a wall from
    // starting its burst again in each step.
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
    // The offset is put back before anything else uses it; left at 30 or more, the next animation
    // step would jump to frame 0.
    o.frameOffset = static_cast<uint8_t>(o.frameOffset - 30);
    // While a boss is present, touching others does not burst a lump; terrain still does.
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
    RegisterTypeHandlers(ObjType::Blaster, Blaster_Init, Blaster_Update, IgnoreHit, nullptr);
    RegisterTypeHandlers(ObjType::BlasterBullet, BlasterBullet_Init, BlasterBullet_Update, nullptr, nullptr);
    // Six types share one pair of handlers; Lump_Init tells the sizes apart by type and the tuning
    // group by level.
    for (int type :
         {ObjType::Lump1, ObjType::Lump2, ObjType::Lump3, ObjType::Lump1_L6, ObjType::Lump2_L6, ObjType::Lump3_L6}) {
        RegisterTypeHandlers(type, Lump_Init, Lump_Update, nullptr, nullptr);
    }
    ZARN_REGISTER_CALLBACK(Walker_DrawA);
    ZARN_REGISTER_CALLBACK(Walker_DrawB);
    ZARN_REGISTER_CALLBACK(Blaster_DrawA);
    ZARN_REGISTER_CALLBACK(Blaster_DrawB);
    RegisterGroundEnemyTweaks();
}
