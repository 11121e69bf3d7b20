/*
 * Runs the two orbs beside the ship and absorbs bullets for the orbs and the pod alike. InitPad
 * sets an orb up from the ship's ownership flags, either beside the ship or parked at negative
 * coordinates; PlacePad activates one later. In a step, PadStep carries an active orb along with
 * the view, MovePad then chases the ship's recorded position, and SoakBullets tests at the new
 * place. Positions are fixed point with 512 units to the pixel.
 */
#include "pads.h"

#include <algorithm>
#include <cstdlib>

#include "banks/sprite_bank.h"
#include "collision/collision.h"
#include "draw/draw_lists.h"
#include "effects/blasts.h"
#include "fatal.h"
#include "level/level.h"
#include "levelrun/call_trace.h"
#include "levelrun/player_tweak.h"
#include "math/angles.h"
#include "math/fixed.h"
#include "objects/objects.h"
#include "objects/object_types.h"
#include "modules/game_modules.h"

namespace {

constexpr int32_t kParkedPx = -50;

int Px(int32_t v) { return v >> 9; }

// Measured from the ship's y to the orb's top edge: 13 px above it for the upper orb, 49 px below
// it for the lower.
int32_t PlaceY(const Pad& pad) { return fx::FromPixels(pad.upper ? -13 : 49); }

void PutAtShip(Pad& pad)
{
    pad.x = Ship.x + fx::FromPixels(27);
    pad.y = Ship.y + PlaceY(pad);
}

// Half a pixel: the orb snaps onto its place from closer than this.
constexpr int32_t kSnap = 256;

// Needs a strict change of sign with both errors under the limit: -200 to 100 snaps, -300 to 100
// does not, and an error of exactly 0 needs no snap.
bool Crossed(int32_t before, int32_t after)
{
    return ((before < 0 && after > 0) || (before > 0 && after < 0)) && std::abs(before) < kSnap &&
           std::abs(after) < kSnap;
}

} // namespace

void InitPad(Pad& pad, bool upper)
{
    const Animation* anim = FindAnimation(SpriteBanks[kPadBankSlot], upper ? "protec_up" : "protec_down");
    pad.bankSlot = kPadBankSlot;
    pad.firstFrame = anim->firstFrame;
    pad.frameOffset = 0;
    pad.drawA = DefaultDrawA;
    pad.drawB = DefaultDrawB;
    pad.colourA = 0xFFFFFFFFu;
    pad.colourB = 0;
    pad.width = anim->width;
    pad.height = anim->height;
    pad.box = CollisionBox{static_cast<int16_t>(anim->boxX), static_cast<int16_t>(anim->boxY),
                           static_cast<int16_t>(anim->boxWidth), static_cast<int16_t>(anim->boxHeight)};
    pad.depthLayer = 5;
    pad.depthOffset = 0;
    pad.emitter = nullptr;
    pad.absorbBlink = 0;
    pad.speed = 0;
    pad.upper = upper ? 1 : 0;
    pad.active = upper ? Ship.upperPadOwned : Ship.lowerPadOwned;
    pad.active = pad.active ? 1 : 0;
    if (pad.active) {
        PutAtShip(pad);
    } else {
        pad.x = pad.y = fx::FromPixels(kParkedPx);
    }
    // Listed even while inactive, so PlacePad and DestroyPad need to change only the flag and the
    // position.
    AddToDrawLists(pad, false);
}

void PlacePad(Pad& pad)
{
    pad.active = 1;
    PutAtShip(pad);
}

