/*
 * Moves the pod through its states and handles its heat, its soak field and its destruction.
 * UpdatePod does the work of a step: heat and animation first, then the docked place or the flying
 * behaviour, then the left edge of the view, the bullets and the charge effects. FirePod starts a
 * flight, FlyAway turns it into a return, Return ends in following, and a follow that loses the
 * ship becomes a return again. The functions share PodRecord, Ship and ActiveLevel, and rely on
 * the sizes and frames that InitPod sets.
 */
#include "pod.h"

#include <algorithm>
#include <cstdlib>

#include "Exception.h"
#include "banks/sprite_bank.h"
#include "collision/collision.h"
#include "draw/draw_lists.h"
#include "effects/blasts.h"
#include "fatal.h"
#include "level/colmap.h"
#include "level/level.h"
#include "levelrun/call_trace.h"
#include "levelrun/charge_tweak.h"
#include "levelrun/level_state.h"
#include "levelrun/player_tweak.h"
#include "levelrun/pod_tweak.h"
#include "math/fixed.h"
#include "modules/game_modules.h"
#include "objects/objects.h"
#include "pads.h"
#include "player/charge_effect.h"
#include "player/player_score.h"

namespace {

constexpr int32_t kParkedPx = -80;
constexpr uint32_t kChargeColour = 0xFFFFC0FFu;
constexpr uint8_t kChargeGroup1 = kChargePod;
constexpr uint8_t kChargeGroup2 = kChargePod2;

int Px(int32_t v) { return v >> 9; }

// Capped at 3, because the level picks one of three 30-frame loops and, less 1, an entry of the
// tuning arrays.
int PodLevel() { return std::min<int>(Ship.podLevel, 3); }

int32_t CentreX(const Drawable& d) { return Px(d.x) + d.width / 2; }
int32_t CentreY(const Drawable& d) { return Px(d.y) + d.height / 2; }
int32_t ScreenCentreX(const Drawable& d) { return CentreX(d) - ActiveLevel.scrollX; }

void Park(Pod& pod)
{
    pod.x = fx::FromPixels(kParkedPx);
    pod.y = fx::FromPixels(kParkedPx);
}

// Sets the place without asking the map, so a docked pod can overlap a wall; FirePod tests for
// that before it lets go.
void GlueToShip(Pod& pod, bool front)
{
    pod.x = Ship.x + fx::FromPixels(front ? 65 : -37);
    pod.y = Ship.y + fx::FromPixels(-7);
}

const PodAufladTweakVars& ChargeGroup(uint8_t group) { return group == kChargePod2 ? PodAuflad2Tweak : PodAufladTweak; }

// First frame of the level's loop: 0 for level 1, 30 for level 2, 60 for level 3. Level 0 also
// gives 0.
int LoopStart() { return PodLevel() > 0 ? (PodLevel() - 1) * 30 : 0; }

// The map test of a box that may lie partly left of the level: the part
// outside the map counts as free (the bounded test would stop the game).
bool RectFreeBoth(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // A box at x -10 with width 27 is cut to x 0 and width 17. One wholly left of the map ends up
    // without width and counts as free below.
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (w <= 0 || h <= 0) {
        return true;
    }
    return !ColMapTestRectBoth(x, y, w, h);
}

// The pod's box in level px, shifted by an offset, so that PushPodOutOfObject can try places
// without moving the pod.
Rect16 BoxAt(const Pod& pod, int32_t dx, int32_t dy)
{
    return Rect16{static_cast<int16_t>(Px(pod.x) + pod.box.x + dx), static_cast<int16_t>(Px(pod.y) + pod.box.y + dy),
                  pod.box.w, pod.box.h};
}

void UpdateCharges(Pod& pod, bool inPlay)
{
    const int L = std::max(PodLevel() - 1, 0);
    int32_t force = 0;
    if (inPlay) {
        // Brings the soak power to a scale of 512, which each group then scales by its own
        // max_force: half power gives 256, and a max_force of 300 turns that into 150.
        force = SafeDiv(Ship.soakPower * 512, PlayerTweak.soak_power_max);
    }
    const int32_t cy = CentreY(pod);
    const uint8_t groups[2] = {kChargeGroup1, kChargeGroup2};
    ChargeEffect* effects[2] = {&pod.charge1, &pod.charge2};
    for (int i = 0; i < 2; ++i) {
        const PodAufladTweakVars& g = ChargeGroup(groups[i]);
        const int32_t f = inPlay ? force * g.max_force / 512 : 0;
        UpdateChargeEffect(*effects[i], f, CentreX(pod) + g.dx[L], cy, false);
    }
}

// Sets the follow state after a return reached the ship.
void StartFollowing(Pod& pod, uint8_t state)
{
    pod.state = state;
    // Clears what an earlier follow left behind, so an old counter cannot switch the side at once.
    pod.sideSwitchCounter = 0;
    pod.followLock = 0;
    pod.slide = 0;
    pod.slideChosen = 0;
}

bool NearShip(const Pod& pod, int32_t rangeX, int32_t rangeY)
{
    const int32_t ex = std::abs(CentreX(pod) - CentreX(Ship));
    const int32_t ey = std::abs(CentreY(pod) - CentreY(Ship));
    return ex < rangeX && ey < rangeY;
}

// The target y of a pod that passes the ship: above when its centre is not
// below the ship's centre, else below.
int32_t PassingY(const Pod& pod)
{
    // Keeps half the pod's height plus 10 px from the ship's centre line: with that line at 200
    // and a pod 60 px high, the target is 160 or 240.
    const int32_t shipCy = CentreY(Ship);
    if (CentreY(pod) <= shipCy) {
        return shipCy - pod.height / 2 - 10;
    }
    return shipCy + pod.height / 2 + 10;
}

void GrowSideSwitch(Pod& pod, uint8_t otherSide)
{
    // Growing by 3 against shrinking by 2 means a short nudge dies away and a lasting push wins.
    // With a limit of 60, twenty pushes in a row reach 60 and the next one, at 63, switches the
    // side.
    const int c = pod.sideSwitchCounter + 3;
    pod.sideSwitchCounter = static_cast<uint8_t>(std::min(c, 255));
    if (c > PodTweak.follow_try_other_side_time) {
        pod.state = otherSide;
        pod.sideSwitchCounter = 0;
    }
}

void ShrinkSideSwitch(Pod& pod)
{
    pod.sideSwitchCounter = static_cast<uint8_t>(std::max(pod.sideSwitchCounter - 2, 0));
}

// Aims 16 px past the ship's right edge. While the pod's centre is left of that point, it goes
// over or under the ship instead of through it. The counter grows only if the target also moved
// right since the last step and the pod has reached the ship's left edge, which means the ship is
// pushing forward against it.
void FollowFront(Pod& pod)
{
    const int32_t shipSx = Px(Ship.x) - ActiveLevel.scrollX;
    const int32_t targetX = shipSx + Ship.width + 16;
    int32_t targetY;
    if (ScreenCentreX(pod) < targetX) {
        targetY = PassingY(pod);
        pod.followTargetX = static_cast<int16_t>(targetX);
        if (pod.followTargetX > pod.previousFollowTargetX && ScreenCentreX(pod) >= shipSx) {
            GrowSideSwitch(pod, PodFollowBack);
        } else {
            ShrinkSideSwitch(pod);
        }
    } else {
        pod.sideSwitchCounter = 0;
        targetY = CentreY(Ship);
    }
    MovePod(pod, targetX, targetY);
    // The lock keeps a distant pod in the follow state; BringInPod and StopPodRecall need this, as
    // they may start a follow far from the ship.
    if (!NearShip(pod, 155, 76) && pod.followLock == 0) {
        pod.state = ScreenCentreX(pod) < 320 ? PodReturnLeft : PodReturnRight;
    }
}

// Aims 10 px left of the ship. The counter grows when that target moved left since the last step
// while the pod's centre is not beyond the ship's right edge.
void FollowBack(Pod& pod)
{
    const int32_t shipSx = Px(Ship.x) - ActiveLevel.scrollX;
    const int32_t targetX = shipSx - 10;
    int32_t targetY;
    if (ScreenCentreX(pod) > targetX) {
        targetY = PassingY(pod);
        pod.followTargetX = static_cast<int16_t>(targetX);
        if (pod.followTargetX < pod.previousFollowTargetX && ScreenCentreX(pod) <= shipSx + Ship.width - 1) {
            GrowSideSwitch(pod, PodFollowFront);
        } else {
            ShrinkSideSwitch(pod);
        }
    } else {
        pod.sideSwitchCounter = 0;
        targetY = CentreY(Ship);
    }
    MovePod(pod, targetX, targetY);
    if (!NearShip(pod, 155, 76) && pod.followLock == 0) {
        pod.state = ScreenCentreX(pod) >= 320 ? PodReturnLeft : PodReturnRight;
    }
}

void Return(Pod& pod)
{
    const int32_t targetX = pod.state == PodReturnRight ? 500 : 140;
    const int32_t targetY = Px(Ship.yHistory[30]) + (Ship.height + 1) / 2;
    MovePod(pod, targetX, targetY);
    // Narrower than the 155 by 76 px at which following ends, so a pod at the edge of the range
    // does not flip between the two states.
    if (NearShip(pod, 110, 56)) {
        StartFollowing(pod, CentreX(pod) < CentreX(Ship) ? PodFollowBack : PodFollowFront);
    }
}

void FlyAway(Pod& pod)
{
    // Kept aside because pod.dx is cleared before its sign picks the return side.
    const int32_t dx = pod.dx;
    // The scroll is added so that dx stays a speed across the view, whatever the level's own
    // movement.
    if (MoveAgainstBothMaps(pod, dx + ActiveLevel.scrollDelta, 0) != 0) {
        pod.dx = pod.dy = 0;
        pod.state = dx > 0 ? PodReturnRight : PodReturnLeft;
    }
    const int32_t sx = Px(pod.x) - ActiveLevel.scrollX;
    // Tested after the wall hit, so leaving the 640 px wide view has the last word on the return
    // side.
    if (sx + pod.width - 1 >= 640) {
        pod.dx = pod.dy = 0;
        pod.state = PodReturnRight;
    } else if (sx < 0) {
        pod.dx = pod.dy = 0;
        pod.state = PodReturnLeft;
    }
}

// Counts 4-px steps (1..8) up or down until the probe column is free; 9 if
// it never is.
int FreeSteps(int32_t column, int32_t top, int32_t height, int direction)
{
    for (int k = 1; k <= 8; ++k) {
        if (!ColMapTestVLineBoth(column, top + direction * 4 * k, height)) {
            return k;
        }
    }
    return 9;
}

void ChooseSlide(Pod& pod, int32_t move)
{
    const int32_t left = Px(pod.x) + pod.box.x;
    // The column just outside the box on the side it moves to: left + width is the first one to
    // its right, left - 1 the first to its left.
    const int32_t column = move > 0 ? left + pod.box.w : left - 1;
    const int32_t top = Px(pod.y) + pod.box.y;
    const int up = FreeSteps(column, top, pod.box.h, -1);
    const int down = FreeSteps(column, top, pod.box.h, +1);
    // The shorter way round wins: 2 steps up against 5 down slides up. On a tie the current
    // vertical speed decides; at rest the slide stays 0, and MovePod then chooses again at the
    // next stop.
    if (up == down) {
        pod.slide = pod.dy > 0 ? 2 : pod.dy < 0 ? 1 : 0;
    } else {
        pod.slide = up < down ? 1 : 2;
    }
    pod.slideChosen = 1;
}

// The off-left test: a pod far left of the view re-enters at the ship's
// height when that place is free, else waits just outside.
void ReenterFromLeft(Pod& pod)
{
    const int32_t scrollX = ActiveLevel.scrollX;
    if (Px(pod.x) - scrollX + pod.width - 1 >= -33) {
        return;
    }
    pod.dx = pod.dy = 0;
    const int32_t x = scrollX - pod.width;
    const int32_t y = CentreY(Ship) - pod.height / 2;
    // Clipped: at a level's start the place lies left of the map.
    const bool blocked = ColMapTestRectClipped(x + pod.box.x, y + pod.box.y, pod.box.w, pod.box.h);
    if (!blocked) {
        pod.x = fx::FromPixels(x);
        pod.y = Ship.y + fx::FromPixels((Ship.height - pod.height) / 2);
        const bool following = pod.state == PodFollowFront || pod.state == PodFollowBack;
        // A locked follow keeps its state, so a pod just brought in is not turned into a returning
        // one.
        if (!(following && pod.followLock > 0)) {
            pod.state = PodReturnRight;
        }
    } else {
        // Puts the right edge at -34 px, just past the -33 limit above, so the test runs again
        // next step unless the pod has moved closer.
        pod.x = fx::FromPixels(x - 33);
        pod.outOfPlay = 1;
    }
}

} // namespace

