/*
 * Runs the player's direct weapons from a fixed pool whose live records form a doubly linked list.
 * FireShot claims a slot, links it at the tail and has InitPlayerShot fill the record from its
 * weapon row. After that the shot is driven by its own update pointer, which UpdatePlayerShots
 * calls once per pass. Impacts and late starts work by swapping that pointer, and a shot may free
 * itself or others during the walk, so the pass marks and FreeShotSlot have to stay in step. Beam
 * heads keep the slot numbers of their segments, and these refer back through link.
 */
#include "player_shots.h"

#include <algorithm>
#include <cstring>

#include "banks/sprite_bank.h"
#include "collision/collision.h"
#include "collision/weapons_tweak.h"
#include "draw/draw_lists.h"
#include "effects/blasts.h"
#include "effects/splashes.h"
#include "draw/sprite_draw.h"
#include "fatal.h"
#include "level/level.h"
#include "levelrun/call_trace.h"
#include "levelrun/player_tweak.h"
#include "math/angles.h"
#include "math/fixed.h"
#include "objects/callback_ids.h"
#include "objects/objects.h"
#include "trails/trails.h"

namespace {

// The permanent banks the shots draw from: "standard" and "explosions".
constexpr int kShotsSlot = 0;
constexpr int kExplosionsSlot = 2;

// Copies the struct out of the raw bytes, so the caller holds a private copy: a change to it is
// lost unless SetWork writes it back.
template <typename W>
W WorkOf(const PlayerShot& s)
{
    W w;
    std::memcpy(&w, s.work, sizeof w);
    return w;
}

template <typename W>
void SetWork(PlayerShot& s, const W& w)
{
    std::memcpy(s.work, &w, sizeof w);
}

// Positions carry 9 fractional bits, 512 units to a pixel. The shift rounds down, not toward zero,
// so -1 lies in pixel -1.
int Px(int32_t v) { return v >> 9; }
int ShotIndex(const PlayerShot& s) { return ShotSlotOf(Shots, s); }

// The shot pass's place in the list: the shot whose update runs, or, once
// that one was freed, the one the pass takes next.
PlayerShot* g_passCurrent = nullptr;
// Holds the successor only while g_passCurrent is null; otherwise the pass reads the current
// shot's next link.
PlayerShot* g_passPending = nullptr;

void PlaceBlast(int32_t x, int32_t y, uint8_t layer, int size)
{
    TraceCall("SpawnBlast", {x, y, layer, size});
    SpawnBlast(x, y, layer, size);
}

// A table index taken from a shot parameter, clamped into the table.
int Clamp(int v, int count) { return std::clamp(v, 0, count - 1); }

// Keeps the low 16 bits, so a value past the range wraps instead of saturating: 40000 becomes
// -25536.
int16_t Narrow(int64_t v) { return static_cast<int16_t>(v); }

// Added to a shot's horizontal step so that its speed counts against the moving view and not
// against the level.
int32_t ScrollMove() { return ActiveLevel.scrollDelta; }

// The shot steps back by half its speed if it still touches the object there.
void StepBack(PlayerShot& shot, GameObject& object)
{
    // The old x is kept because half a step may lose contact. With dx 5120 the trial moves back 5
    // pixels, and it stands only if the two still collide there, so blasts placed afterwards sit
    // at the point of contact.
    const int32_t x = shot.x;
    shot.x -= shot.dx / 2;
    if (!ObjectsCollide(object, shot)) {
        shot.x = x;
    }
}

PlayerShot* Segment(const PlayerShot& head, int k)
{
    const uint16_t i = head.segments[k];
    if (i >= kShotPoolSize) {
        return nullptr;
    }
    PlayerShot& s = Shots.shots[i];
    // A stored number can outlive its segment, since a freed slot is handed out again. A shot
    // fired into it has its own slot number in link, or that of another head, and so fails this
    // test.
    if (s.row == 0 || s.link != ShotIndex(head) || (s.row != kRowBeamSegment && s.row != kRowHyperbeamSegment)) {
        return nullptr;
    }
    return &s;
}

// ---- normal shot ------------------------------------------------------------------

void Schuss_Impact(PlayerShot& shot)
{
    PlaceBlast(Px(shot.x) + 36, Px(shot.y) - 11, shot.depthLayer, 2);
    KillShot(shot);
}

void Schuss_Init(PlayerShot& shot)
{
    shot.dx = Narrow(PlayerTweak.schuss_speed);
    // Insets the box 5 pixels at the left and right and 1 at the top and bottom: a frame 40 wide
    // gets a box 30 wide.
    shot.box = CollisionBox{5, 1, static_cast<int16_t>(shot.width - 10), static_cast<int16_t>(shot.height - 2)};
    shot.strength = static_cast<uint16_t>(WeaponsTweak.shot_strength);
}

void Schuss_Update(PlayerShot& shot)
{
    if (MoveAgainstMap(shot, shot.dx + ScrollMove(), shot.dy)) {
        // The blast waits for the next pass. Until then the shot stays in the lists at the place
        // where MoveAgainstMap left it.
        shot.update = Schuss_Impact;
    } else if (!IsOnScreen(shot)) {
        KillShot(shot);
    }
}

// ---- hypershot ----------------------------------------------------------------------

constexpr uint8_t kLastFrames[3] = {5, 7, 10};

// Five blasts form a small cross around (24, 5) from the shot's corner, with arms of 2 pixels.
void HypershotBlasts(const PlayerShot& shot, uint8_t layer)
{
    const int32_t x = Px(shot.x), y = Px(shot.y);
    PlaceBlast(x + 22, y + 5, layer, 2);
    PlaceBlast(x + 26, y + 5, layer, 2);
    PlaceBlast(x + 24, y + 3, layer, 2);
    PlaceBlast(x + 24, y + 7, layer, 2);
    PlaceBlast(x + 24, y + 5, layer, 2);
}

void Hypershot_Impact(PlayerShot& shot)
{
    // A wall is no object to step back from, hence the null; the shot's own layer serves for the
    // blasts.
    Hypershot_HitEnemy(shot, nullptr, shot.depthLayer);
    KillShot(shot);
}

// Subtracts before shifting so that both fractions count: 1024 - 511 = 513 gives pixel 1, while
// shifting each first would give 2 - 0 = 2.
int32_t ScreenX(const Drawable& r) { return (r.x - ActiveLevel.scrollXFine) >> 9; }
int32_t ScreenY(const Drawable& r) { return (r.y - ActiveLevel.cameraYFine) >> 9; }

// Draws the record's frame at each offset, as sprites (A) or cores (B).
template <size_t N>
void DrawAt(Drawable& r, const int16_t (&offsets)[N][2], int count, bool core)
{
    // A colourA of 0 means that nothing of the record is drawn.
    if (r.colourA == 0) {
        return;
    }
    const int frame = r.firstFrame + r.frameOffset;
    const int32_t x = ScreenX(r), y = ScreenY(r);
    for (int i = 0; i < count; ++i) {
        if (core) {
            DrawFrameCore(frame, x + offsets[i][0], y + offsets[i][1], r.colourA, r.colourB);
        } else {
            BlitFrame(frame, x + offsets[i][0], y + offsets[i][1], r.colourA, r.colourB);
        }
    }
}

// One frame drawn twice, the second 21 pixels lower, makes up the whole hypershot. Hypershot_Init
// doubles the height to match.
constexpr int16_t kHypershotDraws[2][2] = {{0, 0}, {0, 21}};
constexpr int16_t kBeamDraws[2][2] = {{0, 0}, {0, 17}};
constexpr int16_t kHyperbeamDraws[8][2] = {{0, 0},   {0, 96},   {64, 0},  {64, 96},
                                           {129, 0}, {129, 96}, {193, 0}, {193, 96}};

void Hypershot_DrawA(Drawable& r) { DrawAt(r, kHypershotDraws, 2, false); }
void Hypershot_DrawB(Drawable& r) { DrawAt(r, kHypershotDraws, 2, true); }
void Beam_DrawA(Drawable& r) { DrawAt(r, kBeamDraws, 2, false); }
void Beam_DrawB(Drawable& r) { DrawAt(r, kBeamDraws, 2, true); }
// The last two offsets, the column at x 193, join in from frame 5 on. At level 0, whose last frame
// is 5, they show only once the animation has reached its end.
void Hyperbeam_DrawA(Drawable& r) { DrawAt(r, kHyperbeamDraws, r.frameOffset > 4 ? 8 : 6, false); }
void Hyperbeam_DrawB(Drawable& r) { DrawAt(r, kHyperbeamDraws, r.frameOffset > 4 ? 8 : 6, true); }

void Hypershot_Init(PlayerShot& shot)
{
    const int level = Clamp(shot.p1, 3);
    shot.dx = Narrow(PlayerTweak.hypershot_speed);
    shot.height = static_cast<uint16_t>(shot.height * 2);
    shot.box = CollisionBox{15, 11, 19, 19};
    shot.drawA = Hypershot_DrawA;
    shot.drawB = Hypershot_DrawB;
    // The level is p1 clamped to 0..2, so it fits both the strength table and kLastFrames.
    shot.strength = static_cast<uint16_t>(WeaponsTweak.hypershot_strength[level]);
    // For this weapon state is the frame at which the animation stops and holds: at level 1
    // Hypershot_Update counts frameOffset from 0 to 7 and leaves it there.
    shot.state = kLastFrames[level];
}

void Hypershot_Update(PlayerShot& shot)
{
    if (MoveAgainstMap(shot, shot.dx + ScrollMove(), shot.dy)) {
        shot.update = Hypershot_Impact;
    } else if (!IsOnScreen(shot)) {
        KillShot(shot);
    } else if (shot.frameOffset < shot.state) {
        ++shot.frameOffset;
    }
}

// ---- beam -----------------------------------------------------------------------------

constexpr uint32_t kSegmentColours[3] = {0xB0FFFFFFu, 0x80FFFFFFu, 0x50FFFFFFu};
// Continues the head's offset of 32 downward in steps of 16. AssignShotDepths adds 8 per list
// entry, so four neighbours in the list come out at 32, 24, 16 and 8 above the head's v, still
// falling along the chain.
constexpr int8_t kSegmentDepths[3] = {16, 0, -16};

void BeamBlasts(const PlayerShot& shot)
{
    const int32_t x = Px(shot.x), y = Px(shot.y);
    const uint8_t layer = shot.depthLayer;
    PlaceBlast(x + 118, y + 3, layer, 2);
    PlaceBlast(x + 124, y + 3, layer, 2);
    PlaceBlast(x + 121, y, layer, 2);
    PlaceBlast(x + 121, y + 6, layer, 2);
    PlaceBlast(x + 121, y + 3, layer, 2);
}

// Spawns the three trailing segments of a beam or hyperbeam head.
void SpawnSegments(PlayerShot& head, uint8_t row, uint8_t p1, int firstDelay)
{
    // Each segment waits one pass longer than the one before it while the head flies on, which
    // spaces them out behind it. The beam passes a first delay of 1 and gets 1, 2, 3; the
    // hyperbeam gets 0, 1, 2.
    for (int k = 1; k <= 3; ++k) {
        ShotSpawn rec;
        rec.row = row;
        rec.p1 = p1;
        PlayerShot* s = SpawnPlayerShot(Shots.tail, Px(head.x), Px(head.y), rec);
        if (!s) {
            // With the pool full the chain simply lacks this segment; Segment returns null for it
            // and the loops over the chain pass on.
            head.segments[k - 1] = kNoShot;
            continue;
        }
        // Has to follow the spawn: the segment went through the same init as a head and received
        // its strengths there. Zeroing them leaves the damage to the head.
        s->strength = 0;
        s->passStrength = 0;
        s->colourA = kSegmentColours[k - 1];
        s->depthOffset = kSegmentDepths[k - 1];
        // Replaces the segment's own number, set by InitPlayerShot, with the head's, which is what
        // Segment compares.
        s->link = static_cast<uint16_t>(ShotIndex(head));
        BeamWork w = WorkOf<BeamWork>(*s);
        w.delay = static_cast<uint8_t>(firstDelay + k - 1);
        w.segmentNumber = static_cast<uint8_t>(k);
        SetWork(*s, w);
        head.segments[k - 1] = static_cast<uint16_t>(ShotIndex(*s));
    }
}

void Beam_Impact(PlayerShot& shot)
{
    if (shot.row != kRowBeam) {
        return; // a segment waits for its head
    }
    BeamBlasts(shot);
    KillBeamChain(shot);
}

void Beam_Init(PlayerShot& shot)
{
    shot.drawA = Beam_DrawA;
    shot.drawB = Beam_DrawB;
    shot.dx = Narrow(PlayerTweak.beam_speed);
    shot.box = CollisionBox{9, 5, static_cast<int16_t>(shot.width - 18), static_cast<int16_t>(shot.height - 10)};
    shot.strength = static_cast<uint16_t>(WeaponsTweak.beam_strength);
    shot.passStrength = static_cast<uint16_t>(WeaponsTweak.beam_slice_strength);
    // Segments run this init too, but with p1 = 1; without the test each would spawn three more
    // until the pool was full.
    if (shot.p1 == 0) {
        shot.depthOffset = 32;
        SpawnSegments(shot, kRowBeamSegment, 1, 1);
    }
}

void Beam_Update(PlayerShot& shot)
{
    // Head and segments share this function. A segment only waits and moves, while map contact and
    // the end of the chain are decided by the head.
    if (shot.row != kRowBeam) {
        BeamWork w = WorkOf<BeamWork>(shot);
        if (w.delay > 0) {
            --w.delay;
            SetWork(shot, w);
            return;
        }
        shot.x += shot.dx + ScrollMove();
        return;
    }
    // The head leaves the view first, so the whole chain lives on until its last part is out as
    // well.
    if (!IsBeamChainOnScreen(shot)) {
        KillBeamChain(shot);
        return;
    }
    // The distance is measured because contact with the map can make it differ from the step asked
    // for.
    const int32_t before = shot.x;
    if (MoveAgainstMap(shot, shot.dx + ScrollMove(), 0)) {
        const int32_t moved = shot.x - before;
        shot.update = Beam_Impact;
        for (int k = 0; k < 3; ++k) {
            if (PlayerShot* s = Segment(shot, k)) {
                // Segments were linked at the tail after the head, so their turn in this pass is
                // still to come. With Beam_Impact set they do nothing in it and don't move a
                // second time; in the next pass the head places the blasts and kills the chain.
                s->update = Beam_Impact;
                s->x += moved;
            }
        }
    }
}

// ---- hyperbeam ------------------------------------------------------------------------

void Hyperbeam_Init(PlayerShot& shot)
{
    const int level = Clamp(shot.p1, 3);
    shot.dx = Narrow(PlayerTweak.hyperbeam_speed);
    shot.height = static_cast<uint16_t>(shot.height * 2);
    shot.depthLayer = 6;
    shot.drawA = Hyperbeam_DrawA;
    shot.drawB = Hyperbeam_DrawB;
    // Only passStrength is set; strength keeps the 0 from InitPlayerShot.
    shot.passStrength = static_cast<uint16_t>(WeaponsTweak.hyperbeam_strength[level]);
    shot.state = kLastFrames[level];
}

void Hyperbeam_Update(PlayerShot& shot)
{
    BeamWork w = WorkOf<BeamWork>(shot);
    // The segments are spawned from the head's first update, not from the init. The flag is stored
    // in the work area, so this happens once.
    if (shot.row == kRowHyperbeam && !w.segmentsSpawned) {
        w.segmentsSpawned = 1;
        SetWork(shot, w);
        shot.depthOffset = 32;
        // Spawned inside the pass, the segments are held by StartDelayedShot until the next one,
        // while the head already moves in this one. That pass is the first segment's lag, so its
        // delay can be 0 where the beam needs 1.
        SpawnSegments(shot, kRowHyperbeamSegment, shot.p1, 0);
    }
    if (w.delay > 0) {
        --w.delay;
        SetWork(shot, w);
    } else {
        // Moves without MoveAgainstMap, so walls don't stop the hyperbeam.
        shot.x += shot.dx + ScrollMove();
    }
    if (IsOnScreen(shot)) {
        if (shot.frameOffset < shot.state) {
            ++shot.frameOffset;
        }
    } else {
        // Head and segments each die on their own when they leave the screen; the chain is not
        // killed as a whole here.
        KillShot(shot);
    }
}

// ---- rockets and bombs ----------------------------------------------------------------

// dv = dv x mult / 512, and 0 when that leaves it unchanged.
int16_t Brake(int16_t v, int32_t mult)
{
    // The division drops the fraction, so with a mult from 0 to 511 the speed shrinks by at least
    // 1 per step and does reach 0: at 400, a speed of 3 goes to 2, 1 and 0.
    const int16_t b = Narrow(int64_t(v) * mult / 512);
    return b == v ? 0 : b;
}

// A shot moving against its steering brakes first and accelerates only once its speed is 0. From
// -200 with steering 1 it slows to 0, then gains accel per step up to maxSpeed.
int16_t SteerAxis(int16_t v, uint8_t steering, int32_t mult, int32_t accel, int32_t maxSpeed)
{
    switch (steering) {
    case 1:
        return v < 0 ? Brake(v, mult) : Narrow(std::min<int64_t>(int64_t(v) + accel, maxSpeed));
    case 2:
        return v > 0 ? Brake(v, mult) : Narrow(std::max<int64_t>(int64_t(v) - accel, -int64_t(maxSpeed)));
    default:
        return Brake(v, mult);
    }
}

// The gap between a coordinate and a span: 0 inside, else the distance to
// the nearer end row or column.
int32_t Gap(int32_t c, int32_t start, int32_t length)
{
    // The span's last cell is start + length - 1: for start 10 and length 5 that is 14, so c = 17
    // gives 3 and c = 8 gives 2.
    if (c >= start && c < start + length) {
        return 0;
    }
    return std::min(std::abs(c - start), std::abs(c - (start + length - 1)));
}

// The nearest target in the cone ahead along the axis (x for rockets, y for
// bombs): its steering state, 0 when none.
uint8_t SeekTarget(const PlayerShot& shot, bool vertical, int32_t halfCone, int32_t range)
{
    const int32_t cx = Px(shot.x) + shot.width / 2;
    const int32_t cy = Px(shot.y) + shot.height / 2;
    // Starting from the range makes it the limit, since a target has to be strictly nearer than
    // best. A range of 0 or less finds nothing.
    uint32_t best = static_cast<uint32_t>(std::max(range, 0));
    const GameObject* target = nullptr;
    for (const GameObject& o : Objects.records) {
        if (o.type == 0 || !o.hittable) {
            continue;
        }
        const uint8_t kind = ObjectTypeTable[o.type].kind;
        if (kind == 6 || kind == 8) {
            continue;
        }
        const int32_t ox = Px(o.x), oy = Px(o.y);
        int32_t along, gap;
        if (vertical) {
            along = oy + o.height / 2 - cy;
            gap = Gap(cx, ox, o.width);
        } else {
            along = ox + o.width / 2 - cx;
            gap = Gap(cy, oy, o.height);
        }
        // Drops what is level with or behind the shot, then tests the slope. With halfCone 256 and
        // a target 100 pixels ahead, the gap has to be under 50, and it counts from the target's
        // edge, not its centre.
        if (along <= 0 || int64_t(gap) >= int64_t(halfCone) * along / 512) {
            continue;
        }
        // Squares in 64 bits and caps the sum, so a far object can't wrap round in IntSqrt's
        // 32-bit argument and look near.
        const uint64_t sq = uint64_t(int64_t(gap) * gap) + uint64_t(int64_t(along) * along);
        const uint32_t d = IntSqrt(static_cast<uint32_t>(std::min<uint64_t>(sq, 0xFFFFFFFFu)));
        if (d < best) {
            best = d;
            target = &o;
        }
    }
    if (!target) {
        return 0;
    }
    // Steering compares centres, so a shot already within the target's span still turns toward its
    // middle; 0 means the centres line up.
    if (vertical) {
        const int32_t tx = Px(target->x) + target->width / 2;
        return cx < tx ? 1 : cx > tx ? 2 : 0;
    }
    const int32_t ty = Px(target->y) + target->height / 2;
    return cy < ty ? 1 : cy > ty ? 2 : 0;
}

void SpawnExplo(uint8_t row, int32_t x, int32_t y, int32_t strength)
{
    // The damage travels in the one-byte p1, which Explo_Init copies to passStrength, so only
    // values of 0 to 255 arrive whole.
    FireShot(row, x, y, static_cast<uint8_t>(strength));
}

void Rocket_Init(PlayerShot& shot)
{
    const int i = Clamp(shot.p2, 6);
    shot.dx = Narrow(WeaponsTweak.rocket_start_x_speed[i]);
    const int32_t dy = WeaponsTweak.rocket_start_y_speed[i];
    // y grows downward, so the upper rocket starts with the negated speed and climbs.
    shot.dy = Narrow(shot.row == kRowRocketUpper ? -dy : dy);
    SteeringWork w{};
    w.startCountdown = static_cast<uint8_t>(std::clamp(WeaponsTweak.rocket_start_length[i], 0, 255));
    SetWork(shot, w);
    shot.box = CollisionBox{5, 5, 37, 10};
}

void Rocket_Update(PlayerShot& shot)
{
    const int L = Clamp(shot.p1, 3);
    // Moves with the speeds of the previous pass. The result is acted on only at the end, after
    // the work area has been stored.
    const int moved = MoveAgainstMap(shot, shot.dx + ScrollMove(), shot.dy);
    SteeringWork w = WorkOf<SteeringWork>(shot);
    if (w.startCountdown > 0) {
        // The launch speed ends here and homing starts from rest. A retarget countdown of 1 makes
        // the very next pass look for a target.
        if (--w.startCountdown == 0) {
            shot.dx = 0;
            shot.dy = 0;
            w.retargetCountdown = 1;
        }
    } else {
        const WeaponsTweakVars& t = WeaponsTweak;
        shot.dx = Narrow(std::min<int64_t>(int64_t(shot.dx) + t.rocket_x_accel, t.rocket_x_max_speed));
        shot.dy =
            SteerAxis(shot.dy, w.steering, t.rocket_y_brake_mult[L], t.rocket_y_accel[L], t.rocket_y_max_speed[L]);
        // Between searches the last steering value holds. A new one is found after this pass's
        // speed is set, so it takes effect in the next pass.
        if (--w.retargetCountdown == 0) {
            w.retargetCountdown = static_cast<uint8_t>(t.rocket_target_lock_time);
            w.steering = SeekTarget(shot, false, t.rocket_y_max_speed[L] / 2, t.rocket_anvisierbereich[L]);
        }
    }
    SetWork(shot, w);
    if (moved) {
        // Fired within the pass, the explosion is stamped and starts to animate in the next one.
        SpawnExplo(shot.row == kRowRocketUpper ? kRowExploUpper : kRowExploLower, Px(shot.x) - 16, Px(shot.y) - 29,
                   WeaponsTweak.rocket_strength[L]);
        KillShot(shot);
    } else if (!IsOnScreen(shot)) {
        KillShot(shot);
    }
}

void Bombs_Init(PlayerShot& shot)
{
    const int i = Clamp(shot.p2, 3);
    // Both bomb rows share one animation: frame 0 is the upper bomb, frame 1 the lower.
    shot.frameOffset = shot.row == kRowBombLower ? 1 : 0;
    shot.dx = Narrow(WeaponsTweak.bomb_start_x_speed[i]);
    const int32_t dy = WeaponsTweak.bomb_start_y_speed[i];
    shot.dy = Narrow(shot.row == kRowBombUpper ? -dy : dy);
    shot.box = CollisionBox{10, 4, 9, 28};
    SteeringWork w{};
    // Starts at the full lock time, so a bomb flies without steering for that long after its start
    // phase, unlike a rocket, which searches at once.
    w.retargetCountdown = static_cast<uint8_t>(WeaponsTweak.bomb_target_lock_time);
    SetWork(shot, w);
}

void Bombs_Update(PlayerShot& shot)
{
    const int L = Clamp(shot.p1, 3);
    const WeaponsTweakVars& t = WeaponsTweak;
    SteeringWork w = WorkOf<SteeringWork>(shot);
    // For bombs startCountdown counts up and then stays at the start time, which keeps the later
    // passes in the flight branch.
    if (w.startCountdown < t.bomb_start_time) {
        // The start phase: the age counts up to the start time.
        if (++w.startCountdown >= t.bomb_start_time) {
            shot.dx = 0;
            shot.dy = 0;
        }
    } else {
        // The lower bomb speeds up downward and the upper one upward, each to the same limit;
        // steering works on x only.
        if (shot.row == kRowBombLower) {
            shot.dy = Narrow(std::min<int64_t>(int64_t(shot.dy) + t.bomb_y_accel, t.bomb_y_max_speed));
        } else {
            shot.dy = Narrow(std::max<int64_t>(int64_t(shot.dy) - t.bomb_y_accel, -int64_t(t.bomb_y_max_speed)));
        }
        shot.dx = SteerAxis(shot.dx, w.steering, t.bomb_x_brake_mult[L], t.bomb_x_accel[L], t.bomb_x_max_speed[L]);
        if (--w.retargetCountdown == 0) {
            w.retargetCountdown = static_cast<uint8_t>(t.bomb_target_lock_time);
            w.steering = SeekTarget(shot, true, t.bomb_x_max_speed[L] / 2, t.bomb_anvisierbereich[L]);
        }
    }
    SetWork(shot, w);
    // Leaves out ScrollMove, so a bomb's dx is its speed against the level. The move comes after
    // the speed change here, while a rocket moves first.
    if (MoveAgainstMap(shot, shot.dx, shot.dy)) {
        SpawnExplo(shot.row == kRowBombUpper ? kRowExploUpper : kRowExploLower, Px(shot.x) - 25, Px(shot.y) - 22,
                   t.bomb_strength[L]);
        KillShot(shot);
    } else if (!IsOnScreen(shot)) {
        KillShot(shot);
    }
}

void Explo_Init(PlayerShot& shot) { shot.passStrength = shot.p1; }

void Explo_Update(PlayerShot& shot)
{
    ExploWork w = WorkOf<ExploWork>(shot);
    // 512 units make one frame and the remainder carries over: at speed 768 the first pass
    // advances 1 frame and keeps 256, the second reaches 1024 and advances 2. A negative speed
    // counts as 0.
    uint32_t acc = uint32_t(w.accumulator) + static_cast<uint32_t>(std::max(WeaponsTweak.explosion_anim_speed, 0));
    while (acc >= 512) {
        acc -= 512;
        ++shot.frameOffset;
    }
    w.accumulator = static_cast<uint16_t>(acc);
    SetWork(shot, w);
    // Frames 0 to 19 are shown; stepping past the last one ends the explosion.
    if (shot.frameOffset > 19) {
        KillShot(shot);
    }
}

// ---- the weapon table -------------------------------------------------------------------

constexpr WeaponType kNoWeapon{"none", kWeaponNone, 0, nullptr, nullptr};

// Rows 7..20 are the trail weapons (bounce, X-ray and their sparkles): their
// operations come with the pod's module; until then nothing fires them.
const WeaponType kWeaponTable[kWeaponRowCount] = {
    kNoWeapon,
    {"schuss", kWeaponShot, 0, Schuss_Init, Schuss_Update},
    {"hypershot", kWeaponShot, 0, Hypershot_Init, Hypershot_Update},
    {"beam", kWeaponBeam, 0, Beam_Init, Beam_Update},
    {"beam", kWeaponBeam, 1, Beam_Init, Beam_Update},
    {"hyperbeam", kWeaponBeam, 0, Hyperbeam_Init, Hyperbeam_Update},
    {"hyperbeam", kWeaponBeam, 1, Hyperbeam_Init, Hyperbeam_Update},
    {"bounce", kWeaponBounce, 0, Bounce_Init, Bounce_Update},
    {"bounce", kWeaponBounce, 0, BounceTrail_Init, BounceTrail_Update},
    {"bounce", kWeaponBounce, 0, Bounce_Init, Bounce_Update},
    {"bounce", kWeaponBounce, 0, BounceTrail_Init, BounceTrail_Update},
    {"bounce", kWeaponBounce, 0, Bounce_Init, Bounce_Update},
    {"bounce", kWeaponBounce, 0, BounceTrail_Init, BounceTrail_Update},
    {"bouncefunk", kWeaponSparkle, 0, BounceFunk_Init, BounceFunk_Update},
    {"xray_up", kWeaponXray, 0, Xray_Init, Xray_Update},
    {"xray_up", kWeaponXray, 0, XrayTrail_Init, XrayTrail_Update},
    {"xray_up", kWeaponXray, 0, Xray_Init, Xray_Update},
    {"xray_up", kWeaponXray, 0, XrayTrail_Init, XrayTrail_Update},
    {"xray_up", kWeaponXray, 0, Xray_Init, Xray_Update},
    {"xray_up", kWeaponXray, 0, XrayTrail_Init, XrayTrail_Update},
    {"bouncefunk", kWeaponSparkle, 0, XrayFunk_Init, XrayFunk_Update},
    {"rocket", kWeaponShot, 0, Rocket_Init, Rocket_Update},
    {"rocket", kWeaponShot, 0, Rocket_Init, Rocket_Update},
    {"bombs", kWeaponShot, 0, Bombs_Init, Bombs_Update},
    {"bombs", kWeaponShot, 0, Bombs_Init, Bombs_Update},
    {"explo", kWeaponShot, 0, Explo_Init, Explo_Update},
    {"explo", kWeaponShot, 0, Explo_Init, Explo_Update},
    {"", kWeaponPod, 0, nullptr, nullptr},
    {"", kWeaponNone, 0, nullptr, nullptr},
};

} // namespace

