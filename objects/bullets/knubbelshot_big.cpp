// The big knob shot: a head with two pieces that are attached one after the
// other while it flies, each placed where the piece ahead of it was some
// steps earlier, so that the three sway as a short snake. The pieces follow
// the head in the update list (which gives their depth); the head holds
// checked references to them in part slots 1 and 2, so a piece that could
// not be created, or an object created between them, is never mistaken for
// one.
#include "bullets/bullet_tweak.h"
#include "bullets/enemy_bullets.h"
#include "collision/collision.h"
#include "kit/enemy_pattern.h"
#include "kit/table_row.h"
#include "level/level.h"
#include "levelrun/level_state.h"
#include "lists/object_lists.h"
#include "math/angles.h"
#include "modules/game_modules.h"
#include "objects/object_type_ids.h"
#include "objects/player_records.h"
#include "objects/work_area.h"

namespace {

// Flies a head with two trailing pieces and ends the three together. The pieces are spawned hidden
// and idle; in each of its first two periods the head links one to the end of the chain in part
// slot 0, at a point rewound along the path of the piece ahead. Attached pieces then move
// themselves by the same sway formula, with turn rates handed down once a period, while homing,
// walls, obstacles and the screen edge are handled for the head alone. A wall or a soak starts the
// vanish, which hides them from the back and then removes them.
constexpr int kSmallSlot = 1; // the head's part slots of its pieces
constexpr int kTinySlot = 2;

const KnobParams& Group(const GameObject& o) { return KnubbelshotTweak[ClampRow(o.p3, 4)]; }

int16_t Phase(const GameObject& o) { return WorkC<KnubbelshotWorkC>(o).phase; }
void SetPhase(GameObject& o, int32_t p) { WorkC<KnubbelshotWorkC>(o).phase = static_cast<int16_t>(p); }
uint8_t& StepsSincePeriod(GameObject& o) { return WorkC<KnubbelshotWorkC>(o).stepsSincePeriod; }

// The flight sways by up to m to each side of the heading.
int32_t Direction(int32_t sign, int32_t phase, int32_t heading, int32_t m)
{
    // The heading carries five extra bits so that it can turn slowly: p1 = 64 starts it at 4096,
    // which is direction 128 here.
    return sign * RockingOffset(phase, m) + (heading >> 5);
}

int32_t StepX(int32_t a, int32_t speed) { return Cosine(a) * speed / 512; }
int32_t StepY(int32_t a, int32_t speed) { return -Sine(a) * speed / 512; }

// The 22 and 14 must agree with the sizes used when a piece is attached.
int32_t FrameSize(const GameObject& o) { return o.frameOffset == 0 ? 28 : o.frameOffset == 1 ? 22 : 14; }

void HidePiece(GameObject* p)
{
    if (p) {
        p->drawA = DrawNothing;
        p->drawB = DrawNothing;
    }
}

void EnterVanish(GameObject& head)
{
    KnubbelshotWork& w = WorkB<KnubbelshotWork>(head);
    head.update = Knubbelshot_Big_UpdateVanish;
    for (int i = 0; i < 2; ++i) {
        if (GameObject* p = KnubbelshotPiece(head, i)) {
            // The pieces stop moving and hitting but keep their draw callbacks, so an attached one
            // stays visible until the vanish hides it.
            p->update = DoNothing;
        }
    }
    // Both clocks take on new roles, as step timer and stage of the vanish, so what the flight
    // left in them must be cleared.
    w.homingClock = 0;
    w.aimClock = 0;
}

void RemoveWithPieces(GameObject& head)
{
    // Going by the part slots and not by the chain also catches pieces that were not attached yet.
    for (int i = 0; i < 2; ++i) {
        if (GameObject* p = KnubbelshotPiece(head, i)) {
            RemoveObject(*p);
        }
    }
    RemoveObject(head);
}

// u beyond hi (lo): u > hi (u < lo), inverted when the plain difference exceeds 256.
bool Beyond(int32_t u, int32_t limit, bool above)
{
    // Against a limit of 500, 10 is not above it in plain numbers, but the difference of 490 is
    // more than half a turn, so the answer flips: 10 lies 22 past 500.
    bool r = above ? u > limit : u < limit;
    const int32_t d = u > limit ? u - limit : limit - u;
    return d > 256 ? !r : r;
}

int32_t CircleDistance(int32_t u, int32_t v)
{
    const int32_t d = u > v ? u - v : v - u;
    return d > 256 ? 512 - d : d;
}

int32_t ClampToWindow(int32_t t, int32_t lo, int32_t hi)
{
    // The nearer edge decides which side is tested. In the window 192..320, 400 is 80 from hi and
    // 208 from lo and becomes 320, while 100 becomes 192.
    if (CircleDistance(t, hi) < CircleDistance(t, lo)) {
        if (Beyond(t, hi, true)) {
            return hi;
        }
    } else if (Beyond(t, lo, false)) {
        return lo;
    }
    return t;
}

} // namespace

