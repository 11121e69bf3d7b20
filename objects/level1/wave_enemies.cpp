// Level 1's small enemies: the wave-flying Glada, the salvo-firing Boga and
// its rotating-quad bullet, the charging Cannon on ground, ceiling and walls,
// and the Flyer that leaves a tube and swings back into the screen. Glada,
// Boga and the Boga's bullet run again in level 6 with their own groups.
#include <algorithm>

#include "collision/collision.h"
#include "common/common_objects.h"
#include "draw/sprite_draw.h"
#include "kit/effects_calls.h"
#include "kit/enemy_pattern.h"
#include "kit/kit_output.h"
#include "kit/shared_behaviours.h"
#include "kit/table_row.h"
#include "level/level.h"
#include "level1/level1.h"
#include "level1/wave_enemies_tweak.h"
#include "levelrun/level_state.h"
#include "lists/object_lists.h"
#include "math/angles.h"
#include "objects/callback_ids.h"
#include "objects/object_types.h"
#include "objects/player_records.h"
#include "objects/work_area.h"

namespace {

// Positions are in 512ths of a pixel, so half the width is width * 256. An x of 5120 with a width
// of 29 gives 12544 >> 9 = 24.
int32_t CentreX(const Drawable& r) { return (r.x + r.width * 256) >> 9; }
int32_t CentreY(const Drawable& r) { return (r.y + r.height * 256) >> 9; }
// Subtracting before the shift lets the fractions of object and scroll position count together;
// shifting each one first could put the sprite a pixel off.
int32_t ScreenXOf(const Drawable& r) { return (r.x - ActiveLevel.scrollXFine) >> 9; }
int32_t ScreenYOf(const Drawable& r) { return (r.y - ActiveLevel.cameraYFine) >> 9; }

const GladaTweakVars& GladaGroup(const GladaWork& w) { return w.levelSix ? GladaL6Tweak : GladaTweak; }
const BogaTweakVars& BogaGroup(uint8_t levelSix) { return levelSix ? BogaL6Tweak : BogaTweak; }

} // namespace

// True when the object's last pixel column lies more than 70 pixels right of the scroll position.
// At scrollX 1000 an object 40 wide must have its left edge at 1032 or beyond. Glada and Cannon
// hold back their shots when this fails.
bool InFrontMargin(const GameObject& o) { return (o.x >> 9) + o.width - 1 > ActiveLevel.scrollX + 70; }

// ---- Glada ---------------------------------------------------------------------------------

void Glada_Init(GameObject& o)
{
    GladaWork& w = WorkB<GladaWork>(o);
    w = GladaWork{};
    w.levelSix = LevelIndex == 5 ? 1 : 0;
    const GladaTweakVars& t = GladaGroup(w);
    // An odd p1 starts the wave half a turn later: 8192 >> 5 is 256 of the 512 angle steps.
    w.phase = static_cast<uint16_t>((o.p1 & 1) * 8192);
    // The cast keeps the low byte, so a period belongs in 1..255; 256 would arrive here as 0.
    w.shootCountdown = static_cast<uint8_t>(t.shoot_period);
    // Bit value 2 of p3 selects the early score. Bit value 1 is separate and mutes the gun in
    // Glada_Update.
    SetEnergyAndScore(o, t.energy, static_cast<uint32_t>((o.p3 & 2) ? t.early_score : t.score));
    // Takes 11 pixels off the top and 11 off the bottom of the hit box.
    o.box.y = 11;
    o.box.h = static_cast<int16_t>(o.height - 22);
}

