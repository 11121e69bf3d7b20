/*
 * Fires and runs the two trail weapons. FireTrailWeapon spawns two chains, whose heads move
 * against the maps and write one byte per sub-step into a path buffer; the shots behind borrow
 * that buffer and replay the bytes instead of testing the map. Heads, segments and sparkles all
 * take the same number of sub-steps per update from the same tweak value, which keeps their
 * distances constant. A chain relies on its shots standing one after another in the pool's list,
 * each linked to the one before. When a head runs out of bounces it records end entries until its
 * followers have reached them, then the chain is killed and its budget given back.
 */
#include "trails.h"

#include <algorithm>
#include <cstring>

#include "vantrel_qvd.h"
#include "banks/sprite_bank.h"
#include "collision/collision.h"
#include "collision/weapons_tweak.h"
#include "level/colmap.h"
#include "level/level.h"
#include "levelrun/call_trace.h"
#include "levelrun/player_tweak.h"
#include "math/fixed.h"
#include "modules/game_modules.h"
#include "objects/callback_ids.h"
#include "objects/objects.h"

namespace {

// Each buffer is a ring with one byte per sub-step. The bounce uses all 2048 bytes, the X-ray only
// the first 512.
uint8_t g_buffers[kPathBufferCount][kPathBufferBytes];
// One bit per buffer, so the buffer count can't exceed 32; the five low bits of a path reference
// have the same limit.
uint32_t g_used = 0;
// Raised when a buffer is freed, so that a stale reference reads as none.
uint16_t g_generation[kPathBufferCount] = {};
// The pool slot of the head that owns each buffer.
uint16_t g_owner[kPathBufferCount] = {};

// Both ring sizes must stay powers of two, since indexes are wrapped with ring - 1 as a mask.
constexpr int kBounceRing = 2048;
constexpr int kXrayRing = 512;
constexpr uint8_t kRowBounce = 7, kRowBounceFunk = 13, kRowXray = 14, kRowXrayFunk = 20;
// Bits of the work areas' flags. kDownward remembers the vertical direction while the steering
// holds dy at 0.
constexpr uint8_t kSteering = 1, kDownward = 2;

// Both views lie over the same work bytes, so a sparkle must go through Funk and a head or segment
// through Work.
TrailWork& Work(PlayerShot& s) { return *reinterpret_cast<TrailWork*>(s.work); }
FunkWork& Funk(PlayerShot& s) { return *reinterpret_cast<FunkWork*>(s.work); }

// Positions hold 512 units to a pixel. The shift rounds down, so -1 gives pixel -1, not 0.
int Px(int32_t v) { return v >> 9; }

int Clamp3(int g) { return std::clamp(g, 0, 2); }
// Head and segment rows of one level fall together: rows 7 and 8 give 0, 9 and 10 give 1, 11 and
// 12 give 2.
int BounceLevel(const PlayerShot& s) { return Clamp3((s.row - kRowBounce) / 2); }
int XrayLevel(const PlayerShot& s) { return Clamp3((s.row - kRowXray) / 2); }
// The number of sub-steps per update. The clamp makes a negative tweak value mean no movement and
// bounds the loops that use it.
int32_t Speed(int32_t v) { return std::clamp(v, 0, 4096); }

// Packs the buffer into bits 0 to 4 and the generation's low 11 bits above them: buffer 3 at
// generation 2 gives 3 + 64 = 67. Raising the generation makes every earlier reference to the
// buffer compare unequal.
uint16_t PathRef(int buffer) { return static_cast<uint16_t>(buffer | (g_generation[buffer] & 0x7FF) << 5); }

// A buffer is in use while its owner is a live shot that still holds it: a
// head removed by other means than KillTrailChain (a pool reset, a plain
// KillShot) gives its buffer back, and its segments' references go stale.
bool BufferLive(int b)
{
    // This query also changes state: a buffer whose owner is gone is released here, when somebody
    // next asks about it.
    if (!(g_used & (1u << b))) {
        return false;
    }
    const PlayerShot& owner = Shots.shots[g_owner[b]];
    if (owner.row != 0 && owner.path == PathRef(b) && !owner.pathBorrowed) {
        return true;
    }
    g_used &= ~(1u << b);
    ++g_generation[b];
    return false;
}

// Does nothing for a borrowed or stale reference, so a segment can't free its head's buffer. After
// the generation goes up, PathOf gives the followers nullptr.
void FreePath(PlayerShot& s)
{
    if (s.pathBorrowed || !PathOf(s)) {
        return;
    }
    const int b = s.path & 31;
    g_used &= ~(1u << b);
    ++g_generation[b];
    s.path = kNoShot;
}

// Whether the shot's box stands clear of both maps at its spawn place. The part left of the map's
// edge is cut off first: x -3 with width 4 tests x 0 with width 1. A box with nothing left counts
// as free.
bool RectFree(const PlayerShot& s)
{
    int32_t x = Px(s.x) + s.box.x, w = s.box.w;
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (w <= 0 || s.box.h <= 0) {
        return true;
    }
    return !ColMapTestRectBoth(x, Px(s.y) + s.box.y, w, s.box.h);
}

uint16_t& Budget(bool xray) { return xray ? Ship.xrayBudget : Ship.bounceBudget; }

void SpendBudget(bool xray, int amount)
{
    uint16_t& b = Budget(xray);
    // The subtraction is done in int and floored at 0, because the unsigned counter would wrap: 3
    // - 5 must give 0, not 65534.
    b = static_cast<uint16_t>(std::max(int(b) - amount, 0));
}

// Completes a wall contact: a block in one axis counts for the other too
// when the map is solid right beside the box that way.
int CompleteBlock(const PlayerShot& s, int stopped)
{
    const int32_t bx = Px(s.x) + s.box.x, by = Px(s.y) + s.box.y;
    int result = stopped;
    if (stopped & kStoppedX) {
        const int32_t row = s.dx < 0 ? by - 4 : by + s.box.h - 1 + 3;
        if (ColMapTestHLineBoth(bx, s.box.w, row)) {
            result |= kStoppedY;
        }
    }
    // Tests the original `stopped`, not `result`: a vertical block added just above doesn't set
    // off this second probe.
    if (stopped & kStoppedY) {
        const int32_t column = s.dx < 0 ? bx - 1 : bx + s.box.w;
        if (ColMapTestVLineBoth(column, by, s.box.h)) {
            result |= kStoppedX;
        }
    }
    return result;
}

// Reverses the blocked axes (toggling the frame for each) and returns the
// path flags of the sub-step.
uint8_t Reflect(PlayerShot& s, int blocked)
{
    // The frames come in pairs that differ in bit 0, one for each diagonal. Reversing both axes
    // toggles twice and leaves the frame alone, as the shot then flies back along the same
    // diagonal.
    uint8_t flags = 0;
    if (blocked & kStoppedX) {
        s.dx = static_cast<int16_t>(-s.dx);
        s.frameOffset ^= 1;
        flags |= kPathReverseX;
    }
    if (blocked & kStoppedY) {
        s.dy = static_cast<int16_t>(-s.dy);
        s.frameOffset ^= 1;
        flags |= kPathReverseY;
    }
    return flags;
}

// The index moves on even when the shot has no buffer. Each head update must come to exactly
// `speed` calls, because the followers read that many entries per update.
void Record(PlayerShot& s, uint8_t flags, int ring)
{
    TrailWork& w = Work(s);
    if (uint8_t* p = PathOf(s)) {
        p[w.index & (ring - 1)] = flags;
    }
    w.index = static_cast<int16_t>((w.index + 1) & (ring - 1));
}

// A segment's replay of one recorded sub-step: reverse instead of moving in
// a flagged axis.
void Replay(PlayerShot& s, uint8_t f)
{
    // Mirrors what the head did: in a blocked axis it turned without moving. Moving here as well
    // would put the follower a pixel off the head's path from that corner on.
    if (f & kPathReverseX) {
        s.dx = static_cast<int16_t>(-s.dx);
        s.frameOffset ^= 1;
    } else {
        s.x += s.dx;
    }
    if (f & kPathReverseY) {
        s.dy = static_cast<int16_t>(-s.dy);
        s.frameOffset ^= 1;
    } else {
        s.y += s.dy;
    }
}

// The next shot in the list counts only if its link names this shot's slot, so the walk stops
// where the chain ends and an unrelated shot begins.
PlayerShot* NextInChain(PlayerShot& s)
{
    PlayerShot* n = s.next;
    if (n && n->link == ShotSlotOf(Shots, s)) {
        return n;
    }
    return nullptr;
}

// Whether the head and `count` shots linked behind it (or all of them up to
// the sparkle when count < 0) lie wholly outside the view.
bool ChainOutsideView(PlayerShot& head, int count)
{
    // Builds a rectangle round the positions of the chain's shots, then adds the head's width and
    // height as the size for all of them. Touching the 640 by 480 view's edge counts as outside:
    // with scrollX 100, a left side of 740 is out.
    int32_t x0 = Px(head.x), y0 = Px(head.y), x1 = x0, y1 = y0;
    PlayerShot* s = &head;
    for (int k = 0; count < 0 || k < count; ++k) {
        PlayerShot* n = NextInChain(*s);
        if (!n) {
            break;
        }
        s = n;
        x0 = std::min(x0, Px(s->x));
        y0 = std::min(y0, Px(s->y));
        x1 = std::max(x1, Px(s->x));
        y1 = std::max(y1, Px(s->y));
        if (count < 0 && (s->row == kRowBounceFunk || s->row == kRowXrayFunk)) {
            break;
        }
    }
    x1 += head.width;
    y1 += head.height;
    const Level& l = ActiveLevel;
    return x0 >= l.scrollX + 640 || y0 >= l.cameraY + 480 || x1 <= l.scrollX || y1 <= l.cameraY;
}

// Shots of the head's chain before its sparkle.
int ChainShots(PlayerShot& head)
{
    int n = 1;
    for (PlayerShot* s = NextInChain(head); s && s->row != kRowBounceFunk && s->row != kRowXrayFunk;
         s = NextInChain(*s)) {
        ++n;
    }
    return n;
}

// The bounce passes the shots it counts in the chain, so ChainShots has to run before the kill;
// the X-ray passes its length from the tweak table.
void RemoveChain(PlayerShot& head, bool xray, int budget)
{
    SpendBudget(xray, budget);
    KillTrailChain(head);
}

// The head leaving the screen is not enough, since its trail may still be visible. The cheap test
// of the head comes first and spares the chain walk in the usual case.
void BounceOffScreen(PlayerShot& head)
{
    if (!IsOnScreen(head) && ChainOutsideView(head, -1)) {
        RemoveChain(head, false, ChainShots(head));
    }
}

void XrayOffScreen(PlayerShot& head)
{
    const int n = WeaponsTweak.xray_length[XrayLevel(head)];
    // n - 1 is the number of segments behind the head, so the sparkle's place isn't considered.
    if (!IsOnScreen(head) && ChainOutsideView(head, n - 1)) {
        RemoveChain(head, true, n);
    }
}

// The X-ray steering table: frame codes along the curve.
struct SteeringTable {
    // A code of 0 means no change at that sub-step, and the entries not filled in below keep it.
    uint8_t codes[kXraySteeringLength] = {};
    SteeringTable()
    {
        // Entry 0 sets the frame at the chain's starting point. XrayTrail_Init gives segments
        // frame 2 for both facings, and this entry turns it into 50 forward or 27 backward.
        codes[0] = 48;
        // Each row lists where one run of 12 codes starts, and the runs take turns along the
        // curve: 64, 126, 224, 288, then 357 and so on. Row 1 writes codes 13 to 24, for example.
        // The last run ends at 815, inside the table.
        const int starts[4][3] = {{64, 357, 615}, {126, 417, 675}, {224, 486, 744}, {288, 546, 804}};
        for (int group = 0; group < 4; ++group) {
            for (int start : starts[group]) {
                for (int i = 0; i < 12; ++i) {
                    codes[start + i] = static_cast<uint8_t>(group * 12 + i + 1);
                }
            }
        }
    }
};
const SteeringTable kSteeringTable;

// The frame for the same turn flown backward, wrapped within the 48 turning frames that start at
// 2: 3 gives 26, 27 gives 2, and 50 gives 27.
uint8_t MirrorFrame(int f)
{
    if (f < 2) {
        return static_cast<uint8_t>(f ^ 1);
    }
    if (f <= 26) {
        return static_cast<uint8_t>(((27 - f) % 48 + 48) % 48 + 2);
    }
    return static_cast<uint8_t>(((75 - f) % 48 + 48) % 48 + 2);
}

// One entry of the steering table at `index` for an X-ray shot.
void Steer(PlayerShot& s, int index, uint8_t& flags)
{
    // A segment's index is negative until it has reached the head's starting point, and it flies
    // straight until then.
    if (index < 0 || index >= kXraySteeringLength) {
        return;
    }
    const int c = kSteeringTable.codes[index];
    if (c == 0) {
        return;
    }
    const int f = c + 2;
    s.frameOffset = s.p2 ? MirrorFrame(f) : static_cast<uint8_t>(f);
    const bool lower = s.p1 == 1;
    // Four of the codes bend the flight; the others only change the frame. The lower chain starts
    // downward, levels out at code 7, climbs from 18, levels out at 31 and descends again from 42.
    // The upper chain does the reverse, and dx is left alone throughout.
    switch (c) {
    case 7:
        s.dy = 0;
        flags = static_cast<uint8_t>((flags & ~kDownward) | (lower ? kDownward : 0));
        break;
    case 18:
        s.dy = lower ? -512 : 512;
        break;
    case 31:
        s.dy = 0;
        flags = static_cast<uint8_t>((flags & ~kDownward) | (lower ? 0 : kDownward));
        break;
    case 42:
        s.dy = lower ? 512 : -512;
        break;
    default:
        break;
    }
}

// The end of the steering phase: a vertical direction from the remembered
// one, the frame by the direction.
void StartBouncePhase(PlayerShot& s, uint8_t& flags)
{
    // Runs after the reversal of the blocked axes, for the head as well as for its followers, so
    // that all of them derive the same dy and frame. A contact during level flight has dy 0, and
    // the remembered direction supplies the diagonal.
    flags = static_cast<uint8_t>(flags & ~kSteering);
    if (s.dy == 0) {
        s.dy = (flags & kDownward) ? 512 : -512;
    }
    if (s.dx <= 0) {
        s.frameOffset = s.dy > 0 ? 0 : 1;
    } else {
        s.frameOffset = s.dy > 0 ? 1 : 0;
    }
}

// The name must exist in bank 0, because the found animation's fields are read at once.
void UseAnimation(PlayerShot& s, const char* name)
{
    const Animation* a = FindAnimation(SpriteBanks[0], name);
    s.firstFrame = a->firstFrame;
    s.width = a->width;
    s.height = a->height;
}

void SetHeadDirection(PlayerShot& s)
{
    s.dx = static_cast<int16_t>(s.p2 ? -512 : 512);
    s.dy = static_cast<int16_t>(s.p1 == 1 ? 512 : -512);
}

void FunkAnimate(PlayerShot& s, int base)
{
    FunkWork& w = Funk(s);
    // Advances 350/512 of a frame per update and carries the rest: from 0 the sum is 350 and the
    // frame stays, then 700 moves it on by one and leaves 188.
    int32_t acc = w.accumulator + 350;
    int frame = s.frameOffset - base;
    while (acc >= 512) {
        acc -= 512;
        frame = (frame + 1) % 10;
    }
    w.accumulator = static_cast<uint16_t>(acc);
    s.frameOffset = static_cast<uint8_t>(base + std::clamp(frame, 0, 9));
}

void DrawAt(PlayerShot& s, int32_t x, int32_t y, bool core)
{
    // Draws a copy, so the sparkle's real position, which its replay depends on, stays untouched.
    PlayerShot copy = s;
    copy.x = fx::FromPixels(x);
    copy.y = fx::FromPixels(y);
    if (core) {
        DefaultDrawB(copy);
    } else {
        DefaultDrawA(copy);
    }
}

// The sparkle's draws: at its own place once its path ended, then at every
// corner of the last `length` recorded sub-steps, one depth step above.
void DrawFunk(PlayerShot& s, int ring, int32_t ox, int32_t oy, bool core)
{
    const uint8_t* path = PathOf(s);
    // Without a buffer there is no path to walk back, so a sparkle whose head is gone draws
    // nothing.
    if (!path || s.colourA == 0) {
        return;
    }
    const FunkWork& w = Funk(s);
    if (w.lastEntry == kPathEnd) {
        DrawAt(s, Px(s.x) + ox, Px(s.y) + oy, core);
    }
    int32_t x = Px(s.x), y = Px(s.y);
    int sx = s.dx < 0 ? -1 : 1, sy = s.dy < 0 ? -1 : 1;
    const int length = std::min<int>(s.p3, ring);
    for (int j = 1; j <= length; ++j) {
        // Walks from the newest entry to the oldest, undoing one pixel per axis each time.
        // readIndex - j may be negative, which the mask wraps to the ring's end.
        const uint8_t f = path[(w.readIndex - j) & (ring - 1)];
        // The sparkle didn't move on an end entry, so there is nothing to undo.
        if (f == kPathEnd) {
            continue;
        }
        // The place is drawn before the step is undone, because x and y still hold the position at
        // the corner. A flagged axis then gets its sign back in place of a pixel. Steered X-ray
        // flight with dy 0 isn't followed, but the entries before the first contact are all
        // straight and draw nothing.
        if (f & (kPathReverseX | kPathReverseY)) {
            const uint32_t z = QVD_GetZ();
            QVD_SetZ(z + 1);
            DrawAt(s, x + ox, y + oy, core);
            QVD_SetZ(z);
            if (f & kPathReverseX) {
                sx = -sx;
            } else {
                x -= sx;
            }
            if (f & kPathReverseY) {
                sy = -sy;
            } else {
                y -= sy;
            }
        } else {
            x -= sx;
            y -= sy;
        }
    }
}

} // namespace

