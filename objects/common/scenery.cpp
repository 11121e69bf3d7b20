// The bonus crate, the floor pieces and the tube, and the update of scenery
// that only waits to scroll off.
#include <algorithm>

#include "banks/sprite_bank.h"
#include "common/common_objects.h"
#include "common/common_tweak.h"
#include "fatal.h"
#include "kit/effects_calls.h"
#include "kit/enemy_pattern.h"
#include "kit/kit_output.h"
#include "objects/work_area.h"
#include "level/colmap.h"
#include "level/level.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_state.h"
#include "lists/object_lists.h"
#include "modules/game_modules.h"
#include "objects/player_records.h"
#include "sound/sfx.h"

void Scenery_Update(GameObject& o)
{
    if (IsOffLeftEdge(o)) {
        RemoveObject(o);
    }
}

// ---- bonus crate -----------------------------------------------------------------------

void Bonuskiste_Init(GameObject& o)
{
    o.depthLayer = 3;
    SetEnergyAndScore(o, KisteL1Tweak.energy, static_cast<uint32_t>(KisteL1Tweak.score));
    // A crate with p1 = 12 is dropped at once if its frame overlaps the ship's horizontally,
    // whatever their heights.
    const int32_t d = (o.x >> 9) - (Ship.x >> 9);
    if (o.p1 == 12 && -int32_t(o.width) < d && d < int32_t(Ship.width)) {
        RemoveObject(o);
    }
}

bool Bonuskiste_Hit(GameObject& o, Drawable& hitter, int32_t damage)
{
    o.SetEnergy(o.Energy() - damage);
    const int32_t cx = (o.x + o.width * 256) >> 9;
    // An energy of 0 means that the first damaging hit opens the crate.
    if (o.Energy() > 0) {
        Modules.playEnemyHitSfx(hitter, o, cx, 0);
        return false;
    }
    // Guards the table index below: p1 from 1 to 11 reads entry p1 - 1, 12 releases a single item
    // without the table, and 0 releases nothing.
    if (o.p1 > 12) {
        Fatal(21, 0);
    }
    Output.playSfx(SfxExploKiste1, cx, 255);
    Modules.awardObjectScore(o, KillScores[SlotOf(o)]);
    if (o.p1 != 0) {
        const int count = o.p1 == 12 ? 1 : o.p2 * GameTweak.default_nun_powerups[o.p1 - 1];
        const int32_t radius = std::max<int32_t>(o.width, o.height) / 4;
        ReleasePowerUps(o.p1, o, count, radius);
    }
    BlastAtCentre(o);
    // Must come last, as the score, the power-ups and the blast all still use the crate's slot or
    // position.
    RemoveObject(o);
    return false;
}

// ---- floor pieces ----------------------------------------------------------------------

void Basement_Init(GameObject& o)
{
    o.hittable = 0;
    o.frameOffset = o.p1;
    o.depthLayer = 4;
    o.drawA = Basement_DrawA;
    o.drawB = Basement_DrawB;
    // frameOffset has to be set before this point, because it selects the frame whose rectangle is
    // entered in the collision map below.
    ColMapSetObject(o);
    const BankFrame& f = GetObjectBank(o).frames[(o.firstFrame + o.frameOffset) % kMaxFrames];
    // Frame sizes can be negative, so their absolute values are used; an empty frame adds no
    // rectangle.
    const int32_t w = f.w < 0 ? -f.w : f.w;
    const int32_t h = f.h < 0 ? -f.h : f.h;
    if (w > 0 && h > 0) {
        ColMapSetRect(ActiveLevel, (o.x >> 9) + f.ox, (o.y >> 9) + f.oy, w, h);
    }
}

void Basement_DrawA(Drawable& r)
{
    // Off screen only the drawing is skipped; the object lives on until Scenery_Update removes it
    // at the left edge.
    if (IsOnScreen(r)) {
        DefaultDrawA(r);
    }
}

void Basement_DrawB(Drawable& r)
{
    if (IsOnScreen(r)) {
        DefaultDrawB(r);
    }
}

// ---- tube --------------------------------------------------------------------------------

void Roehre_Init(GameObject& o)
{
    RoehreWork& w = WorkB<RoehreWork>(o);
    w = RoehreWork{};
    const bool levelOne = LevelIndex == 0;
    w.framesPerHalf = levelOne ? 5 : 7;
    // A blink runs up and back without repeating either end frame: 5 frames make a cycle of 8
    // steps, 7 make 12.
    w.framesPerCycle = static_cast<uint8_t>(2 * w.framesPerHalf - 2);
    o.frameOffset = static_cast<uint8_t>(o.p1 * w.framesPerHalf);
    o.depthLayer = levelOne ? 4 : 5;
    if (levelOne) {
        ColMapSetObject(o);
    }
    w.countdown = static_cast<uint16_t>(4 * o.p2);
    AddToLookupListB(o);
    // Tubes are numbered in the order they are created. The search functions return 0xFF for no
    // tube, so that number cannot identify one.
    w.tubeNumber = LevelObjects.roehreAlternator++;
    // Remembers where the owner stands, so that the first update moves the tube only by what the
    // owner has moved since.
    if (GameObject* owner = Resolve(o.owner)) {
        w.ownerX = owner->x;
        w.ownerY = owner->y;
    }
    w.speedIndex = levelOne ? 0 : 1;
}