void Glada_Update(GameObject& o)
{
    if (o.DeathCounter() != 0) {
        ExplodeAndRemove(o);
        return;
    }
    GladaWork& w = WorkB<GladaWork>(o);
    const GladaTweakVars& t = GladaGroup(w);
    // The phase holds 32 units per angle step, so one wave is 16384 units, about 43 updates at an
    // angle_speed of 384. The 16-bit wrap falls after exactly four waves and causes no jump.
    const int32_t step = (w.phase >> 5) & kAngleMask;
    // p2 picks one of the ten wave heights; a placement beyond them takes the last.
    const int64_t ySpeed = TableRow(t.y_speed, o.p2);
    // Sine is scaled to 512, so the shift gives back the full y_speed at its peak. The minus sign
    // is there because screen y grows downwards.
    const int32_t dy = static_cast<int32_t>(-((Sine(step) * ySpeed) >> 9));
    // The result of the vertical move is dropped on purpose of the flow here: touching floor or
    // ceiling does not kill the Glada, while being blocked in its leftward flight does.
    MoveAgainstMap(o, 0, dy);
    if (MoveAgainstMap(o, -t.x_speed, 0) != 0) {
        ExplodeAndRemove(o);
        return;
    }
    w.phase = static_cast<uint16_t>(w.phase + t.angle_speed);
    if (IsOnScreen(o)) {
        // The countdown stands still off screen, and it is reloaded even when the shot itself is
        // held back, so the rhythm stays the same.
        if (--w.shootCountdown == 0) {
            w.shootCountdown = static_cast<uint8_t>(t.shoot_period);
            if ((o.p3 & 1) == 0 && InFrontMargin(o)) {
                SpawnAimedBullet(o, o.width / 2, o.height / 2, ObjType::Bullet);
            }
        }
        // Without this flag a Glada placed to the right of the screen would be removed before it
        // ever flew in.
        w.beenOnScreen = 1;
    } else if (w.beenOnScreen) {
        RemoveObject(o);
        return;
    }
    RedFlash(o);
    // Runs the frames down and up again with the wave: step 0 gives 29, step 128 gives 15, step
    // 256 gives 0 and step 384 gives 14. It uses the step from before the phase advanced, so the
    // picture matches this update's move.
    o.frameOffset = static_cast<uint8_t>(step < 256 ? 29 - ((step * 29) >> 8) : ((step - 256) * 29) >> 8);
    HitPlayerOnContact(o);
}

// ---- Boga ------------------------------------------------------------------------------------

void Boga_Init(GameObject& o)
{
    BogaWork& w = WorkB<BogaWork>(o);
    w = BogaWork{};
    w.levelSix = LevelIndex == 5 ? 1 : 0;
    const BogaTweakVars& t = BogaGroup(w.levelSix);
    SetEnergyAndScore(o, t.energy, static_cast<uint32_t>(t.score));
    // The box loses 12 pixels on the left and 14 each at top and bottom, but still reaches the
    // right edge of the sprite.
    o.box = CollisionBox{12, 14, static_cast<int16_t>(o.width - 12), static_cast<int16_t>(o.height - 28)};
    w.shootCountdown = static_cast<uint8_t>(t.shoot_period_start);
    // Boga_IsLeading searches this list, so a Boga that is not entered here would not hold back
    // those behind it.
    AddToLookupListB(o);
}

// Decides whether this Boga is the leftmost of its type on its pixel row, so that a file of them
// fires from the front. The test is strict: two at the same x do not block each other. Empty list
// entries are skipped.
bool Boga_IsLeading(const GameObject& o)
{
    for (uint32_t i = 0; i < LookupListB.count && i < uint32_t(kObjectListCapacity); ++i) {
        const GameObject* e = LookupListB.entries[i];
        if (e && e != &o && e->type == o.type && (e->y >> 9) == (o.y >> 9) && (e->x >> 9) < (o.x >> 9)) {
            return false;
        }
    }
    return true;
}

void Boga_Fire(GameObject& o)
{
    const BogaWork& w = WorkB<BogaWork>(o);
    SpawnRecord r;
    r.type = static_cast<uint8_t>(o.type == ObjType::Boga ? ObjType::Boga_Schuss : ObjType::Boga_Schuss_L6);
    // The aim runs to 511 and p1 is a byte, so it is halved here and doubled again by the bullet.
    // An odd aim loses one step: 257 travels as 128 and comes out as 256.
    r.p1 = static_cast<uint8_t>(w.lastAim >> 1);
    r.flags = kSpawnCentreX | kSpawnCentreY;
    SpawnObject(Objects.tail, (o.x >> 9) - 1, CentreY(o), r);
}

