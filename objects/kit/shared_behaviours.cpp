/*
 * Supplies the behaviour steps that object types share: spawning bullets, contact tests, walking
 * on the collision map, afterimage trails, beams, the soak pull and death effects. Positions are
 * fixed point with 512 units per pixel, while sizes, boxes and collision tests use whole pixels,
 * hence the many shifts by 9. Progress between calls lives in the object itself: walking and the
 * standard death use workA, blast timing uses workC, and a trail occupies the object's slot
 * buffer. A trail has to be started before it is recorded or drawn, and the death steps expect to
 * be called once per step with a rising counter.
 */
#include "kit/shared_behaviours.h"

#include <cstring>

#include "banks/sprite_bank.h"
#include "fatal.h"
#include "kit/effects_calls.h"
#include "kit/kit_output.h"
#include "kit/work_fields.h"
#include "level/colmap.h"
#include "level/level.h"
#include "levelrun/player_tweak.h"
#include "math/angles.h"
#include "math/random.h"
#include "modules/game_modules.h"
#include "objects/callback_ids.h"
#include "objects/player_records.h"
#include "common/common_tweak.h"

namespace {

// width * 256 is half the width in 1/512 px. With x = 5120 (pixel 10) and width 32 this gives
// (5120 + 8192) >> 9 = 26.
int32_t CentreXPx(const Drawable& r) { return (r.x + r.width * 256) >> 9; }
int32_t CentreYPx(const Drawable& r) { return (r.y + r.height * 256) >> 9; }

// The hitter of HitAllTouching: a shot record outside the shot pool.
PlayerShot TouchHitter;

} // namespace

// ---- shooting and contact ------------------------------------------------------

GameObject* SpawnBullet(GameObject& shooter, int32_t dx, int32_t dy, int type, int32_t angle)
{
    SpawnRecord r;
    r.type = static_cast<uint8_t>(type);
    // The angle does not fit one byte, so it is split over two spawn parameters: 300 becomes p1 =
    // 44 and p2 = 1.
    r.p1 = static_cast<uint8_t>(angle & 255);
    r.p2 = static_cast<uint8_t>(angle >> 8);
    r.flags = kSpawnCentreX | kSpawnCentreY;
    const uint8_t shooterType = shooter.type;
    GameObject* b = SpawnObject(Objects.tail, (shooter.x >> 9) + dx, (shooter.y >> 9) + dy, r);
    // The spawn can fail, and then the caller receives null; callers that set more fields on the
    // bullet have to test for it.
    if (b) {
        b->ShooterType() = shooterType;
    }
    return b;
}

GameObject* SpawnAimedBullet(GameObject& shooter, int32_t dx, int32_t dy, int type)
{
    return SpawnBullet(shooter, dx, dy, type, AngleToPlayer(shooter, dx, dy));
}

int32_t AngleToPlayer(const GameObject& o, int32_t dx, int32_t dy)
{
    // Measured from the muzzle point, the object's position plus dx and dy in pixels, to the
    // centre of the ship, so a bullet spawned with the same offsets flies at the ship's middle.
    return GetAngle((o.x >> 9) + dx, (o.y >> 9) + dy, CentreXPx(Ship), CentreYPx(Ship));
}

// hitPlayer runs only when the boxes touch, and its answer is the result: a touch that it does not
// accept as a hit returns false.
bool HitPlayerOnContact(GameObject& o) { return ObjectsCollide(o, Ship) && Modules.hitPlayer(); }

bool HitPlayerOnContactScaled(GameObject& o, uint32_t zoom)
{
    return ObjectsCollideScaled(o, Ship, zoom) && Modules.hitPlayer();
}

bool IsObjectChainOnScreen(GameObject& o, int n)
{
    // The n objects that follow o in the list are taken as its parts, so they must have stayed
    // directly behind it. A list that ends early just shortens the test, and o itself is tested
    // last.
    GameObject* f = o.next;
    for (int i = 0; i < n && f; ++i, f = f->next) {
        if (IsOnScreen(*f)) {
            return true;
        }
    }
    return IsOnScreen(o);
}