void InitPod()
{
    Pod& pod = PodRecord;
    const Animation* anim = FindAnimation(SpriteBanks[kPodBankSlot], "pod");
    pod.bankSlot = kPodBankSlot;
    pod.firstFrame = anim->firstFrame;
    pod.width = anim->width;
    pod.height = anim->height;
    pod.animationFrame = static_cast<uint8_t>(LoopStart());
    pod.frameOffset = pod.animationFrame;
    pod.drawA = DefaultDrawA;
    pod.drawB = DefaultDrawB;
    pod.colourA = 0xFFFFFFFFu;
    pod.colourB = 0;
    // Fixed numbers, not the animation's box as with the orbs. The map test in FirePod, the slide
    // probe and the push search all work with this box.
    pod.box = CollisionBox{13, 23, 27, 37};
    pod.depthLayer = 5;
    pod.depthOffset = 0;
    pod.emitter = nullptr;
    pod.row = 27;
    pod.contactStrength = static_cast<uint16_t>(PodTweak.slice_strength);
    pod.firedAwayStrength = static_cast<uint16_t>(PodTweak.fired_away_strength);
    pod.dx = pod.dy = 0;
    pod.sideSwitchCounter = 0;
    pod.followTargetX = pod.previousFollowTargetX = 0;
    pod.followLock = 0;
    pod.slide = pod.slideChosen = 0;
    pod.sliceMeter = 0;
    pod.sliced = 0;
    pod.sliceBlinkPhase = 0;
    pod.absorbBlink = 0;
    pod.animationAccumulator = 0;
    pod.state = Ship.podLevel > 0 ? PodAttachedFront : PodNone;
    pod.outOfPlay = pod.state == PodNone ? 1 : 0;
    if (pod.state == PodNone) {
        Park(pod);
    } else {
        GlueToShip(pod, true);
    }
    if (pod.bankSlot >= 34) {
        Fatal(17, pod.bankSlot);
    }
    AddToDrawLists(pod, false);
    const int L = std::max(PodLevel() - 1, 0);
    const int32_t y = Px(pod.y);
    // Must follow the placing above, since the effects start from the pod's centre.
    CreateChargeEffect(pod.charge1, kChargePod, CentreX(pod) + PodAufladTweak.dx[L], y, kChargeColour, 0x7359);
    CreateChargeEffect(pod.charge2, kChargePod2, CentreX(pod) + PodAuflad2Tweak.dx[L], y, kChargeColour, 0x1324);
}