void Boga_Update(GameObject& o)
{
    if (o.DeathCounter() != 0) {
        ExplodeAndRemove(o);
        return;
    }
    BogaWork& w = WorkB<BogaWork>(o);
    const BogaTweakVars& t = BogaGroup(w.levelSix);
    if (MoveAgainstMap(o, -t.x_speed, 0) != 0) {
        ExplodeAndRemove(o);
        return;
    }
    HitPlayerOnContact(o);
    if (IsOffLeftEdge(o)) {
        RemoveObject(o);
        return;
    }
    w.animAccumulator = static_cast<uint16_t>(w.animAccumulator + t.anim_speed);
    // 512 units make one frame. The loop lets an anim_speed above 512 advance several frames in
    // one update and carries the remainder over; the frame wraps after 29.
    while (w.animAccumulator >= 512) {
        w.animAccumulator = static_cast<uint16_t>(w.animAccumulator - 512);
        o.frameOffset = static_cast<uint8_t>(o.frameOffset + 1 >= 30 ? 0 : o.frameOffset + 1);
    }
    // The salvo's later shots leave from where the first one left, along its angle.
    if (w.salvoCountdown != 0 && --w.salvoCountdown == 0) {
        // The distance flown since the first shot. With a sub period of 24 and an x_speed of 512,
        // the second shot is set back 24 pixels and the third 48. The Boga is put back right after
        // firing.
        const int32_t back = w.salvoIndex * t.shoot_sub_period * t.x_speed;
        o.x += back;
        Boga_Fire(o);
        o.x -= back;
        ++w.salvoIndex;
        // Index 1 and 2 are the second and third shot; reaching 3 leaves the countdown at 0 and
        // ends the salvo.
        if (w.salvoIndex != 3) {
            w.salvoCountdown = static_cast<uint8_t>(t.shoot_sub_period);
        }
    }
    if (IsOnScreen(o) && --w.shootCountdown == 0) {
        w.shootCountdown = static_cast<uint8_t>(t.shoot_period);
        const int32_t aim = GetAngle((o.x >> 9) - 1, CentreY(o), CentreX(Ship), CentreY(Ship)) & kAngleMask;
        // The later shots of a salvo reuse this angle. It is rewritten at each reload, even when
        // no salvo starts, so shoot_period has to be at least twice shoot_sub_period for the three
        // shots to stay in line.
        w.lastAim = static_cast<uint16_t>(aim);
        // The limits are tuned in 256 steps per turn and doubled to match the aim. Limits of 96
        // and 160 become 192 and 320, a quarter turn centred on 256, which is straight left.
        const bool inWindow =
            IsAngleAtOrAfter(aim, 2 * t.shoot_min_angle) && IsAngleAtOrAfter(2 * t.shoot_max_angle, aim);
        // How far the Boga flies during the whole salvo, 48 pixels for a sub period of 24 at speed
        // 512. Taking it off the right edge below means the salvo starts only if the last shot
        // would still clear the 70 pixel margin.
        const int32_t salvoReach = (2 * t.shoot_sub_period * t.x_speed) >> 9;
        if (inWindow && Boga_IsLeading(o) && (o.x >> 9) + o.width - 2 - salvoReach > ActiveLevel.scrollX + 70) {
            Boga_Fire(o);
            w.salvoCountdown = static_cast<uint8_t>(t.shoot_sub_period);
            w.salvoIndex = 1;
        }
    }
    RedFlash(o);
}

// ---- Boga-Schuss ----------------------------------------------------------------------------

