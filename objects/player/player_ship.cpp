/*
 * Drives the ship from the start of a life to its explosion. InitPlayer fills the shared Ship
 * record, and each UpdatePlayer call then runs one of three modes (flying in, exploding or under
 * control) before it refreshes sound, soaking, histories, colours and the charge effect. HitPlayer
 * only starts the dying counter; the next update sees it and switches to the explosion. Positions
 * are fixed point with 512 units to the pixel, and Px drops the fraction.
 */
#include "player_ship.h"

#include <algorithm>
#include <cassert>

#include "banks/sprite_bank.h"
#include "charge_effect.h"
#include "collision/collision.h"
#include "collision/weapons_tweak.h"
#include "debug/debug_tweak.h"
#include "draw/draw_lists.h"
#include "effects/blasts.h"
#include "effects/splashes.h"
#include "fatal.h"
#include "input/button_mask.h"
#include "input/input.h"
#include "level/colmap.h"
#include "level/level.h"
#include "levelrun/call_trace.h"
#include "levelrun/charge_tweak.h"
#include "levelrun/level_state.h"
#include "levelrun/level_tweak.h"
#include "levelrun/player_tweak.h"
#include "math/angles.h"
#include "math/fixed.h"
#include "math/random.h"
#include "modules/game_modules.h"
#include "objects/objects.h"
#include "player_score.h"
#include "player_shots.h"
#include "pod/pads.h"
#include "pod/pod.h"
#include "pod/soak.h"
#include "trails/trails.h"
#include "sound/sfx.h"