void UpdatePod()
{
    Pod& pod = PodRecord;
    const PodTweakVars& t = PodTweak;
    // Slice blink: a red rise and fall while the heat is high.
    if (pod.sliceMeter >= t.slice_blink_limit && pod.sliceBlinkPhase == 0) {
        pod.sliceBlinkPhase = 1;
    }
    if (pod.sliceBlinkPhase != 0) {
        const uint32_t phase = pod.sliceBlinkPhase;
        // Rises to 255 and falls again: phase 100 gives 100, 255 and 256 both give 255, 300 gives
        // 211 and 511 gives 0.
        const uint32_t v = phase < 256 ? phase : 255 - (phase - 256);
        pod.colourB = v << 16;
        pod.colourA = 0xFFFFFFFFu - (v << 8 | v);
        const int32_t next = int32_t(phase) + t.slice_blink_speed;
        // Past 511 the phase returns to 0, which ends the blink; the test above starts a new one
        // if the meter is still at the limit.
        pod.sliceBlinkPhase = static_cast<uint16_t>(next > 511 || next < 0 ? 0 : next);
    }
    // Slice cooling, skipped in the step after a slice.
    if (!pod.sliced) {
        pod.sliceMeter = static_cast<int16_t>(std::max(int32_t(pod.sliceMeter) - t.slice_recover, 0));
    }
    // Cleared only after the cooling test; the next AddPodSlice sets it again.
    pod.sliced = 0;
    // Animation: a 30-frame loop per pod level.
    const int level = PodLevel();
    if (level == 0) {
        pod.animationFrame = 0;
        pod.frameOffset = 0;
        pod.animationAccumulator = 0;
    } else {
        // Counts in 1/512 of a frame: an accumulator at 0 and a speed of 700 advance one frame and
        // keep 188.
        int32_t acc = int32_t(pod.animationAccumulator) + t.anim_speed[level - 1];
        int frame = pod.animationFrame;
        while (acc >= 512) {
            acc -= 512;
            // Level 2 runs through 30 to 59 and wraps from 60 to 30. After a drop from level 3, a
            // frame of 70 is also past the end and falls back to 30.
            if (++frame >= level * 30) {
                frame = (level - 1) * 30;
            }
        }
        pod.animationAccumulator = static_cast<uint16_t>(std::max(acc, 0));
        pod.animationFrame = static_cast<uint8_t>(frame);
    }
    // Fixed positions, then the state's behaviour.
    switch (pod.state) {
    case PodNone:
        Park(pod);
        break;
    case PodAttachedFront:
        GlueToShip(pod, true);
        break;
    case PodAttachedBack:
        GlueToShip(pod, false);
        break;
    default:
        break;
    }
    switch (pod.state) {
    case PodFiredAway:
        FlyAway(pod);
        break;
    case PodFollowFront:
        FollowFront(pod);
        break;
    case PodFollowBack:
        FollowBack(pod);
        break;
    case PodReturnRight:
    case PodReturnLeft:
        Return(pod);
        break;
    default:
        break;
    }
    // Stored after the behaviour has run, so that the next step can tell which way the follow
    // target moved.
    pod.previousFollowTargetX = pod.followTargetX;
    if (pod.followLock > 0) {
        --pod.followLock;
    }
    // The shown frame is renewed on even steps only, while the frame count itself goes on in
    // between.
    if ((StepCounter & 1) == 0) {
        pod.frameOffset = pod.animationFrame;
    }
    if (pod.state == PodNone) {
        // Without a pod the effects still get their step, with force 0.
        UpdateCharges(pod, false);
        return;
    }
    // Decided afresh in each step: cleared here, then set again by ReenterFromLeft if the way in
    // is blocked.
    pod.outOfPlay = 0;
    ReenterFromLeft(pod);
    // The soak field: the frames 90 further on hold its hit boxes.
    if (!pod.outOfPlay) {
        // Shifted only for the test, which reads the boxes of the current frame, and shifted back
        // below so that the animation frame is drawn. The highest value, 89 + 90 = 179, fits the
        // byte.
        pod.frameOffset = static_cast<uint8_t>(pod.frameOffset + kPodSoakFrames);
        if (SoakBullets(pod)) {
            pod.absorbBlink = static_cast<uint8_t>(t.absorb_blink_time);
        }
        pod.frameOffset = static_cast<uint8_t>(pod.frameOffset - kPodSoakFrames);
    }
    pod.colourB = 0;
    if (pod.absorbBlink > 0) {
        const uint32_t v =
            static_cast<uint32_t>(std::clamp(SafeDiv(pod.absorbBlink * 255, t.absorb_blink_time), 0, 255));
        pod.colourB = v << 16 | v << 8 | v;
        --pod.absorbBlink;
    }
    UpdateCharges(pod, !pod.outOfPlay);
}