void Boga_Schuss_Init(GameObject& o)
{
    BogaSchussWork& w = WorkB<BogaSchussWork>(o);
    w = BogaSchussWork{};
    w.levelSix = LevelIndex == 5 ? 1 : 0;
    const BogaTweakVars& t = BogaGroup(w.levelSix);
    // p1 carries half the angle. It is also read by the trail drawing, so it has to keep its value
    // for the bullet's whole life.
    const Velocity v = VelocityFromAngle(2 * o.p1, t.bullet_speed);
    w.dx = static_cast<int16_t>(v.dx);
    w.dy = static_cast<int16_t>(v.dy);
    o.box = CollisionBox{14, 14, 11, 11};
    o.drawA = Boga_Schuss_DrawA;
    o.drawB = DrawNothing;
    SetEnergyAndScore(o, t.bullet_soak_add, static_cast<uint32_t>(t.bullet_soak_score));
    StartTrail(o, t.bullet_soak_len);
    ApplySoakLook(o);
}

void Boga_Schuss_Update(GameObject& o)
{
    BogaSchussWork& w = WorkB<BogaSchussWork>(o);
    const BogaTweakVars& t = BogaGroup(w.levelSix);
    int32_t px = 0, py = 0;
    SoakPull(o, t.bullet_soak_force, px, py);
    // The pull is added to this move without being written into dx and dy, so the bullet goes back
    // to its launch velocity once the pull stops.
    if (MoveAgainstMap(o, w.dx + px, w.dy + py) != 0 || !IsOnScreen(o) || HitsObstacle(o)) {
        RemoveObject(o);
        return;
    }
    CheckSoakForce(t.bullet_soak_force);
    // While the ship's pull is active, touching the bullet does not count as a hit here.
    if (!Ship.pullActive) {
        HitPlayerOnContact(o);
    }
    FinishBulletStep(o);
}

// Draws one image of the bullet turned to its launch angle, by rotating the half length 14 and
// half width 13 of the source picture around a centre 19 pixels in from the object's corner.
void Boga_Schuss_DrawTrail(const GameObject& o, int32_t x, int32_t y, uint32_t colour)
{
    const bool levelSix = o.type == ObjType::Boga_Schuss_L6;
    const QVD_ShortRect src{static_cast<int16_t>(levelSix ? 0 : 798), static_cast<int16_t>(levelSix ? 0 : 229), 29, 27};
    const int32_t a = 2 * o.p1;
    const int32_t c = Cosine(a), s = Sine(a);
    // Along the flight: (cos, -sin); across it: (sin, cos) (screen y grows down).
    const int32_t ux = (14 * c) >> 9, uy = -((14 * s) >> 9);
    const int32_t vx = (13 * s) >> 9, vy = (13 * c) >> 9;
    const int32_t cx = x + 19, cy = y + 19;
    // Corner order is back and front of one side, then back and front of the other. At angle 0
    // this is the upright picture, beginning with its top left corner at (cx - 14, cy - 13).
    const int32_t corners[8] = {cx - ux - vx, cy - uy - vy, cx + ux - vx, cy + uy - vy,
                                cx - ux + vx, cy - uy + vy, cx + ux + vx, cy + uy + vy};
    Output.drawBankQuad(src, corners, colour, 0);
}

void Boga_Schuss_DrawA(Drawable& r)
{
    const GameObject& o = static_cast<GameObject&>(r);
    const Trail t = LoadTrail(o);
    const int n = std::min<int>(t.length, 5);
    for (int k = 0; k < n; ++k) {
        // The trail is a ring of 16 positions, drawn from the oldest to the newest. With index 7
        // and three images the slots are 3, 4 and 5; with index 1 the mask turns -3, -2 and -1
        // into 13, 14 and 15.
        const int p = (t.index - n - 1 + k) & 15;
        const uint8_t alpha = TrailAlpha(t, k);
        if (alpha != 0) {
            Boga_Schuss_DrawTrail(o, t.x[p] - ActiveLevel.scrollX, t.y[p] - ActiveLevel.cameraY,
                                  (uint32_t(alpha) << 24) | (o.colourA & 0xFFFFFFu));
        }
        Output.setZ(Output.getZ() + 1); // as the kit's trails: one depth step per afterimage
    }
    // The bullet itself comes last, after the depth has been raised once per afterimage, including
    // those skipped for zero alpha.
    Boga_Schuss_DrawTrail(o, ScreenXOf(o), ScreenYOf(o), o.colourA);
}