bool AllocPathBuffer(PlayerShot& shot)
{
    const int slot = ShotSlotOf(Shots, shot);
    if (slot < 0 || slot >= kShotPoolSize) {
        shot.path = kNoShot;
        return false; // only shots of the pool record a path
    }
    for (int b = 0; b < kPathBufferCount; ++b) {
        if (!BufferLive(b)) {
            g_used |= 1u << b;
            g_owner[b] = static_cast<uint16_t>(slot);
            // Zero is kPathStraight. Segments start reading at entries the head hasn't written yet
            // and need them to mean straight flight.
            std::memset(g_buffers[b], 0, sizeof g_buffers[b]);
            shot.path = PathRef(b);
            shot.pathBorrowed = 0;
            return true;
        }
    }
    shot.path = kNoShot;
    return false;
}

// May release the buffer through BufferLive. The owner must still hold its row and path, so a head
// has to free its buffer before it is killed.
uint8_t* PathOf(const PlayerShot& shot)
{
    if (shot.path == kNoShot) {
        return nullptr;
    }
    const int b = shot.path & 31;
    if (shot.path != PathRef(b) || !BufferLive(b)) {
        return nullptr;
    }
    return g_buffers[b];
}

// Counting also releases buffers whose owners are gone, so they are included in the result.
int FreePathBufferCount()
{
    int n = 0;
    for (int b = 0; b < kPathBufferCount; ++b) {
        n += BufferLive(b) ? 0 : 1;
    }
    return n;
}