// Steers the pod's centre to the target with acceleration and braking, then moves it through the
// map tests. A horizontal stop starts a slide up or down, which lasts until the way is free or the
// edge of the view is reached.
void MovePod(Pod& pod, int32_t targetX, int32_t targetY)
{
    const PodTweakVars& t = PodTweak;
    const Level& level = ActiveLevel;
    // Around an obstacle the target moves to the edge of the view until the
    // box reaches it.
    if (pod.slide == 1) {
        targetY = level.cameraY;
        if (Px(pod.y) + pod.box.y <= level.cameraY) {
            pod.slide = pod.slideChosen = 0;
        }
    } else if (pod.slide == 2) {
        targetY = level.cameraY + 479;
        if (Px(pod.y) + pod.box.y + pod.box.h - 1 >= level.cameraY + 479) {
            pod.slide = pod.slideChosen = 0;
        }
    }
    // From the centre on the screen to the top left corner in level coordinates, which is what
    // pod.x and pod.y hold.
    const int32_t tx = fx::FromPixels(targetX - pod.width / 2 + level.scrollX);
    const int32_t ty = fx::FromPixels(targetY - pod.height / 2);
    const bool following = pod.state == PodFollowFront || pod.state == PodFollowBack;
    int32_t x = pod.x;
    int32_t y = pod.y;
    // Works on copies, because the result is only a wish: the real move is the difference, taken
    // through the map below.
    ApproachValue(tx, pod.dx, x, t.x_max_speed[following ? 1 : 0], t.x_accel, t.x_brake);
    ApproachValue(ty, pod.dy, y, t.y_max_speed[following ? 1 : 0], t.y_accel, t.y_brake);
    const int32_t moveX = level.scrollDelta + (x - pod.x);
    // Vertical first, so a sliding pod has already gained height when the horizontal move tries
    // the obstacle again.
    MoveAgainstBothMaps(pod, 0, y - pod.y);
    if (MoveAgainstBothMaps(pod, moveX, 0) & kStoppedX) {
        pod.dx = 0;
        // A slide once chosen is kept while the pod is still blocked; choosing anew each step
        // could send it up and down in turn.
        if (!(pod.slide != 0 && pod.slideChosen)) {
            ChooseSlide(pod, moveX);
        }
    } else {
        // The way is free again, so the next step steers for the caller's height.
        pod.slide = pod.slideChosen = 0;
    }
}