const WeaponType& WeaponRow(int row)
{
    if (row < 0 || row >= kWeaponRowCount) {
        return kWeaponTable[kWeaponRowCount - 1];
    }
    return kWeaponTable[row];
}

// ---- pool ---------------------------------------------------------------------------------

PlayerShot* AllocShotSlot()
{
    // Takes the lowest free slot, skipping full words; word 2, bit 5 is slot 69. The record still
    // holds its former contents, which InitPlayerShot has to overwrite. Returns null when all 16
    // words are full.
    for (int w = 0; w < 16; ++w) {
        if (Shots.bitmap[w] == 0xFFFFFFFFu) {
            continue;
        }
        for (int b = 0; b < 32; ++b) {
            if (!(Shots.bitmap[w] & (1u << b))) {
                Shots.bitmap[w] |= 1u << b;
                ++Shots.count;
                return &Shots.shots[32 * w + b];
            }
        }
    }
    return nullptr;
}

void FreeShotSlot(PlayerShot& shot)
{
    // A pass that stands on this shot, or would take it next, moves on to
    // its successor; the shot keeps its own links.
    if (&shot == g_passCurrent) {
        g_passCurrent = nullptr;
        // Lets UpdatePlayerShots go on after a shot has freed itself. In a list A, B, C, when A
        // dies the pending shot is B; if B is freed before A's update returns, the branch below
        // moves it on to C.
        g_passPending = shot.next;
    } else if (!g_passCurrent && &shot == g_passPending) {
        g_passPending = shot.next;
    }
    if (shot.previous) {
        shot.previous->next = shot.next;
    } else if (Shots.head == &shot) {
        Shots.head = shot.next;
    }
    if (shot.next) {
        shot.next->previous = shot.previous;
    } else if (Shots.tail == &shot) {
        Shots.tail = shot.previous;
    }
    const int slot = ShotIndex(shot);
    Shots.bitmap[slot >> 5] &= ~(1u << (slot & 31));
    --Shots.count;
}