namespace {

constexpr int kShipBankSlot = 3;
constexpr uint32_t kSoakEdges = ButtonF | 0x400100u; // F, D, joystick button 4

int Px(int32_t v) { return v >> 9; }

void PlaceBlast(int32_t x, int32_t y, uint8_t layer, int size)
{
    TraceCall("SpawnBlast", {x, y, layer, size});
    SpawnBlast(x, y, layer, size);
}

bool PodExists() { return PodRecord.state != PodNone; }

int32_t ShipSpeed()
{
    const int32_t speeds[3] = {PlayerTweak.speed_low, PlayerTweak.speed_mid, PlayerTweak.speed_high};
    return speeds[std::min<int>(Ship.speedIndex, 2)];
}

// The scroll's horizontal movement of this step.
void MoveWithScroll() { MoveAgainstMap(Ship, ActiveLevel.scrollDelta, 0); }

// The right limit holds the ship's left edge, whereas the lower limit allows for its height: with
// cameraY 0 and a height of 60, y stops at 420.
void ClampToView(Player& p)
{
    const Level& l = ActiveLevel;
    p.x = std::max(p.x, fx::FromPixels(l.scrollX));
    p.y = std::max(p.y, fx::FromPixels(l.cameraY));
    p.x = std::min(p.x, fx::FromPixels(l.scrollX + 576));
    p.y = std::min(p.y, fx::FromPixels(l.cameraY + 480 - p.height));
}

// The tilt accumulator moves the frame offset one frame per 512 units of
// speed, toward `limit` (29 climbing, 0 diving, 15 level).
void Tilt(Player& p, int32_t y0, int32_t s)
{
    int32_t acc = p.tiltAccumulator;
    int frame = p.frameOffset;
    // The direction comes from the movement that really happened, so a ship held up against a
    // ceiling levels out to frame 15. With s at 1280 and an empty accumulator, climbing advances
    // two frames and keeps 256 for the next step.
    const bool up = p.y < y0 || (p.y == y0 && frame < 15);
    const bool down = p.y > y0 || (p.y == y0 && frame > 15);
    const int limitUp = p.y == y0 ? 15 : 29;
    const int limitDown = p.y == y0 ? 15 : 0;
    if (up) {
        acc = static_cast<int16_t>(acc + s);
        while (acc >= 512) {
            acc -= 512;
            frame = std::min(frame + 1, limitUp);
        }
    } else if (down) {
        acc = static_cast<int16_t>(acc - s);
        while (acc <= -512) {
            acc += 512;
            frame = std::max(frame - 1, limitDown);
        }
    }
    p.tiltAccumulator = static_cast<int16_t>(acc);
    p.frameOffset = static_cast<uint8_t>(frame);
}

void FireSecondary(Player& p)
{
    const int L = std::min<int>(p.secondaryLevel, 3);
    // A rocket salvo is L pairs, so it starts only when the pool has room for all of them.
    if (L < 1 || Shots.count + 2u * L > kShotPoolSize) {
        return;
    }
    const WeaponsTweakVars& t = WeaponsTweak;
    const int32_t x = Px(p.x), y = Px(p.y);
    const uint8_t level = static_cast<uint8_t>(L - 1);
    if (p.secondaryWeapon == 0) {
        if (p.rocketLock != 0) {
            return;
        }
        // The start offsets are packed by level: level 1 uses entry 0, level 2 entries 1 and 2,
        // level 3 entries 3 to 5.
        static constexpr int kFirst[3] = {0, 1, 3};
        for (int k = 0; k < L; ++k) {
            const int i = kFirst[L - 1] + k;
            const int32_t rx = x + 34 + t.rocket_start_x[i];
            FireShot(kRowRocketUpper, rx, y + (p.height - 23) / 2, level, static_cast<uint8_t>(i));
            FireShot(kRowRocketLower, rx, y + (p.height - 15) / 2, level, static_cast<uint8_t>(i));
        }
        p.rocketLock = static_cast<uint8_t>(t.rocket_lock);
    } else {
        if (p.bombLock != 0) {
            return;
        }
        const int32_t cy = y + p.height / 2;
        for (int i = 0; i < 3; ++i) {
            const int32_t bx = x + t.bomb_start_x[i];
            FireShot(kRowBombUpper, bx, cy - t.bomb_start_y[i] - 35, level, static_cast<uint8_t>(i));
            FireShot(kRowBombLower, bx, cy + t.bomb_start_y[i], level, static_cast<uint8_t>(i));
        }
        p.bombLock = static_cast<uint8_t>(t.bomb_lock);
    }
}

struct Area {
    int32_t x, y, w, h;
};

// Overlap test between the area and a strip 10 px wide and `span` high at (px, py); touching edges
// do not count. The 14 equals the width that DockPod gives its areas, so the two must change
// together. With a.x at 100, px matches from 91 to 113.
bool Matches(const Area& a, int32_t px, int32_t py, int32_t span)
{
    const int32_t dx = a.x - px;
    const int32_t dy = a.y - py;
    return -14 < dx && dx < 10 && -a.h < dy && dy < span;
}

void DockPod(const Player& p)
{
    const Pod& pod = PodRecord;
    // The range test relies on the states from PodFollowFront to PodReturnLeft being consecutive
    // in the enum.
    if (pod.state < PodFollowFront || pod.state > PodReturnLeft) {
        return;
    }
    const int32_t x = Px(p.x), y = Px(p.y), h = p.height;
    // Each side has a shorter area at the ship's edge and a taller one 8 px further in: for a
    // height of 66 they are 18 and 26 px high.
    const Area back[2] = {{x, y + 24, 14, h - 48}, {x + 8, y + 20, 14, h - 40}};
    const Area front[2] = {{x + 52, y + 24, 14, h - 48}, {x + 44, y + 20, 14, h - 40}};
    const int32_t podX = Px(pod.x), podY = Px(pod.y);
    const int32_t span = pod.height - 56;
    const bool backMatch = Matches(back[0], podX + p.width - 35, podY + 28, span) ||
                           Matches(back[1], podX + p.width - 35, podY + 28, span);
    const bool frontMatch =
        Matches(front[0], podX + 7, podY + 28, span) || Matches(front[1], podX + 7, podY + 28, span);
    if (backMatch) {
        TraceCall("AttachPod(back)");
        AttachPod(false);
    }
    if (frontMatch) {
        TraceCall("AttachPod(front)");
        AttachPod(true);
    }
}

// The 16-bit difference survives the counter's wrap: step 5 with stamp 65530 gives 11. Ending a
// chain leaves the score alone, since its value was added as it grew.
void ChainTimeout(PopupCounter& c, uint16_t step)
{
    if (c.active && static_cast<uint16_t>(step - c.stamp) > PlayerTweak.chain_timeout) {
        c.active = 0;
    }
}

// Tests the collision box widened by 4 px on each side. Contact must last wall_hit_count steps in
// a row to become a hit, because one free step resets the count. ControlPlayer calls this last, so
// it sees the position after steering and down force.
void WallTest(Player& p)
{
    const int32_t x = Px(p.x) + p.box.x - 4;
    const int32_t y = Px(p.y) + p.box.y - 4;
    const bool contact = ColMapTestRect(ActiveLevel, x, y, p.box.w + 8, p.box.h + 8);
    if (contact || p.pressedAgainstWall) {
        p.wallContact = std::min(p.wallContact + 1, PlayerTweak.wall_hit_count);
        if (p.wallContact >= PlayerTweak.wall_hit_count) {
            HitPlayer();
        }
        if (p.wallBlinkPhase == 0) {
            p.wallBlinkPhase = 1;
        }
    } else {
        p.wallContact = 0;
    }
    // The flag counts for one step only and has to be set again before the next test.
    p.pressedAgainstWall = 0;
}

void WallBlink(Player& p)
{
    if (p.wallBlinkPhase == 0) {
        return;
    }
    // While the ship is dying its colours belong to the explosion, but the phase and speed keep
    // running.
    if (p.dyingCounter == 0) {
        // A v of 0x40 gives colourB 0x00400000 and colourA 0xFFFFBFBF: red is added while the two
        // low channels are reduced.
        const uint32_t v = static_cast<uint32_t>(TriangleWave[p.wallBlinkPhase & 511] / 2) & 0xFF;
        p.colourB = v << 16;
        p.colourA = 0xFFFFFFFFu - (v << 8 | v);
    }
    p.wallBlinkPhase += p.wallBlinkSpeed;
    // The contact is looked at only when a cycle ends, so a blink that has begun runs to its end
    // even if the ship leaves the wall.
    if (p.wallBlinkPhase >= 256) {
        if (p.wallContact == 0) {
            p.wallBlinkPhase = 0;
            p.wallBlinkSpeed = PlayerTweak.wall_hit_blink_speed;
        } else {
            p.wallBlinkPhase = 1;
        }
    }
    if (p.wallContact > 0) {
        p.wallBlinkSpeed =
            std::min(p.wallBlinkSpeed + PlayerTweak.wall_hit_blink_accel, PlayerTweak.wall_hit_blink_max_speed);
    } else {
        p.wallBlinkSpeed =
            std::max(p.wallBlinkSpeed - PlayerTweak.wall_hit_blink_accel, PlayerTweak.wall_hit_blink_speed);
    }
}

// The offset by pod level applies only while the pod is attached in front; otherwise entry 0 is
// used. The level is capped at 3 to stay inside the table.
int32_t ChargeCentreX(const Player& p)
{
    int level = 0;
    if (p.podLevel >= 1 && PodRecord.state == PodAttachedFront) {
        level = std::min<int>(p.podLevel, 3);
    }
    return Px(p.x) + 50 + BeamAufladTweak.dx[level];
}

// Zero until start_time, then a straight ramp in 512ths up to max_force. With a start of 20 and a
// charge time of 60, a counter of 40 gives 256, half the force.
int32_t ChargeForce(const Player& p)
{
    const int32_t start = BeamAufladTweak.start_time;
    if (p.chargeCounter < start) {
        return 0;
    }
    const int64_t ramp = SafeDiv64(int64_t(p.chargeCounter - start) * 512, PlayerTweak.charge_time - start);
    return static_cast<int32_t>(ramp * BeamAufladTweak.max_force / 512);
}

} // namespace