const uint8_t* XraySteeringTable() { return kSteeringTable.codes; }

void KillTrailChain(PlayerShot& head)
{
    TraceCall("KillTrailChain", {ShotSlotOf(Shots, head)});
    PlayerShot* s = NextInChain(head);
    int previous = ShotSlotOf(Shots, head);
    while (s && s->link == previous) {
        // The next pointer and the slot are read before the kill, while the shot is still in the
        // list. The sparkle is linked to the last segment and goes with the rest.
        PlayerShot* next = s->next;
        previous = ShotSlotOf(Shots, *s);
        Modules.killShot(*s);
        s = next;
    }
    FreePath(head);
    Modules.killShot(head);
}

void FireTrailWeapon(int kind)
{
    const bool xray = kind == 1;
    const Pod& pod = PodRecord;
    // Pod levels 0 and 1 both use entry 0 of the tweak tables, and levels from 3 up use entry 2.
    const int L = Clamp3(Ship.podLevel - 1);
    const bool attached = pod.state == PodAttachedFront || pod.state == PodAttachedBack;
    int32_t ox, oy;
    if (attached) {
        if (pod.outOfPlay) {
            return;
        }
        ox = Px(pod.x) + pod.width / 2;
        oy = Px(pod.y) + pod.height / 2;
    } else {
        ox = Px(Ship.x) + 47;
        oy = Px(Ship.y) + Ship.height / 2;
    }
    const bool backward = pod.state == PodAttachedBack;
    const int d = backward ? -1 : 1;
    const WeaponsTweakVars& t = WeaponsTweak;
    const int n = std::clamp(xray ? t.xray_length[L] : t.bounce_length[L], 1, 255);
    const int spacing = xray ? 7 : 6;
    // 7 and 16 are the vertical centres of the two collision boxes (5 + 4/2 and 13 + 6/2), which
    // puts the box's middle level with the firing point. DrawFunk's offsets use the same numbers.
    const int32_t yb = oy - (xray ? 16 : 7);
    const int32_t lift = xray ? 0 : t.bounce_dy;
    const int32_t lock = xray ? PlayerTweak.xray_length_lock : PlayerTweak.bounce_length_lock;
    // The salvo needs room for two chains of n shots and two sparkles: with n = 16 that is 34 free
    // slots. The budget counts only the 32 heads and segments. It is checked once for both chains,
    // before anything is spawned.
    if (Shots.count + 2u * n + 2 > kShotPoolSize || Budget(xray) + 2 * n > lock) {
        return;
    }
    const uint8_t headRow = static_cast<uint8_t>((xray ? kRowXray : kRowBounce) + 2 * L);
    for (uint8_t chain = 0; chain < 2; ++chain) {
        // A chain needs a buffer for its path; with none free it is not fired.
        if (FreePathBufferCount() == 0) {
            TraceCall("TrailChainRefused", {chain});
            continue;
        }
        PlayerShot* head = nullptr;
        PlayerShot* last = nullptr;
        for (int k = 0; k < n; ++k) {
            const int o = k * spacing;
            ShotSpawn spawn;
            // Heads take the odd bounce rows or even X-ray rows, and their segments the row after:
            // a level 1 bounce uses 9 and 10.
            spawn.row = static_cast<uint8_t>(headRow + (k > 0 ? 1 : 0));
            spawn.p1 = chain;
            spawn.p2 = backward ? 1 : 0;
            // The distance behind the head as a negative number in 16 bits: 12 is stored as 65524,
            // and the init functions cast it back to -12.
            spawn.p3 = static_cast<uint16_t>(-o);
            const int32_t x = ox - d * o;
            // Segments start on the diagonal that leads to the head's start, below it for the
            // upper chain and above it for the lower one.
            const int32_t y = chain == 0 ? yb + o - lift : yb - o + lift;
            PlayerShot* s = Modules.spawnPlayerShot(Shots.tail, x, y, spawn);
            if (!s) {
                break;
            }
            if (k == 0) {
                // The head's init has to have claimed its buffer by now. A head that starts inside
                // a wall gives the buffer back and drops this chain before any budget is taken;
                // the other chain is still tried.
                if (!RectFree(*s) || !PathOf(*s)) {
                    FreePath(*s);
                    Modules.killShot(*s);
                    break;
                }
                head = s;
                // The whole length is charged once, with the head; segments add nothing of their
                // own.
                Budget(xray) = static_cast<uint16_t>(Budget(xray) + n);
            } else {
                // Set after the spawn, so a segment's init can't use the path yet. If a segment
                // fails to spawn, the chain ends at `last` and the sparkle is linked there.
                s->link = static_cast<uint16_t>(ShotSlotOf(Shots, *last));
                s->path = head->path;
                s->pathBorrowed = 1;
            }
            last = s;
        }
        if (!head) {
            continue;
        }
        ShotSpawn spawn;
        spawn.flags = kShotCentreX | kShotCentreY;
        spawn.row = xray ? kRowXrayFunk : kRowBounceFunk;
        spawn.p1 = chain;
        spawn.p2 = backward ? 1 : 0;
        // The number of recorded sub-steps searched for corners, equal to the trail's length: 6 *
        // 16 = 96 for a bounce of 16 shots.
        spawn.p3 = static_cast<uint16_t>(spacing * n);
        if (PlayerShot* f = Modules.spawnPlayerShot(Shots.tail, Px(head->x), Px(head->y), spawn)) {
            f->link = static_cast<uint16_t>(ShotSlotOf(Shots, *last));
            f->path = head->path;
            f->pathBorrowed = 1;
        }
    }
}