PlayerShot* SpawnPlayerShot(PlayerShot* after, int32_t x, int32_t y, const ShotSpawn& spawn)
{
    PlayerShot* s = AllocShotSlot();
    if (!s) {
        return nullptr;
    }
    // Linking comes before InitPlayerShot because an init may itself spawn at Shots.tail, as
    // Beam_Init does, and those shots have to land behind this one. A null after puts the shot at
    // the head.
    s->previous = after;
    s->next = after ? after->next : Shots.head;
    if (s->next) {
        s->next->previous = s;
    } else {
        Shots.tail = s;
    }
    if (after) {
        after->next = s;
    } else {
        Shots.head = s;
    }
    // Only a shot made while the pass runs gets a stamp, since the walk could still reach it in
    // the same pass.
    InitPlayerShot(*s, x, y, spawn, Shots.updating ? Shots.passCounter : kNoShotStamp);
    return s;
}

PlayerShot* FireShot(uint8_t row, int32_t x, int32_t y, uint8_t p1, uint8_t p2)
{
    ShotSpawn rec;
    rec.row = row;
    rec.p1 = p1;
    rec.p2 = p2;
    TraceCall("SpawnPlayerShot", {row, x, y, p1, p2});
    return SpawnPlayerShot(Shots.tail, x, y, rec);
}

