/*
 * Moves up to 32 particles towards a centre at a pace set by the charge force, and plays and fades
 * the charge sound. CreateChargeEffect has to come first, since it sets the seed, clears the slots
 * and enters the effect in the draw lists. UpdateChargeEffect then moves, retires and spawns
 * particles, and DrawChargeEffect shows those whose bit is set in activeMask. The sound keeps its
 * state in the Ship record: a slot below 0 is silence, volume 255 is a held sound and a lower
 * volume is one fading out.
 */
#include "charge_effect.h"

#include <algorithm>
#include <cstdio>

#include "banks/sprite_bank.h"
#include "draw/draw_lists.h"
#include "draw/sprite_draw.h"
#include "fatal.h"
#include "level/level.h"
#include "levelrun/call_trace.h"
#include "levelrun/charge_tweak.h"
#include "levelrun/player_tweak.h"
#include "math/angles.h"
#include "math/fixed.h"
#include "objects/callback_ids.h"
#include "sound/sfx.h"

namespace {

// The values of one charge group, whichever of the three it is.
struct ChargeGroup {
    const int32_t* minForce; // 3
    int32_t maxForce;
    const int32_t* speed; // 3
    int32_t angleRange;
    int32_t dist;
    int32_t distRand;
    int32_t plusDist;
    int32_t addSpeed;
};

// Copies the plain values and points into the global lists for the others, so the result stays
// valid and is simply fetched again at each use.
ChargeGroup GroupOf(uint8_t group)
{
    if (group == kChargeBeam) {
        const BeamAufladTweakVars& t = BeamAufladTweak;
        return {t.min_force.data(), t.max_force, t.speed.data(), t.angle_range, t.dist,
                t.dist_rand,        t.plus_dist, t.add_speed};
    }
    const PodAufladTweakVars& t = group == kChargePod ? PodAufladTweak : PodAuflad2Tweak;
    return {t.min_force.data(), t.max_force, t.speed.data(), t.angle_range, t.dist,
            t.dist_rand,        t.plus_dist, t.add_speed};
}

// The effect's own generator: each random draw takes the seed, then
// advances it.
uint32_t DrawSeed(ChargeEffect& e)
{
    const uint32_t r = e.seed;
    e.seed = e.seed * 73u + 9817u;
    return r;
}

uint8_t g_fadeCurve[1024];
bool g_fadeCurveBuilt = false;

void BuildFadeCurve()
{
    // A hill over 0..1023: it rises with the square up to 384 (384 * 384 = 147456), stays at 255
    // up to 639 and falls as a mirror image.
    auto weight = [](int64_t i) -> int64_t {
        if (i < 384) {
            return i * i * 255 / 147456;
        }
        if (i < 640) {
            return 255;
        }
        return (1024 - i) * (1024 - i) * 255 / 147456;
    };
    int64_t total = 0;
    for (int i = 0; i < 1024; ++i) {
        total += weight(i);
    }
    std::fill(std::begin(g_fadeCurve), std::end(g_fadeCurve), 0);
    int64_t u = 0;
    for (int i = 0; i < 1024; ++i) {
        const int64_t w = weight(i);
        for (int64_t k = 0; k < w; ++k, ++u) {
            // Gives each i a share of the table in proportion to its weight, so evenly drawn
            // indices return mostly middle values. About 127 units of u fall on one entry and the
            // last one written stays.
            g_fadeCurve[u * 1024 / total] = static_cast<uint8_t>(i * 255 / 1023);
        }
    }
    g_fadeCurveBuilt = true;
}

int ShipCentreX() { return (Ship.x >> 9) + Ship.width / 2; }

} // namespace

const uint8_t* ChargeFadeCurve()
{
    if (!g_fadeCurveBuilt) {
        BuildFadeCurve();
    }
    return g_fadeCurve;
}

void CreateChargeEffect(ChargeEffect& e, uint8_t group, int32_t centreX, int32_t centreY, uint32_t colourA,
                        uint32_t seedParameter)
{
    ChargeFadeCurve();
    const int slot = 0;                                                      // the permanent "standard" bank
    const Animation* anim = FindAnimation(SpriteBanks[slot], "beam_auflad"); // fatal error 19 when missing
    // Resets just the Drawable part; the effect's own fields are set one by one below.
    static_cast<Drawable&>(e) = Drawable{};
    e.bankSlot = slot;
    e.firstFrame = anim->firstFrame;
    e.frameOffset = 0;
    e.width = 1;
    e.height = 1;
    e.box = CollisionBox{0, 0, 1, 1};
    e.drawA = DrawChargeEffect;
    e.drawB = DrawNothing;
    e.colourA = colourA;
    e.colourB = 0x303030;
    e.depthLayer = 5;
    e.group = group > kChargePod2 ? kChargePod2 : group;
    e.seed = seedParameter ^ 0x303Bu;
    for (ChargeParticle& p : e.particles) {
        p = ChargeParticle{};
    }
    e.activeMask = 0;
    e.spawnAccumulator = 0;
    e.centreX = static_cast<int16_t>(centreX);
    e.centreY = static_cast<int16_t>(centreY);
    e.lastAngle = 0;
    // Comes last, when the record is complete.
    AddToDrawLists(e, false);
}