void FindRowNeighbours(GameObject& o, GameObject*& left, GameObject*& right, int32_t maxDistance)
{
    left = nullptr;
    right = nullptr;
    const int32_t ox = o.x >> 9;
    const int32_t oy = o.y >> 9;
    for (GameObject& c : Objects.records) {
        // A neighbour has the same type and the same whole-pixel y. Of several candidates the
        // nearest wins: with ox = 100 and maxDistance = 50, objects at 70 and 85 give left = 85.
        // One at exactly the same x counts for neither side.
        if (&c == &o || c.type != o.type || (c.y >> 9) != oy) {
            continue;
        }
        const int32_t cx = c.x >> 9;
        if (cx < ox && ox - cx <= maxDistance && (!left || cx > (left->x >> 9))) {
            left = &c;
        } else if (cx > ox && cx - ox <= maxDistance && (!right || cx < (right->x >> 9))) {
            right = &c;
        }
    }
}

void HitAllTouching(GameObject& o)
{
    ObjectListCursor cursor(Objects.head, ObjectListCursor::Forward);
    while (GameObject* other = cursor.Next()) {
        if (other == &o || !other->hittable || !IsHittableKind(ObjectTypeTable[other->type].kind) ||
            !ObjectsCollide(o, *other)) {
            continue;
        }
        const int32_t energy = other->Energy();
        // The record is reset for each target so that nothing a previous hit wrote into it carries
        // over. Its strength is the target's own current energy, so the blow is scaled to whatever
        // is touched.
        TouchHitter = PlayerShot{};
        TouchHitter.x = o.x + o.width * 256;
        TouchHitter.y = o.y + o.height * 256;
        TouchHitter.row = 28;
        TouchHitter.strength = static_cast<uint16_t>(energy);
        TouchHitter.passStrength = static_cast<uint16_t>(energy);
        TouchHitter.colourA = 0xFFFFFFFFu;
        ObjectTypeTable[other->type].hit(*other, TouchHitter, energy);
    }
}

bool TouchesHittableObject(GameObject& o)
{
    for (GameObject* other = Objects.head; other; other = other->next) {
        const uint8_t kind = ObjectTypeTable[other->type].kind;
        // Unlike HitAllTouching, this test leaves bonus crates out, so touching a crate alone does
        // not count.
        if (other != &o && other->hittable && IsHittableKind(kind) && kind != KindBonusCrate &&
            ObjectsCollide(o, *other)) {
            return true;
        }
    }
    return false;
}

// ---- walking ------------------------------------------------------------------------

namespace {

bool LineUnderBoxFree(const GameObject& o, int32_t dx, int32_t w)
{
    // Tests the pixel row directly below the box, w pixels wide from dx inside its left edge. True
    // means there is nothing to stand on there.
    return !ColMapTestHLine((o.x >> 9) + o.box.x + dx, w, (o.y >> 9) + o.box.y + o.box.h);
}

// The column just ahead of the box, 4 px higher than the box.
bool ColumnAheadFree(const GameObject& o, bool right, int32_t lift)
{
    // The first column outside the box: x + w on the right, x - 1 on the left. A lift of 0 tests
    // it at the height of the box itself.
    const int32_t col = right ? (o.x >> 9) + o.box.x + o.box.w : (o.x >> 9) + o.box.x - 1;
    return !ColMapTestVLine(col, (o.y >> 9) + o.box.y - lift, o.box.h);
}

} // namespace

