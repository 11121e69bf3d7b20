/*
 * Moves a diving object, tests its contacts, and sets its colours and the shared dive sound. Both
 * the move and the contact step can remove the object, so after Crashed or OffScreen the caller
 * must leave it alone.
 */
#include "kit/kamikaze.h"

#include "collision/collision.h"
#include "kit/effects_calls.h"
#include "kit/shared_behaviours.h"
#include "math/angles.h"
#include "modules/game_modules.h"
#include "objects/player_records.h"
#include "pod/pod.h"

DiveStep KamikazeMoveCore(GameObject& o, int32_t& speed, int32_t angle, const KamikazeDive& d)
{
    const int32_t before = speed;
    // A speed already above the maximum is kept, not pulled down.
    if (speed < d.maxSpeed) {
        speed = speed + d.accel > d.maxSpeed ? d.maxSpeed : speed + d.accel;
    }
    const Velocity v = VelocityFromAngle(angle, d.moveByOldSpeed ? before : speed);
    if (d.againstMap) {
        const int32_t x0 = o.x, y0 = o.y;
        if (MoveAgainstMap(o, v.dx, v.dy) != 0) {
            // The map may have cut the move short, so the full step is taken from the saved start,
            // before the blast is centred on the object.
            if (d.fullStepOnCrash) {
                o.x = x0 + v.dx;
                o.y = y0 + v.dy;
            }
            MidBlastAtCentre(o);
            RemoveObject(o);
            return DiveStep::Crashed;
        }
    } else {
        o.x += v.dx;
        o.y += v.dy;
    }
    BlastAlongLine(o, d.lineDistance, angle, d.lineSpread);
    return DiveStep::Flying;
}

DiveStep KamikazeContact(GameObject& o, bool fullSpeed)
{
    if (!IsOnScreen(o)) {
        RemoveObject(o);
        return DiveStep::OffScreen;
    }
    HitPlayerOnContact(o);
    if (fullSpeed) {
        ExplodePodOnContact(o);
    }
    return DiveStep::Flying;
}

void KamikazeColours(GameObject& o, int32_t wave)
{
    // Wave 0 gives 128, so colour A is 0xFFFF7F7F and colour B 0x800000; wave 512 gives 256, which
    // the mask wraps to 0.
    const uint32_t b = static_cast<uint32_t>((wave + 512) >> 2) & 255;
    o.colourA = 0xFFFFFFFFu - ((b << 8) | b);
    o.colourB = b << 16;
}


void StartKamikazeSound(int32_t x, uint8_t repeats)
{
    LevelObjects.kamikazeCount = repeats;
    LevelObjects.kamikazeTimer = repeats ? 1 : 0;
    LevelObjects.kamikazeX = x;
}