// ---- Cannon ------------------------------------------------------------------------------------

namespace {

// One mounting of the cannon: the range of angles in which it charges, in 512 steps per turn, and
// the muzzle's pixel offset from the object's corner.
struct CannonRow {
    int32_t windowStart;
    int32_t windowEnd;
    int32_t muzzleX;
    int32_t muzzleY;
};
// Ceiling (fires down), ground (fires up), wall (fires left).
constexpr CannonRow kCannonRows[] = {
    {271, 497, 29, 40},
    {15, 241, 29, 9},
    {143, 369, 9, 29},
};
// The frame strip holds 15 charge frames for each of the three mountings, one block after another.
constexpr int kCannonFramesPerMounting = 15;

} // namespace

void Cannon_Init(GameObject& o)
{
    WorkB<CannonWork>(o) = CannonWork{};
    SetEnergyAndScore(o, CannonTweak.energy, static_cast<uint32_t>(CannonTweak.score));
    o.frameOffset = static_cast<uint8_t>(ClampRow(o.p1, 3) * kCannonFramesPerMounting);
    o.depthLayer = 3;
    // Firing looks up the neighbours to lock in this list.
    AddToLookupListA(o);
    o.drawA = Cannon_DrawA;
    o.drawB = Cannon_DrawB;
}

// Charges while the ship is inside the mounting's window, fires when fully charged and not locked,
// and then locks the nearest cannons beside it so that a row does not fire at once.
void Cannon_Update(GameObject& o)
{
    // A placement beyond the three mountings takes the wall row.
    const int mounting = ClampRow(o.p1, 3);
    const CannonRow& row = kCannonRows[mounting];
    const int32_t aim = GetAngle((o.x >> 9) + row.muzzleX, (o.y >> 9) + row.muzzleY, CentreX(Ship), CentreY(Ship));
    if (o.DeathCounter() != 0) {
        ObjectExploSfx(CentreX(o), 256);
        SpawnLittleExploder(o, 20);
        RemoveObject(o);
        return;
    }
    CannonWork& w = WorkB<CannonWork>(o);
    if (w.lockCountdown != 0) {
        --w.lockCountdown;
    }
    // A plain comparison is enough because none of the three windows crosses angle 0. Each is
    // centred on the firing direction: 271 and 497 lie 113 steps either side of 384, straight
    // down.
    const bool inWindow = row.windowStart <= aim && aim <= row.windowEnd;
    // ChargeOrCool stands first in the condition so that it runs in each update; a locked cannon
    // goes on charging and merely cannot fire.
    if (ChargeOrCool(w.charge, w.fired, inWindow, CannonTweak.charge_speed, CannonTweak.cool_speed) &&
        w.lockCountdown == 0) {
        if (InFrontMargin(o)) {
            SpawnBullet(o, row.muzzleX, row.muzzleY, ObjType::Bullet, aim);
        }
        // Set even when the margin test withheld the bullet, so the cannon still goes through its
        // cycle and locks its neighbours.
        w.fired = 1;
        GameObject* left = nullptr;
        GameObject* right = nullptr;
        FindListedRowNeighbours(LookupListA, o, 100, left, right);
        for (GameObject* n : {left, right}) {
            if (n) {
                // This writes into the neighbour's work area as a CannonWork, so the lookup has to
                // deliver cannons. A side without a neighbour stays null and is skipped.
                WorkB<CannonWork>(*n).lockCountdown = static_cast<uint8_t>(CannonTweak.neighbors_lock_time);
            }
        }
    }
    // Spreads the charge over the 15 frames of the mounting: 0 shows the first, 256 the eighth and
    // 512 the last.
    o.frameOffset = static_cast<uint8_t>(mounting * kCannonFramesPerMounting + ((w.charge * 14) >> 9));
    if (IsOffLeftEdge(o)) {
        RemoveObject(o);
        return;
    }
    RedFlash(o);
    HitPlayerOnContact(o);
}

