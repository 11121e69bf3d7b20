// The charge-up before a beam, the particles that fly into it and the muzzle
// emitters it leaves when it fires.
#include <cstring>

#include "banks/sprite_bank.h"
#include "beams/beam_tweak.h"
#include "common/common_objects.h"
#include "common/common_tweak.h"
#include "fatal.h"
#include "kit/enemy_pattern.h"
#include "kit/kit_output.h"
#include "kit/table_row.h"
#include "objects/work_area.h"
#include "level/level.h"
#include "math/angles.h"
#include "math/fixed.h"
#include "math/random.h"
#include "sound/sfx.h"

namespace {

// Runs a charge-up that draws in particles, fires its output once and ends when the particles are
// gone. The kind in p1 selects a row with the tweak group and the output; the particles get the
// same kind and so read the same group. The charge-up lists its particles by reference in its slot
// buffer, and each particle takes itself off that list before it is removed, which lets the owner
// end. The muzzle emitters spawned with a beam use their slot buffer for twelve small particle
// records instead, with a bit mask for the live ones.
constexpr int kMaxChargeParticles = 32;

// The particle list in the slot buffer: a count and 32 checked references.
struct ParticleList {
    uint16_t count;
    ObjectRef refs[kMaxChargeParticles];
};

ParticleList LoadList(const GameObject& o)
{
    ParticleList l;
    // The caller gets a copy, so a change reaches the object only through StoreList. The buffer is
    // also the one that holds trails, so an object that keeps a list here must not record a trail.
    std::memcpy(&l, SlotBuffer[SlotOf(o)], sizeof l);
    return l;
}

void StoreList(GameObject& o, const ParticleList& l) { std::memcpy(SlotBuffer[SlotOf(o)], &l, sizeof l); }

SpawnRecord Record(int type, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t flags, GameObject* owner = nullptr)
{
    SpawnRecord r;
    r.type = static_cast<uint8_t>(type);
    r.p1 = p1;
    r.p2 = p2;
    r.p3 = p3;
    r.flags = flags;
    r.owner = owner;
    return r;
}

} // namespace

ChargeOutput Laser_Aufladung_SelectOutput(int kind)
{
    switch (kind) {
    case 1: return {&Boss3ShortlaserTweak, 170, 0, 3, 4, 146};
    case 2: return {&Boss3AbwehrTweak, 171, 0, 3, 5, 178};
    case 3: return {&Boss4AnvisierblubbTweak, 183, 0, 3, 7, 178};
    case 4: return {&AnvisierblumeTweak, 159, 0, 3, 2, 124};
    case 5: return {&AnvisierblumeTweak, 159, 1, 3, 2, 262};
    case 6: return {&Boss6AnvisiblubbTweak, 200, 0, 4, 9, 178};
    case 7: return {&Boss6BeamTweak, 199, 0, 3, 8, 161};
    case 8: return {&Boss1HominglaserTweak, 152, 0, 2, 1, 108};
    case 9: return {&DimantChargeTweak, 0, 0, 0, 0, 0};
    // Output type 0 makes this kind charge without firing anything.
    case 10: return {&HugecannonChargeTweak, kTypeCannonball, 0, 0, 0, 0};
    // Unknown kinds get this row, so the group pointer is not null for any kind and callers use it
    // unchecked.
    default: return {&Boss1LaserbeamTweak, 149, 0, 4, 0, 204};
    }
}

int ChargeParticleCount(const GameObject& o) { return LoadList(o).count; }

GameObject* ChargeUpParticle(const GameObject& o, int i)
{
    const ParticleList l = LoadList(o);
    return i >= 0 && i < l.count ? Resolve(l.refs[i]) : nullptr;
}