void InitPlayerShot(PlayerShot& shot, int32_t x, int32_t y, const ShotSpawn& spawn, uint32_t stamp)
{
    if (spawn.row == 0 || spawn.row >= kRowPod) {
        Fatal(21, 0); // no shot of that row exists
    }
    const WeaponType& w = kWeaponTable[spawn.row];
    const int slot = std::strcmp(w.name, "explo") == 0 ? kExplosionsSlot : kShotsSlot;
    const Animation* anim = FindAnimation(SpriteBanks[slot], w.name); // fatal error 19 when missing
    // SpawnPlayerShot has already linked the record, so both links have to come through this
    // function unchanged.
    PlayerShot* next = shot.next;
    PlayerShot* previous = shot.previous;
    static_cast<Drawable&>(shot) = Drawable{};
    shot.bankSlot = static_cast<uint8_t>(slot);
    shot.firstFrame = anim->firstFrame;
    shot.width = anim->width;
    shot.height = anim->height;
    shot.box = CollisionBox{static_cast<int16_t>(anim->boxX), static_cast<int16_t>(anim->boxY),
                            static_cast<int16_t>(anim->boxWidth), static_cast<int16_t>(anim->boxHeight)};
    shot.frameOffset = 0;
    shot.colourA = 0xFFFFFFFFu;
    shot.colourB = 0;
    shot.drawA = DefaultDrawA;
    shot.drawB = DefaultDrawB;
    shot.depthLayer = 5;
    shot.depthOffset = 0;
    shot.update = w.update;
    // With the flag set, x names the centre: an animation 33 wide starts 16 pixels to the left of
    // it.
    if (spawn.flags & kShotCentreX) {
        x -= anim->width / 2;
    }
    if (spawn.flags & kShotCentreY) {
        y -= anim->height / 2;
    }
    shot.x = fx::FromPixels(x);
    shot.y = fx::FromPixels(y);
    shot.next = next;
    shot.previous = previous;
    shot.row = spawn.row;
    shot.p1 = spawn.p1;
    shot.p2 = spawn.p2;
    shot.p3 = spawn.p3;
    shot.dx = shot.dy = 0;
    shot.strength = shot.passStrength = 0;
    shot.state = 0;
    // Clears what the slot's last user left, such as delays and countdowns, before the row's init
    // reads or sets them.
    std::memset(shot.work, 0, sizeof shot.work);
    shot.savedUpdate = nullptr;
    shot.stamp = 0;
    shot.link = static_cast<uint16_t>(ShotIndex(shot));
    shot.path = kNoShot;
    shot.pathBorrowed = 0;
    for (uint16_t& s : shot.segments) {
        s = kNoShot;
    }
    AddToDrawLists(shot, w.blended != 0);
    if (w.init) {
        w.init(shot);
    }
    // Follows the init so that savedUpdate takes the update pointer as the init left it.
    if (stamp != kNoShotStamp) {
        shot.savedUpdate = shot.update;
        shot.stamp = stamp;
        shot.update = StartDelayedShot;
    }
}

