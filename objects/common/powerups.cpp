// The power-up carrier and the score and checkpoint star.
#include "banks/sprite_bank.h"
#include "draw/draw_lists.h"
#include "common/common_objects.h"
#include "common/common_tweak.h"
#include "fatal.h"
#include "kit/effects_calls.h"
#include "kit/enemy_pattern.h"
#include "kit/table_row.h"
#include "objects/work_area.h"
#include "level/level.h"
#include "math/angles.h"
#include "modules/game_modules.h"
#include "objects/player_records.h"

namespace {

bool IsHomingItem(uint8_t item) { return item >= 9 && item <= 11; }
bool ShipDying() { return Ship.dyingCounter != 0; }

// Positions count 512 steps per pixel, so half a width is width * 256. For x = 5120 (10 px) and
// width 20 the centre is 20 px.
int32_t FrameCentreX(const GameObject& o) { return (o.x + o.width * 256) >> 9; }
int32_t FrameCentreY(const GameObject& o) { return (o.y + o.height * 256) >> 9; }
int32_t ShipCentreX() { return (Ship.x + Ship.width * 256) >> 9; }
int32_t ShipCentreY() { return (Ship.y + Ship.height * 256) >> 9; }

// An open item shows the "powerupper" animation of bank slot 1; the record
// moves to that slot's draw list of the same kind (plain or blended).
void MoveToOpenBank(GameObject& o)
{
    const SpriteBank& bank = SpriteBanks[1];
    const Animation* a = FindAnimation(bank, "powerupper");
    if (!a) {
        Fatal(19, 0);
    }
    // The removal must come before bankSlot changes, because the slot decides which draw list the
    // record is in.
    RemoveFromDrawLists(o, o.inBlendList != 0);
    o.bankSlot = 1;
    AddToDrawLists(o, o.inBlendList != 0);
    o.firstFrame = a->firstFrame;
    o.width = a->width;
    o.height = a->height;
}

bool BoundingBoxesOverlap(const Drawable& a, const Drawable& b)
{
    // Compares whole frames, not hit boxes. Frames that only touch do not overlap: a 10 px wide
    // frame at 0 and another at 10 give dx = -10, which fails.
    const int32_t dx = (a.x >> 9) - (b.x >> 9);
    const int32_t dy = (a.y >> 9) - (b.y >> 9);
    return -int32_t(a.width) < dx && dx < int32_t(b.width) && -int32_t(a.height) < dy && dy < int32_t(b.height);
}

void Wobble(GameObject& o, uint16_t& phase, int32_t amplitude, int32_t speed)
{
    // The sine is added to the position on every update, so it acts as a speed. A turn has 512
    // steps, which divides 65536, so the 16-bit phase wraps without a jump.
    o.y += Sine(phase) * amplitude / 512;
    phase = static_cast<uint16_t>(phase + speed);
}

// Turns a fine angle toward the target by at most `step`, the shorter way.
uint16_t TurnToward(uint16_t angle, int32_t target, int32_t step)
{
    // The mask brings the difference into 0 to 32767, and values above half a turn become
    // negative. From 32000 toward 500 it is 1268, so a step of 32 gives 32032 and the turn goes on
    // across zero.
    int32_t diff = ((target - angle) & 32767);
    if (diff > 16384) {
        diff -= 32768;
    }
    if (diff > step) {
        diff = step;
    } else if (diff < -step) {
        diff = -step;
    }
    return static_cast<uint16_t>((angle + diff) & 32767);
}

} // namespace

void Powerupper_SetHitBox(GameObject& o)
{
    // The box depends on the item and the frame size, so this must run again after either changes,
    // as Init and Powerupper_Hit do.
    const PowerupperWork& w = WorkB<PowerupperWork>(o);
    if (IsHomingItem(w.item)) {
        o.box = {5, 5, static_cast<int16_t>(o.width - 10), static_cast<int16_t>(o.height - 10)};
    } else {
        o.box = {20, 20, static_cast<int16_t>(o.width - 20), static_cast<int16_t>(o.height - 40)};
    }
}