void MoveWithAttached(GameObject& o, int32_t dx, int32_t dy)
{
    o.x += fx::FromPixels(dx);
    o.y += fx::FromPixels(dy);
    const ParticleList l = LoadList(o);
    // The listed particles shift by the same whole pixels, so they still fly towards the moved
    // centre.
    for (int i = 0; i < l.count && i < kMaxChargeParticles; ++i) {
        if (GameObject* p = Resolve(l.refs[i])) {
            p->x += fx::FromPixels(dx);
            p->y += fx::FromPixels(dy);
        }
    }
}

void DetachFromOwner(GameObject& o)
{
    GameObject* owner = Resolve(o.owner);
    if (!owner || owner->type != kTypeLaserAufladung) {
        return;
    }
    ParticleList l = LoadList(*owner);
    const ObjectRef me = RefOf(o);
    for (int i = 0; i < l.count && i < kMaxChargeParticles; ++i) {
        if (l.refs[i] == me) {
            // The last entry fills the gap, so the order is not kept: taking A out of A, B, C
            // leaves C, B and a count of 2.
            l.refs[i] = l.refs[l.count - 1];
            l.refs[l.count - 1] = kNoObject;
            --l.count;
            break;
        }
    }
    StoreList(*owner, l);
}

// ---- the charge-up -------------------------------------------------------------------

void Laser_Aufladung_Init(GameObject& o)
{
    o.hittable = 0;
    o.drawA = DrawNothing;
    o.drawB = DrawNothing;
    ChargeUpWork& w = WorkB<ChargeUpWork>(o);
    w = ChargeUpWork{};
    w.kind = o.p1;
    const ChargeOutput out = Laser_Aufladung_SelectOutput(o.p1);
    w.outputType = static_cast<uint8_t>(out.outputType);
    w.outputFlag = out.flag;
    ClearTrail(o); // the particle list
    const int32_t a = 2 * o.p2;
    // Cosine and Sine are scaled by 512, so their product with a distance in pixels is already in
    // position units and needs no division.
    o.x += Cosine(a) * out.group->auflad_dposition;
    o.y -= Sine(a) * out.group->auflad_dposition;
}