void InitPlayer(int32_t start)
{
    Player& p = Ship;
    // 1. the drawable
    const Animation* anim = FindAnimation(SpriteBanks[kShipBankSlot], "player"); // fatal error 19 when missing
    p.bankSlot = kShipBankSlot;
    p.firstFrame = anim->firstFrame;
    p.width = anim->width;
    p.height = anim->height;
    p.frameOffset = 15;
    p.drawA = DefaultDrawA;
    p.drawB = DefaultDrawB;
    p.colourA = 0xFFFFFFFFu;
    p.colourB = 0;
    p.box = CollisionBox{21, 22, 24, 15};
    p.depthLayer = 5;
    p.depthOffset = 0;
    p.emitter = nullptr;
    // 2. the per-life state; score, lives, continues and weapons carry over
    p.soakMeter = PlayerTweak.soak_start;
    p.soakPower = 0;
    p.soakPointX = p.soakPointY = 0;
    p.soaking = 0;
    p.pullActive = 0;
    p.bounceLock = p.xrayLock = p.rocketLock = p.bombLock = 0;
    p.chargeCounter = 0;
    p.shotQueued = 0;
    p.shotLock = 0;
    p.dyingCounter = 0;
    p.stepCounter = 0;
    p.killChain.active = 0;
    p.soakChain.active = 0;
    p.explosionTimer = 0;
    p.explosionFlicker = 0;
    p.bounceBudget = p.xrayBudget = 0;
    p.hypershotLeft = p.hypershotLevel = p.hypershotCountdown = 0;
    p.downForce = 0;
    p.wallContact = 0;
    p.wallBlinkPhase = 0;
    p.pressedAgainstWall = 0;
    p.tiltAccumulator = 0;
    p.flyInSpeed = 0;
    p.sliceScoreFraction = 0;
    p.soakLevel = 0;
    p.pusherCount = 0;
    std::fill(std::begin(p.soakTrail), std::end(p.soakTrail), 0);
    p.soakColourA = p.soakColourB = 0;
    std::fill(std::begin(p.soakTrailFull), std::end(p.soakTrailFull), 0);
    p.chargeSoundSlot = -1;
    p.chargeSoundVolume = 0;
    p.wallBlinkSpeed = PlayerTweak.wall_hit_blink_speed;
    p.hudFade = 0xFF00;
    // Until FlyPlayerIn clears this flag, buttons do not steer or fire and HitPlayer refuses hits.
    p.flyingIn = 1;
    // 3. the position
    const int32_t x = start == 0 ? -int32_t(p.width) : start + 120;
    // With start 0 the ship waits one ship width left of the level's edge and flies in. With start
    // 300 it begins at 420, already beyond the 118 px limit that FlyPlayerIn checks.
    int32_t y = (480 - int32_t(p.height)) / 2;
    if (LevelIndex == 0 && start <= LevelTweak.anflug_x_offset) {
        y -= 84;
    }
    p.x = fx::FromPixels(x);
    p.y = fx::FromPixels(y);
    // The histories start full of the start position and the scroll the
    // level is reset to (the level run resets it after this), so that what
    // reads them (the orbs, the pod's return) never sees a previous life.
    for (int i = 0; i < kShipHistory; ++i) {
        p.xHistory[i] = p.x;
        p.yHistory[i] = p.y;
        p.scrollHistory[i] = fx::FromPixels(start);
    }
    // 4. the draw lists, 5. the charge effect
    AddToDrawLists(p, false);
    CreateChargeEffect(p.charge, kChargeBeam, x + 50 + BeamAufladTweak.dx[0], y, 0xFFC0FFFFu, 0);
}

