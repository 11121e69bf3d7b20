/*
 * Tests the player's shots and the pod against the objects, from the tail of the object list to
 * its head. Shots are first copied into pixel boxes, and neighbours in the list with the same row
 * are joined into clusters that rule out most far objects cheaply. An object that meets a cluster
 * is tested box by box, then by hit boxes, and React turns the shot's row into damage and decides
 * whether the shot survives. The boxes are built once per pass, so a shot that is spent must also
 * have its box moved away.
 */
#include "collision/shot_pass.h"
#include "objects/object_type_ids.h"

#include <algorithm>

#include "Exception.h"
#include "collision/collision.h"
#include "collision/weapons_tweak.h"
#include "fatal.h"
#include "level/level.h"
#include "level/level_bank_frames.h"
#include "levelrun/call_trace.h"
#include "modules/game_modules.h"
#include "objects/objects.h"
#include "objects/player_records.h"

namespace {

// Shots beyond the first 512 collected take no part in the pass.
constexpr int kMaxShotBoxes = 512;
constexpr int kMaxClusters = 32;
constexpr int kShotsPerCluster = 16;

struct ShotBox {
    int32_t x, y, w, h;
    PlayerShot* shot;
};

struct Cluster {
    int32_t x0, y0, x1, y1; // x1, y1 exclusive
    int count;
};

bool Overlap(int32_t a, int32_t w, int32_t b, int32_t v)
{
    const int64_t d = int64_t(a) - b;
    return -int64_t(w) < d && d < int64_t(v);
}

bool BoxOverlapsObject(const ShotBox& s, int32_t ox, int32_t oy, int32_t ow, int32_t oh)
{
    return Overlap(s.x, s.w, ox, ow) && Overlap(s.y, s.h, oy, oh);
}

// Types whose hit test also needs their zoomed hit boxes.
bool IsScaledType(uint8_t type)
{
    return type == ObjType::Schmetta || (type >= ObjType::Lump1_B6 && type <= ObjType::Lump3_B6) ||
           (type >= ObjType::Boss5_Babbel && type <= ObjType::Boss5_AWurm);
}

// Parks the box at a corner no object can cover, since NearCoordinateLimits rejects objects that
// come near it. The cluster keeps its old size, which only costs some extra box tests.
void TakeOut(ShotBox& b)
{
    b.x = 32767;
    b.y = 32767;
    b.w = 1;
    b.h = 1;
}

// Rockets and bombs carry their weapon level in p1 (p2 is the launch
// position, 0..5 for rockets).
uint8_t WeaponLevel(const PlayerShot& s)
{
    // The level is used as an index into the strength tables, so only 0 to 2 may pass.
    if (s.p1 > 2) {
        Fatal(21, 0);
    }
    return s.p1;
}

// The explosion of a rocket or a bomb: a shot of row 25 or 26 with the
// damage as its first parameter.
void SpawnExplosion(uint8_t row, int32_t x, int32_t y, int32_t damage)
{
    TraceCall("SpawnPlayerShot", {row, x, y, damage & 0xFF});
    ShotSpawn spawn;
    spawn.row = row;
    // The damage travels in one byte, so 300 would arrive as 44. The new shot has no box in the
    // running pass and can hit from the next one on.
    spawn.p1 = static_cast<uint8_t>(damage);
    Modules.spawnPlayerShot(Shots.tail, x, y, spawn);
}

bool CallHit(GameObject& o, Drawable& hitter, int32_t damage)
{
    const HitFn hit = ObjectTypeTable[o.type].hit;
    // A type without a hit handler takes no damage and reports false, which also spares the pod a
    // slice.
    return hit ? hit(o, hitter, damage) : false;
}

// The reaction of one hit.
void React(GameObject& o, ShotBox& box)
{
    if (o.type == 0 || !o.hittable) {
        Fatal(21, 0);
    }
    PlayerShot& shot = *box.shot;
    const uint8_t w = shot.row;
    const uint8_t kind = ObjectTypeTable[o.type].kind;
    const bool bossKind = kind == 7 || kind == 8;
    // Copied before the weapon handlers below run, so a handler that changes the shot's strength
    // does not change the damage of this hit. With passes left false the shot is used up.
    int32_t d = shot.strength;
    bool passes = false;
    bool stop = false;
    switch (w) {
    case 1:
        Modules.schussHitEnemy(shot, o, o.depthLayer);
        break;
    case 2:
        Modules.hypershotHitEnemy(shot, o, o.depthLayer);
        break;
    case 3:
        // Kinds 5 to 8 stop the beam and take its full strength; the others are pierced and take
        // passStrength.
        if (kind >= 5 && kind <= 8) {
            Modules.beamHitEnemy(shot, o);
        } else {
            d = shot.passStrength;
            passes = true;
        }
        break;
    case 4:
    case 6:
    case 13:
    case 20:
        return; // beam tails and the bounce sparkle do nothing
    case 5:
        d = shot.passStrength;
        passes = true;
        break;
    case 7: case 8: case 9: case 10: case 11: case 12:
        d = shot.passStrength;
        passes = true;
        // Only the odd rows 7, 9 and 11 are stopped by a boss kind; the even rows fly on.
        stop = bossKind && (w == 7 || w == 9 || w == 11) && shot.colourA != 0;
        break;
    case 14: case 15: case 16: case 17: case 18: case 19:
        // Only shots with a top byte of 0xFF were collected, so colourA 0 here means it was
        // cleared later in the same pass. Such a shot deals nothing.
        d = shot.colourA == 0 ? 0 : shot.passStrength;
        passes = true;
        stop = bossKind && (w == 14 || w == 16 || w == 18) && shot.colourA != 0;
        break;
    case 21:
    case 22:
        d = WeaponsTweak.rocket_strength[WeaponLevel(shot)];
        SpawnExplosion(w == 21 ? 25 : 26, (shot.x >> 9) - 16, (shot.y >> 9) - 29, d);
        break;
    case 23:
    case 24:
        d = WeaponsTweak.bomb_strength[WeaponLevel(shot)];
        SpawnExplosion(w == 23 ? 25 : 26, (shot.x >> 9) - 25, (shot.y >> 9) - 22, d);
        break;
    case 25:
    case 26:
        // An explosion hurts only in its first frames; from explosion_hit_time on it is just a
        // picture.
        if (shot.frameOffset >= WeaponsTweak.explosion_hit_time) {
            return;
        }
        d = shot.passStrength;
        passes = true;
        break;
    case 27:
        throw Exception(); // the pod's row is never in the shot list
    default:
        break;
    }
    // A stopped shot is not killed: it switches to its end update, and colourA 0 keeps it out of
    // later passes while it stays so. Its damage for this hit is still dealt below.
    if (stop) {
        shot.colourA = 0;
        shot.p3 = 0;
        shot.update = w <= 12 ? Modules.bounceUpdateEnd.fn : Modules.xrayUpdateEnd.fn;
        TakeOut(box);
    }
    // The hit handler comes before the kill, because it receives the shot as the hitter.
    if (d > 0) {
        CallHit(o, shot, d);
    }
    if (!passes) {
        TakeOut(box);
        if (w == 3) {
            Modules.killBeamChain(shot);
        } else {
            Modules.killShot(shot);
        }
    }
}

// True when an object reaches into the outer 2000 or so pixels of the 16-bit range. At x = 30760
// and width 16 the right edge is 30776, above 30767, so it counts. Objects wholly outside the
// range do not.
bool NearCoordinateLimits(const GameObject& o)
{
    const int32_t x = o.x >> 9;
    const int32_t y = o.y >> 9;
    const int32_t r = x + o.width;
    const int32_t b = y + o.height;
    return (r > 30767 && x < 32768) || (b > 30767 && y < 32768) || (r > -32767 && x < -30766) ||
           (b > -32768 && y < -30767);
}

} // namespace