void Powerupper_Init(GameObject& o)
{
    // The swap is written back to p1, which later also selects the points for collecting.
    if (o.p1 == 6) {
        o.p1 = 7;
    } else if (o.p1 == 7) {
        o.p1 = 6;
    }
    PowerupperWork& w = WorkB<PowerupperWork>(o);
    w = PowerupperWork{};
    w.item = o.p1;
    o.frameOffset = static_cast<uint8_t>(w.item ? w.item + 14 : 0);
    // Only a closed carrier can be shot; an open item can only be collected.
    o.hittable = w.item == 0 ? 1 : 0;
    o.depthLayer = 5;
    // Compares with the carrier's original frame, before MoveToOpenBank may change its size. One
    // overlapping object is enough, so the search stops there.
    for (GameObject* other = Objects.head; other; other = other->next) {
        if (other != &o && other->type == kTypeStosskanister && BoundingBoxesOverlap(o, *other)) {
            o.depthLayer = 4;
            break;
        }
    }
    SetEnergyAndScore(o, PowerupperTweak.energy, static_cast<uint32_t>(PowerupperTweak.score[0]));
    w.homingAngle = static_cast<uint16_t>(
        (GetAngle(FrameCentreX(o), FrameCentreY(o), ShipCentreX(), ShipCentreY()) * 32) & 32767);
    w.homingSpeed = static_cast<uint16_t>(PowerupperTweak.soakup_start_speed);
    if (w.item != 0) {
        MoveToOpenBank(o);
    }
    Powerupper_SetHitBox(o);
    if (IsHomingItem(w.item)) {
        o.drawA = DrawTrail;
        o.drawB = DrawNothing;
        StartTrailAlt(o, PowerupperTweak.soakup_soak_len);
    }
}

void Powerupper_Update(GameObject& o)
{
    PowerupperWork& w = WorkB<PowerupperWork>(o);
    const PowerupperTweakVars& t = PowerupperTweak;
    if (IsHomingItem(w.item)) {
        // 1. home on the ship
        const Velocity v = VelocityFromAngle(w.homingAngle >> 6, w.homingSpeed);
        MoveAgainstMap(o, v.dx + ActiveLevel.scrollDelta, v.dy);
        RecordTrail(o);
        const int32_t target = GetAngleFine(FrameCentreX(o), FrameCentreY(o), ShipCentreX(), ShipCentreY());
        w.homingAngle = TurnToward(w.homingAngle, target, t.soakup_angle_speed);
        int32_t speed = w.homingSpeed;
        // While the ship is dying, the item slows toward the minimum speed. The clamps stop it
        // exactly at the goal: from 512 to 2048 at 64 per update takes 24 updates.
        const int32_t goal = ShipDying() ? t.soakup_min_speed : t.soakup_max_speed;
        if (speed < goal) {
            speed = speed + t.soakup_accel > goal ? goal : speed + t.soakup_accel;
        } else if (speed > goal) {
            speed = speed - t.soakup_accel < goal ? goal : speed - t.soakup_accel;
        }
        w.homingSpeed = static_cast<uint16_t>(speed);
    } else {
        // 2. wobble; a closed carrier also flies
        Wobble(o, w.wobblePhase, t.wackel_amplitude, t.wackel_speed);
        if (w.item == 0) {
            // The phase is divided by 32, so one wave takes 16384 phase steps, or 256 updates at
            // an angle_speed of 64.
            o.y += -(Sine(w.wavePhase / 32) * t.y_speed) / 512;
            // A carrier that runs into the map on screen bursts without releasing its item. The
            // return keeps the later steps from working on a removed object.
            if ((MoveAgainstBothMaps(o, -t.x_speed, 0) & kStoppedX) && IsOnScreen(o)) {
                ObjectExploSfx(FrameCentreX(o), 256);
                SpawnLittleExploder(o, 25);
                RemoveObject(o);
                return;
            }
            w.wavePhase = static_cast<uint16_t>(w.wavePhase + t.angle_speed);
        }
    }
    // 3. off the left, the closed carrier's animation, the flipping items
    if ((o.x >> 9) + o.width < ActiveLevel.scrollX - 24) {
        RemoveObject(o);
        return;
    }
    if (w.item == 0) {
        w.animAccumulator = static_cast<uint16_t>(w.animAccumulator + t.anim_speed);
        // Subtracting keeps the remainder, and the loop allows several steps in one update when
        // the speed exceeds 512.
        while (w.animAccumulator >= 512) {
            w.animAccumulator = static_cast<uint16_t>(w.animAccumulator - 512);
            w.animStep = static_cast<uint8_t>((w.animStep + 1) % 27);
        }
        // Runs the frames up to 14 and then back down; step 26 shows frame 1, so the wrap to step
        // 0 joins smoothly.
        o.frameOffset = static_cast<uint8_t>(w.animStep < 15 ? w.animStep : 27 - w.animStep);
    } else if (w.item == 6 || w.item == 7) {
        ++w.flipCounter;
        const int32_t c = w.flipCounter;
        if (c >= t.flip_time) {
            w.flipCounter = 0;
            w.item = w.item == 6 ? 7 : 6;
            o.frameOffset = static_cast<uint8_t>(w.item + 14);
        } else if (c >= t.flip_time - 6) {
            // The last six updates before the switch show a three-frame turn. With a flip_time of
            // 120, counts 114 to 119 give k = 0, 0, 1, 1, 2, 2: frames 26 to 28 from item 6, and
            // 28 to 26 from item 7.
            const int32_t k = (c - t.flip_time + 6) / 2;
            o.frameOffset = static_cast<uint8_t>(w.item == 6 ? 26 + k : 28 - k);
        }
    }
    // 4. collected
    if (w.item != 0 && !ShipDying() && ObjectHitsRelativeRect(Ship, o, Rect16{19, 19, 28, 21})) {
        Modules.collectPowerUp(w.item);
        // The effect follows w.item, which flipping and opening change, but the points follow p1,
        // which stays as Init left it.
        Modules.addScore(static_cast<uint32_t>(TableRow(t.score, o.p1)), true);
        RemoveObject(o);
    }
}