void StartDelayedShot(PlayerShot& shot)
{
    // A shot stamped 7 in pass 7 is skipped if that walk reaches it. In pass 8 the real update is
    // restored and runs in the same call, so no further pass is lost.
    if (Shots.passCounter == shot.stamp) {
        return; // created during this pass: it starts in the next one
    }
    shot.update = shot.savedUpdate;
    shot.savedUpdate = nullptr;
    if (shot.update) {
        shot.update(shot);
    }
}

void KillShot(PlayerShot& shot)
{
    if (shot.row == 0) {
        Fatal(21, 0);
    }
    if (shot.bankSlot >= kBankSlotCount) {
        Fatal(17, shot.bankSlot);
    }
    TraceCall("KillShot", {ShotIndex(shot)});
    // The row is cleared last, as it names the draw list the shot was added to. Row 0 then marks
    // the record as dead, and a second kill is caught by the check at the top.
    RemoveFromDrawLists(shot, WeaponRow(shot.row).blended != 0);
    FreeShotSlot(shot);
    shot.row = 0;
}

void KillBeamChain(PlayerShot& head)
{
    if (head.bankSlot >= kBankSlotCount) {
        Fatal(17, head.bankSlot);
    }
    for (int k = 0; k < 3; ++k) {
        // Segments go first and the head last, because the head's segment numbers are what lead to
        // them.
        if (PlayerShot* s = Segment(head, k)) {
            KillShot(*s);
        }
        head.segments[k] = kNoShot;
    }
    KillShot(head);
}

