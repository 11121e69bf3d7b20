// Boss 1's parts: the ball that takes the hits and fires the laser beam, the
// two pincer halves (drawn as two pictures each, exploding once), their
// picture slaves and extensions, and the side pieces. Every part follows the
// core it names as owner and shows the colours the core gave it.
#include "bosses/boss1.h"
#include "bosses/boss1_tweak.h"
#include "bosses/boss_tweak.h"
#include "collision/collision.h"
#include "draw/sprite_draw.h"
#include "kit/kit_output.h"
#include "kit/shared_behaviours.h"
#include "level/level.h"
#include "modules/game_modules.h"
#include "objects/player_records.h"
#include "pod/pod.h"
#include "objects/work_area.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRedFlash = 0xFF0000u;
constexpr int kLowerFrames = 31; // the lower half shows the core's frame + 31
constexpr int kLeftPicture = 62; // frames of the pincer pictures: 62 + f at x, 93 + f at x + 125
constexpr int kRightPicture = 93;
constexpr int kExplodedUpper = 30;
// The core's frame 30 plus the lower half's offset of 31.
constexpr int kExplodedLower = 61;

GameObject* Owner(GameObject& o) { return Resolve(o.owner); }

// Works for every part whose work area begins with Boss1PartColours, which is why that member must
// stay first.
void ShowColours(GameObject& o)
{
    const Boss1PartColours c = WorkB<Boss1PartColours>(o);
    o.colourA = c.colourA;
    o.colourB = c.colourB;
}

// The scroll position is subtracted in fine units before the shift, so only the difference is
// rounded to px.
int32_t ScreenX(const Drawable& r) { return (r.x - ActiveLevel.scrollXFine) >> 9; }
int32_t ScreenY(const Drawable& r) { return (r.y - ActiveLevel.cameraYFine) >> 9; }

SpawnRecord OwnedRecord(int type, GameObject& owner)
{
    SpawnRecord r;
    r.type = static_cast<uint8_t>(type);
    r.flags = kSpawnOwnerGiven;
    r.owner = &owner;
    return r;
}

} // namespace

void (*Boss1StopPodRecall)() = StopPodRecall;

// ---- the ball ---------------------------------------------------------------------------

void Boss1_Kugel_Init(GameObject& o)
{
    // This is the energy of the whole boss; the core reads it through Boss1_Energy to decide on
    // the phase switch and the death.
    o.SetEnergy(BossTweak[0].energy);
    o.hittable = 1;
    o.depthLayer = 4;
    WorkB<Boss1BallWork>(o) = Boss1BallWork{{kWhite, 0}, 0, 0, 0};
}

void Boss1_Kugel_Update(GameObject& o)
{
    Boss1BallWork& w = WorkB<Boss1BallWork>(o);
    GameObject* core = Owner(o);
    if (core) {
        // Only the frame is copied. The core shifts the ball's x itself whenever it moves.
        o.frameOffset = core->frameOffset;
    }
    ShowColours(o);
    // A ball without energy takes no more hits, plays its death steps and returns early, so it
    // neither fires nor hurts the player. It is not removed here.
    if (o.Energy() == 0) {
        o.hittable = 0;
        if (w.deathCounter < BossTweak[0].explode_time) {
            ++w.deathCounter;
            DeathSequenceStep(o, w.deathCounter, BossTweak[0].explode_time, DeathSequence{});
        }
        return;
    }
    // A pod fired into the ball bounces back to the ship.
    if (PodRecord.state == PodFiredAway && ObjectsCollide(PodRecord, o)) {
        // The return side is read from dx, so this has to come before dx is cleared.
        PodRecord.state = PodRecord.dx > 0 ? PodReturnRight : PodReturnLeft;
        PodRecord.dx = 0;
        PodRecord.dy = 0;
        Boss1StopPodRecall();
    }
    if (w.flash != 0) {
        // Set after ShowColours, which would otherwise overwrite the red with the core's colour.
        o.colourB = kRedFlash;
        --w.flash;
    }
    HitPlayerOnContact(o);
    if (w.fire) {
        // Cleared at once, so one order from the core gives one beam. The 128 below is half of
        // angle 256, straight left.
        w.fire = 0;
        SpawnRecord r;
        r.type = ObjType::Laser_Aufladung;
        r.p1 = 0;
        r.p2 = 128;
        SpawnObject(Objects.tail, (o.x >> 9) + Boss1TaktikLaserbeam.dx, (o.y >> 9) + o.height / 2, r);
    }
}