void UpdatePlayer()
{
    Player& p = Ship;
    // 1. the step mode
    if (p.flyingIn) {
        FlyPlayerIn();
    } else if (p.dyingCounter) {
        UpdatePlayerExplosion();
    } else {
        ControlPlayer();
    }
    // 2..5. charge sound, soaking
    UpdateChargeSfx();
    SoakStep();
    SoakLook();
    // 6. histories
    std::copy(p.xHistory + 1, p.xHistory + kShipHistory, p.xHistory);
    std::copy(p.yHistory + 1, p.yHistory + kShipHistory, p.yHistory);
    std::copy(p.scrollHistory + 1, p.scrollHistory + kShipHistory, p.scrollHistory);
    // The copies above dropped the oldest entry at index 0 and moved the rest down, so the newest
    // position goes last.
    p.xHistory[kShipHistory - 1] = p.x;
    p.yHistory[kShipHistory - 1] = p.y;
    p.scrollHistory[kShipHistory - 1] = ActiveLevel.scrollXFine;
    // Replaces the steering values that ControlPlayer stored with the real movement of the step,
    // including scroll, walls and down force.
    p.dx = p.xHistory[kShipHistory - 1] - p.xHistory[kShipHistory - 2];
    p.dy = p.yHistory[kShipHistory - 1] - p.yHistory[kShipHistory - 2];
    p.pullActive = p.soakPower != 0 ? 1 : 0;
    // 7, 8. colours and the wall blink
    if (p.dyingCounter == 0) {
        // The reset has to come before WallBlink, which tints these colours. A dying ship is
        // skipped so that the explosion's colours stay.
        p.colourA = 0xFFFFFFFFu;
        p.colourB = 0;
    }
    WallBlink(p);
    // 9. the charge effect
    UpdateChargeEffect(p.charge, ChargeForce(p), ChargeCentreX(p), Px(p.y) + p.height / 2, true);
    // 10. charge blink
    if (p.chargeCounter == PlayerTweak.charge_time) {
        // Runs only at full charge. The phase is a byte and wraps: 250 plus a speed of 10 gives 4.
        p.chargeBlinkPhase = static_cast<uint8_t>(p.chargeBlinkPhase + PlayerTweak.charge_blink_speed);
    } else {
        p.chargeBlinkPhase = 0;
    }
    // 11. soak blink
    SoakBlink();
}