// One step of a walker with speed s, fall acceleration g and fall limit m, all in 1/512 px. It
// either falls or walks, never both, and returns true only in the step in which it turned at a
// wall. p1 holds the direction (0 is left), and workA holds the climb state, the fall speed and
// the unspent part of the speed.
bool WalkOnGround(GameObject& o, int32_t s, int32_t g, int32_t m)
{
    using namespace work;
    int32_t v = o.p1 == 0 ? -s : s;
    uint8_t climbState = o.workA[kClimbState];
    // A climb in progress is excluded, since it moves the box by itself and must not be broken off
    // by a fall.
    if (climbState == 0 && LineUnderBoxFree(o, 0, o.box.w)) {
        // Falling: the drift of a fall is toward +x whatever the direction.
        if (!o.workA[kAirborne]) {
            // Counts eighths of the walking speed: the first falling step drifts by the full s,
            // the next by 7/8, and after eight steps the fall is vertical. The airborne flag keeps
            // it from being refilled during the same fall.
            o.workA[kJumpMomentum] = 8;
        }
        o.workA[kAirborne] = 1;
        MoveAgainstMap(o, (o.workA[kJumpMomentum] * s) >> 3, 0);
        if (o.workA[kJumpMomentum] > 0) {
            --o.workA[kJumpMomentum];
        }
        int32_t fall = ReadField<uint16_t>(o.workA, kFallSpeed) + g;
        if (fall > m) {
            fall = m;
        }
        WriteField<uint16_t>(o.workA, kFallSpeed, static_cast<uint16_t>(fall));
        if (MoveAgainstMap(o, 0, fall) & kStoppedY) {
            WriteField<uint16_t>(o.workA, kFallSpeed, 0);
        }
        return false;
    }
    o.workA[kAirborne] = 0;
    bool turned = false;
    // Walking goes in whole pixels, and the rest waits in the accumulator. With s = 700 and
    // nothing saved, one pixel is walked and 188 stays for the next call.
    int32_t acc = ReadField<int16_t>(o.workA, kStepAccumulator) + s;
    while (acc >= 512) {
        acc -= 512;
        const int32_t e = v > 0 ? 512 : -512;
        if (LineUnderBoxFree(o, 0, o.box.w)) {
            break; // falls next time
        }
        const bool right = v > 0;
        switch (o.workA[kClimbState]) {
        case 0:
            if (!(MoveAgainstMap(o, e, 0) & kStoppedX)) {
                // Ground going down: the three trailing columns and the leading one are ignored,
                // so the edge still resting on the higher part does not hold the box up. It then
                // follows by one pixel, and the extra 150 makes a sloping pixel cost 662 instead
                // of 512.
                if (LineUnderBoxFree(o, right ? 3 : 1, o.box.w - 4)) {
                    o.y += 512;
                    acc -= 150;
                }
            } else if (ColumnAheadFree(o, right, 4)) {
                // Blocked, but the column is free 4 px higher, so this is a step or a slope. The
                // first pixel is climbed here and the counter allows three more in state 1, which
                // covers the 4 px just tested.
                o.y -= 512;
                o.x += e;
                o.workA[kClimbState] = 1;
                o.workA[kClimbCounter] = 3;
                acc -= 150;
            } else {
                // A wall: the direction flips and the saved movement is dropped. The frames come
                // in two sets of 30, one per direction, so offset 12 becomes 42 and 42 becomes 12.
                o.p1 ^= 1;
                acc = 0;
                o.frameOffset = static_cast<uint8_t>(o.frameOffset >= 30 ? o.frameOffset - 30 : o.frameOffset + 30);
                v = -v;
                turned = true;
            }
            break;
        case 1:
            acc -= 150;
            o.x += e;
            o.y -= 512;
            // The column is tested after the move. Once it is free the climb is over; as long as
            // it is blocked the counter runs down, so a climb cannot go on without end.
            if (!ColumnAheadFree(o, right, 0)) {
                if (--o.workA[kClimbCounter] == 0) {
                    o.workA[kClimbState] = 0;
                }
            } else {
                o.workA[kClimbState] = 0;
                o.workA[kClimbCounter] = 0;
            }
            break;
        default:
            o.y += 512;
            o.x += e;
            acc += ((s * 362) >> 9) - 511;
            if (--o.workA[kClimbCounter] == 0) {
                o.workA[kClimbState] = 0;
            }
            break;
        }
        if (turned) {
            break;
        }
    }
    // Stored signed, because the slope surcharge can push it below zero: 30 - 150 leaves -120,
    // which delays the next pixel.
    WriteField<int16_t>(o.workA, kStepAccumulator, static_cast<int16_t>(acc));
    (void)climbState;
    return turned;
}

// ---- trails ---------------------------------------------------------------------------

Trail LoadTrail(const GameObject& o)
{
    Trail t;
    // The slot buffer is raw bytes, so the trail is copied out and back. Changes to the returned
    // copy are lost without StoreTrail.
    std::memcpy(&t, SlotBuffer[SlotOf(o)], sizeof t);
    return t;
}

void StoreTrail(GameObject& o, const Trail& t) { std::memcpy(SlotBuffer[SlotOf(o)], &t, sizeof t); }

uint8_t TrailAlpha(const Trail& t, int k)
{
    // The strengths for trails of 2, 3, 4 and 5 afterimages follow each
    // other; the table for 3, 4 and 5 by its length, the one for 2 otherwise.
    int first = 0;
    // The table holds 2 + 3 + 4 + 5 entries in a row, so the runs start at 0, 2, 5 and 9. Length 4
    // with k = 1 reads entry 6; a k outside the run gives 0, which the drawing code skips.
    int size = 2;
    switch (t.length) {
    case 3: first = 2; size = 3; break;
    case 4: first = 5; size = 4; break;
    case 5: first = 9; size = 5; break;
    default: break;
    }
    if (k < 0 || k >= size) {
        return 0;
    }
    return t.alternative ? Ship.soakTrailFull[first + k] : Ship.soakTrail[first + k];
}