void FirePod()
{
    Pod& pod = PodRecord;
    if (pod.state != PodAttachedFront && pod.state != PodAttachedBack) {
        return;
    }
    const Rect16 b = BoxAt(pod, 0, 0);
    // A pod docked inside a wall stays docked instead of starting its flight there.
    if (!RectFreeBoth(b.x, b.y, b.w, b.h)) {
        return;
    }
    pod.dx = static_cast<int16_t>(pod.state == PodAttachedFront ? PodTweak.fire_away_speed : -PodTweak.fire_away_speed);
    pod.dy = 0;
    pod.state = PodFiredAway;
}

void AttachPod(bool front)
{
    Pod& pod = PodRecord;
    pod.state = front ? PodAttachedFront : PodAttachedBack;
    GlueToShip(pod, front);
    pod.dx = pod.dy = 0;
}

void BringInPod(Pod& pod)
{
    if (Ship.podLevel == 0) {
        throw Exception("");
    }
    pod.state = PodFollowFront;
    // Without the lock, the first follow step could find the ship out of range and start a return.
    pod.followLock = static_cast<uint16_t>(std::max(PodTweak.follow_lock_time, 0));
    pod.slide = pod.slideChosen = 0;
    // The right edge lands 11 px left of the view, still within the 33 px that ReenterFromLeft
    // tolerates.
    pod.x = fx::FromPixels(ActiveLevel.scrollX - pod.width - 10);
    pod.y = Ship.y + fx::FromPixels((Ship.height - pod.height) / 2);
    pod.animationAccumulator = 0;
    pod.animationFrame = static_cast<uint8_t>(LoopStart());
    pod.frameOffset = pod.animationFrame;
    pod.outOfPlay = 1;
    pod.sliceMeter = 0;
    pod.sliceBlinkPhase = 0;
    pod.colourA = 0xFFFFFFFFu;
    pod.colourB = 0;
    pod.dx = pod.dy = 0;
}

