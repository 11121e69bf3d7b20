/*
 * Supplies the stock hit, soak and draw behaviour of objects. A hit lowers the energy and either
 * flashes the object or starts its death, while a soak pays out score and energy and removes it at
 * once. The draws turn level coordinates into screen pixels and differ only in the blit they call.
 */
#include "objects/objects.h"
#include "level/level.h"
#include "modules/game_modules.h"
#include "draw/sprite_draw.h"

bool DefaultHit(GameObject& o, Drawable& hitter, int32_t damage)
{
    const int32_t e = o.Energy() - damage;
    o.SetEnergy(e);
    if (o.Energy() > 0) {
        Modules.playEnemyHitSfx(hitter, o, (o.x + o.width * 256) >> 9, 0);
        o.FlashTimer() = 3;
    } else {
        Modules.awardObjectScore(o, KillScores[SlotOf(o)]);
        // The object is not removed here: it stays in the pool, no longer hittable, with its death
        // counter started.
        o.DeathCounter() = 1;
        o.hittable = 0;
        o.FlashTimer() = 3;
    }
    return true;
}

void SoakUpObject(GameObject& o)
{
    Modules.awardSoakScore(o, KillScores[SlotOf(o)]);
    Modules.addToSoakMeter(o.Energy());
}

bool DefaultSoak(GameObject& o)
{
    // Must come before RemoveObject, while the slot and energy still belong to this object.
    SoakUpObject(o);
    RemoveObject(o);
    return true;
}

bool IgnoreHit(GameObject&, Drawable&, int32_t) { return false; }

bool DoNothingSoak(GameObject&) { return false; }

void DoNothing(GameObject&) {}

namespace {
int32_t ScreenX(const Drawable& r) { return (r.x - ActiveLevel.scrollXFine) >> 9; }
int32_t ScreenY(const Drawable& r) { return (r.y - ActiveLevel.cameraYFine) >> 9; }
} // namespace

void DefaultDrawA(Drawable& r)
{
    if (r.colourA == 0) {
        return;
    }
    BlitFrame(r.firstFrame + r.frameOffset, ScreenX(r), ScreenY(r), r.colourA, r.colourB);
}

void DefaultDrawB(Drawable& r)
{
    if (r.colourA == 0) {
        return;
    }
    DrawFrameCore(r.firstFrame + r.frameOffset, ScreenX(r), ScreenY(r), r.colourA, r.colourB);
}

void DefaultDrawPiecesB(Drawable& r)
{
    if (r.colourA == 0) {
        return;
    }
    DrawFramePieces(r.firstFrame + r.frameOffset, ScreenX(r), ScreenY(r), r.colourA, r.colourB);
}