void ClearTrail(GameObject& o) { std::memset(SlotBuffer[SlotOf(o)], 0, kSlotBufferBytes); }

namespace {

void StartTrailWith(GameObject& o, int length, uint8_t alternative)
{
    Trail t{};
    t.length = static_cast<uint16_t>(length);
    t.index = 0;
    t.alternative = alternative;
    // All 16 places get the current position, so that the first afterimages lie under the object
    // and not at the level's origin.
    for (int i = 0; i < 16; ++i) {
        t.x[i] = static_cast<int16_t>(o.x >> 9);
        t.y[i] = static_cast<int16_t>(o.y >> 9);
    }
    StoreTrail(o, t);
}

int32_t ScreenXFine(const Drawable& r) { return r.x - ActiveLevel.scrollXFine; }
int32_t ScreenYFine(const Drawable& r) { return r.y - ActiveLevel.cameraYFine; }

enum class TrailDraw { Plain, Scaled, Sparse };

// Draws the afterimages from oldest to newest and the object itself last, on top of them. The
// record has to be a GameObject whose slot buffer holds a trail, because the cast and the load are
// unchecked.
void DrawTrailWith(Drawable& record, TrailDraw how)
{
    GameObject& o = static_cast<GameObject&>(record);
    const Trail t = LoadTrail(o);
    // There are alpha runs only up to length 5. A longer value means the buffer holds no valid
    // trail, and the program stops.
    if (t.length > 5) {
        if (how == TrailDraw::Scaled) {
            Fatal(21, 0);
        }
        Fatal(11, t.length);
    }
    const int frame = o.firstFrame + o.frameOffset;
    const int32_t zoom = o.Zoom();
    for (int k = 0; k < t.length; ++k) {
        // index is the next place to write, so index - 1 is the newest entry, which is left out.
        // With length 3 and index 10 the plain trail reads 6, 7, 8 and the sparse one 2, 4, 6,
        // twice as far apart. The mask wraps negative values round the ring of 16.
        const int p = how == TrailDraw::Sparse ? (t.index - 2 * t.length - 2 + 2 * k) & 15 : (t.index - t.length - 1 + k) & 15;
        const uint8_t alpha = TrailAlpha(t, k);
        if (alpha != 0) {
            const int32_t sx = t.x[p] - ActiveLevel.scrollX;
            const int32_t sy = t.y[p] - ActiveLevel.cameraY;
            if (how == TrailDraw::Plain) {
                Output.blitFrame(frame, sx, sy, (uint32_t(alpha) << 24) | 0xFFFFFFu, o.colourB);
            } else {
                Output.drawFrameScaled(frame, sx, sy, zoom, (uint32_t(alpha) << 24) | (o.colourA & 0xFFFFFFu),
                                       o.colourB);
            }
        }
        // The depth also advances for an afterimage that was skipped, so the object's own z
        // depends only on the trail length and not on the alpha values.
        Output.setZ(Output.getZ() + 1);
    }
    const int32_t x = ScreenXFine(o) >> 9;
    const int32_t y = ScreenYFine(o) >> 9;
    if (how == TrailDraw::Plain) {
        Output.blitFrame(frame, x, y, o.colourA, o.colourB);
    } else {
        Output.drawFrameScaled(frame, x, y, zoom, o.colourA, o.colourB);
    }
}

} // namespace

void StartTrail(GameObject& o, int length) { StartTrailWith(o, length, 0); }
void StartTrailAlt(GameObject& o, int length) { StartTrailWith(o, length, 1); }

// Writes the current pixel position over the oldest of the 16 entries. The spacing of the
// afterimages follows from how often this is called.
void RecordTrail(GameObject& o)
{
    Trail t = LoadTrail(o);
    t.x[t.index & 15] = static_cast<int16_t>(o.x >> 9);
    t.y[t.index & 15] = static_cast<int16_t>(o.y >> 9);
    t.index = static_cast<uint16_t>((t.index + 1) & 15);
    StoreTrail(o, t);
}

void DrawTrail(Drawable& r) { DrawTrailWith(r, TrailDraw::Plain); }
void DrawTrailScaled(Drawable& r) { DrawTrailWith(r, TrailDraw::Scaled); }
void DrawTrailScaledSparse(Drawable& r) { DrawTrailWith(r, TrailDraw::Sparse); }

void DrawObjectScaled(Drawable& r)
{
    GameObject& o = static_cast<GameObject&>(r);
    Output.drawFrameScaled(o.firstFrame + o.frameOffset, ScreenXFine(o) >> 9, ScreenYFine(o) >> 9, o.Zoom(),
                           o.colourA, o.colourB);
}