// ---- bounce ----------------------------------------------------------------------

void Bounce_Init(PlayerShot& s)
{
    const int g = BounceLevel(s);
    SetHeadDirection(s);
    s.frameOffset = static_cast<uint8_t>(((s.p1 ^ s.p2 ^ 1) & 1) + 2 * g);
    s.box = CollisionBox{5, 5, 4, 4};
    TrailWork& w = Work(s);
    w = TrailWork{};
    // Taken from p3 before p3 is cleared below, as it is reused as the counter of a stopped head.
    w.delay = static_cast<int16_t>(s.p3);
    w.bouncesLeft = static_cast<uint8_t>(std::clamp(WeaponsTweak.bounce_num_prall[g], 0, 255));
    s.passStrength = static_cast<uint16_t>(WeaponsTweak.bounce_strength[g]);
    s.colourA = 0;
    s.p3 = 0;
    AllocPathBuffer(s);
}

void Bounce_Update(PlayerShot& s)
{
    TrailWork& w = Work(s);
    const int32_t speed = Speed(WeaponsTweak.bounce_speed);
    w.delay = static_cast<int16_t>(std::min<int32_t>(w.delay + speed, 0));
    s.colourA = w.delay < 0 ? 0 : 0xFFFFFFFFu;
    for (int i = 0; i < speed; ++i) {
        const int stopped = MoveAgainstBothMaps(s, s.dx, s.dy);
        uint8_t flags = kPathStraight;
        if (stopped) {
            flags = Reflect(s, CompleteBlock(s, stopped));
            // With a tweak value of 3, two contacts reflect and the third ends the flight. Both 0
            // and 1 end it at the first contact.
            if (w.bouncesLeft > 0) {
                --w.bouncesLeft;
            }
            if (w.bouncesLeft == 0) {
                // This sub-step (moved in its free axis) as recorded, then
                // the end of the path.
                Record(s, flags, kBounceRing);
                // Fills up the entries still owed for this update, so that the followers, which
                // read `speed` entries, never overtake the head's writing.
                for (int r = i + 1; r < speed; ++r) {
                    Record(s, kPathEnd, kBounceRing);
                }
                s.update = Bounce_UpdateEnd;
                s.colourA = 0;
                s.p3 = 0;
                return;
            }
        }
        Record(s, flags, kBounceRing);
    }
    BounceOffScreen(s);
}