void UpdateChargeEffect(ChargeEffect& e, int32_t force, int32_t x, int32_t y, bool curve)
{
    const ChargeGroup g = GroupOf(e.group);
    e.centreX = static_cast<int16_t>(x);
    e.centreY = static_cast<int16_t>(y);
    for (int i = 0; i < 32; ++i) {
        ChargeParticle& p = e.particles[i];
        const int cls = std::min<int>(p.particleClass, 2);
        // Positions and distances are in 256ths of a pixel. A speed of 512 at force 128 gives a
        // step of 256, one pixel.
        const int32_t step = static_cast<int32_t>(int64_t(g.speed[cls]) * force / 256);
        const int32_t left = int32_t(p.distanceLeft) - step;
        p.distanceLeft = static_cast<uint16_t>(left);
        p.x = static_cast<int16_t>(p.x + int64_t(p.dirX) * step / 256);
        p.y = static_cast<int16_t>(p.y + int64_t(p.dirY) * step / 256);
        // Tested on the 32-bit value, because the unsigned 16-bit field above has already wrapped.
        // Idle slots run through here too, which does no harm since spawning rewrites them.
        if (left < 0) {
            e.activeMask &= ~(1u << i);
        }
    }
    if (force > 0) {
        int limit = -1;
        // Finds the highest class whose minimum is reached, stopping at the first that is not, so
        // the minimums have to ascend. With 10, 50 and 100 a force of 60 gives limit 1, and
        // classes 0 and 1 are drawn.
        for (int k = 0; k < 3 && g.minForce[k] <= force; ++k) {
            ++limit;
        }
        if (limit < 0) {
            return;
        }
        e.spawnAccumulator += static_cast<uint32_t>(int64_t(g.addSpeed) * force / 512);
        while (e.spawnAccumulator >= 1024) {
            const int cls = static_cast<int>(DrawSeed(e) % static_cast<uint32_t>(limit + 1));
            SpawnChargeParticle(e, cls, curve);
            e.spawnAccumulator -= 1024;
        }
        return;
    }
    // Without force the particles stand still and lose one class per update. One of class 2
    // disappears in the third update.
    e.spawnAccumulator = 0;
    for (int i = 0; i < 32; ++i) {
        if (!(e.activeMask & (1u << i))) {
            continue;
        }
        ChargeParticle& p = e.particles[i];
        if (p.particleClass == 0) {
            e.activeMask &= ~(1u << i);
        } else {
            --p.particleClass;
        }
    }
}

// Fills the lowest free slot with a particle on an arc around the centre; with all 32 in use the
// spawn is dropped.
void SpawnChargeParticle(ChargeEffect& e, int limit, bool curve)
{
    int free = -1;
    for (int i = 0; i < 32; ++i) {
        if (!(e.activeMask & (1u << i))) {
            free = i;
            break;
        }
    }
    if (free < 0) {
        return;
    }
    const ChargeGroup g = GroupOf(e.group);
    int cls = limit;
    int32_t chosen = 0;
    for (int c = 0; c < 2; ++c) {
        int32_t r = static_cast<int32_t>(DrawSeed(e) % 1023u);
        if (curve) {
            // The curve favours the middle of the arc, and values near its ends also lower the
            // class: beyond 64..192 to at most 1, beyond 32..224 to 0.
            r = ChargeFadeCurve()[r];
            if (r < 64 || r > 192) {
                cls = std::min(cls, 1);
            }
            if (r < 32 || r > 224) {
                cls = 0;
            }
        } else {
            r &= 0xFF;
        }
        // Centres the arc on angle 0. A range of 128 gives -64 for r = 0, 0 for r = 128 and 63 for
        // r = 255.
        const int32_t angle = g.angleRange * r / 256 - g.angleRange / 2;
        // Of two candidates the one farther from the previous particle's angle wins, which spreads
        // the particles out.
        if (c == 0 || GetAngleDistance(angle, e.lastAngle) > GetAngleDistance(chosen, e.lastAngle)) {
            chosen = angle;
        }
    }
    // The cast turns -64 into 65472, still the same angle because 65536 is a multiple of the 512
    // steps.
    e.lastAngle = static_cast<uint16_t>(chosen);
    // max keeps a distRand of 0 from causing a modulo by zero.
    const int32_t d = g.dist + static_cast<int32_t>(DrawSeed(e) % static_cast<uint32_t>(std::max(g.distRand, 1)));
    ChargeParticle& p = e.particles[free];
    // The distance left is d alone, without plusDist, so the particle stops plusDist pixels short
    // of the centre. The mask limits d to 255.
    p.distanceLeft = static_cast<uint16_t>((d & 0xFF) * 256);
    // Half of a 512-scaled cosine is 256 units per pixel, and -1024 shifts the sprite 4 pixels
    // left. With plusDist 0, d 40 and angle 0 it starts at 36 pixels and ends at -4. A sum of up
    // to 124 pixels fits the 16 bits at any angle.
    p.x = static_cast<int16_t>(-1024 + (g.plusDist + d) * Cosine(chosen) / 2);
    p.y = static_cast<int16_t>(-1024 - (g.plusDist + d) * Sine(chosen) / 2);
    p.halfAngle = static_cast<uint8_t>(chosen / 2);
    const int32_t a = 2 * p.halfAngle;
    p.dirX = static_cast<int16_t>(-Cosine(a) / 2);
    p.dirY = static_cast<int16_t>(Sine(a) / 2);
    p.particleClass = static_cast<uint8_t>(cls < 0 ? 0 : cls);
    e.activeMask |= 1u << free;
}