void MovePad(Pad& pad)
{
    const Level& level = ActiveLevel;
    // The place beside the ship of one step earlier, relative to the view.
    const int k = kShipHistory - 2;
    const int32_t tx = Ship.xHistory[k] - Ship.scrollHistory[k] + fx::FromPixels(27);
    const int32_t ty = Ship.yHistory[k] + PlaceY(pad);
    const int32_t sx = pad.x - level.scrollXFine;
    const int64_t ex = int64_t(sx) - tx;
    const int64_t ey = int64_t(pad.y) - ty;
    // Squared in 64 bits, scaled back by 512 and capped to 32 bits for the root. One pixel off on
    // both axes gives 512 + 512 = 1024, root 32 and a wanted speed of 8 * 32 = 256, so the orb
    // slows down as it closes in.
    const uint64_t sq = uint64_t((ex * ex) >> 9) + uint64_t((ey * ey) >> 9);
    const uint32_t arg = static_cast<uint32_t>(std::min<uint64_t>(sq, 0xFFFFFFFFu));
    const int32_t maxSpeed = PlayerTweak.pad_max_speed;
    const int32_t wanted = std::min<int32_t>(8 * IntSqrt(arg), maxSpeed);
    int32_t speed = pad.speed;
    // The speed changes by at most pad_accel and stops at the wanted value: from 100 with an
    // acceleration of 30 and 120 wanted, it becomes 120, not 130.
    if (speed < wanted) {
        speed = std::min(speed + PlayerTweak.pad_accel, maxSpeed);
        speed = std::min(speed, wanted);
    } else if (speed > wanted) {
        speed = std::max(speed - PlayerTweak.pad_accel, 0);
        speed = std::max(speed, wanted);
    }
    pad.speed = static_cast<int16_t>(std::clamp(speed, -32768, 32767));
    const int32_t a = GetAngle(sx >> 2, pad.y >> 2, tx >> 2, ty >> 2);
    pad.x += static_cast<int32_t>(int64_t(Cosine(a)) * pad.speed / 512);
    pad.y -= static_cast<int32_t>(int64_t(Sine(a)) * pad.speed / 512);
    const int32_t nx = pad.x - level.scrollXFine - tx;
    const int32_t ny = pad.y - ty;
    // Each axis snaps by itself, which keeps an orb that has arrived from jittering around its
    // place.
    if (Crossed(static_cast<int32_t>(ex), nx)) {
        pad.x = tx + level.scrollXFine;
    }
    if (Crossed(static_cast<int32_t>(ey), ny)) {
        pad.y = ty;
    }
}

void PadStep(Pad& pad)
{
    if (!pad.active) {
        return;
    }
    // Has to come before MovePad, which measures x against the scrolled view; without it the
    // scroll itself would count as distance to catch up.
    pad.x += ActiveLevel.scrollDelta;
    pad.y += ActiveLevel.cameraYDelta + Ship.downForce;
    MovePad(pad);
    if (SoakBullets(pad)) {
        pad.absorbBlink = static_cast<uint8_t>(PlayerTweak.pad_absorb_blink_time);
    }
    pad.colourB = 0;
    if (pad.absorbBlink > 0) {
        const int32_t t = PlayerTweak.pad_absorb_blink_time;
        // A grey that fades in a straight line: with a blink time of 10, a counter of 5 gives 5 *
        // 255 / 10 = 127 in each channel.
        const uint32_t v = static_cast<uint32_t>(std::clamp(SafeDiv(pad.absorbBlink * 255, t), 0, 255));
        pad.colourB = v << 16 | v << 8 | v;
        --pad.absorbBlink;
    }
}

void DestroyPad(Pad& pad)
{
    // Makes a second hit on an orb that is already gone harmless: no further blast or sound.
    if (!pad.active) {
        return;
    }
    const int32_t cx = Px(pad.x) + pad.width / 2;
    const int32_t cy = Px(pad.y) + pad.height / 2;
    TraceCall("SpawnBlast", {cx - 38, cy - 38, pad.depthLayer, 0});
    SpawnBlast(cx - 38, cy - 38, pad.depthLayer, 0);
    TraceCall("PlayExploSfx", {cx, 256});
    PlayExploSfx(cx, 256);
    pad.active = 0;
    pad.x = pad.y = fx::FromPixels(kParkedPx);
}

void ExplodeOrbsOnContact(GameObject& object)
{
    for (Pad& pad : Pads) {
        if (pad.active && IsOnScreen(pad) && ObjectsCollide(pad, object)) {
            Modules.destroyPad(pad);
        }
    }
}

bool SoakBullets(Drawable& absorber)
{
    bool absorbed = false;
    for (int slot = 0; slot < kObjectPoolSize; ++slot) {
        GameObject& o = Objects.records[slot];
        if (o.type == 0) {
            continue;
        }
        const ObjectType& type = ObjectTypeTable[o.type];
        bool touches = false;
        if (type.kind == KindScaledBullet) {
            touches = ObjectsCollideScaled(o, absorber, o.Zoom());
        } else if (type.kind == KindBullet) {
            touches = ObjectsCollide(o, absorber);
        }
        // Touching is not enough: the type needs a soak handler, and the handler can still refuse
        // by returning false. The loop goes on after a hit, so several bullets can be absorbed in
        // one step.
        if (touches && type.soak && type.soak(o)) {
            absorbed = true;
        }
    }
    return absorbed;
}