void DrawNothing(Drawable&) {}

// ---- beams -----------------------------------------------------------------------------

void DrawBeamQuad(const GameObject& o, int32_t s, QVD_ShortRect src, int32_t d, int32_t a, bool adjust, int32_t w)
{
    // d is the distance of the beam's far end from the object and s the length of the piece.
    // Nothing has emerged at 0 or less.
    if (d <= 0) {
        return;
    }
    int32_t n = d - s;
    if (n < 0) {
        n = 0;
        // The piece has not fully emerged, so its near end stays at the object. With d = 40 and s
        // = 64, adjust takes 24 off the source width; without it the whole picture is squeezed
        // into the 40 px.
        if (adjust) {
            src.w = static_cast<int16_t>(src.w - (s - d));
        }
    }
    const int32_t ca = BeamCosine(a);
    const int32_t sa = BeamSine(a);
    // a + 1024 is the direction across the beam. w is half the thickness, since the corners lie w
    // to either side of the axis.
    const int32_t cn = BeamCosine(a + 1024);
    const int32_t sn = BeamSine(a + 1024);
    const int32_t px = ScreenXFine(o);
    const int32_t py = ScreenYFine(o);
    const int32_t tx = px + d * ca, ty = py - d * sa;
    const int32_t ex = px + n * ca, ey = py - n * sa;
    const int32_t wx = w * cn, wy = -w * sn;
    const int32_t corners[8] = {(tx + wx) >> 9, (ty + wy) >> 9, (ex + wx) >> 9, (ey + wy) >> 9,
                                (tx - wx) >> 9, (ty - wy) >> 9, (ex - wx) >> 9, (ey - wy) >> 9};
    Output.drawBankQuad(src, corners, o.colourA, o.colourB);
}

// Tests the ship against a row of boxes along the beam, where o is the distance of the far end, l
// the length, t the spacing and w a sideways offset.
void BeamHitsPlayer(int32_t o, int32_t l, GameObject& obj, int32_t t, int32_t hx, int32_t hy, int32_t a, int32_t w)
{
    if (t <= 0) {
        return; // a zero box step from the tuning tests nothing
    }
    const int32_t n = l / t;
    // The part of l that t does not divide is split between both ends. With l = 100 and t = 30
    // there are three boxes, centred at o - 20, o - 50 and o - 80. Boxes that would lie behind the
    // object (d < 0) are left out.
    int32_t d = o - ((l - n * t) >> 1) - (t >> 1);
    const int32_t ca = BeamCosine(a), sa = BeamSine(a);
    const int32_t cn = BeamCosine(a + 1024), sn = BeamSine(a + 1024);
    const int32_t baseX = obj.x >> 9, baseY = obj.y >> 9;
    for (int32_t i = 0; i < n && d >= 0; ++i, d -= t) {
        const int32_t px = (obj.x + ca * d - cn * w) >> 9;
        const int32_t py = (obj.y - sa * d + sn * w) >> 9;
        // The rectangles are relative to the object's pixel position, as ObjectHitsRelativeRect
        // takes them. The second swaps the half sizes hx and hy, so the two together form a cross.
        const Rect16 box1{static_cast<int16_t>(px - baseX - hx), static_cast<int16_t>(py - baseY - hy),
                          static_cast<int16_t>(2 * hx + 1), static_cast<int16_t>(2 * hy + 1)};
        if (ObjectHitsRelativeRect(obj, Ship, box1)) {
            Modules.hitPlayer();
        }
        const Rect16 box2{static_cast<int16_t>(px - baseX - hy), static_cast<int16_t>(py - baseY - hx),
                          static_cast<int16_t>(2 * hy + 1), static_cast<int16_t>(2 * hx + 1)};
        if (ObjectHitsRelativeRect(obj, Ship, box2)) {
            Modules.hitPlayer();
        }
    }
}

// ---- effects and soak -----------------------------------------------------------------