// Turns a return into a follow on the matching side and does nothing in other states. The lock
// gives the pod time to reach the ship before the range test counts.
void StopPodRecall()
{
    Pod& pod = PodRecord;
    if (pod.state == PodReturnRight) {
        pod.state = PodFollowFront;
        pod.dx = 0;
    } else if (pod.state == PodReturnLeft) {
        pod.state = PodFollowBack;
        pod.dy = 0;
    } else {
        return;
    }
    pod.followLock = static_cast<uint16_t>(std::max(PodTweak.follow_lock_time, 0));
    pod.slide = pod.slideChosen = 0;
}

void RecallPod()
{
    Pod& pod = PodRecord;
    if (pod.state == PodFiredAway) {
        // The speed is left as it is, so the pod brakes out of its flight in MovePod instead of
        // turning on the spot.
        pod.state = pod.dx > 0 ? PodReturnRight : PodReturnLeft;
    }
}

void DestroyPod()
{
    Pod& pod = PodRecord;
    // Lets several causes destroy the pod in one step with a single blast.
    if (pod.state == PodNone) {
        return;
    }
    const int32_t bx = CentreX(pod) - 38;
    const int32_t by = CentreY(pod) - 38;
    TraceCall("SpawnBlast", {bx, by, pod.depthLayer, 0});
    SpawnBlast(bx, by, pod.depthLayer, 0);
    TraceCall("PlayExploSfx", {CentreX(pod), 256});
    PlayExploSfx(CentreX(pod), 256);
    pod.state = PodNone;
    Park(pod);
    // Soaking needs a pod; SoakSwitch likewise refuses to start without one.
    Ship.soaking = 0;
}