GameObject* KnubbelshotPiece(GameObject& head, int i)
{
    return GetPartObject(head, i == 0 ? kSmallSlot : kTinySlot);
}

void Knubbelshot_Big_Init(GameObject& o)
{
    const KnobParams& g = Group(o);
    KnubbelshotWork& w = WorkB<KnubbelshotWork>(o);
    w = KnubbelshotWork{};
    w.heading = static_cast<int16_t>(o.p1 * 64);
    SetPhase(o, 2 * g.schwing_max_angle);
    w.toAttach = 2;
    w.nonHoming = static_cast<uint8_t>(g.non_homing_time);
    w.homingClock = static_cast<int8_t>(g.homing_period);
    w.aimClock = static_cast<uint8_t>(g.homing_period2);
    o.frameOffset = 0;
    o.width = 28;
    o.height = 28;
    w.bossFlag = BossPresent;
    w.swaySign = static_cast<int8_t>(o.p2);
    o.depthLayer = BossPresent ? 7 : 6;
    // The pieces, hidden, at the end of the update list.
    const uint8_t pieceTypes[2] = {ObjType::Knubbelshot_Small, ObjType::Knubbelshot_Tiny};
    for (int i = 0; i < 2; ++i) {
        SpawnRecord r;
        r.type = pieceTypes[i];
        r.p3 = o.p3;
        // A failed spawn stores no reference, and the flight goes on with fewer pieces.
        GameObject* p = SpawnObject(Objects.tail, o.x >> 9, o.y >> 9, r);
        if (p) {
            p->drawA = DrawNothing;
            p->drawB = DrawNothing;
            o.parts[i == 0 ? kSmallSlot : kTinySlot] = RefOf(*p);
        }
    }
    o.box = {static_cast<int16_t>(o.box.x + 6), static_cast<int16_t>(o.box.y + 6),
             static_cast<int16_t>(o.box.w - 12), static_cast<int16_t>(o.box.h - 12)};
    InitSoakBullet(o, SoakBulletLook{g.soak_add, static_cast<uint32_t>(g.soak_score), g.soak_len, 256});
}

void Knubbelshot_Piece_Init(GameObject& o)
{
    const KnobParams& g = Group(o);
    KnubbelshotWork& w = WorkB<KnubbelshotWork>(o);
    w = KnubbelshotWork{};
    w.heading = static_cast<int16_t>(o.p1 * 64);
    SetPhase(o, 2 * g.schwing_max_angle);
    o.hittable = 0;
    o.frameOffset = static_cast<uint8_t>(o.frameOffset + (o.type == ObjType::Knubbelshot_Small ? 1 : 2));
    o.width = o.height = static_cast<uint16_t>(FrameSize(o));
    o.depthLayer = BossPresent ? 7 : 6;
    w.bossFlag = BossPresent;
    w.swaySign = static_cast<int8_t>(o.p2);
}