void Cannon_DrawA(Drawable& r)
{
    const GameObject& o = static_cast<GameObject&>(r);
    if (o.colourA == 0) {
        return;
    }
    const int frame = o.firstFrame + o.frameOffset;
    if (ClampRow(o.p1, 3) < 2) {
        Output.blitFrame(frame, ScreenXOf(o), ScreenYOf(o), o.colourA, o.colourB);
    } else {
        // The wall cannon shows the ceiling cannon's frames turned a quarter.
        DrawFrameTurned(frame - 2 * kCannonFramesPerMounting, ScreenXOf(o), ScreenYOf(o), 50, true, o.colourA,
                        o.colourB);
    }
}

void Cannon_DrawB(Drawable& r)
{
    const GameObject& o = static_cast<GameObject&>(r);
    if (o.colourA == 0) {
        return;
    }
    const int frame = o.firstFrame + o.frameOffset;
    if (ClampRow(o.p1, 3) < 2) {
        DrawFrameCore(frame, ScreenXOf(o), ScreenYOf(o), o.colourA, o.colourB);
    } else {
        DrawFrameTurnedCore(frame - 2 * kCannonFramesPerMounting, ScreenXOf(o), ScreenYOf(o), 50, true, o.colourA,
                            o.colourB);
    }
}

// ---- Flyer --------------------------------------------------------------------------------------

namespace {

// The test that ends a flyer's turn. Falls and Rises describe the heading's number passing the
// value for left or right, not the flight on the screen.
enum class FlyerEnd : uint8_t { FallsBelowLeft, RisesAboveLeft, RisesAboveRight, None };

struct FlyerVariant {
    // In 512 steps per turn: 128 is up, 256 left and 384 down.
    uint16_t startStep;
    // Sign applied to angle_speed. It has to lead towards the end value, otherwise the end test
    // fires at once or much too late.
    int8_t turnSense;
    FlyerEnd end;
};

constexpr FlyerVariant kFlyerTable[] = {
    {384, -1, FlyerEnd::FallsBelowLeft},  // 0
    {128, +1, FlyerEnd::RisesAboveLeft},  // 1
    {448, -1, FlyerEnd::FallsBelowLeft},  // 2
    {64, +1, FlyerEnd::RisesAboveLeft},   // 3
    {448, +1, FlyerEnd::RisesAboveRight}, // 4: comes from behind
    {128, +1, FlyerEnd::RisesAboveLeft},  // 5
    {384, -1, FlyerEnd::FallsBelowLeft},  // 6
    {128, +1, FlyerEnd::RisesAboveLeft},  // 7
    {384, -1, FlyerEnd::FallsBelowLeft},  // 8
};

// The row of the four flyer lists: the variant, or the last row beyond them.
int FlyerRow(const GameObject& o) { return ClampRow(o.p1, kFlyerVariants); }

// Stops the turn and snaps the heading to its exact end value. Headings have 32 units per angle
// step, so 0x2000 is straight left and 0x4000 a full turn, which is straight right. Starting at
// 12288 with -64 per update, the 64th turn lands on 0x2000 and the 65th passes it and is snapped
// back.
void FlyerEndTest(FlyerWork& w, FlyerEnd end)
{
    switch (end) {
    case FlyerEnd::FallsBelowLeft:
        if (w.heading < 0x2000) {
            w.heading = 0x2000;
            w.doneTurning = 1;
        }
        break;
    case FlyerEnd::RisesAboveLeft:
        if (w.heading > 0x2000) {
            w.heading = 0x2000;
            w.doneTurning = 1;
        }
        break;
    case FlyerEnd::RisesAboveRight:
        // Read as signed, so a heading of 0x8000 or more counts as negative and does not end the
        // turn.
        if (static_cast<int16_t>(w.heading) > 0x4000) {
            w.heading = 0x4000;
            w.doneTurning = 1;
        }
        break;
    case FlyerEnd::None:
        break;
    }
}

} // namespace