bool IsBeamChainOnScreen(const PlayerShot& head)
{
    for (int k = 0; k < 3; ++k) {
        if (const PlayerShot* s = Segment(head, k); s && IsOnScreen(*s)) {
            return true;
        }
    }
    return IsOnScreen(head);
}

void ResetShotPool()
{
    for (PlayerShot& s : Shots.shots) {
        s = PlayerShot{};
    }
    Shots.head = Shots.tail = nullptr;
    std::memset(Shots.bitmap, 0, sizeof Shots.bitmap);
    Shots.count = 0;
    Shots.updating = 0;
    Shots.passCounter = 255;
    // Without this the marks would still point at records that were just wiped.
    g_passCurrent = g_passPending = nullptr;
    ResetPathBuffers();
}

void UpdatePlayerShots()
{
    // Counts up before the walk, so a shot spawned during it is stamped with the number
    // StartDelayedShot compares against.
    ++Shots.passCounter;
    Shots.updating = 1;
    PlayerShot* s = Shots.head;
    while (s) {
        g_passCurrent = s;
        g_passPending = nullptr;
        if (s->update) {
            s->update(*s);
        }
        // The successor is read after the update, so shots appended or freed by it are taken into
        // account. A null g_passCurrent means that the shot was freed and its own link must not be
        // followed.
        s = g_passCurrent ? g_passCurrent->next : g_passPending;
    }
    g_passCurrent = g_passPending = nullptr;
    Shots.updating = 0;
}