bool Powerupper_Hit(GameObject& o, Drawable&, int32_t)
{
    PowerupperWork& w = WorkB<PowerupperWork>(o);
    // Opening ignores the damage: one call is enough. The bank changes first because the shift and
    // the hit box below need the item's frame size.
    MoveToOpenBank(o);
    ObjectExploSfx(FrameCentreX(o), 256);
    SpawnLittleExploder(o, 25);
    w.item = o.p2;
    o.frameOffset = static_cast<uint8_t>(w.item + 14);
    // Centres the item in a 61 by 45 px area at the carrier's position; a 41 px wide item moves
    // right by 10 px.
    o.x += ((61 - int32_t(o.width)) / 2) << 9;
    o.y += ((45 - int32_t(o.height)) / 2) << 9;
    Modules.addScore(static_cast<uint32_t>(PowerupperTweak.score[0]), true);
    Powerupper_SetHitBox(o);
    o.hittable = 0;
    return false;
}

// ---- the star ----------------------------------------------------------------------------

void Star_Init(GameObject& o)
{
    // A star with a nonzero p1 is only for show: Star_Update never lets the ship collect it.
    if (o.p1 != 0) {
        o.colourA = 0;
    }
    StarWork& w = WorkB<StarWork>(o);
    w = StarWork{};
    // Starts at the targets for a star not yet passed, so nothing fades in at first.
    w.blinkSpeed = static_cast<uint16_t>(StarTweak.blink_speed1);
    w.blinkBrightness = static_cast<uint16_t>(StarTweak.blink_helligkeit1);
}

namespace {

int32_t MoveToward(int32_t v, int32_t target, int32_t step)
{
    // Stops exactly on the target instead of swinging around it when the step is larger than the
    // gap.
    if (v < target) {
        return v + step > target ? target : v + step;
    }
    if (v > target) {
        return v - step < target ? target : v - step;
    }
    return v;
}

} // namespace

void Star_Update(GameObject& o)
{
    StarWork& w = WorkB<StarWork>(o);
    const StarTweakVars& t = StarTweak;
    Wobble(o, w.wobblePhase, t.wackel_amplitude, t.wackel_speed);
    if (o.p1 == 0 && !ShipDying() && ObjectsCollide(o, Ship)) {
        Modules.playCheckpointSfx(o.x >> 9);
        Modules.addScore(static_cast<uint32_t>(t.score), true);
        RemoveObject(o);
        return;
    }
    // A star counts as passed once its right edge is at or left of the ship's x; speed and
    // brightness then glide to the second pair of values.
    const bool passed = (o.x >> 9) + o.width <= (Ship.x >> 9);
    const int32_t targetSpeed = passed ? t.blink_speed2 : t.blink_speed1;
    const int32_t targetBright = passed ? t.blink_helligkeit2 : t.blink_helligkeit1;
    w.blinkSpeed = static_cast<uint16_t>(MoveToward(w.blinkSpeed, targetSpeed, t.blink_speed_accel));
    w.blinkBrightness = static_cast<uint16_t>(MoveToward(w.blinkBrightness, targetBright, t.blink_helligkeit_accel));
    // A triangle wave: phases 0 to 255 rise from 0 to 255, and 256 to 511 fall back to 0. The
    // product below puts the same grey into all three colour bytes.
    const int32_t v = w.blinkPhase < 256 ? w.blinkPhase : 255 - (w.blinkPhase - 256);
    const uint32_t grey = static_cast<uint32_t>(w.blinkBrightness * v / 256) & 0xFF;
    o.colourB = grey * 0x010101u;
    w.blinkPhase = static_cast<uint16_t>((w.blinkPhase + w.blinkSpeed) % 512);
    if (!IsOnScreen(o)) {
        RemoveObject(o);
    }
}