bool Boss1_Kugel_Hit(GameObject& o, Drawable& hitter, int32_t damage)
{
    GameObject* core = Owner(o);
    // Without a core the frame counts as 0, and the pod is not held off.
    const uint8_t frame = core ? core->frameOffset : 0;
    // The closed pincers shield the ball from the pod.
    if (&hitter == static_cast<Drawable*>(&PodRecord) && (frame == 28 || frame == 29)) {
        return false;
    }
    // The energy stops at 0, since that exact value is what the ball and the core test for: 30
    // minus 50 gives 0.
    int32_t e = o.Energy() - damage;
    if (e < 0) {
        e = 0;
    }
    o.SetEnergy(e);
    WorkB<Boss1BallWork>(o).flash = 3;
    if (core) {
        // The core passes its blink on to all the parts, so a hit on the ball makes the whole boss
        // blink.
        WorkA<Boss1Work>(*core).hitBlink = 3;
    }
    // The last hit plays no hit sound.
    if (e > 0) {
        Modules.playEnemyHitSfx(hitter, o, (o.x >> 9) + o.width / 2, 1);
    }
    return true;
}

// ---- the pincer halves ------------------------------------------------------------------

void Boss1_Pincer_Init(GameObject& o)
{
    Boss1PincerWork& w = WorkB<Boss1PincerWork>(o);
    w = Boss1PincerWork{{kWhite, 0}, static_cast<uint8_t>(o.type == ObjType::Boss1_Lower), 0, 0};
    o.depthLayer = 4;
    o.drawA = Boss1_Pincer_DrawA;
    o.drawB = Boss1_Pincer_DrawB;
    // Starts a chain of owners: the slave belongs to this half, and the extension it spawns
    // belongs to the slave. Frame, x and colours travel down the same way.
    SpawnObject(Objects.tail, o.x >> 9, o.y >> 9,
                OwnedRecord(w.lower ? ObjType::Boss1_Lower_Slave : ObjType::Boss1_Upper_Slave, o));
}

void Boss1_Pincer_Explode(GameObject& o) { WorkB<Boss1PincerWork>(o).exploding = 1; }

void Boss1_Pincer_Update(GameObject& o)
{
    Boss1PincerWork& w = WorkB<Boss1PincerWork>(o);
    const int base = w.lower ? kLowerFrames : 0;
    if (GameObject* core = Owner(o)) {
        // The lower half's pictures start 31 frames later, so core frame 5 shows as 36. The y
        // stays as spawned.
        o.frameOffset = static_cast<uint8_t>(core->frameOffset + base);
        o.x = core->x;
    }
    const int32_t total = Boss1Tweak.zangen_explode_time;
    // The flag is never cleared; the counter reaching the total ends the explosion, so it runs
    // once.
    if (w.exploding && int32_t(w.explodeCounter) < total) {
        ++w.explodeCounter;
        // Open pincers cover only a strip 90 px high at the top or, for the lower half, from 390.
        // In any other frame the clip is the full 240 px half.
        const bool open = o.frameOffset - base == 0;
        DeathSequence seq;
        seq.flags = 0x1A;
        seq.rate = 3;
        seq.clip = Rect16{static_cast<int16_t>(o.x >> 9), static_cast<int16_t>(w.lower ? (open ? 390 : 240) : 0), 210,
                          static_cast<int16_t>(open ? 90 : 240)};
        DeathSequenceStep(o, w.explodeCounter, total, seq);
    }
    ShowColours(o);
    HitPlayerOnContact(o);
}

void Boss1_Pincer_DrawA(Drawable& r)
{
    // A colourA of 0 means hidden, so nothing is drawn on that frame.
    if (r.colourA == 0) {
        return;
    }
    const int f = r.frameOffset;
    // In the exploded frame the left picture is left out and only the right one remains. Otherwise
    // upper frame 5 draws pictures 67 and 98.
    if (f != kExplodedUpper && f != kExplodedLower) {
        Output.blitFrame(r.firstFrame + kLeftPicture + f, ScreenX(r), ScreenY(r), r.colourA, r.colourB);
    }
    Output.blitFrame(r.firstFrame + kRightPicture + f, ScreenX(r) + 125, ScreenY(r), r.colourA, r.colourB);
}