void AddPodSlice(int amount)
{
    Pod& pod = PodRecord;
    if (amount < 0) {
        amount = PodTweak.slice_add;
    }
    pod.sliceMeter = static_cast<int16_t>(std::clamp(int32_t(pod.sliceMeter) + amount, -32768, 32767));
    // Holds off the cooling in the next UpdatePod, so the heat does not fall while the pod keeps
    // cutting.
    pod.sliced = 1;
    if (pod.sliceMeter >= PodTweak.slice_max) {
        DestroyPod();
    }
    // Score in 1/512 of a point: 400 carried over plus 200 gives 600, which pays one point and
    // keeps 88. The slice that destroys the pod is paid too.
    int32_t fraction = int32_t(Ship.sliceScoreFraction) + PodTweak.slice_score;
    while (fraction >= 512) {
        fraction -= 512;
        TraceCall("AddScore", {1});
        AddScore(1, true);
    }
    Ship.sliceScoreFraction = static_cast<uint16_t>(std::max(fraction, 0));
}

void PushPodOutOfObject(GameObject& object)
{
    Pod& pod = PodRecord;
    const Rect16 box = BoxAt(pod, 0, 0);
    if (!ObjectHitsRect(object, box)) {
        return;
    }
    // A pod wholly left of the view is just pushed 3 px further left, whatever its state, without
    // a search.
    if (Px(pod.x) + pod.width - 1 < ActiveLevel.scrollX) {
        pod.x -= fx::FromPixels(3);
        pod.dx = pod.dy = 0;
        return;
    }
    // Relies on the order of the state values: those from PodFiredAway to PodReturnLeft are the
    // free-flying ones, and a docked pod is left where the ship holds it.
    if (pod.state < PodFiredAway || pod.state > PodReturnLeft) {
        return;
    }
    if (pod.state == PodFiredAway) {
        RecallPod();
    }
    static constexpr int kDirections[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
    // The overlap at the present place is the mark to beat. Eight directions are tried at 1, 4 and
    // 7 px, and the search ends after the first distance that gives no overlap.
    const int32_t base = TouchingHitBoxArea(object, box);
    int32_t best = base;
    int bestX = 0, bestY = 0;
    for (int d : {1, 4, 7}) {
        for (const auto& dir : kDirections) {
            const int ox = dir[0] * d, oy = dir[1] * d;
            const int32_t area = TouchingHitBoxArea(object, BoxAt(pod, ox, oy));
            // Strictly less, so among equal places the one tried first wins.
            if (area < best) {
                best = area;
                bestX = ox;
                bestY = oy;
            }
        }
        if (best == 0) {
            break;
        }
    }
    // No tried place was better, so the pod stays put and keeps its speed.
    if (best >= base) {
        return;
    }
    pod.dx = static_cast<int16_t>(pod.dx >> 1);
    pod.dy = static_cast<int16_t>(pod.dy >> 1);
    // Tries one pixel less on each axis, as the steps of 3 px can overshoot: (-4, -4) becomes (-3,
    // -3) and is taken if the overlap is no larger.
    const int rx = bestX > 0 ? bestX - 1 : bestX < 0 ? bestX + 1 : 0;
    const int ry = bestY > 0 ? bestY - 1 : bestY < 0 ? bestY + 1 : 0;
    if (TouchingHitBoxArea(object, BoxAt(pod, rx, ry)) <= best) {
        bestX = rx;
        bestY = ry;
    }
    // Goes through the map test, so that the object does not press the pod into a wall.
    MoveAgainstMap(pod, fx::FromPixels(bestX), fx::FromPixels(bestY));
}

bool TouchesPod(GameObject& object)
{
    Pod& pod = PodRecord;
    // Either shape counts: the collision test of the two objects or the fixed box that the push
    // uses.
    return ObjectsCollide(pod, object) || ObjectHitsRect(object, BoxAt(pod, 0, 0));
}

void ExplodePodOnContact(GameObject& object)
{
    Pod& pod = PodRecord;
    // Through the module table, as every caller outside the pod module
    // destroys the pod and the orbs.
    if (pod.state != PodNone && IsOnScreen(pod) && ObjectsCollide(pod, object)) {
        Modules.destroyPod();
    }
    // Runs whether or not the pod was hit, so one object can destroy the pod and the orbs in the
    // same call.
    ExplodeOrbsOnContact(object);
}