int32_t AssignShotDepths(int32_t v)
{
    for (PlayerShot* s = Shots.head; s; s = s->next) {
        // The layer fills the bits from 12 up, with offset and order below: layer 5, offset 32 and
        // v = 16 give 24576 + 48 = 24624. The v returned lets the caller carry on the numbering.
        s->depth = static_cast<uint16_t>(((s->depthLayer + 1) << 12) + s->depthOffset + v);
        v += 8;
    }
    return v;
}

// ---- hit reactions ------------------------------------------------------------------------

void Schuss_HitEnemy(PlayerShot& shot, GameObject& object, uint8_t depthLayer)
{
    // Comes first because the blast is placed from shot.x.
    StepBack(shot, object);
    PlaceBlast(Px(shot.x) + 36, Px(shot.y) - 11, depthLayer, 2);
    // Zero strengths leave the shot spent but still in the pool; nothing here frees it.
    shot.strength = 0;
    shot.passStrength = 0;
}

void Hypershot_HitEnemy(PlayerShot& shot, GameObject* object, uint8_t depthLayer)
{
    if (object) {
        StepBack(shot, *object);
    }
    // The blasts take the layer handed in, while Beam_HitEnemy uses the shot's own.
    HypershotBlasts(shot, depthLayer);
    shot.strength = 0;
    shot.passStrength = 0;
}