void Knubbelshot_Big_Update(GameObject& head)
{
    const KnobParams& g = Group(head);
    const int32_t m = g.schwing_max_angle;
    // 1. the soak pull moves all three
    int32_t px = 0, py = 0;
    SoakPull(head, g.soak_force, px, py);
    head.x += px;
    head.y += py;
    for (int i = 0; i < 2; ++i) {
        if (GameObject* p = KnubbelshotPiece(head, i)) {
            p->x += px;
            p->y += py;
        }
    }
    // 2. homing periods
    KnubbelshotWork& hw = WorkB<KnubbelshotWork>(head);
    // The clock falls by 4 a step. A homing_period of 20 first runs out on the sixth step and then
    // on every fifth, because each refill leaves 16.
    int32_t clock = hw.homingClock - 4;
    // A period of at least 1 lets the refill loop end.
    const int32_t period = g.homing_period > 0 ? g.homing_period : 1;
    while (clock < 0) {
        clock += period;
        // The chain from the head along part slot 0.
        GameObject* chain[3] = {&head, nullptr, nullptr};
        int n = 1;
        for (GameObject* c = GetPartObject(head, 0); c && n < 3; c = GetPartObject(*c, 0)) {
            chain[n++] = c;
        }
        if (hw.toAttach) {
            for (int i = 0; i < n; ++i) {
                // Counted from 0, the offsets after both attachments are 16 for the head, 0 for
                // the small piece and -16 for the tiny one, so the three stay centred on the
                // starting depth.
                chain[i]->depthOffset = static_cast<int8_t>(chain[i]->depthOffset + 8);
            }
        }
        // Turns are handed down one piece per period.
        for (int i = n - 1; i >= 1; --i) {
            // Copying from back to front gives each piece the rate its leader had before this
            // period. From front to back, the head's rate would reach the whole chain at once.
            WorkB<KnubbelshotWork>(*chain[i]).turnRate = WorkB<KnubbelshotWork>(*chain[i - 1]).turnRate;
        }
        if (hw.toAttach) {
            GameObject* P = KnubbelshotPiece(head, hw.toAttach == 2 ? 0 : 1);
            GameObject& L = *chain[n - 1];
            if (P) {
                const KnubbelshotWork lw = WorkB<KnubbelshotWork>(L); // a copy: P may be L's own record
                const int32_t steps = StepsSincePeriod(L);
                int32_t sx = 0, sy = 0;
                for (int32_t k = 0; k < steps; ++k) {
                    // Rebuilds the phases L used since the last period: at phase 100 with speed 5
                    // and 3 steps they are 85, 90 and 95. The displacements summed here are taken
                    // off L's position to find where P starts.
                    const int32_t s = Phase(L) - steps * g.schwing_speed + k * g.schwing_speed;
                    const int32_t h = lw.heading - steps * lw.turnRate + k * lw.turnRate;
                    const int32_t a = Direction(hw.swaySign, s, h, m);
                    sx += StepX(a, g.speed);
                    sy += StepY(a, g.speed);
                }
                const int32_t sizeP = hw.toAttach == 2 ? 22 : 14;
                // Positions are top left corners, so half the size difference centres P on the
                // path: 28 against 22 gives 1536, which is 3 pixels.
                P->x = L.x - sx + (FrameSize(L) - sizeP) * 256;
                P->y = L.y - sy + (FrameSize(L) - sizeP) * 256;
                KnubbelshotWork& pw = WorkB<KnubbelshotWork>(*P);
                pw.heading = static_cast<int16_t>(lw.heading - steps * lw.turnRate);
                pw.turnRate = lw.turnRate;
                pw.swaySign = lw.swaySign;
                pw.attached = 1;
                SetPhase(*P, Phase(L) - steps * g.schwing_speed);
                L.parts[0] = RefOf(*P);
                P->owner = RefOf(L);
                P->depthOffset = static_cast<int8_t>(L.depthOffset - 16);
                P->drawA = DrawTrailScaled;
                P->drawB = DrawNothing;
                StartTrail(*P, g.soak_len);
                ApplySoakLook(*P);
                P->SetZoom(256);
                StepsSincePeriod(*P) = 0;
            }
            // This counts down even if the piece is missing. Without a small piece, the tiny one
            // is attached directly to the head.
            --hw.toAttach;
        }
        // Aim every fourth period.
        if (--hw.aimClock == 0) {
            hw.aimClock = 4;
            if (hw.nonHoming) {
                --hw.nonHoming;
            } else {
                int32_t t = GetAngle((head.x + head.width * 256) >> 11, (head.y + head.height * 256) >> 11,
                                     (Ship.x + Ship.width * 256) >> 11, (Ship.y + Ship.height * 256) >> 11) & 511;
                // Without a boss the window reaches 85 to each side of the launch direction. p1 =
                // 10 gives 447..105, which crosses 0, hence the circular helpers.
                const int32_t lo = (hw.bossFlag ? 192 : 2 * head.p1 - 85) & 511;
                const int32_t hi = (hw.bossFlag ? 320 : 2 * head.p1 + 85) & 511;
                t = ClampToWindow(t, lo, hi);
                const int32_t c = (hw.heading >> 5) & 511;
                // A heading outside the window is steered to the nearest edge first; the ship's
                // angle counts only once the heading is inside.
                t = ClampToWindow(c, lo, hi) != c ? ClampToWindow(c, lo, hi) : t;
                bool after = t > c;
                // The shorter way round decides the sign: from 500 to 10 the difference is 490, so
                // the turn is positive. An exact match turns negative.
                if ((t > c ? t - c : c - t) > 256) {
                    after = !after;
                }
                hw.turnRate = static_cast<int16_t>(after ? g.angle_accel : -g.angle_accel);
            }
        }
        StepsSincePeriod(head) = 0;
    }
    hw.homingClock = static_cast<int8_t>(clock);
    // 3. sway and velocity
    const int32_t phase = Phase(head);
    SetPhase(head, phase + g.schwing_speed);
    const int32_t a = Direction(hw.swaySign, phase, hw.heading, m);
    const int32_t vx = StepX(a, g.speed), vy = StepY(a, g.speed);
    // Only the head's own flight counts, without the pull. The cap of 12288 is the 24 pixels the
    // obstacle test asks for, and it keeps the field from wrapping.
    const int32_t travelled = hw.travelled + IntSqrt(static_cast<uint32_t>(vx * vx + vy * vy));
    hw.travelled = static_cast<uint16_t>(travelled > 12288 ? 12288 : travelled);
    // 4. a wall ends the flight
    if (MoveAgainstMap(head, vx, vy) != 0) {
        EnterVanish(head);
        return;
    }
    // 5.-7.
    ++StepsSincePeriod(head);
    CheckSoakForce(g.soak_force);
    if (!Ship.pullActive && ObjectsCollide(head, Ship)) {
        Modules.hitPlayer();
    }
    // The heading turns after the move, in the pieces as well. The rewind above relies on this
    // order of old phase, move, turn.
    hw.heading = static_cast<int16_t>(hw.heading + hw.turnRate);
    // 8. off screen by 40 px, or an obstacle after 24 px
    const int32_t x = head.x >> 9, y = head.y >> 9;
    const bool off = x + head.width + 40 <= ActiveLevel.scrollX || x - 40 >= ActiveLevel.scrollX + 640 ||
                     y + head.height + 40 <= ActiveLevel.cameraY || y - 40 >= ActiveLevel.cameraY + 480;
    if (off || (HitsObstacle(head) && hw.travelled >= 12288)) {
        RemoveWithPieces(head);
        return;
    }
    FinishBulletStep(head);
}