void CollideShotsWithEnemies()
{
    TraceCall("CollideShotsWithEnemies");
    static ShotBox boxes[kMaxShotBoxes];
    Cluster clusters[kMaxClusters];
    int boxCount = 0;
    int clusterCount = 0;
    int lastWeapon = -1;
    for (PlayerShot* s = Shots.head; s != nullptr && boxCount < kMaxShotBoxes; s = s->next) {
        if ((s->colourA >> 24) != 0xFF) {
            continue;
        }
        ShotBox& b = boxes[boxCount++];
        b = {s->x >> 9, s->y >> 9, s->width, s->height, s};
        // A cluster ends when the row changes or it holds 16 shots, so 20 shots of one row make
        // clusters of 16 and 4. Once all 32 are in use, the last one grows to take in the rest.
        const bool fresh = clusterCount == 0 || s->row != lastWeapon || clusters[clusterCount - 1].count >= kShotsPerCluster;
        if (fresh && clusterCount < kMaxClusters) {
            clusters[clusterCount++] = {b.x, b.y, b.x + b.w, b.y + b.h, 1};
        } else {
            Cluster& c = clusters[clusterCount - 1];
            c.x0 = std::min(c.x0, b.x);
            c.y0 = std::min(c.y0, b.y);
            c.x1 = std::max(c.x1, b.x + b.w);
            c.y1 = std::max(c.y1, b.y + b.h);
            ++c.count;
        }
        lastWeapon = s->row;
    }

    // Checked for the whole list before the first hit, so the exception cannot leave a pass half
    // done.
    for (GameObject* o = Objects.tail; o != nullptr; o = o->previous) {
        if (NearCoordinateLimits(*o)) {
            throw Exception(); // the pass works on 16-bit pixel boxes
        }
    }

    const Level& level = ActiveLevel;
    ObjectListCursor cursor(Objects.tail, ObjectListCursor::Backward);
    while (GameObject* o = cursor.Next()) {
        const int32_t ox = o->x >> 9;
        const int32_t oy = o->y >> 9;
        if (!o->hittable || ox - level.scrollX >= 640 || oy - level.cameraY >= 480 || ox + o->width < level.scrollX ||
            oy + o->height < level.cameraY) {
            continue;
        }
        if (o->bankSlot >= kBankSlotCount) {
            Fatal(21, 0);
        }
        bool anyCluster = false;
        for (int c = 0; c < clusterCount && !anyCluster; ++c) {
            const Cluster& k = clusters[c];
            anyCluster = Overlap(k.x0, k.x1 - k.x0, ox, o->width) && Overlap(k.y0, k.y1 - k.y0, oy, o->height);
        }
        bool destroyed = false;
        if (anyCluster) {
            // Clusters only answer whether anything is near; after that every box is tried, not
            // just those of the cluster that matched.
            for (int i = 0; i < boxCount; ++i) {
                ShotBox& b = boxes[i];
                if (!BoxOverlapsObject(b, ox, oy, o->width, o->height)) {
                    continue;
                }
                PlayerShot& s = *b.shot;
                // The record must still match its box. A shot killed or moved during the pass
                // without TakeOut is caught here.
                if (s.row == 0 || (s.x >> 9) != b.x || (s.y >> 9) != b.y) {
                    Fatal(21, 0);
                }
                if (!ObjectsCollide(*o, s)) {
                    continue;
                }
                // Scaled types must pass both tests, the plain hit boxes and the zoomed ones.
                if (IsScaledType(o->type) && !ObjectsCollideScaled(*o, s, o->Zoom())) {
                    continue;
                }
                React(*o, b);
                // An object that is no longer hittable is finished with: the remaining shots and
                // the pod skip it.
                if (!o->hittable) {
                    destroyed = true;
                    break;
                }
            }
        }
        if (destroyed) {
            continue;
        }
        Pod& pod = PodRecord;
        if (pod.state != 0 && ObjectsCollide(pod, *o) && (!IsScaledType(o->type) || ObjectsCollideScaled(*o, pod, o->Zoom()))) {
            const int32_t damage = pod.state == 1 ? pod.firedAwayStrength : pod.contactStrength;
            // The state is read again because the hit handler may have changed the pod.
            if (CallHit(*o, pod, damage) && pod.state != 0) {
                TraceCall("AddPodSlice", {-1});
                Modules.addPodSlice(-1);
            }
        }
    }
}