void BlastAlongLine(GameObject& o, int32_t r, int32_t a, int32_t spread)
{
    // Adds 128 to 255 per call against a threshold of 512, so a blast comes about every third
    // call, at irregular intervals.
    int32_t acc = ReadField<uint16_t>(o.workC, work::kFlashAccumulator) + 128 + int32_t(StepRandomB() & 127);
    while (acc >= 512) {
        acc -= 512;
        const uint32_t span = static_cast<uint32_t>(2 * spread + 1);
        const int32_t u = static_cast<int32_t>(StepRandomA() % (span ? span : 1)) - spread;
        // The point lies r behind the centre, opposite to angle a, and u to the side, with u drawn
        // from -spread to spread. y is added with the sign turned because it grows downwards.
        const int32_t cx = o.x + o.width * 256 - Cosine(a) * r + Sine(a) * u;
        const int32_t cy = o.y + o.height * 256 + Sine(a) * r + Cosine(a) * u;
        ObjectBlast((cx >> 9) - 38, (cy >> 9) - 38, o.depthLayer, 0);
    }
    WriteField<uint16_t>(o.workC, work::kFlashAccumulator, static_cast<uint16_t>(acc));
}

void SoakPull(const GameObject& b, int32_t factor, int32_t& vx, int32_t& vy)
{
    const int32_t bx = CentreXPx(b), by = CentreYPx(b);
    // The angle runs from the soak point to the bullet, and the result below is negated, so the
    // pull is towards the soak point.
    const int32_t a = GetAngle(Ship.soakPointX, Ship.soakPointY, bx, by);
    const int64_t dx = bx - Ship.soakPointX, dy = by - Ship.soakPointY;
    const uint64_t sq = uint64_t(dx * dx + dy * dy);
    const int32_t d = IntSqrt(sq > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(sq));
    int32_t q = 0;
    if (d < 512) {
        const auto& T = PlayerTweak.soak_dist_atten;
        const int i = d >> 5;
        // The attenuation table has 16 entries, 32 px apart, and is interpolated. d = 80 gives i =
        // 2 and a rest of 16, hence (15 * T[2] + 16 * T[3]) >> 5. Past the last entry it runs out
        // towards 0, and from 512 px on there is no pull.
        const int32_t next = i + 1 < 16 ? T[i + 1] : 0;
        q = ((31 - (d & 31)) * T[i] + (d & 31) * next) >> 5;
    }
    // 32 stands for 1 in both factor and q: with both at 32 the pull equals soakPower. The 64-bit
    // product keeps large tuning values from overflowing.
    const int64_t p = ((int64_t(Ship.soakPower) * factor >> 5) * ((q * 512) >> 5)) >> 9;
    vx = static_cast<int32_t>((-(Cosine(a) * p)) >> 9);
    vy = static_cast<int32_t>((Sine(a) * p) >> 9);
}

void ReleasePowerUps(int kind, GameObject& o, int n, int32_t radius)
{
    if (n < 1) {
        return;
    }
    const int slot = GetObjectBankSlot(o);
    const BankFrame& f = SpriteBanks[slot].frames[(o.firstFrame + o.frameOffset) % kMaxFrames];
    SpawnRecord r;
    r.type = kind == 12 ? 3 : 2;
    r.p1 = kind == 12 ? 0 : static_cast<uint8_t>(kind);
    // Centred on the sprite frame currently shown, not on the object's width and height, so the
    // ring follows the visible picture.
    const int32_t cx = (o.x >> 9) + f.ox + f.w / 2;
    const int32_t cy = (o.y >> 9) + f.oy + f.h / 2;
    for (int i = 0; i < n; ++i) {
        // 512 units are a full turn, so n = 4 gives 0, 128, 256 and 384. A single item gets radius
        // 0 and appears at the centre.
        const int32_t angle = i * 512 / n;
        const int32_t rr = n == 1 ? 0 : radius;
        const int32_t px = cx + ((Cosine(angle) * rr) >> 9);
        const int32_t py = cy - ((Sine(angle) * rr) >> 9);
        GameObject* p = SpawnObject(Objects.tail, px, py, r);
        if (!p) {
            continue; // pool full: this one is missing
        }
        p->x -= (p->width / 2) << 9;
        p->y -= (p->height / 2) << 9;
        const int32_t bx = (p->x >> 9) + p->box.x, by = (p->y >> 9) + p->box.y;
        // An item stuck in the map is moved 25 px away from the blocked side, if exactly one side
        // is blocked. With both or neither blocked it stays where it is.
        if (ColMapTestRectBoth(bx, by, p->box.w, p->box.h)) {
            const bool above = ColMapTestRectBoth(bx, by - 25, p->box.w, p->box.h);
            const bool below = ColMapTestRectBoth(bx, by + 25, p->box.w, p->box.h);
            if (above && !below) {
                p->y += 25 << 9;
            } else if (below && !above) {
                p->y -= 25 << 9;
            }
        }
        // Started only after the position is final, because the start fills the whole trail with
        // the current position.
        StartTrailAlt(*p, PowerupperTweak.soakup_soak_len);
    }
}