void Knubbelshot_Piece_Update(GameObject& o)
{
    KnubbelshotWork& w = WorkB<KnubbelshotWork>(o);
    if (!w.attached) {
        return;
    }
    const KnobParams& g = Group(o);
    const int32_t phase = Phase(o);
    SetPhase(o, phase + g.schwing_speed);
    const int32_t a = Direction(w.swaySign, phase, w.heading, g.schwing_max_angle);
    ++StepsSincePeriod(o);
    o.x += StepX(a, g.speed);
    o.y += StepY(a, g.speed);
    CheckSoakForce(g.soak_force);
    if (!Ship.pullActive && ObjectsCollide(o, Ship)) {
        Modules.hitPlayer();
    }
    w.heading = static_cast<int16_t>(w.heading + w.turnRate);
    FinishBulletStep(o);
}

void Knubbelshot_Big_UpdateVanish(GameObject& head)
{
    const KnobParams& g = Group(head);
    KnubbelshotWork& w = WorkB<KnubbelshotWork>(head);
    // With a plop_away_period of 5 the tiny piece is hidden at step 5, the small one at 10 and the
    // head at 15; all are removed at step 20.
    ++w.homingClock;
    if (w.homingClock == g.plop_away_period) {
        w.homingClock = 0;
        ++w.aimClock;
        switch (w.aimClock) {
        case 1: HidePiece(KnubbelshotPiece(head, 1)); break;
        case 2: HidePiece(KnubbelshotPiece(head, 0)); break;
        case 3: HidePiece(&head); break;
        default: RemoveWithPieces(head); return;
        }
        return;
    }
}

bool Knubbelshot_Big_Soak(GameObject& head)
{
    // While the first update is still delayed, the vanish may be waiting in delayedUpdate, so both
    // places are checked. Otherwise a second soak would start the vanish over.
    if (head.update == Knubbelshot_Big_UpdateVanish ||
        (head.update == DelayedFirstUpdate && head.delayedUpdate == Knubbelshot_Big_UpdateVanish)) {
        return false;
    }
    EnterVanish(head);
    SoakUpObject(head);
    return true;
}