void Boss1_Pincer_DrawB(Drawable& r)
{
    if (r.colourA == 0) {
        return;
    }
    const int f = r.frameOffset;
    if (f != kExplodedUpper && f != kExplodedLower) {
        DrawFramePieces(r.firstFrame + kLeftPicture + f, ScreenX(r), ScreenY(r), r.colourA, r.colourB);
    }
    DrawFramePieces(r.firstFrame + kRightPicture + f, ScreenX(r) + 125, ScreenY(r), r.colourA, r.colourB);
}

// ---- slaves and extensions --------------------------------------------------------------

namespace {

// Frame, x and colours of the owner.
void Mirror(GameObject& o)
{
    // If the owner is gone, the last frame, place and colours stay.
    if (GameObject* owner = Owner(o)) {
        o.frameOffset = owner->frameOffset;
        o.x = owner->x;
        o.colourA = owner->colourA;
        o.colourB = owner->colourB;
    }
}

} // namespace

void Boss1_Slave_Init(GameObject& o)
{
    o.hittable = 0;
    o.depthLayer = 4;
    SpawnObject(Objects.tail, o.x >> 9, o.y >> 9, OwnedRecord(ObjType::Boss1_Ext, o));
}

void Boss1_Slave_Update(GameObject& o) { Mirror(o); }

void Boss1_Ext_Init(GameObject& o)
{
    o.hittable = 0;
    o.depthLayer = 4;
    o.drawA = Boss1_Ext_DrawA;
    o.drawB = Boss1_Ext_DrawB;
}

void Boss1_Ext_Update(GameObject& o) { Mirror(o); }

namespace {

int32_t ExtDrop(GameObject& ext)
{
    const GameObject* slave = Owner(ext);
    // The type of the owning slave tells which half this is: the second picture lies 82 px lower
    // for the upper half and 108 for the lower.
    return slave && slave->type == ObjType::Boss1_Lower_Slave ? 82 + 26 : 82;
}

} // namespace

void Boss1_Ext_DrawA(Drawable& r)
{
    // The cast holds because Boss1_Ext_Init is what sets this callback, and it sets it on a
    // GameObject.
    GameObject& o = static_cast<GameObject&>(r);
    if (o.colourA == 0) {
        return;
    }
    const int frame = o.firstFrame + o.frameOffset;
    // One frame is drawn twice, and only the second copy is lowered by ExtDrop.
    Output.blitFrame(frame, ScreenX(o) + 412, ScreenY(o), o.colourA, o.colourB);
    Output.blitFrame(frame, ScreenX(o) + 219, ScreenY(o) + ExtDrop(o), o.colourA, o.colourB);
}

void Boss1_Ext_DrawB(Drawable& r)
{
    GameObject& o = static_cast<GameObject&>(r);
    if (o.colourA == 0) {
        return;
    }
    const int frame = o.firstFrame + o.frameOffset;
    DrawFramePieces(frame, ScreenX(o) + 412, ScreenY(o), o.colourA, o.colourB);
    DrawFramePieces(frame, ScreenX(o) + 219, ScreenY(o) + ExtDrop(o), o.colourA, o.colourB);
}

// ---- the sides ----------------------------------------------------------------------------

void Boss1_Side_Init(GameObject& o)
{
    o.width = 181;
    o.frameOffset = o.p1;
    o.depthLayer = 4;
    WorkB<Boss1PartColours>(o) = Boss1PartColours{kWhite, 0};
}

void Boss1_Side_Update(GameObject& o)
{
    if (GameObject* core = Owner(o)) {
        o.x = core->x + 313 * 512;
        const GameObject* upper = Resolve(core->parts[kBoss1PincerUpper]);
        // Both side pieces watch the upper half. Once it shows its exploded frame, the upper side
        // changes from frame 0 to 2 and the lower one from 1 to 3.
        o.frameOffset = static_cast<uint8_t>(o.p1 + (upper && upper->frameOffset == kExplodedUpper ? 2 : 0));
    }
    ShowColours(o);
    HitPlayerOnContact(o);
}