// ---- death ------------------------------------------------------------------------------

namespace {

void FlaggedSounds(uint8_t flags, int32_t x, int32_t volume)
{
    if (flags & kDeathOrganicSfx) {
        ObjectOrganicExploSfx(x, volume);
    }
    if (flags & kDeathExploSfx) {
        ObjectExploSfx(x, volume);
    }
}

// The sum of flash increments up to step k: each adds 512 * (1 - k / T), which shrinks to 0 at T.
int32_t FlashCurve(int64_t k, int64_t T) { return static_cast<int32_t>(512 * k - 256 * k * k / T); }

} // namespace

// Plays step k of a death lasting T steps. It neither counts k nor reports the end; both are up to
// the caller. The accumulators in workC carry over from step to step.
void DeathSequenceStep(GameObject& o, int32_t k, int32_t T, const DeathSequence& seq)
{
    if (T <= 0) {
        T = 1; // a zero time from the tuning: over at once
    }
    GameObject* bodies[10];
    uint32_t count = 0;
    if (seq.flags & kDeathBodyList) {
        if (seq.bodyCount > 10) {
            Fatal(21, 0);
        }
        for (uint32_t i = 0; i < seq.bodyCount; ++i) {
            GameObject* b = Resolve(seq.bodies[i]);
            // A body that no longer resolves is replaced by the object itself, so the list has no
            // null entries. Together with the fallback below count is at least 1, which the modulo
            // further down relies on.
            bodies[count++] = b ? b : &o;
        }
    }
    if (count == 0) {
        bodies[count++] = &o;
    }
    const Rect16 clip = (seq.flags & kDeathClipRect) ? seq.clip : Rect16{0, 0, 32767, 32767};

    // 2. flash
    if (seq.flags & kDeathNoRedFlash) {
        o.colourA = 0xFFFFFFFFu;
        o.colourB = 0;
    } else {
        o.colourB = 0xFF0000;
        o.colourA = 0;
        const uint16_t before = ReadField<uint16_t>(o.workC, work::kFlashAccumulator);
        const uint16_t after = static_cast<uint16_t>(before - 512 * k / T + 512);
        WriteField<uint16_t>(o.workC, work::kFlashAccumulator, after);
        // Crossing a multiple of 512 gives a step with full colourA: every step at first, every
        // second one at k = T / 2. The second condition ends this once the next 8 steps add less
        // than 512; with T = 120 the last possible one is k = 101.
        if ((before >> 9) != (after >> 9) && FlashCurve(k + 8, T) - FlashCurve(k, T) >= 512) {
            o.colourA = 0xFFFFFFFFu;
        }
    }

    // 3. blasts at steps 1 and 10
    if (seq.flags & kDeathStartBlasts) {
        const GameObject& b0 = *bodies[0];
        const int32_t x = b0.x >> 9, y = b0.y >> 9, w = b0.width, h = b0.height;
        // Tied to exact step numbers, so a caller that skips step 1 or 10 loses these blasts.
        if (k == 1) {
            ObjectBlast(x + w / 2 - 64, y + h / 2 - 64, o.depthLayer, 1);
            FlaggedSounds(seq.flags, x + w / 2, 256);
        } else if (k == 10) {
            ObjectBlast(x + w / 4 - 38, y + h / 4 - 38, o.depthLayer, 0);
            ObjectBlast(x + 3 * w / 4 - 38, y + h / 4 - 38, o.depthLayer, 0);
            ObjectBlast(x + w / 4 - 38, y + 3 * h / 4 - 38, o.depthLayer, 0);
            ObjectBlast(x + 3 * w / 4 - 38, y + 3 * h / 4 - 38, o.depthLayer, 0);
            FlaggedSounds(seq.flags, x + w / 2, 256);
        }
    }

    // 4. random blasts
    const int32_t c = (T - k < ((2 * T) >> 4)) ? 0 : 320 - (k * 280) / T;
    // c falls steadily from 320 and is 0 in the last eighth. With T = 120 and k = 60 it is 180, so
    // a rate of 4 adds 720, and each 1024 collected makes a blast.
    int32_t acc = ReadField<int16_t>(o.workC, work::kBlastAccumulator) + c * int32_t(seq.rate);
    uint16_t bodyIndex = ReadField<uint16_t>(o.workC, work::kBodyIndex);
    uint8_t& pause = o.workC[work::kMidBlastPause];
    while (acc >= 1024) {
        bodyIndex = static_cast<uint16_t>((bodyIndex + 1) % count);
        GameObject& body = *bodies[bodyIndex];
        acc -= 1024;
        int32_t rx = 0, ry = 0;
        RandomHitPoint(body, clip, rx, ry);
        const int32_t px = (body.x >> 9) + rx, py = (body.y >> 9) + ry;
        auto touches = [&](int32_t x, int32_t y) {
            return ObjectHitsRect(body, Rect16{static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 1});
        };
        // A mid-size blast needs the four points 12 px around the spot to lie on the body, so that
        // it does not hang over the edge. It costs 2048 more, which can turn the accumulator
        // negative and so buys a quiet stretch; hence it is stored signed.
        if (pause == 0 && touches(px - 12, py - 12) && touches(px + 12, py - 12) && touches(px - 12, py + 12) &&
            touches(px + 12, py + 12) && k <= 3 * T / 4 && (seq.flags & kDeathMidBlasts) && acc >= 512) {
            ObjectBlast(px - 64, py - 64, o.depthLayer, 1);
            acc -= 2048;
            pause = 1;
        } else {
            ObjectBlast(px - 38, py - 38, o.depthLayer, 0);
        }
        FlaggedSounds(seq.flags, px, 256 - 256 * k / T);
    }
    WriteField<int16_t>(o.workC, work::kBlastAccumulator, static_cast<int16_t>(acc));
    WriteField<uint16_t>(o.workC, work::kBodyIndex, bodyIndex);

    // 5. the pause after a mid-size blast
    if (pause > 0) {
        --pause;
    }
}