void Laser_Aufladung_Update(GameObject& o)
{
    ChargeUpWork& w = WorkB<ChargeUpWork>(o);
    const ChargeOutput out = Laser_Aufladung_SelectOutput(w.kind);
    const ChargeParams& g = *out.group;
    ++w.age;
    if (w.age >= g.auflad_time) {
        // From auflad_time on nothing more is spawned or fired. The object stays only until the
        // listed particles have signed off, because each looks up its owner at its end.
        if (ChargeParticleCount(o) != 0) {
            return;
        }
        // Leave the owner: only a reference that names this object is cleared.
        if (GameObject* owner = Resolve(o.owner)) {
            DetachChild(*owner, o);
        }
        o.owner = kNoObject;
        RemoveObject(o);
        return;
    }
    // Spawn rate along the charge curve.
    const int32_t S = g.auflad_strongest_time;
    int32_t r;
    if (w.age < S) {
        const int32_t t = SafeDiv(w.age * 512, S);
        // The rate rises with the square of the age up to 8 * strength. Strength 64 and S = 40
        // give 128 at age 20, a rate of one particle in four steps, and the peak is 512, one a
        // step.
        r = ((t * t / 512) * g.auflad_strength) / 64;
    } else {
        const int32_t t = SafeDiv((w.age - S) * 512, g.auflad_time - S);
        // The falling side starts at the same peak, drops slowly at first and nears 0 towards
        // auflad_time.
        r = 8 * g.auflad_strength - ((t * t / 512) * g.auflad_strength) / 64;
    }
    int32_t acc = w.spawnAccumulator + r;
    const int32_t range = g.auflad_part_angle_range;
    while (acc >= 512) {
        acc -= 512;
        // A span of at least 1 keeps the remainder defined.
        const uint32_t span = static_cast<uint32_t>(2 * range + 1 > 0 ? 2 * range + 1 : 1);
        int32_t a = static_cast<int32_t>(StepRandomA() % span);
        // Up to two redraws try to put the new angle at least 32 units from the last one. The
        // third draw stands even if it is close.
        for (int draw = 1; draw < 3 && (a - int32_t(w.lastAngleOffset) < 32 && int32_t(w.lastAngleOffset) - a < 32);
             ++draw) {
            a = static_cast<int32_t>(StepRandomA() % span);
        }
        w.lastAngleOffset = static_cast<uint16_t>(a);
        const uint32_t rr = static_cast<uint32_t>(g.auflad_radius_rand);
        // The generator steps even when there is no random radius, so the number of draws does not
        // depend on the tweak value.
        const int32_t d = rr ? static_cast<int32_t>(StepRandomB() % rr) : static_cast<int32_t>((StepRandomB(), 0));
        const int32_t angle = 2 * o.p2 - range + a;
        const int32_t px = (o.x >> 9) + Cosine(angle) * (g.auflad_radius_x + d) / 512;
        const int32_t py = (o.y >> 9) - Sine(angle) * (g.auflad_radius_y + d) / 512;
        // The particle gets half the angle as a byte and doubles it again: -10 becomes 251, which
        // gives 502, the same direction.
        GameObject* p = SpawnObject(Objects.tail, px, py,
                                    Record(kTypeLaserAufladungst, o.p1, static_cast<uint8_t>(angle / 2), 0,
                                           kSpawnOwnerGiven, &o));
        if (p) {
            p->depthLayer = o.depthLayer;
            ParticleList l = LoadList(o);
            // When the list is full the particle stays unlisted. It still flies and shrinks, but
            // the charge-up neither moves it along nor waits for it.
            if (l.count < kMaxChargeParticles) {
                l.refs[l.count++] = RefOf(*p);
                StoreList(o, l);
            }
        }
    }
    w.spawnAccumulator = static_cast<uint16_t>(acc);
    // Fire at the set time.
    if (w.outputType != 0) {
        // This counter runs in step with the age, so auflad_time_to_laser must lie between 1 and
        // auflad_time - 1 for the output to fire. The test for equality makes it fire once.
        ++w.outputCounter;
        if (w.outputCounter == g.auflad_time_to_laser) {
            const int32_t dir = 2 * o.p2;
            if (w.kind == 10) {
                SpawnObject(Objects.tail, o.x >> 9, o.y >> 9,
                            Record(kTypeCannonball, static_cast<uint8_t>(dir), static_cast<uint8_t>(dir >> 8), 0,
                                   kSpawnCentreX | kSpawnCentreY));
            } else {
                GameObject* beam = SpawnObject(Objects.tail, o.x >> 9, o.y >> 9,
                                               Record(w.outputType, o.p2, w.outputFlag, 0, 0));
                if (beam) {
                    beam->depthLayer = static_cast<uint8_t>(o.depthLayer + 1);
                }
                Output.playSfx(SfxBossBeam, o.x >> 9, 255);
                // Rounds up the steps needed to cover the length: 146 pixels at speed 4096 take
                // 19. The emitters get this as their running time in p1, a byte, hence the limit
                // of 255 below.
                const int32_t time = SafeDiv(out.length * 512 + (g.speed - 1), g.speed);
                for (int i = 0; i < out.emitters; ++i) {
                    GameObject* e = SpawnObject(Objects.tail, o.x >> 9, o.y >> 9,
                                                Record(kTypeLaserOutput, static_cast<uint8_t>(time > 255 ? 255 : time),
                                                       o.p2, out.variant, 0));
                    if (e) {
                        e->depthLayer = static_cast<uint8_t>(o.depthLayer + 1);
                    }
                }
            }
        }
    }
}

// ---- the particles ----------------------------------------------------------------------

namespace {

struct ParticleWork {
    uint8_t size;
    uint8_t shrinkAccumulator;
    uint8_t shrinkSpeed;
    uint8_t kind;
};

} // namespace

