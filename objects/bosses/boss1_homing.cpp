// Boss 1's homing shots: a head that flies left, up-left or down-left, adds
// three trailing segments one after the other, hands its direction down the
// chain and, after a few rounds, steers toward the ship in steps of 64.
// Each link holds its successor in part slot 0.
#include <algorithm>

#include "bosses/boss1.h"
#include "bosses/boss1_tweak.h"
#include "fatal.h"
#include "kit/enemy_pattern.h"
#include "kit/shared_behaviours.h"
#include "math/angles.h"
#include "objects/player_records.h"
#include "objects/work_area.h"

namespace {

constexpr int kHeadSize = 50;
constexpr int kSegmentSize = 38;

// Head and segments share this layout, so directions can be copied from link to link.
Boss1HomingshotWork& Work(GameObject& o) { return WorkB<Boss1HomingshotWork>(o); }

// The head followed by its live segments, in chain order.
int Chain(GameObject& head, GameObject* (&links)[1 + kBoss1HomingshotSegments])
{
    int n = 0;
    links[n++] = &head;
    while (n < 1 + kBoss1HomingshotSegments) {
        // The walk ends at the first link that no longer resolves; segments behind such a gap are
        // not reached.
        GameObject* next = Resolve(links[n - 1]->parts[0]);
        if (!next) {
            break;
        }
        links[n++] = next;
    }
    return n;
}

void Move(GameObject& o)
{
    int32_t vx = 0, vy = 0;
    Boss1_HomingshotVelocity(Work(o).direction, vx, vy);
    o.x += vx;
    o.y += vy;
}

// The whole chain is collected before anything is removed, because each link is found only through
// the one before it. The head is left to the caller.
void RemoveSegments(GameObject& head)
{
    GameObject* links[1 + kBoss1HomingshotSegments];
    const int n = Chain(head, links);
    for (int i = 1; i < n; ++i) {
        RemoveObject(*links[i]);
    }
}

void AddSegment(GameObject& head, GameObject* (&links)[1 + kBoss1HomingshotSegments], int n)
{
    const Boss1HomingshotTweakVars& t = Boss1HomingshotTweak;
    GameObject& last = *links[n - 1];
    int32_t vx = 0, vy = 0;
    Boss1_HomingshotVelocity(Work(head).direction, vx, vy);
    // Centred on the last link, (homing_period - 4) / 4 frames of travel back.
    const int64_t back = int64_t(t.homing_period) - 4;
    // In units of 1/512 px, half the size difference is (50 - 38) * 256 = 3072, or 6 px, behind
    // the head. With a homing_period of 40, back is 36, so the segment starts 9 frames of travel
    // behind. The shift by 11 removes both the factor 4 and the 512.
    const int32_t x =
        static_cast<int32_t>((4 * (int64_t(last.x) + (int64_t(last.width) - kSegmentSize) * 256) - back * vx) >> 11);
    const int32_t y =
        static_cast<int32_t>((4 * (int64_t(last.y) + (int64_t(last.height) - kSegmentSize) * 256) - back * vy) >> 11);
    SpawnRecord r;
    r.type = ObjType::Boss1_Homingshot_Small;
    r.p1 = head.p1;
    GameObject* s = SpawnObject(&last, x, y, r);
    // toAdd was already lowered by the caller, so a failed spawn leaves the chain one segment
    // shorter for good.
    if (!s) {
        return;
    }
    // Each new segment lies 16 below the last link, and the older segments rise by 8. With the
    // head at 0, three segments end at 0, -24 and -48.
    s->depthOffset = static_cast<int8_t>(last.depthOffset - 16);
    Work(*s).direction = Work(last).direction;
    last.parts[0] = RefOf(*s);
    for (int i = 1; i < n; ++i) {
        links[i]->depthOffset = static_cast<int8_t>(links[i]->depthOffset + 8);
    }
}

void Steer(GameObject& head)
{
    Boss1HomingshotWork& w = Work(head);
    const int32_t hx = (head.x >> 9) + head.width / 2;
    const int32_t hy = (head.y >> 9) + head.height / 2;
    const int32_t sx = (Ship.x >> 9) + Ship.width / 2;
    const int32_t sy = (Ship.y >> 9) + Ship.height / 2;
    const int32_t dy = hy > sy ? hy - sy : sy - hy;
    // Within three quarters of the ship's height the shot counts as level, and the leftover angle
    // is dropped too.
    if (dy < Ship.height * 3 / 4) {
        // Level with the ship: straight on.
        w.direction = 256;
        w.accumulator = 0;
        return;
    }
    const int32_t fine = GetAngle(hx, hy, sx, sy) & 511;
    const int32_t eighth = fine >> 6;
    int32_t dir = (eighth == 0 || eighth == 4) ? 256 : (eighth < 4 ? 192 : 320);
    // The part of the angle that the coarse direction cannot show is saved up. At a fine angle of
    // 300 the direction is 256 with 44 left over; the next round makes 88, so it turns to 320 and
    // keeps 24.
    int32_t acc = w.accumulator + (fine - dir);
    if (acc > 64) {
        dir += 64;
        acc -= 64;
    } else if (acc < -64) {
        dir -= 64;
        acc += 64;
    }
    // The shot never turns back to the right: only 192, 256 and 320 remain possible.
    w.direction = static_cast<int16_t>(std::clamp<int32_t>(dir, 192, 320));
    w.accumulator = static_cast<int16_t>(acc);
}

// One homing event: directions down the chain, a new segment, and steering.
void HomingEvent(GameObject& head)
{
    Boss1HomingshotWork& w = Work(head);
    GameObject* links[1 + kBoss1HomingshotSegments];
    const int n = Chain(head, links);
    // Runs from the tail forward so that each link takes its predecessor's old direction. The
    // other way round, the head's direction would reach all of them at once.
    for (int i = n - 1; i > 0; --i) {
        Work(*links[i]).direction = Work(*links[i - 1]).direction;
    }
    if (w.toAdd > 0) {
        --w.toAdd;
        AddSegment(head, links, n);
    }
    if (w.phase2 > 0) {
        --w.phase2;
    }
    // Steering comes after the hand-down, so the first segment takes a turn one event after the
    // head. The first rounds only use up nonHoming.
    if (w.phase2 == 0) {
        w.phase2 = static_cast<uint8_t>(Boss1HomingshotTweak.homing_period2);
        if (w.nonHoming > 0) {
            --w.nonHoming;
        } else {
            Steer(head);
        }
    }
}

} // namespace