void Roehre_RequestBlinks(GameObject& tube, uint8_t n)
{
    RoehreWork& w = WorkB<RoehreWork>(tube);
    // Only stores the wish; Roehre_Update turns it into blinks. A second request before that
    // update replaces the first.
    w.blinkRequest = n;
}

uint8_t FindTubeNear(const GameObject& o, int16_t w, int16_t h)
{
    // The loop stops at the list's capacity even if count is larger, and the test below skips
    // empty entries and other types.
    for (uint32_t i = 0; i < LookupListB.count && i < uint32_t(kObjectListCapacity); ++i) {
        GameObject* t = LookupListB.entries[i];
        if (t && t->type == kTypeRoehre && ObjectHitsRelativeRect(o, *t, Rect16{0, 0, w, h})) {
            return WorkB<RoehreWork>(*t).tubeNumber;
        }
    }
    return 0xFF;
}

uint8_t FindTubeAround(int32_t x, int32_t y, int32_t lo, int32_t hi)
{
    for (uint32_t i = 0; i < LookupListB.count && i < uint32_t(kObjectListCapacity); ++i) {
        GameObject* t = LookupListB.entries[i];
        if (!t || t->type != kTypeRoehre) {
            continue;
        }
        const int32_t dx = (t->x >> 9) - x, dy = (t->y >> 9) - y;
        // Measures from the tube's top left corner, and both limits are exclusive: with lo = 0 a
        // tube at exactly x does not match.
        if (dx > lo && dx < hi && dy > lo && dy < hi) {
            return WorkB<RoehreWork>(*t).tubeNumber;
        }
    }
    return 0xFF;
}

bool BlinkTube(uint8_t tubeNumber, uint8_t n)
{
    for (uint32_t i = 0; i < LookupListB.count && i < uint32_t(kObjectListCapacity); ++i) {
        GameObject* t = LookupListB.entries[i];
        if (t && t->type == kTypeRoehre && WorkB<RoehreWork>(*t).tubeNumber == tubeNumber) {
            Roehre_RequestBlinks(*t, n);
            return true;
        }
    }
    return false;
}

void Roehre_Update(GameObject& o)
{
    RoehreWork& w = WorkB<RoehreWork>(o);
    if (GameObject* owner = Resolve(o.owner)) {
        // Adds the owner's movement since the last update, which keeps the tube's offset. Without
        // an owner that resolves, the tube stays where it is.
        o.x += owner->x - w.ownerX;
        o.y += owner->y - w.ownerY;
        w.ownerX = owner->x;
        w.ownerY = owner->y;
    }
    if (w.blinkRequest) {
        // A blink already running gets one extra, so the n requested ones follow it in full. With
        // 1 left, a request for 3 gives 4; with 5 left it stays 5, as a request never shortens the
        // row.
        const int want = w.blinkRequest + (w.blinksLeft ? 1 : 0);
        w.blinksLeft = static_cast<uint8_t>(std::max<int>(w.blinksLeft, want));
        w.blinkRequest = 0;
    }
    if (w.blinksLeft == 0) {
        if (w.countdown > 0) {
            --w.countdown;
        }
    } else {
        w.animAccumulator = static_cast<uint16_t>(w.animAccumulator + RoehreTweak.anim_speed[w.speedIndex & 1]);
        while (w.animAccumulator >= 512 && w.blinksLeft) {
            w.animAccumulator = static_cast<uint16_t>(w.animAccumulator - 512);
            // A cycle ends on step 0, so the tube rests on its base frame when the last blink is
            // done.
            if (++w.frameStep >= w.framesPerCycle) {
                w.frameStep = 0;
                --w.blinksLeft;
            }
        }
    }
    const int base = o.p1 * w.framesPerHalf;
    // p1 picks the block of frames, and the second half counts back down: with 5 frames and 8
    // steps, step 5 shows frame 3 of the block and step 7 shows frame 1.
    o.frameOffset = static_cast<uint8_t>(base + (w.frameStep < w.framesPerHalf ? w.frameStep : w.framesPerCycle - w.frameStep));
    if ((o.x >> 9) + o.width < ActiveLevel.scrollX) {
        RemoveObject(o);
    }
}