void Laser_Aufladungst_Init(GameObject& o)
{
    o.drawA = Laser_Aufladungst_DrawA;
    o.drawB = DrawNothing;
    o.hittable = 0;
    ParticleWork& w = WorkB<ParticleWork>(o);
    w = ParticleWork{};
    w.size = 10;
    w.kind = o.p1;
    const ChargeParams& g = *Laser_Aufladung_SelectOutput(o.p1).group;
    const uint32_t rand = static_cast<uint32_t>(g.auflad_part_shrink_speed_rand);
    const uint32_t extra = rand ? StepRandomB() % rand : (StepRandomB(), 0u);
    w.shrinkSpeed = static_cast<uint8_t>(g.auflad_part_shrink_speed + static_cast<int32_t>(extra));
}

void Laser_Aufladungst_Update(GameObject& o)
{
    ParticleWork& w = WorkB<ParticleWork>(o);
    const ChargeParams& g = *Laser_Aufladung_SelectOutput(w.kind).group;
    const int32_t a = 2 * o.p2;
    o.x -= Cosine(a) * g.auflad_part_fly_speed / 512;
    o.y += Sine(a) * g.auflad_part_fly_speed / 512;
    int32_t acc = w.shrinkAccumulator + w.shrinkSpeed;
    // 32 units take off one size, so a shrinkSpeed of 8 uses up the 10 sizes in 40 steps. The
    // speed must be above 0, or neither the particle nor the charge-up waiting for it would end.
    while (acc >= 32 && w.size > 0) {
        acc -= 32;
        --w.size;
    }
    w.shrinkAccumulator = static_cast<uint8_t>(acc);
    if (w.size == 0) {
        // Signing off comes before the removal, while the reference still names this object. A
        // leftover entry would hold the owner's count above 0.
        DetachFromOwner(o);
        RemoveObject(o);
    }
}

void Laser_Aufladungst_DrawA(Drawable& r)
{
    GameObject& o = static_cast<GameObject&>(r);
    const ParticleWork& w = WorkB<ParticleWork>(o);
    const BankFrame& f = GetObjectBank(o).frames[(o.firstFrame + o.frameOffset) % kMaxFrames];
    const int32_t sx = (o.x - ActiveLevel.scrollXFine) >> 9;
    const int32_t sy = (o.y - ActiveLevel.cameraYFine) >> 9;
    const int32_t s = w.size;
    // The square is 2 * size + 1 pixels wide around the centre, so size 10 covers 21 pixels.
    const int32_t corners[8] = {sx - s, sy - s, sx + 1 + s, sy - s, sx - s, sy + 1 + s, sx + 1 + s, sy + 1 + s};
    const QVD_ShortRect src{static_cast<int16_t>(f.tx), static_cast<int16_t>(f.ty), f.w, f.h};
    Output.drawBankQuad(src, corners, o.colourA, o.colourB);
}

// ---- the muzzle emitters ----------------------------------------------------------------

namespace {

constexpr int kOutputParticles = 12;

void LoadParticles(const GameObject& o, LaserOutputParticle (&p)[kOutputParticles])
{
    // The array is passed by reference so that sizeof covers all twelve records; for a plain
    // pointer it would be the size of the pointer.
    std::memcpy(p, SlotBuffer[SlotOf(o)], sizeof p);
}

void StoreParticles(GameObject& o, const LaserOutputParticle (&p)[kOutputParticles])
{
    std::memcpy(SlotBuffer[SlotOf(o)], p, sizeof p);
}

} // namespace

void Laser_Output_Init(GameObject& o)
{
    o.hittable = 0;
    o.drawA = Laser_Output_DrawA;
    o.drawB = DrawNothing;
    LaserOutputWork& w = WorkB<LaserOutputWork>(o);
    w = LaserOutputWork{};
    // Starting at a full 512 creates a particle in the first emitting update. With an empty mask
    // the emitter would be removed in that same step.
    w.spawnAccumulator = 512;
    w.frameBase = o.p3 == 3 ? 3 : 0;
    ClearTrail(o);
}