void DrawChargeEffect(Drawable& record)
{
    ChargeEffect& e = static_cast<ChargeEffect&>(record);
    for (int i = 0; i < 32; ++i) {
        if (!(e.activeMask & (1u << i))) {
            continue;
        }
        const ChargeParticle& p = e.particles[i];
        const int32_t high = static_cast<int8_t>(p.distanceLeft >> 8);
        // Picks the frame from distance and class. For class 2, 40 pixels give 96 / 32 = 3 and 20
        // pixels give 1, while class 0 stays on frame 0. Distances from 128 read as negative and
        // clamp to 0.
        const int32_t step = std::clamp((high * p.particleClass + 16) / 32, 0, 3);
        BlitFrame(e.firstFrame + step, e.centreX - ActiveLevel.scrollX + (p.x >> 8),
                  e.centreY - ActiveLevel.cameraY + (p.y >> 8), e.colourA, e.colourB);
    }
}

// ---- the charge sound ------------------------------------------------------------

void StartChargeSfx()
{
    Player& p = Ship;
    // A slot that is still held, even by a fading sound, must be given up before a new one starts.
    if (p.chargeSoundSlot >= 0) {
        std::fputs("Fehler: Charge-SFX-Kanal nicht frei.\n", stdout);
        return;
    }
    const int slot = AllocSfxSlot();
    if (slot < 0) {
        return;
    }
    TraceCall("PlaySfxOnSlot", {slot, SfxCharge, ShipCentreX(), 255});
    PlaySfxOnSlot(slot, SfxCharge, ShipCentreX(), 255);
    p.chargeSoundSlot = static_cast<int8_t>(slot);
    p.chargeSoundVolume = 255;
}

void ReleaseChargeSfx()
{
    Player& p = Ship;
    if (p.chargeSoundSlot >= 0 && p.chargeSoundVolume == 255) {
        // 254 is the mark that starts the fade. Testing for 255 first means repeated calls do not
        // restart it.
        p.chargeSoundVolume = 254;
    }
}

void UpdateChargeSfx()
{
    Player& p = Ship;
    if (p.chargeSoundSlot < 0) {
        return;
    }
    if (p.chargeSoundVolume != 255) {
        // A fall-off of 0 would never end the fade: it ends at once.
        const int32_t falloff = PlayerTweak.charge_sfx_volume_falloff > 0 ? PlayerTweak.charge_sfx_volume_falloff : 255;
        // With a fall-off of 60 the volume goes 254, 194, 134, 74, 14, 0 and the sound stops in
        // the fifth update.
        p.chargeSoundVolume = static_cast<uint8_t>(std::max(int32_t(p.chargeSoundVolume) - falloff, 0));
        if (p.chargeSoundVolume == 0) {
            TraceCall("StopSfxSlot", {p.chargeSoundSlot});
            StopSfxSlot(p.chargeSoundSlot);
            // Marks the sound as ended so StartChargeSfx can run again; the return keeps the
            // stopped slot from being updated below.
            p.chargeSoundSlot = -1;
            return;
        }
    }
    TraceCall("UpdateSfxSlot", {p.chargeSoundSlot, ShipCentreX(), p.chargeSoundVolume});
    UpdateSfxSlot(p.chargeSoundSlot, ShipCentreX(), p.chargeSoundVolume);
}

void RegisterChargeCallbacks()
{
    ZARN_REGISTER_CALLBACK(DrawChargeEffect);
    // Also covers the Boga's bullet, which stores DrawNothing in its drawB.
    ZARN_REGISTER_CALLBACK(DrawNothing);
}
