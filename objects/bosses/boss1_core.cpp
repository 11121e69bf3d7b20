// Boss 1's core: the selector over its fixed attack order, the attack
// states, the switch to the pincerless phase, and what every frame does
// after the states (the pod slice between the closed pincers, the knob
// brightness, the body in the step map, the hit blink, the colours).
#include <algorithm>

#include "beams/beam_tweak.h"
#include "bosses/boss1.h"
#include "bosses/boss1_tweak.h"
#include "bosses/boss_framework.h"
#include "collision/collision.h"
#include "kit/table_row.h"
#include "level/colmap.h"
#include "level/level.h"
#include "levelrun/level_state.h"
#include "math/angles.h"
#include "modules/game_modules.h"
#include "objects/player_records.h"
#include "objects/work_area.h"
#include "render/render_passes.h"
#include "sound/sfx.h"

namespace {

// Sequences of the selector: position -> state.
constexpr uint8_t kSequenceStates[6][3] = {
    {1, 2, 0}, // approach, initial wait; then sequence 1
    {3, 7, 0}, // laser beam, pincers; then sequence 2
    {3, 4, 7}, // laser beam, homing shots, pincers; repeated
    {8, 0, 0}, // the pincers explode (entering it moves on to sequence 4)
    {8, 5, 6}, // (from sequence 3) pre-move, then the homing laser again and again
    {9, 0, 0}, // death
};
// Used entries per row of kSequenceStates. The zeros beyond them are padding, and state 0 would do
// nothing in RunState, so a length must not exceed the filled part of its row.
constexpr uint8_t kSequenceLength[6] = {2, 2, 3, 1, 3, 1};

constexpr int kSequencePincersOff = 3;
constexpr int kSequenceDeath = 5;
constexpr int kLastSalvoStep = 61;

struct Muzzle {
    int16_t x; // relative to the core
    int16_t y; // level px
};
// The first three belong to the upper pincer, the last three to the lower one. Their order matches
// tables 0 to 5 of the shoot table in FireSalvo.
constexpr Muzzle kKnobMuzzles[6] = {{100, 67}, {108, 106}, {119, 142}, {119, 337}, {108, 373}, {100, 412}};

// Resolves the slot's reference anew at each call. The result is null once the part is gone, so
// callers test it before use.
GameObject* Part(GameObject& core, int i) { return Resolve(core.parts[i]); }

// The owner flag is set exactly when an owner is passed, so flag and pointer cannot disagree.
SpawnRecord Record(int type, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t flags, GameObject* owner)
{
    SpawnRecord r;
    r.type = static_cast<uint8_t>(type);
    r.p1 = p1;
    r.p2 = p2;
    r.p3 = p3;
    r.flags = static_cast<uint8_t>(flags | (owner ? kSpawnOwnerGiven : 0));
    r.owner = owner;
    return r;
}

// The wait counter is one byte, so tuning values have to stay within 0..255: 300 would turn into
// 44.
uint8_t Wait(int32_t frames) { return static_cast<uint8_t>(frames); }

// Resets the step data only. Speed, acceleration and knob brightening carry over, so a state that
// uses them has to leave them settled or set them itself.
void Enter(Boss1Work& w, uint8_t state)
{
    w.state = state;
    w.step = 0;
    w.wait = 0;
    w.stepCounter = 0;
}

// After this call the work area already describes the next state. Callers must not advance step or
// stepCounter afterwards, or the new state would start one step late.
void Done(GameObject& core) { Boss1_SelectAttack(core, -1); }

int32_t ShipCentreX() { return (Ship.x >> 9) + Ship.width / 2; }
int32_t ShipCentreY() { return (Ship.y >> 9) + Ship.height / 2; }

// Only raises a flag; the ball spawns the beam in its own update and clears it there. A ball
// without energy returns before it looks at the flag, so then no beam appears.
void TellBallToFire(GameObject& core)
{
    if (GameObject* ball = Part(core, kBoss1Ball)) {
        WorkB<Boss1BallWork>(*ball).fire = 1;
    }
}

// The ball takes only the frame from the core, not its position, so it has to be shifted by the
// same amount here. Pincers and side pieces copy the core's x in their own updates.
void MoveCoreAndBall(GameObject& core, int32_t dx)
{
    core.x += dx;
    if (GameObject* ball = Part(core, kBoss1Ball)) {
        ball->x += dx;
    }
}

// At least one salvo is fired, and the count never runs past the shot tables, whatever the tuning
// says.
int ShotCount() { return ClampCount(Boss1TaktikZangen.num_shots, 1, kBoss1ShotTableLength); }

// ---- the states ----------------------------------------------------------------------

void LaserBeamState(GameObject& core, Boss1Work& w)
{
    // The counter starts at 0 and rises by one per frame. With waits of 30, 60 and 40 the ball is
    // told to fire at 30 and the state ends at 130.
    const int32_t pre = Boss1TaktikLaserbeam.pre_wait;
    const int32_t total = pre + Boss1LaserbeamTweak.auflad_time + Boss1TaktikLaserbeam.post_wait;
    // Equality makes the order go out once. It is tested before the end so that the beam still
    // fires when the other two times are zero.
    if (w.stepCounter == pre) {
        TellBallToFire(core);
    }
    if (w.stepCounter >= total) {
        Done(core);
        return;
    }
    ++w.stepCounter;
}

void HomingShotState(GameObject& core, Boss1Work& w)
{
    const Boss1HomingshotsTaktikVars& t = Boss1TaktikHomingshots;
    // Every step sets the pause that separates it from the following one, so the cases below run
    // once each and not once per frame.
    if (!BossWaitOver(w.wait)) {
        return;
    }
    switch (w.step) {
    case 0:
        w.wait = Wait(t.pre_wait);
        break;
    case 1:
        Boss1_SpawnHomingshots(core, true);
        w.wait = Wait(t.shot_wait);
        break;
    case 2:
        Boss1_SpawnHomingshots(core, false);
        w.wait = Wait(t.shot_wait);
        break;
    case 3:
        TellBallToFire(core);
        w.wait = Wait(t.laserbeam_wait);
        break;
    case 4:
        Boss1_SpawnHomingshots(core, true);
        Boss1_SpawnHomingshots(core, false);
        w.wait = Wait(t.post_wait);
        break;
    // Returns at once, because the selector has just set step to 0 and the increment below would
    // skip the next state's first step.
    default:
        Done(core);
        return;
    }
    ++w.step;
}

void PreMoveState(GameObject& core, Boss1Work& w)
{
    const Boss1PremoveTaktikVars& t = Boss1TaktikPremove;
    if (!BossWaitOver(w.wait)) {
        return;
    }
    switch (w.step) {
    case 0:
        w.wait = Wait(t.pre_wait);
        w.step = 1;
        break;
    case 1: {
        // Measured from the x at creation, not from the present one, so earlier drift in the
        // pincer state does not add up. The factor 512 turns px into the units of core.x.
        const int32_t target = (int32_t(w.homeX) - t.distance) * 512;
        int32_t x = core.x;
        // The approach works on a copy, and only the difference is applied, so that core and ball
        // move by the same amount.
        ApproachValue(target, w.speed, x, t.max_speed, t.accel, t.brake);
        MoveCoreAndBall(core, x - core.x);
        // Less than one px off on either side counts as arrived. For a target of 900 px (460800)
        // that is 460289 to 461311.
        if (core.x - target < 512 && target - core.x < 512) {
            w.step = 2;
        }
        break;
    }
    case 2:
        w.wait = Wait(t.post_wait);
        w.step = 3;
        break;
    default:
        Done(core);
        break;
    }
}

void SpawnHomingLaser(GameObject& core, Boss1Work& w, bool upper, bool takeAim)
{
    const Boss1HominglaserTaktikVars& t = Boss1TaktikHominglaser;
    const int32_t px = (core.x >> 9) + 192 + t.dx;
    // The offset dy is mirrored: a positive value moves the upper muzzle down and the lower one
    // up, both toward the middle.
    const int32_t py = upper ? (core.y >> 9) + 58 + t.dy : (core.y >> 9) + 421 - t.dy;
    // Only the first shot of a salvo measures the angle to the ship. The two after it reuse the
    // stored one, so the salvo keeps its direction even when the ship moves.
    if (takeAim) {
        w.aim = static_cast<int16_t>(GetAngle(px, py, ShipCentreX(), ShipCentreY()) & 511);
    }
    // An angle of 0..511 does not fit the byte parameter, so half of it is passed: 256 becomes
    // 128, and an odd angle loses its last bit.
    GameObject* charge = SpawnObject(
        Objects.tail, px, py, Record(ObjType::Laser_Aufladung, 8, static_cast<uint8_t>(w.aim / 2), 0, 0, nullptr));
    if (charge) {
        charge->depthLayer = 4;
    }
}

// Two salvos of three, steps 1 to 3 from the upper and 5 to 7 from the lower muzzle, each aimed
// afresh at its first shot. When the state ends, the selector enters it again, so this runs until
// the ball's energy is gone.
void HomingLaserState(GameObject& core, Boss1Work& w)
{
    const Boss1HominglaserTaktikVars& t = Boss1TaktikHominglaser;
    if (!BossWaitOver(w.wait)) {
        return;
    }
    switch (w.step) {
    case 0:
        w.wait = Wait(t.pre_wait);
        break;
    case 1:
    case 2:
    case 3:
        SpawnHomingLaser(core, w, true, w.step == 1);
        w.wait = Wait(t.salve_shot_wait);
        break;
    // Comes on top of the wait after the third shot, so the gap between the salvos is
    // salve_shot_wait plus shot_wait.
    case 4:
        w.wait = Wait(t.shot_wait);
        break;
    case 5:
    case 6:
    case 7:
        SpawnHomingLaser(core, w, false, w.step == 5);
        w.wait = Wait(t.salve_shot_wait);
        break;
    case 8:
        w.wait = Wait(t.post_wait);
        break;
    default:
        Done(core);
        return;
    }
    ++w.step;
}

// Fires one column of the shoot table: entries 0 to 5 give the knob muzzles' angle codes, 6 and 7
// add a homing shot from the upper or lower muzzle. A zero means that nothing is fired there.
void FireSalvo(GameObject& core, int shot)
{
    const int row = ClampRow(shot, kBoss1ShotTableLength);
    const auto& tables = Boss1TaktikZangen.shoot_table;
    for (int i = 0; i < 6; ++i) {
        const uint8_t code = tables[i][row];
        if (code == 0) {
            continue;
        }
        // Codes 1 to 5 fan out in steps of 32: 1 gives 192, 3 gives 256 (straight left), 5 gives
        // 320. Larger codes fall back to 192.
        const int32_t angle = code <= 5 ? 192 + 32 * (code - 1) : 192;
        // Without eight free places in the pool this shot is dropped, not postponed; the salvo
        // still counts as fired.
        if (Objects.count + 8 > kObjectPoolSize) {
            continue;
        }
        const Muzzle m = kKnobMuzzles[i];
        // Only x follows the core; the muzzle's y is already a level position. The angle is halved
        // to fit its byte.
        SpawnObject(Objects.tail, (core.x >> 9) + m.x, m.y,
                    Record(ObjType::Knubbelshot_Big, static_cast<uint8_t>(angle / 2), m.y > 240 ? 1 : 255, 0,
                           kSpawnCentreX | kSpawnCentreY, nullptr));
    }
    if (tables[6][row] != 0) {
        Boss1_SpawnHomingshots(core, true);
    }
    if (tables[7][row] != 0) {
        Boss1_SpawnHomingshots(core, false);
    }
}

// Steps 1 to 29 close the pincers by one frame each, step 31 repeats for the salvos, and steps 33
// to 61 open them again. The 29 frames up and 29 down must stay equal, or the core would not
// return to its starting frame. EnergySwitch relies on these step numbers too.
void PincerState(GameObject& core, Boss1Work& w)
{
    const Boss1ZangenTaktikVars& t = Boss1TaktikZangen;
    if (BossWaitOver(w.wait)) {
        const uint8_t s = w.step;
        if (s == 0) {
            Boss1StopPodRecall();
            w.wait = Wait(t.pre_wait);
            w.step = 1;
        } else if (s <= 29) {
            // Halfway through the closing the acceleration is zero for one animation step, which
            // lets the brake below act before the push resumes.
            w.accel = static_cast<int16_t>(s == 15 ? 0 : t.accel);
            Boss1StopPodRecall();
            ++core.frameOffset;
            w.wait = Wait(t.anim_wait);
            ++w.step;
        } else if (s == 30) {
            w.accel = 0;
            w.wait = Wait(t.pre_shoot_wait);
            w.step = 31;
        } else if (s == 31) {
            // Stays set until step 62, so the knobs keep their glow while the pincers open.
            w.knobBrightening = 1;
            FireSalvo(core, w.stepCounter);
            ++w.stepCounter;
            w.wait = Wait(t.shoot_wait);
            // The counter has already moved past the salvo just fired, so a count of 3 fires rows
            // 0, 1 and 2.
            if (w.stepCounter >= ShotCount()) {
                w.step = 32;
            }
        } else if (s == 32) {
            w.wait = Wait(t.post_shoot_wait);
            w.step = 33;
        } else if (s <= kLastSalvoStep) {
            w.accel = static_cast<int16_t>(s == 47 ? 0 : -t.accel);
            --core.frameOffset;
            w.wait = Wait(t.anim_wait);
            ++w.step;
        } else if (s == 62) {
            w.knobBrightening = 0;
            w.accel = 0;
            w.wait = Wait(t.post_wait);
            // The step repeats, renewing its wait, until the brake has brought the body to rest.
            // No speed is left over for the next state.
            if (w.speed == 0) {
                w.step = 63;
            }
        } else {
            Done(core);
            return;
        }
    }
    // Every frame: the body moves, a pod in the way of the opening pincers
    // stops its recall, and the speed follows the acceleration.
    MoveCoreAndBall(core, w.speed);
    if (w.speed < 0 && PodRecord.state != PodNone) {
        for (int i : {kBoss1PincerUpper, kBoss1PincerLower}) {
            if (GameObject* p = Part(core, i); p && ObjectsCollide(PodRecord, *p)) {
                Boss1StopPodRecall();
            }
        }
    }
    int32_t v = w.speed;
    // Zero acceleration means braking toward zero without crossing it: speed 10 with brake 4 goes
    // 6, 2, 0.
    if (w.accel == 0) {
        v = v > 0 ? std::max<int32_t>(v - t.brake, 0) : std::min<int32_t>(v + t.brake, 0);
    } else {
        v += w.accel;
    }
    v = std::clamp<int32_t>(v, -t.max_speed, t.max_speed);
    w.speed = static_cast<int16_t>(v);
}

// Closes the pincers, pauses, then lets both halves explode while the core's frame changes from 29
// to 30. Frame 30 is the one the halves and side pieces read as "pincers gone", so it must be in
// place when the state ends.
void PincersExplodeState(GameObject& core, Boss1Work& w)
{
    const Boss1TweakVars& t = Boss1Tweak;
    if (!BossWaitOver(w.wait)) {
        return;
    }
    switch (w.step) {
    case 0:
        w.wait = Wait(t.zangen_explode_pre_wait1);
        w.step = 1;
        break;
    case 1:
        // Adds a frame per pass until 29 is reached. The second test follows in the same pass, so
        // pincers that are already closed lose no time here.
        if (core.frameOffset < 29) {
            ++core.frameOffset;
            w.wait = Wait(Boss1TaktikZangen.anim_wait);
        }
        if (core.frameOffset >= 29) {
            w.step = 2;
        }
        break;
    case 2:
        w.wait = Wait(t.zangen_explode_pre_wait2);
        w.step = 3;
        w.stepCounter = 0;
        break;
    default: {
        const int32_t c = w.stepCounter;
        const int32_t start = t.zangen_explode_aue_start_time;
        const int32_t span = t.zangen_explode_aue_time;
        // The halves are started once, on the first pass; from then on each runs its own explosion
        // counter.
        if (c == 0) {
            for (int i : {kBoss1PincerUpper, kBoss1PincerLower}) {
                if (GameObject* p = Part(core, i)) {
                    Boss1_Pincer_Explode(*p);
                }
            }
        } else if (c >= start && c < start + span) {
            // Within the span the frame depends on the colour left by the death step: 30 where
            // colourA is 0, otherwise 29. With start 60 and span 40, frame 29 holds through 59, 60
            // to 99 can alternate, and 30 holds from 100.
            core.frameOffset = 29;
            DeathSequenceStep(core, c - start, span, DeathSequence{});
            if (core.colourA == 0) {
                core.frameOffset = 30;
            }
        } else {
            core.frameOffset = c < start ? 29 : 30;
        }
        ++w.stepCounter;
        if (int32_t(w.stepCounter) >= t.zangen_explode_time) {
            // Set again because zangen_explode_time may end before the span above does.
            core.frameOffset = 30;
            Done(core);
        }
        break;
    }
    }
}

void DeathState(GameObject& core, Boss1Work& w)
{
    // The opening part runs once. This state never calls Done, so the boss stays in it.
    if (w.step == 0) {
        BossDeathBegin(core, SfxBossExplo1256);
        w.speed = 0;
        w.accel = 0;
        w.deathFrames = 0;
        w.step = 1;
    }
    DeathSequence seq;
    seq.flags = 0x49;
    seq.rate = 11;
    // Seven entries for five parts: each pincer half is listed twice. bodyCount has to match the
    // length of this list.
    const int order[7] = {kBoss1Ball,        kBoss1PincerUpper, kBoss1PincerLower, kBoss1PincerUpper,
                          kBoss1PincerLower, kBoss1SideUpper,   kBoss1SideLower};
    seq.bodyCount = 7;
    for (int i = 0; i < 7; ++i) {
        seq.bodies[i] = core.parts[order[i]];
    }
    BossDeathStep(core, w.deathFrames, BossTweak[0], seq);
}

void RunState(GameObject& core, Boss1Work& w)
{
    switch (w.state) {
    case 1:
        // The state ends when the core's right edge has come into the 640 px wide view. With x
        // 1000 and width 600 that is at scrollX 960, just the scroll stop that Boss1_Init sets.
        if ((core.x >> 9) + core.width <= ActiveLevel.scrollX + 640) {
            Done(core);
        }
        break;
    case 2:
        if (int32_t(w.stepCounter) >= BossTweak[0].initial_wait) {
            Done(core);
        } else {
            ++w.stepCounter;
        }
        break;
    case 3:
        LaserBeamState(core, w);
        break;
    case 4:
        HomingShotState(core, w);
        break;
    case 5:
        PreMoveState(core, w);
        break;
    case 6:
        HomingLaserState(core, w);
        break;
    case 7:
        PincerState(core, w);
        break;
    case 8:
        PincersExplodeState(core, w);
        break;
    case 9:
        DeathState(core, w);
        break;
    default:
        break;
    }
}

// The switch to the pincerless phase, and the death, after the states.
void EnergySwitch(GameObject& core, Boss1Work& w)
{
    const int32_t energy = Boss1_Energy(core);
    // A missing ball also reads as 0. The sequence test keeps the death from being entered again
    // on every frame, which would restart it.
    if (energy == 0) {
        if (w.sequence != kSequenceDeath) {
            Boss1_SelectAttack(core, kSequenceDeath);
        }
        return;
    }
    // Sequence 0 is still the approach, and sequence 4 has lost its pincers already, so only the
    // two sequences between can switch.
    if ((w.sequence != 1 && w.sequence != 2) ||
        !BossBelowBoundary(energy, BossTweak[0].energy, Boss1Tweak.phase3_energy_boundary)) {
        return;
    }
    // The pincers are not broken off while they close, shoot or open.
    const bool busy = w.state == 7 && ((w.step >= 1 && w.step <= kLastSalvoStep) || (w.step == 62 && w.speed != 0));
    if (!busy) {
        Boss1_SelectAttack(core, kSequencePincersOff);
        return;
    }
    const int n = ShotCount();
    // Skips to the last salvo to shorten the wait for the switch: with 6 salvos and the counter at
    // 2 it becomes 5, one more is fired and the pincers open. The switch itself then comes on a
    // later frame, once the state is no longer busy.
    if (w.step == 31 && int(w.stepCounter) < n - 1) {
        w.stepCounter = static_cast<uint16_t>(n - 1);
    }
}

void AfterStates(GameObject& core, Boss1Work& w)
{
    // Frame 29 is the fully closed one. Only then is the gap between the halves, 35 px wide and
    // 160 high, tested against the pod.
    if (core.frameOffset == 29 && PodRecord.state != PodNone) {
        const Rect16 slice{static_cast<int16_t>((core.x >> 9) + 155), 160, 35, 160};
        if (ObjectHitsRect(PodRecord, slice)) {
            Modules.addPodSlice(Boss1Tweak.zangen_pod_slice);
        }
    }
    const Boss1ZangenTaktikVars& z = Boss1TaktikZangen;
    // Brightness moves by a fixed amount per frame toward 256 or 0 and is held at these ends, so
    // the glow fades in and out.
    const int32_t b = w.knobBrightening ? std::min<int32_t>(KnubbelBrightness + z.knubbel_helligkeit_plus, 256)
                                        : std::max<int32_t>(KnubbelBrightness - z.knubbel_helligkeit_minus, 0);
    KnubbelBrightness = static_cast<uint16_t>(std::clamp<int32_t>(b, 0, 256));
    if (w.state != 9) {
        // For the states without pincers the step map gets frame 30. The real frame is put back
        // afterwards, since state 8 counts with it and the parts copy it.
        const uint8_t frame = core.frameOffset;
        if (w.state == 5 || w.state == 6 || w.state == 8) {
            core.frameOffset = 30;
        }
        ColMapSetObjectStep(core);
        core.frameOffset = frame;
    }
    BossHitBlink(core, w.hitBlink, BossTweak[0].blink_strength);
    // Comes after the blink, so the parts receive this frame's final colours. Only the leading
    // colour pair of each work area is written; the part's own fields behind it stay as they are.
    for (int i = 0; i < kBoss1Parts; ++i) {
        if (GameObject* p = Part(core, i)) {
            WorkB<Boss1PartColours>(*p) = Boss1PartColours{core.colourA, core.colourB};
        }
    }
}

// The core is passed as owner, which is how the part finds it later. White with nothing added
// serves until the first colours are handed out. A failed spawn returns null and leaves the slot
// empty.
GameObject* SpawnPart(GameObject& core, int type, int32_t x, int32_t y, uint8_t p1, int8_t depthOffset)
{
    GameObject* p = SpawnObject(Objects.tail, x, y, Record(type, p1, 0, 0, 0, &core));
    if (p) {
        p->depthOffset = depthOffset;
        WorkB<Boss1PartColours>(*p) = Boss1PartColours{0xFFFFFFFFu, 0};
    }
    return p;
}

} // namespace