// Maps the heading to one of 120 frames that cover half a turn, so opposite headings look alike:
// up and down both give frame 0, while right gives 59 and left 60.
uint8_t FlyerFrameOfHeading(uint16_t heading)
{
    const int32_t p = (heading >> 5) & kAngleMask;
    const int32_t q = (p * 119 + 255) / 255;
    // q runs up to 239, so one addition of 120 would leave the second half
    // of the turn below 0: reduce modulo 120.
    const int32_t f = ((60 - q) % 120 + 120) % 120;
    return static_cast<uint8_t>(f);
}

// Stores the tube found within 100 of the flyer. 0xFF stands for no tube yet and makes
// Flyer_Update search again.
void Flyer_FindRoehre(GameObject& o) { WorkB<FlyerWork>(o).tube = FindTubeNear(o, 100, 100); }

void Flyer_BlinkRoehre(GameObject& o)
{
    BlinkTube(WorkB<FlyerWork>(o).tube, static_cast<uint8_t>(FlyerTweak.roehre_blink_num));
}

void Flyer_Init(GameObject& o)
{
    const FlyerTweakVars& t = FlyerTweak;
    const int row = FlyerRow(o);
    FlyerWork& w = WorkB<FlyerWork>(o);
    w = FlyerWork{};
    SetEnergyAndScore(o, t.energy, static_cast<uint32_t>(t.score));
    w.turnSpeed = static_cast<int16_t>(t.angle_speed[row]);
    w.turnCountdown = static_cast<uint16_t>(t.time_before_rot[row]);
    w.flyCountdown = static_cast<uint16_t>(t.time_before_fly[row]);
    w.blinkCountdown = static_cast<uint16_t>(t.roehre_pre_blink_time);
    w.tube = 0xFF;
    Flyer_FindRoehre(o);
    // The table has no clamped row: a p1 beyond it starts at heading 0 and later gets
    // FlyerEnd::None, while its speeds and times still come from the last list row.
    if (o.p1 < kFlyerVariants) {
        const FlyerVariant& v = kFlyerTable[o.p1];
        w.heading = static_cast<uint16_t>(v.startStep * 32);
        w.turnSpeed = static_cast<int16_t>(v.turnSense * t.angle_speed[row]);
    } else {
        w.heading = 0;
    }
    // The followers leave the tube one after another, next_dist px apart.
    const int32_t speed = t.speed[row];
    for (int i = 0; i < o.p2; ++i) {
        SpawnRecord r;
        r.type = ObjType::Flyer;
        r.p1 = o.p1;
        GameObject* f = SpawnObject(&o, o.x >> 9, o.y >> 9, r);
        if (!f) {
            continue;
        }
        FlyerWork& fw = WorkB<FlyerWork>(*f);
        fw.turnCountdown = static_cast<uint16_t>(t.time_before_rot[row]);
        // Turns a distance into waiting time. With next_dist 60 and speed 1600 the first follower
        // waits 30720 / 1600 = 19 updates and the second 38. Multiplying by i + 1 before dividing
        // keeps rounding from adding up, and a speed of 0 gives no delay instead of a division by
        // zero.
        const int64_t delay = speed == 0 ? 0 : (int64_t(t.next_dist) * 512 * (i + 1)) / speed;
        fw.flyCountdown = static_cast<uint16_t>(w.flyCountdown + delay);
    }
    o.frameOffset = FlyerFrameOfHeading(w.heading);
    o.depthLayer = 3;
    // Shrinks the existing box by 24 pixels on each side, so it must run once and after the box
    // has been set.
    o.box = CollisionBox{static_cast<int16_t>(o.box.x + 24), static_cast<int16_t>(o.box.y + 24),
                         static_cast<int16_t>(o.box.w - 48), static_cast<int16_t>(o.box.h - 48)};
    AddToObstacleList(o);
}