void Beam_HitEnemy(PlayerShot& shot, GameObject& object)
{
    StepBack(shot, object);
    BeamBlasts(shot);
    shot.strength = 0;
    shot.passStrength = 0;
}

void RegisterShotCallbacks()
{
    // The functions listed are those that end up in a shot's update, savedUpdate or draw pointers.
    // The inits are missing because they are called straight from the weapon table and never
    // stored in a record.
    ZARN_REGISTER_CALLBACK(StartDelayedShot);
    ZARN_REGISTER_CALLBACK(Schuss_Update);
    ZARN_REGISTER_CALLBACK(Schuss_Impact);
    ZARN_REGISTER_CALLBACK(Hypershot_Update);
    ZARN_REGISTER_CALLBACK(Hypershot_Impact);
    ZARN_REGISTER_CALLBACK(Hypershot_DrawA);
    ZARN_REGISTER_CALLBACK(Hypershot_DrawB);
    ZARN_REGISTER_CALLBACK(Beam_Update);
    ZARN_REGISTER_CALLBACK(Beam_Impact);
    ZARN_REGISTER_CALLBACK(Beam_DrawA);
    ZARN_REGISTER_CALLBACK(Beam_DrawB);
    ZARN_REGISTER_CALLBACK(Hyperbeam_Update);
    ZARN_REGISTER_CALLBACK(Hyperbeam_DrawA);
    ZARN_REGISTER_CALLBACK(Hyperbeam_DrawB);
    ZARN_REGISTER_CALLBACK(Rocket_Update);
    ZARN_REGISTER_CALLBACK(Bombs_Update);
    ZARN_REGISTER_CALLBACK(Explo_Update);
}