// EnergySwitch takes 0 as death, so losing the ball object ends the fight just as emptying its
// energy does.
int32_t Boss1_Energy(GameObject& core)
{
    GameObject* ball = Part(core, kBoss1Ball);
    return ball ? ball->Energy() : 0;
}

// Sequence 0 leads to 1 and 1 to 2, which repeats until EnergySwitch forces 3 or 5. Every call
// enters a state afresh, even when it is the one already running.
uint8_t Boss1_SelectAttack(GameObject& core, int forced)
{
    Boss1Work& w = WorkA<Boss1Work>(core);
    if (forced >= 0) {
        w.sequence = static_cast<uint8_t>(ClampRow(forced, 6));
        w.position = 0;
    } else {
        const int s = ClampRow(w.sequence, 6);
        ++w.position;
        if (w.position >= kSequenceLength[s]) {
            switch (s) {
            case 0:
                w.sequence = 1;
                w.position = 0;
                break;
            case 1:
                w.sequence = 2;
                w.position = 0;
                break;
            case 4:
                // Back to position 2 and not 0: the pre-move at position 1 is done once, then only
                // state 6 follows.
                w.position = 2;
                break; // the homing laser repeats
            default:
                w.position = 0;
                break;
            }
        }
    }
    // Read before the sequence changes below. Forcing 3 thus enters state 8 with sequence 4 at
    // position 0, and the next step forward lands on the pre-move at position 1.
    const uint8_t state = kSequenceStates[w.sequence][w.position];
    if (w.sequence == kSequencePincersOff) {
        w.sequence = 4; // the pincers go off once: the pre-move follows
    }
    Enter(w, state);
    return state;
}