void Bounce_UpdateEnd(PlayerShot& s)
{
    s.colourA = 0;
    const int32_t speed = Speed(WeaponsTweak.bounce_speed);
    for (int i = 0; i < speed; ++i) {
        Record(s, kPathEnd, kBounceRing);
    }
    s.p3 = static_cast<uint16_t>(s.p3 + 1);
    const int32_t n = WeaponsTweak.bounce_length[BounceLevel(s)];
    const int32_t steps = std::max(speed, 1);
    // Waits for 6 * n sub-steps, rounded up to whole updates, so the last segment can reach the
    // end entries: n = 16 at speed 10 takes 10 updates. A speed of 0 counts as 1 and avoids a
    // division by zero.
    if (s.p3 >= (6 * n + steps - 1) / steps) {
        RemoveChain(s, false, ChainShots(s));
        return;
    }
    BounceOffScreen(s);
}

void BounceTrail_Init(PlayerShot& s)
{
    const int g = BounceLevel(s);
    SetHeadDirection(s);
    s.frameOffset = static_cast<uint8_t>(((s.p1 ^ s.p2 ^ 1) & 1) + 2 * g);
    s.box = CollisionBox{5, 5, 4, 4};
    s.passStrength = static_cast<uint16_t>(WeaponsTweak.bounce_strength[g]);
    s.colourA = 0;
    TrailWork& w = Work(s);
    w = TrailWork{};
    w.delay = static_cast<int16_t>(s.p3);
    // Turns the negative distance into a ring position: -12 becomes 2036. The 12 cleared entries
    // from there carry the segment to the head's start, and entry 0 follows.
    s.p3 = static_cast<uint16_t>(s.p3 & (kBounceRing - 1));
}