// A complete small death, one call per step, with DeathCounter starting at 1. It counts by itself
// and returns true when finished; act on the first true, because another call repeats the closing
// blast. With period 10 the bursts come at counts 10, 20, 30 and 40 and the end at 60.
bool StandardDeathStep(GameObject& o, int32_t period)
{
    using namespace work;
    if (period < 1) {
        period = 1;
    }
    // The death counter is a byte: a long period ends at 255 steps.
    const int32_t total = 6 * period > 255 ? 255 : 6 * period;
    const int32_t cx = o.x >> 9, cy = o.y >> 9;
    if (o.DeathCounter() == 1) {
        ObjectExploSfx(CentreXPx(o), 256);
        BlastAtCentre(o);
        o.workA[kBurstCounter] = 0;
        o.workA[kBurstDirection] = static_cast<uint8_t>(StepRandomA() & 3);
        o.workA[kBurstDistance] = 0;
        o.workA[kPeriodCountdown] = static_cast<uint8_t>(period);
        o.workA[kBurstCount] = 0;
    }
    if (--o.workA[kPeriodCountdown] == 0) {
        o.workA[kPeriodCountdown] = static_cast<uint8_t>(period);
        if (o.workA[kBurstCount] < 4) {
            ++o.workA[kBurstCount];
            // The counter runs from 0 to 3, and the xor with a fixed random start gives each
            // quadrant once: start 2 yields 2, 3, 0, 1.
            const int q = (o.workA[kBurstDirection] ^ o.workA[kBurstCounter]) & 3;
            // The distance grows with each burst: 12, 15, 18, then 21 px.
            const int32_t d = ((256 + o.workA[kBurstDistance]) * 12) >> 8;
            const int32_t dx = (q & 1) ? d : -d;
            const int32_t dy = (q & 2) ? d : -d;
            ObjectBlast(cx + ((int32_t(o.width) - 76) >> 1) + dx, cy + ((int32_t(o.height) - 76) >> 1) + dy,
                            o.depthLayer, 0);
            ++o.workA[kBurstCounter];
            o.workA[kBurstDistance] = static_cast<uint8_t>(o.workA[kBurstDistance] + 64);
        }
    }
    if (o.DeathCounter() < total) {
        DeathSequence flashOnly;
        DeathSequenceStep(o, o.DeathCounter(), total, flashOnly);
        ++o.DeathCounter();
        return false;
    }
    BlastAtCentre(o);
    return true;
}

void RegisterSharedBehaviourCallbacks()
{
    // These are the functions with the plain draw signature, used through a callback; the other
    // helpers here are called directly and need no entry.
    ZARN_REGISTER_CALLBACK(DrawTrail);
    ZARN_REGISTER_CALLBACK(DrawTrailScaled);
    ZARN_REGISTER_CALLBACK(DrawTrailScaledSparse);
    ZARN_REGISTER_CALLBACK(DrawObjectScaled);
    ZARN_REGISTER_CALLBACK(DrawNothing);
}