// Goes through three phases in order: wait out flyCountdown, blink the tube for blinkCountdown,
// then fly. Turning has its own countdown beside these, and removal at the screen edge is tested
// after the turn is done, so a flyer may leave the screen in mid curve and come back.
void Flyer_Update(GameObject& o)
{
    if (o.DeathCounter() != 0) {
        ExplodeAndRemove(o);
        return;
    }
    const FlyerTweakVars& t = FlyerTweak;
    const int row = FlyerRow(o);
    FlyerWork& w = WorkB<FlyerWork>(o);
    if (w.tube == 0xFF) {
        Flyer_FindRoehre(o);
    }
    if (w.flyCountdown != 0) {
        // Variant 4 waits until the ship has reached von_hinten_x. The flag is shared by the
        // level's objects, so the first flyer to set it releases the others of this variant too.
        if (o.p1 == 4 && !LevelObjects.flyerFromBehind && (Ship.x >> 9) >= t.von_hinten_x) {
            LevelObjects.flyerFromBehind = 1;
        }
        if (o.p1 != 4 || LevelObjects.flyerFromBehind) {
            --w.flyCountdown;
        }
    } else if (w.blinkCountdown != 0) {
        Flyer_BlinkRoehre(o);
        --w.blinkCountdown;
    } else {
        const Velocity v = VelocityFromAngle((w.heading >> 5) & kAngleMask, t.speed[row]);
        const int32_t x0 = o.x, y0 = o.y;
        if (MoveAgainstMap(o, v.dx, v.dy) != 0) {
            // A blocked move has two meanings, told apart by testing the starting point. If the
            // box was free there, the flyer has hit a wall: the contact position is restored and
            // it explodes.
            const int32_t bx = o.x, by = o.y;
            o.x = x0;
            o.y = y0;
            if (IsBoxFree(o)) {
                o.x = bx;
                o.y = by;
                ExplodeAndRemove(o);
                return;
            }
            // Still inside its tube's wall: the full step, ignoring the map.
            o.x = x0 + v.dx;
            o.y = y0 + v.dy;
        }
    }
    if (w.turnCountdown == 0) {
        if (!w.doneTurning) {
            w.heading = static_cast<uint16_t>(w.heading + w.turnSpeed);
            FlyerEndTest(w, o.p1 < kFlyerVariants ? kFlyerTable[o.p1].end : FlyerEnd::None);
        }
    } else if (w.blinkCountdown == 0) {
        --w.turnCountdown;
    }
    o.frameOffset = FlyerFrameOfHeading(w.heading);
    HitPlayerOnContact(o);
    RedFlash(o);
    if (w.doneTurning) {
        const Velocity v = VelocityFromAngle((w.heading >> 5) & kAngleMask, t.speed[row]);
        // Compares the flight with the scrolling. A flyer that gains on the screen is dropped 720
        // pixels right of the scroll position, any other at the left edge.
        if (v.dx - ActiveLevel.scrollDelta > 0) {
            if ((o.x >> 9) >= ActiveLevel.scrollX + 720) {
                RemoveObject(o);
            }
        } else if (IsOffLeftEdge(o)) {
            RemoveObject(o);
        }
    }
}

// ---- install ------------------------------------------------------------------------------------

void InstallWaveEnemies()
{
    // The level-6 types share the handlers of their twins; the Init functions choose the tuning
    // group from LevelIndex.
    RegisterTypeHandlers(ObjType::Glada, Glada_Init, Glada_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::Glada_L6, Glada_Init, Glada_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::Boga, Boga_Init, Boga_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::Boga_L6, Boga_Init, Boga_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::Boga_Schuss, Boga_Schuss_Init, Boga_Schuss_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::Boga_Schuss_L6, Boga_Schuss_Init, Boga_Schuss_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::Cannon, Cannon_Init, Cannon_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::Flyer, Flyer_Init, Flyer_Update, nullptr, nullptr);
    // These are the draw functions of this code that the Init functions store in drawA and drawB.
    ZARN_REGISTER_CALLBACK(Boga_Schuss_DrawA);
    ZARN_REGISTER_CALLBACK(Cannon_DrawA);
    ZARN_REGISTER_CALLBACK(Cannon_DrawB);
    RegisterWaveEnemyTweaks();
}