// Carries the ship along with the scroll and steers it toward 121 px from the view's left edge.
// Control is handed over from 119 px, so it does not depend on the ship reaching the target
// exactly.
void FlyPlayerIn()
{
    Player& p = Ship;
    MoveWithScroll();
    const int32_t target = fx::FromPixels(ActiveLevel.scrollX + 121);
    ApproachValue(target, p.flyInSpeed, p.x, PlayerTweak.flying_in_max_speed, PlayerTweak.flying_in_accel,
                  PlayerTweak.flying_in_brake);
    if (Px(p.x) - ActiveLevel.scrollX > 118) {
        p.flyingIn = 0;
    }
}

void ControlPlayer()
{
    Player& p = Ship;
    const uint32_t held = Input.stepMask;
    const uint32_t pressed = Input.stepPressed;
    // 1, 2. soak regeneration, move with the scroll
    p.soakMeter = static_cast<int32_t>(
        std::min<int64_t>(int64_t(p.soakMeter) + PlayerTweak.soak_regenerate, PlayerTweak.soak_max));
    MoveWithScroll();
    // 3. the soak switch
    if (PodExists() && IsOnScreen(PodRecord) && p.soakMeter > 0 && !p.soaking && (pressed & kSoakEdges)) {
        TraceCall("SwitchSoakOn");
        SoakSwitch(true);
    }
    // 4. steering
    const int32_t s = ShipSpeed();
    // With opposite buttons held, right wins over left and down over up.
    int32_t dx = (held & ButtonRight) ? s : (held & ButtonLeft) ? -s : 0;
    int32_t dy = (held & ButtonDown) ? s : (held & ButtonUp) ? -s : 0;
    if (dx != 0 && dy != 0) {
        // 362/512 is about 0.707, which keeps the diagonal as fast as a straight line: a speed of
        // 1024 becomes 724 on each axis.
        dx = static_cast<int32_t>(int64_t(dx) * 362 / 512);
        dy = static_cast<int32_t>(int64_t(dy) * 362 / 512);
    }
    p.dx = dx;
    p.dy = dy;
    // Taken after the scroll move and before steering, so Tilt compares only what steering, walls
    // and view limits did to y.
    const int32_t y0 = p.y;
    MoveAgainstMap(p, dx, dy);
    // 5, 6. view clamps, tilt
    ClampToView(p);
    Tilt(p, y0, s);
    // 7. shot timing
    bool fire = false;
    // The test precedes the countdown, so a queued shot leaves on the very step in which the lock
    // runs out.
    if (p.shotLock == 1 && p.shotQueued) {
        fire = true;
        p.shotQueued = 0;
    }
    p.shotLock = static_cast<int16_t>(std::max(p.shotLock - 1, 0));
    // 8. the fire button
    const bool fireHeld = held & ButtonA;
    const bool fireHeldBefore = Input.previousStepMask & ButtonA;
    if (!fireHeld) {
        // Letting go fires the charged shot only at full charge; a partial charge is simply lost.
        // The queued shot is cleared with it, so an earlier press does not add a normal shot
        // later.
        if (p.chargeCounter == PlayerTweak.charge_time) {
            if (p.mainWeapon == 0 && p.podLevel >= 1) {
                FireShot(kRowHyperbeam, Px(p.x), Px(p.y) - 66, static_cast<uint8_t>(p.podLevel - 1));
            } else {
                FireShot(kRowBeam, Px(p.x) + 53, Px(p.y) + 13);
            }
            p.shotQueued = 0;
        }
        ReleaseChargeSfx();
        p.chargeCounter = 0;
    } else if (!fireHeldBefore) {
        // A press during the lock is remembered as a flag, so several quick presses still give one
        // queued shot.
        if (p.shotLock == 0) {
            fire = true;
        } else {
            p.shotQueued = 1;
        }
    } else {
        // Counting starts on the second step the button is held. The cap lets the tests for a full
        // charge use equality, and charge_time must fit in a byte or the counter would wrap before
        // reaching it.
        p.chargeCounter = static_cast<uint8_t>(std::min<int32_t>(p.chargeCounter + 1, PlayerTweak.charge_time));
        // Equality starts the sound once per charge, as long as this time lies below charge_time,
        // where the counter stays.
        if (p.chargeCounter == PlayerTweak.charge_sfx_start_time) {
            StartChargeSfx();
        }
    }
    // 9. firing
    bool bounceSalvo = false, xraySalvo = false;
    if (fire) {
        p.shotLock = static_cast<int16_t>(PlayerTweak.shoot_lock_time);
        if (p.mainWeapon == 0 && p.podLevel >= 1 && PodExists()) {
            p.hypershotLeft = 4;
            p.hypershotCountdown = 1;
            p.hypershotLevel = static_cast<uint8_t>(p.podLevel - 1);
        } else {
            FireShot(kRowSchuss, Px(p.x) + 50, Px(p.y) + 26);
        }
        if (p.mainWeapon == 1 && p.bounceLock == 0 && PodExists()) {
            bounceSalvo = true;
            p.bounceLock = static_cast<uint8_t>(PlayerTweak.bounce_lock);
        } else if (p.mainWeapon == 2 && p.xrayLock == 0 && PodExists()) {
            xraySalvo = true;
            p.xrayLock = static_cast<uint8_t>(PlayerTweak.xray_lock);
        }
        FireSecondary(p);
        // A pod that is away from the ship fires a normal shot of its own along with the ship.
        // This too relies on the order of the pod states.
        if (PodRecord.state >= PodFiredAway && PodRecord.state <= PodReturnLeft && !PodRecord.outOfPlay) {
            FireShot(kRowSchuss, Px(PodRecord.x) + 24, Px(PodRecord.y) + 33);
        }
    }
    // 10. locks, step counter, chains
    for (uint8_t* lock : {&p.bounceLock, &p.xrayLock, &p.rocketLock, &p.bombLock}) {
        // Locks set in this step are counted down at once: a lock of 10 is 9 at the end of the
        // step, and the next salvo can leave ten steps after the last.
        if (*lock > 0) {
            --*lock;
        }
    }
    ++p.stepCounter;
    ChainTimeout(p.killChain, p.stepCounter);
    ChainTimeout(p.soakChain, p.stepCounter);
    // 11. the pod command
    if (pressed & ButtonS) {
        // The same button halts a returning pod or launches an attached one; in other states the
        // press does nothing here.
        if (PodRecord.state == PodReturnRight || PodRecord.state == PodReturnLeft) {
            TraceCall("StopPodRecall");
            StopPodRecall();
        } else if (PodRecord.state == PodAttachedFront || PodRecord.state == PodAttachedBack) {
            TraceCall("FirePod");
            FirePod();
        }
    }
    // 12. docking
    DockPod(p);
    // 13. trail salvos
    if (bounceSalvo) {
        // The salvo was decided during firing but leaves only now, after the pod command and
        // docking, so it starts from the pod's new state.
        TraceCall("FireTrailWeapon(bounce)");
        FireTrailWeapon(0);
    }
    if (xraySalvo) {
        TraceCall("FireTrailWeapon(xray)");
        FireTrailWeapon(1);
    }
    // 14. the hypershot burst
    if (p.hypershotLeft > 0) {
        // Firing sets 4 left and a countdown of 1, so the first shot leaves in the same step. Two
        // more follow at intervals of two steps, and the fourth count only ends the burst: three
        // shots in all.
        if (--p.hypershotCountdown == 0) {
            --p.hypershotLeft;
            p.hypershotCountdown = 2;
            if (p.hypershotLeft > 0) {
                FireShot(kRowHypershot, Px(p.x) + 50, Px(p.y) + 10, p.hypershotLevel);
            }
        }
    }
    // 15. down force
    MoveAgainstMap(p, 0, p.downForce);
    // With a multiplier of 480, a force of 100 falls to 93, then 87, and rounding toward zero
    // finally ends it. A multiplier of 512 would leave the force unchanged, and the comparison
    // below turns that case into 0.
    const int32_t braked = static_cast<int32_t>(int64_t(p.downForce) * PlayerTweak.down_force_brake_mult / 512);
    p.downForce = braked == p.downForce ? 0 : braked;
    // 16. splashes on the level with water that the ship flies over
    if (LevelIndex == 1 && p.dyingCounter == 0) {
        EmitFrameParticles(p, 15);
        SplashUnderWaterfalls(p, 15);
    }
    // 17. the wall test
    WallTest(p);
}