void BounceTrail_Update(PlayerShot& s)
{
    TrailWork& w = Work(s);
    const int32_t speed = Speed(WeaponsTweak.bounce_speed);
    w.delay = static_cast<int16_t>(std::min<int32_t>(w.delay + speed, 0));
    s.colourA = w.delay < 0 ? 0 : 0xFFFFFFFFu;
    const uint8_t* path = PathOf(s);
    for (int i = 0; i < speed; ++i) {
        const uint8_t f = path ? path[s.p3 & (kBounceRing - 1)] : kPathEnd;
        s.p3 = static_cast<uint16_t>((s.p3 + 1) & (kBounceRing - 1));
        // A lost buffer reads as the end too. The segment is only hidden, not killed, because the
        // links of the shots behind it run through it.
        if (f == kPathEnd) {
            s.update = Trail_UpdateHidden;
            s.colourA = 0;
            return;
        }
        Replay(s, f);
    }
}

void BounceFunk_Init(PlayerShot& s)
{
    s.drawA = BounceFunk_DrawA;
    s.drawB = BounceFunk_DrawB;
    SetHeadDirection(s);
    s.strength = s.passStrength = 0;
    s.frameOffset = 0;
    FunkWork& w = Funk(s);
    w = FunkWork{};
    s.colourA = 0xFFFFFFFFu;
}

void BounceFunk_Update(PlayerShot& s)
{
    FunkAnimate(s, 0);
    FunkWork& w = Funk(s);
    const uint8_t* path = PathOf(s);
    const int32_t speed = Speed(WeaponsTweak.bounce_speed);
    // The sparkle starts at the head's place and at entry 0, so it travels along with the head.
    // Without a buffer it stays where it is.
    for (int i = 0; i < speed && path; ++i) {
        const uint8_t f = path[w.readIndex & (kBounceRing - 1)];
        w.readIndex = static_cast<int16_t>((w.readIndex + 1) & (kBounceRing - 1));
        w.lastEntry = f;
        if (f != kPathEnd) {
            Replay(s, f);
        }
    }
}

void BounceFunk_DrawA(Drawable& r) { DrawFunk(static_cast<PlayerShot&>(r), kBounceRing, 7, 7, false); }
void BounceFunk_DrawB(Drawable& r) { DrawFunk(static_cast<PlayerShot&>(r), kBounceRing, 7, 7, true); }

// ---- X-ray ----------------------------------------------------------------------

void Xray_Init(PlayerShot& s)
{
    const int g = XrayLevel(s);
    s.passStrength = static_cast<uint16_t>(WeaponsTweak.xray_strength[g]);
    TrailWork& w = Work(s);
    w = TrailWork{};
    // One more than the tweak value, and the contact that ends the steering isn't counted either:
    // a value of 3 allows four reflections, and the fifth contact ends the flight.
    w.bouncesLeft = static_cast<uint8_t>(std::clamp(WeaponsTweak.xray_num_prall[g] + 1, 0, 255));
    w.flags = kSteering;
    s.frameOffset = s.p2 ? 27 : 2;
    SetHeadDirection(s);
    s.box = CollisionBox{4, 13, 6, 6};
    UseAnimation(s, s.p1 == 1 ? "xray_down" : "xray_up");
    s.colourA = 0xFFFFFFFFu;
    s.p3 = 0;
    AllocPathBuffer(s);
}