// Each axis gets the full speed or none, so diagonal shots cover more ground per frame than
// straight ones. The sign of the sine is reversed because y grows downward.
void Boss1_HomingshotVelocity(int32_t direction, int32_t& vx, int32_t& vy)
{
    const int32_t s = Boss1HomingshotTweak.speed;
    vx = Cosine(direction) > 0 ? s : -s;
    const int32_t sine = Sine(direction);
    vy = sine == 0 ? 0 : (sine > 0 ? -s : s);
}

void Boss1_Homingshot_Init(GameObject& o)
{
    const Boss1HomingshotTweakVars& t = Boss1HomingshotTweak;
    if (o.p1 > 1) {
        Fatal(30, 0);
        return;
    }
    const bool head = o.type == ObjType::Boss1_Homingshot_Big;
    SetEnergyAndScore(o, t.soak_add, static_cast<uint32_t>(t.soak_score));
    o.hittable = 0;
    Boss1HomingshotWork& w = Work(o);
    w = Boss1HomingshotWork{};
    // Upper shots (p1 0) start down-left and lower ones up-left, both toward the middle. For a
    // segment, AddSegment replaces this with the last link's direction.
    w.direction = static_cast<int16_t>(o.p1 == 0 ? 320 : 192);
    w.toAdd = kBoss1HomingshotSegments;
    w.nonHoming = static_cast<uint8_t>(t.non_homing_time);
    w.phase2 = static_cast<uint8_t>(t.homing_period2);
    w.life = kBoss1HomingshotLife;
    o.frameOffset = head ? 0 : 1;
    o.width = head ? kHeadSize : kSegmentSize;
    o.height = o.width;
    o.depthLayer = 5;
}

void Boss1_Homingshot_Big_Update(GameObject& o)
{
    Boss1HomingshotWork& w = Work(o);
    Move(o);
    HitPlayerOnContact(o);
    // Init leaves phase at 0, so the first event falls on the first update. After that a period of
    // 40 gives one event every 10 frames.
    w.phase = static_cast<int16_t>(w.phase - 4);
    if (w.phase < 0) {
        w.phase = static_cast<int16_t>(w.phase + Boss1HomingshotTweak.homing_period);
        HomingEvent(o);
    }
    // Only the head counts its life, and it takes the segments along, since they have no end of
    // their own.
    if (--w.life == 0) {
        RemoveSegments(o);
        RemoveObject(o);
    }
}

void Boss1_Homingshot_Small_Update(GameObject& o)
{
    Move(o);
    HitPlayerOnContact(o);
}

bool Boss1_Homingshot_Soak(GameObject& o)
{
    SoakUpObject(o);
    // Before the head goes, because the segments can be reached only through it.
    RemoveSegments(o);
    RemoveObject(o);
    return true;
}