// Returns whether the hit counted, not whether the ship dies: with the invincible setting it still
// returns true but changes nothing. A second hit while dying returns false, so the explosion
// cannot restart.
bool HitPlayer()
{
    Player& p = Ship;
    if (StageEndState != 0 || BossDefeated != 0 || p.dyingCounter != 0 || p.flyingIn) {
        return false;
    }
    TraceCall("HitPlayer");
    if (!DebugTweak.invincible) {
        p.dyingCounter = 1;
        p.hypershotLeft = p.hypershotLevel = p.hypershotCountdown = 0;
        p.soaking = 0;
        ReleaseChargeSfx();
        p.chargeCounter = 0;
        TraceCall("PlaySfx", {SfxExploShip, ShipCentreXPx(), 255});
        PlaySfx(SfxExploShip, ShipCentreXPx(), 255);
    }
    return true;
}

void UpdatePlayerExplosion()
{
    Player& p = Ship;
    const int32_t wait = PlayerTweak.explode_time_with_wait;
    if (p.dyingCounter < wait) {
        ++p.dyingCounter;
    }
    // From explode_time on there are no more blasts or colour changes, while the counter still
    // climbs to the longer wait time and stops there.
    if (p.dyingCounter >= PlayerTweak.explode_time) {
        return;
    }
    uint32_t timer = uint32_t(p.explosionTimer) + static_cast<uint32_t>(std::max(wait - p.dyingCounter + 16, 0));
    // Each 724 units collected give one blast, and the remainder carries over. With a wait of 200
    // and the counter at 50, a step adds 166, about one blast every four to five steps; the rate
    // drops as the counter rises.
    while (timer > 723) {
        timer -= 724;
        const uint32_t r1 = StepRandomA();
        const uint32_t r2 = StepRandomA();
        // The lower bound of 1 keeps the remainder operations from dividing by zero.
        const int32_t w = std::max<int32_t>(p.width, 1);
        const int32_t h2 = std::max<int32_t>(p.height / 2, 1);
        // Size 0, the ship's own explosion, on the ship's layer.
        PlaceBlast(Px(p.x) + static_cast<int32_t>(r2 % w) - 30, Px(p.y) + p.height / 4 + static_cast<int32_t>(r1 % h2) - 30,
              p.depthLayer, 0);
    }
    p.explosionTimer = static_cast<uint16_t>(timer);
    // The ship is invisible black by default and flashes on steps where the flicker sum passes
    // 511. With a wait of 200, a counter of 80 adds 100 per step, a flash about every fifth step;
    // from 130 on nothing is added.
    p.colourA = 0;
    uint32_t flicker =
        uint32_t(p.explosionFlicker) + static_cast<uint32_t>(std::max(wait + 2 * (30 - p.dyingCounter), 0));
    while (flicker > 511) {
        flicker -= 512;
        p.colourA = 0xFFFF8080u;
    }
    p.explosionFlicker = static_cast<uint16_t>(flicker);
}