void Xray_Update(PlayerShot& s)
{
    TrailWork& w = Work(s);
    const int32_t speed = Speed(WeaponsTweak.xray_speed);
    for (int i = 0; i < speed; ++i) {
        const int stopped = MoveAgainstBothMaps(s, s.dx, s.dy);
        uint8_t flags = kPathStraight;
        if (w.flags & kSteering) {
            if (!stopped) {
                // Steering comes after the move, in the same order as in XrayReplay. The index
                // stops at the table's last entry, whose code 0 changes nothing, so the head flies
                // on until it meets a wall.
                Steer(s, s.p3, w.flags);
                s.p3 = static_cast<uint16_t>(std::min<int>(s.p3 + 1, kXraySteeringLength - 1));
            } else {
                flags = Reflect(s, CompleteBlock(s, stopped));
                StartBouncePhase(s, w.flags);
            }
        } else if (stopped) {
            if (w.bouncesLeft > 0) {
                --w.bouncesLeft;
            }
            if (w.bouncesLeft == 0) {
                // Includes the current sub-step, as nothing has been recorded for it. Unlike the
                // bounce, the remaining entries are straight, so followers run on for that many
                // sub-steps before the end entries from Xray_UpdateEnd.
                for (int r = i; r < speed; ++r) {
                    Record(s, kPathStraight, kXrayRing);
                }
                s.update = Xray_UpdateEnd;
                s.colourA = 0;
                s.p3 = 0;
                return;
            }
            flags = Reflect(s, CompleteBlock(s, stopped));
        }
        Record(s, flags, kXrayRing);
    }
    XrayOffScreen(s);
}

void Xray_UpdateEnd(PlayerShot& s)
{
    s.colourA = 0;
    const int32_t speed = Speed(WeaponsTweak.xray_speed);
    for (int i = 0; i < speed; ++i) {
        Record(s, kPathEnd, kXrayRing);
    }
    s.p3 = static_cast<uint16_t>(s.p3 + 1);
    const int32_t n = WeaponsTweak.xray_length[XrayLevel(s)];
    const int32_t steps = std::max(speed, 1);
    if (s.p3 >= (7 * n + steps - 1) / steps) {
        RemoveChain(s, true, n);
        return;
    }
    XrayOffScreen(s);
}

void XrayTrail_Init(PlayerShot& s)
{
    const int g = Clamp3((s.row - 15) / 2);
    s.passStrength = static_cast<uint16_t>(WeaponsTweak.xray_strength[g]);
    s.frameOffset = 2;
    s.box = CollisionBox{4, 13, 6, 6};
    SetHeadDirection(s);
    UseAnimation(s, s.p1 == 1 ? "xray_down" : "xray_up");
    TrailWork& w = Work(s);
    w = TrailWork{};
    w.flags = kSteering;
    // Keeps the sign that the masked p3 loses: the steering index counts up from minus the
    // distance while p3 wraps round the ring.
    w.index = static_cast<int16_t>(s.p3);
    s.p3 = static_cast<uint16_t>(s.p3 & (kXrayRing - 1));
    s.colourA = 0;
}

namespace {

// One replayed X-ray sub-step of a segment or sparkle: straight (reversing
// in a flagged axis); a flagged entry ends the steering phase, else the
// steering table at the shot's own index applies.
void XrayReplay(PlayerShot& s, uint8_t f, uint8_t& flags, int16_t& steerIndex)
{
    Replay(s, f);
    if (!(flags & kSteering)) {
        return;
    }
    if (f & (kPathReverseX | kPathReverseY)) {
        StartBouncePhase(s, flags);
        return;
    }
    Steer(s, steerIndex, flags);
    steerIndex = static_cast<int16_t>(std::min<int>(steerIndex + 1, kXraySteeringLength - 1));
}

} // namespace

void XrayTrail_Update(PlayerShot& s)
{
    TrailWork& w = Work(s);
    const int32_t speed = Speed(WeaponsTweak.xray_speed);
    const uint8_t* path = PathOf(s);
    for (int i = 0; i < speed; ++i) {
        const uint8_t f = path ? path[s.p3 & (kXrayRing - 1)] : kPathEnd;
        s.p3 = static_cast<uint16_t>((s.p3 + 1) & (kXrayRing - 1));
        if (f == kPathEnd) {
            s.update = Trail_UpdateHidden;
            s.colourA = 0;
            return;
        }
        XrayReplay(s, f, w.flags, w.index);
    }
    // The segment shows once its index reaches 0, meaning it has covered its distance to the
    // starting point. The index stops when steering ends but doesn't go back below 0.
    s.colourA = w.index >= 0 ? 0xFFFFFFFFu : 0;
}

void XrayFunk_Init(PlayerShot& s)
{
    s.drawA = XrayFunk_DrawA;
    s.drawB = XrayFunk_DrawB;
    SetHeadDirection(s);
    s.strength = s.passStrength = 0;
    s.frameOffset = s.p1 == 1 ? 0 : 10;
    FunkWork& w = Funk(s);
    w = FunkWork{};
    w.flags = kSteering;
    s.colourA = 0xFFFFFFFFu;
}