void Laser_Output_Update(GameObject& o)
{
    LaserOutputWork& w = WorkB<LaserOutputWork>(o);
    const LaserOutputTweakVars& g = LaserOutputTweak[ClampRow(o.p3, kLaserOutputVariants)];
    LaserOutputParticle p[kOutputParticles];
    LoadParticles(o, p);
    // p1 is lowered before it is tested, so a running time of 19 emits in 18 updates.
    o.p1 = static_cast<uint8_t>(o.p1 > 0 ? o.p1 - 1 : 0);
    for (int i = 0; i < kOutputParticles; ++i) {
        if (!(w.activeMask & (1u << i))) {
            continue;
        }
        p[i].x = static_cast<int16_t>(p[i].x + p[i].dx);
        p[i].y = static_cast<int16_t>(p[i].y + p[i].dy);
        // The high byte is the frame to draw. A particle starts two frames above firstFrame and
        // dies on reaching it, 512 units in all, so a teil_fade of 32 lasts 16 steps.
        p[i].fade = static_cast<int16_t>(p[i].fade - g.teil_fade);
        if (p[i].fade <= o.firstFrame * 256) {
            w.activeMask &= ~(1u << i);
        }
    }
    if (o.p1 != 0) {
        int32_t acc = w.spawnAccumulator + g.strength;
        while (acc >= 512) {
            acc -= 512;
            int free = -1;
            for (int i = 0; i < kOutputParticles; ++i) {
                if (!(w.activeMask & (1u << i))) {
                    free = i;
                    break;
                }
            }
            const int32_t rx = static_cast<int32_t>(StepRandomA() % static_cast<uint32_t>(2 * g.xrange + 1)) - g.xrange;
            const int32_t ry =
                static_cast<int32_t>(StepRandomB() % static_cast<uint32_t>(2 * g.yrange + 1)) + g.dpos - g.yrange;
            // With all twelve slots busy the spawn is dropped, not put off. The random numbers are
            // drawn before this test, so they advance either way.
            if (free < 0) {
                continue;
            }
            const int32_t a = 2 * o.p2;
            LaserOutputParticle& q = p[free];
            // ry lies along the direction and rx across it. Halving turns 1/512 into 1/256 pixel,
            // and width * 128 is half the width in that unit: 2048, or 8 pixels, for a width of
            // 16.
            q.x = static_cast<int16_t>((Cosine(a) * ry - Sine(a) * rx) / 2 - o.width * 128);
            q.y = static_cast<int16_t>(-(Sine(a) * ry + Cosine(a) * rx) / 2 - o.height * 128);
            q.dx = static_cast<int16_t>(-Cosine(a) * g.teil_speed / 1024);
            q.dy = static_cast<int16_t>(Sine(a) * g.teil_speed / 1024);
            q.fade = static_cast<int16_t>((o.firstFrame + 2) * 256);
            w.activeMask |= 1u << free;
        }
        w.spawnAccumulator = static_cast<uint16_t>(acc);
    }
    w.particleCount = static_cast<uint16_t>(__builtin_popcount(w.activeMask));
    StoreParticles(o, p);
    // When p1 has run out no new particles come, but the emitter lives on until the last one has
    // faded.
    if (w.activeMask == 0) {
        RemoveObject(o);
    }
}

void Laser_Output_DrawA(Drawable& r)
{
    GameObject& o = static_cast<GameObject&>(r);
    const LaserOutputWork& w = WorkB<LaserOutputWork>(o);
    LaserOutputParticle p[kOutputParticles];
    LoadParticles(o, p);
    for (int i = 0; i < kOutputParticles; ++i) {
        if (w.activeMask & (1u << i)) {
            Output.blitFrame((p[i].fade >> 8) + w.frameBase, (o.x >> 9) - ActiveLevel.scrollX + (p[i].x >> 8),
                             (o.y >> 9) - ActiveLevel.cameraY + (p[i].y >> 8), 0xFFFFFFFFu, 0);
        }
    }
}