// Fills the gap with the last entry, so the order of the pushers is not kept. An object that is
// not in the list changes nothing.
void RemovePusher(GameObject& object)
{
    Player& p = Ship;
    assert(p.pusherCount > 0 && "a pusher removed from an empty list");
    const ObjectRef ref = RefOf(object);
    for (int i = 0; i < p.pusherCount; ++i) {
        if (p.pushers[i] == ref) {
            p.pushers[i] = p.pushers[p.pusherCount - 1];
            p.pushers[p.pusherCount - 1] = kNoObject;
            --p.pusherCount;
            return;
        }
    }
}

// Layers lie 4096 apart and the parts 8 apart, which fixes their order within a layer. On layer 5
// with v at 0, the ship gets 24576 and its charge 24584. The pod's two charges use the ship's
// layer, not the pod's. A layer of 15 would wrap the 16-bit depth to 0.
void AssignPlayerDepths(int32_t v)
{
    const int32_t ship = (Ship.depthLayer + 1) << 12;
    Ship.depth = static_cast<uint16_t>(ship + v);
    Ship.charge.depth = static_cast<uint16_t>(ship + v + 8);
    Pads[0].depth = static_cast<uint16_t>(((Pads[0].depthLayer + 1) << 12) + v + 16);
    Pads[1].depth = static_cast<uint16_t>(((Pads[1].depthLayer + 1) << 12) + v + 24);
    PodRecord.charge1.depth = static_cast<uint16_t>(ship + v + 32);
    PodRecord.depth = static_cast<uint16_t>(((PodRecord.depthLayer + 1) << 12) + v + 40);
    PodRecord.charge2.depth = static_cast<uint16_t>(ship + v + 48);
}