void XrayFunk_Update(PlayerShot& s)
{
    FunkAnimate(s, s.p1 == 1 ? 0 : 10);
    FunkWork& w = Funk(s);
    const uint8_t* path = PathOf(s);
    const int32_t speed = Speed(WeaponsTweak.xray_speed);
    // Replaying changes frameOffset through both reversals and steering codes, so the animated
    // frame is put aside here.
    const uint8_t frame = s.frameOffset;
    for (int i = 0; i < speed && path; ++i) {
        const uint8_t f = path[w.readIndex & (kXrayRing - 1)];
        // The read index counts on past the ring (used modulo its size) so
        // that it also serves as the steering index.
        int16_t steer = static_cast<int16_t>(std::min<int>(w.readIndex, kXraySteeringLength - 1));
        int next = w.readIndex + 1;
        if (next >= 30720) {
            // 30720 becomes 1024: 29696 is 58 * 512, so the ring position is unchanged, and 1024
            // is beyond the table's 874 entries. This also keeps the value within 16 signed bits.
            next -= 29696; // a multiple of the ring, still past the steering table
        }
        w.readIndex = static_cast<int16_t>(next);
        w.lastEntry = f;
        if (f != kPathEnd) {
            XrayReplay(s, f, w.flags, steer);
        }
    }
    s.frameOffset = frame; // the sparkle keeps its own animation
}

void XrayFunk_DrawA(Drawable& r) { DrawFunk(static_cast<PlayerShot&>(r), kXrayRing, 7, 16, false); }
void XrayFunk_DrawB(Drawable& r) { DrawFunk(static_cast<PlayerShot&>(r), kXrayRing, 7, 16, true); }

// Keeps a finished segment invisible in its place until KillTrailChain removes the whole chain.
void Trail_UpdateHidden(PlayerShot& s) { s.colourA = 0; }

// Within each weapon's six rows, an even distance from the first row means a head and an odd one a
// segment. TrailRowUpdate must split the rows the same way.
ShotUpdateFn TrailRowInit(int row)
{
    if (row == kRowBounceFunk) {
        return BounceFunk_Init;
    }
    if (row == kRowXrayFunk) {
        return XrayFunk_Init;
    }
    if (row >= 7 && row <= 12) {
        return (row - 7) % 2 == 0 ? Bounce_Init : BounceTrail_Init;
    }
    if (row >= 14 && row <= 19) {
        return (row - 14) % 2 == 0 ? Xray_Init : XrayTrail_Init;
    }
    return nullptr;
}

ShotUpdateFn TrailRowUpdate(int row)
{
    if (row == kRowBounceFunk) {
        return BounceFunk_Update;
    }
    if (row == kRowXrayFunk) {
        return XrayFunk_Update;
    }
    if (row >= 7 && row <= 12) {
        return (row - 7) % 2 == 0 ? Bounce_Update : BounceTrail_Update;
    }
    if (row >= 14 && row <= 19) {
        return (row - 14) % 2 == 0 ? Xray_Update : XrayTrail_Update;
    }
    return nullptr;
}

// With the generations back at 0, a reference from before could match again, so no shot may keep
// one across this call. The buffers' bytes stay as they are, since AllocPathBuffer clears each one
// it hands out.
void ResetPathBuffers()
{
    g_used = 0;
    std::fill(std::begin(g_generation), std::end(g_generation), 0);
    std::fill(std::begin(g_owner), std::end(g_owner), 0);
}

// Besides the row operations, the list covers each function this code stores in a shot's update,
// drawA or drawB field; a new one stored that way belongs here too.
void InstallTrails(GameModules& modules)
{
    modules.bounceUpdateEnd.fn = Bounce_UpdateEnd;
    modules.xrayUpdateEnd.fn = Xray_UpdateEnd;
    ResetPathBuffers();
    ZARN_REGISTER_CALLBACK(Bounce_Init);
    ZARN_REGISTER_CALLBACK(Bounce_Update);
    ZARN_REGISTER_CALLBACK(Bounce_UpdateEnd);
    ZARN_REGISTER_CALLBACK(BounceTrail_Init);
    ZARN_REGISTER_CALLBACK(BounceTrail_Update);
    ZARN_REGISTER_CALLBACK(BounceFunk_Init);
    ZARN_REGISTER_CALLBACK(BounceFunk_Update);
    ZARN_REGISTER_CALLBACK(BounceFunk_DrawA);
    ZARN_REGISTER_CALLBACK(BounceFunk_DrawB);
    ZARN_REGISTER_CALLBACK(Xray_Init);
    ZARN_REGISTER_CALLBACK(Xray_Update);
    ZARN_REGISTER_CALLBACK(Xray_UpdateEnd);
    ZARN_REGISTER_CALLBACK(XrayTrail_Init);
    ZARN_REGISTER_CALLBACK(XrayTrail_Update);
    ZARN_REGISTER_CALLBACK(XrayFunk_Init);
    ZARN_REGISTER_CALLBACK(XrayFunk_Update);
    ZARN_REGISTER_CALLBACK(XrayFunk_DrawA);
    ZARN_REGISTER_CALLBACK(XrayFunk_DrawB);
    ZARN_REGISTER_CALLBACK(Trail_UpdateHidden);
}