GameObject* Boss1_SpawnHomingshots(GameObject& core, bool upper)
{
    // Room for the head and its three segments, although the segments are spawned later and
    // nothing is reserved for them.
    if (Objects.count + 4 > kObjectPoolSize) {
        return nullptr;
    }
    return SpawnObject(
        Objects.tail, (core.x >> 9) + 237, upper ? 107 : 373,
        Record(ObjType::Boss1_Homingshot_Big, upper ? 0 : 1, 0, 0, kSpawnCentreX | kSpawnCentreY, nullptr));
}

void Boss1_Init(GameObject& core)
{
    Boss1Work& w = WorkA<Boss1Work>(core);
    w = Boss1Work{};
    const int32_t x = core.x >> 9;
    const int32_t y = core.y >> 9;
    // Scrolling ends where the core's right edge meets the right edge of the 640 px view, which is
    // also what ends state 1.
    BossScrollStop = x + core.width - 640;
    BossPresent = 1;
    w.homeX = static_cast<int16_t>(x);
    BossTimer[0] = 0;
    KnubbelBrightness = 0;
    core.depthLayer = 4;
    if (GameObject* p = SpawnPart(core, ObjType::Boss1_Side, x, y, 0, 0)) {
        core.parts[kBoss1SideUpper] = RefOf(*p);
    }
    if (GameObject* p = SpawnPart(core, ObjType::Boss1_Side, x, y + 240, 1, 0)) {
        core.parts[kBoss1SideLower] = RefOf(*p);
    }
    if (GameObject* p = SpawnPart(core, ObjType::Boss1_Upper, x, y, 0, 0)) {
        core.parts[kBoss1PincerUpper] = RefOf(*p);
    }
    if (GameObject* p = SpawnPart(core, ObjType::Boss1_Lower, x, y + 240, 0, -16)) {
        core.parts[kBoss1PincerLower] = RefOf(*p);
    }
    if (GameObject* p = SpawnPart(core, ObjType::Boss1_Kugel, x + 187, y + core.height - 48, 0, 56)) {
        core.parts[kBoss1Ball] = RefOf(*p);
    }
    // The core takes no hits and draws nothing; the ball is hit and the parts are seen in its
    // place.
    core.hittable = 0;
    core.colourA = 0;
    core.drawA = DrawNothing;
    core.drawB = DrawNothing;
    Boss1_SelectAttack(core, 0);
}

// The order matters: colours are reset first because the states and the blink change them, and
// handed to the parts last. The energy is checked after the states, so a forced attack takes its
// first step on the next frame.
void Boss1_Update(GameObject& core)
{
    Boss1Work& w = WorkA<Boss1Work>(core);
    const BossTweakVars& t = BossTweak[0];
    BossMusicAndAlarm(0, t);
    BossResetColours(core);
    // The timeout stops once the death runs. It works on the ball, which holds the energy, or on
    // the core if the ball is gone.
    if (w.state != 9) {
        GameObject* ball = Part(core, kBoss1Ball);
        if (BossTimeoutStep(core, w.timeout, t, ball ? *ball : core)) {
            w.timeoutFlag = 1;
        }
    }
    RunState(core, w);
    EnergySwitch(core, w);
    AfterStates(core, w);
}
