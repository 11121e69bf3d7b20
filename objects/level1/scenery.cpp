// Level 1's scenery: the slow background planet, the level's entrance
// stamped into the map, the holders, the girders that carry cannons and
// crates up and down, and the window procession (a large shape and boxes
// passing behind the windows). None of them can be hit.
#include "collision/collision.h"
#include "common/common_objects.h"
#include "draw/sprite_draw.h"
#include "banks/sprite_bank.h"
#include "fatal.h"
#include "kit/kit_output.h"
#include "kit/shared_behaviours.h"
#include "kit/table_row.h"
#include "level/colmap.h"
#include "level/level.h"
#include "level1/level1.h"
#include "level1/scenery_tweak.h"
#include "levelrun/level_state.h"
#include "levelrun/level_tweak.h"
#include "lists/object_lists.h"
#include "math/angles.h"
#include "objects/callback_ids.h"
#include "objects/object_types.h"
#include "objects/player_records.h"
#include "objects/work_area.h"
#include "save/options.h"

namespace {

// Positions are in 1/512 px, and the subtraction comes before the shift so that the fractions of
// object and scroll count together: a difference of 1300 gives 2 px.
int32_t ScreenXOf(const Drawable& r) { return (r.x - ActiveLevel.scrollXFine) >> 9; }
int32_t ScreenYOf(const Drawable& r) { return (r.y - ActiveLevel.cameraYFine) >> 9; }

using PieceDraw = void (*)(int, int32_t, int32_t, uint32_t, uint32_t);
// Gives the output's blit the PieceDraw signature, so that one layout routine serves both the A
// and the B draw of an object.
void BlitPiece(int frame, int32_t x, int32_t y, uint32_t a, uint32_t b) { Output.blitFrame(frame, x, y, a, b); }

// Visibility option 2 hides the large background scenery.
bool LargeSceneryHidden() { return GameOptions.visibility == 2; }

// DrawPlanet numbers the X cells in row order, so adding or removing one shifts the frame of each
// tile after it. The count has to match kPlanetTiles: 7 + 9 + 9 + 4 * 11 + 3 * 12 + 2 * 11 = 127.
constexpr const char* kPlanetMask[12] = {
    "..XXXXXXX...", ".XXXXXXXXX..", ".XXXXXXXXX..", "XXXXXXXXXXX.", "XXXXXXXXXXX.", "XXXXXXXXXXX.",
    "XXXXXXXXXXX.", "XXXXXXXXXXXX", "XXXXXXXXXXXX", "XXXXXXXXXXXX", "XXXXXXXXXXX.", "XXXXXXXXXXX.",
};

} // namespace

// Row and column must be 0..11; neither is checked here.
bool PlanetMaskCell(int row, int column) { return kPlanetMask[row][column] == 'X'; }

// ---- Planet ---------------------------------------------------------------------------------------

void Planet_Init(GameObject& o)
{
    o.depthLayer = 0;
    o.hittable = 0;
    o.drawA = Planet_DrawA;
    o.drawB = Planet_DrawB;
    o.colourA = BackgroundGrey;
    // Re-placed so that it drifts in: its distance beyond the right edge is
    // stretched by the level's scroll speed. A scroll speed of 0 leaves it
    // at the right edge.
    const int64_t d = (o.x >> 9) - ActiveLevel.scrollX - 640;
    const int32_t speed = LevelTweak.scroll_speed[0];
    // (d * 512) / speed is the number of steps the scroll needs to cover d, and 4 * p1 is the
    // planet's drift per step. It therefore reaches the right edge about when the scroll would
    // have reached its placed x. With d = 100, speed = 256 and p1 = 2 that is 200 steps of 8
    // units, a stretch of 1600 or about 3 px.
    const int64_t stretch = speed == 0 ? 0 : (d * 512) / speed * 4 * o.p1;
    o.x = static_cast<int32_t>(ActiveLevel.scrollXFine + 640 * 512 + stretch);
}

void Planet_Update(GameObject& o)
{
    // Adding the scroll delta holds the planet still on the screen, which leaves only the drift of
    // 4 * p1 to the left: p1 = 2 makes 8/512 px per step, one pixel in 64 steps.
    o.x += ActiveLevel.scrollDelta - 4 * o.p1;
    if ((o.x >> 9) + 706 < ActiveLevel.scrollX) {
        RemoveObject(o);
    }
}

namespace {

void DrawPlanet(const GameObject& o, PieceDraw draw)
{
    if (LargeSceneryHidden()) {
        return;
    }
    const int32_t x = ScreenXOf(o);
    int k = 0;
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < 12; ++column) {
            if (PlanetMaskCell(row, column)) {
                // k advances only on cells that are drawn: row 0 takes frames 0..6 and row 1
                // starts at frame 7. The height comes from the row alone, so neither o.y nor the
                // camera moves the planet vertically.
                draw(k++, x + 64 * column, 40 * row, o.colourA, o.colourB);
            }
        }
    }
}

} // namespace

void Planet_DrawA(Drawable& r) { DrawPlanet(static_cast<GameObject&>(r), BlitPiece); }
void Planet_DrawB(Drawable& r) { DrawPlanet(static_cast<GameObject&>(r), DrawFrameCore); }

// ---- entrance and holders ---------------------------------------------------------------------

void L1_Entrance_Init(GameObject& o)
{
    o.frameOffset = o.p1;
    // Stamped once at init, whereas the girder, which moves, stamps itself again in its updates
    // while on screen.
    ColMapSetObject(o);
    o.depthLayer = 6;
    o.drawA = L1_Entrance_DrawA;
    o.drawB = L1_Entrance_DrawB;
}

namespace {

void DrawEntrance(const GameObject& o, PieceDraw draw)
{
    if (!IsOnScreen(o)) {
        return;
    }
    const int32_t x = ScreenXOf(o), y = ScreenYOf(o);
    const bool low = o.p1 == 0;
    // With p1 = 0 the upper strip sits at y and the lower one 128 px below; otherwise the lower
    // strip sits at y and the upper one is drawn 69 px below it.
    const int32_t upperY = y + (low ? 0 : 69), lowerY = y + (low ? 128 : 0);
    for (int j = 0; j < 12; ++j) {
        // The two variants interleave in the bank: p1 = 0 uses frames 2, 4..24 for the upper
        // strip, p1 = 1 uses 3, 5..25.
        draw(o.p1 + 2 + 2 * j, x + 32 * j, upperY, o.colourA, o.colourB);
        draw(o.p1 + 26 + 2 * j, x + 32 * j, lowerY, o.colourA, o.colourB);
    }
}

} // namespace

void L1_Entrance_DrawA(Drawable& r) { DrawEntrance(static_cast<GameObject&>(r), BlitPiece); }
void L1_Entrance_DrawB(Drawable& r) { DrawEntrance(static_cast<GameObject&>(r), DrawFrameCore); }

void Halterung_Init(GameObject& o)
{
    o.depthLayer = 7;
    o.hittable = 0;
    o.frameOffset = o.p1;
}

// ---- girder --------------------------------------------------------------------------------------

namespace {

// The girder's distance from its base line in whole px. Half the amplitude is added for p1 = 0 and
// taken off otherwise, which shifts the centre of the swing down or up. With an amplitude of 80
// and a sine of 256 the base is 40, giving 80 or 0.
int32_t BalkenOffset(const GameObject& o, uint16_t phase)
{
    const int32_t a = TableRow(BalkenTweak.move_amplitude, o.p3);
    const int32_t base = (Sine((phase >> 3) & kAngleMask) * a) >> 9;
    return o.p1 == 0 ? base + a / 2 : base - a / 2;
}

} // namespace

// Moves the girder and its cannons and crates by the same whole-pixel step, so the gap between
// them stays as it was. The tests use the girder position read before the loop.
void Balken_MoveCarried(GameObject& g, int32_t dy)
{
    const int32_t gx = g.x >> 9, gy = g.y >> 9;
    for (GameObject& o : Objects.records) {
        if (o.type != ObjType::Cannon && o.type != ObjType::Bonuskiste) {
            continue;
        }
        const int32_t ox = o.x >> 9, oy = o.y >> 9;
        // Columns must really overlap: an object whose right side just touches the girder's left
        // side stays behind.
        if (ox <= gx - o.width || ox >= gx + g.width) {
            continue;
        }
        // There is no lower limit, so anything of these two types further down in the same columns
        // moves too. For a girder at 200 it starts at 136 with p1 = 0 and at 216 otherwise.
        const bool carried = g.p1 == 0 ? oy + 64 >= gy : oy - 16 >= gy;
        if (carried) {
            o.y += dy * 512;
        }
    }
    g.y += dy * 512;
}

void Balken_Init(GameObject& o)
{
    BalkenWork& w = WorkB<BalkenWork>(o);
    w.phase = static_cast<uint16_t>(o.p2 * 16);
    // Must be taken before the move below changes o.y, or the starting offset would become part of
    // the base line.
    w.baseY = static_cast<int16_t>(o.y >> 9);
    o.drawA = Balken_DrawA;
    o.drawB = Balken_DrawB;
    Balken_MoveCarried(o, BalkenOffset(o, w.phase));
    AddToObstacleList(o);
}

void Balken_Update(GameObject& o)
{
    if ((o.x >> 9) + o.width - 1 < ActiveLevel.scrollX) {
        RemoveObject(o);
        return;
    }
    // Off screen only the stamp and the contact test are skipped; the swing goes on, so phase and
    // cargo stay in step. Both use the position from before this step's move.
    if (IsOnScreen(o)) {
        ColMapSetObjectStep(o);
        HitPlayerOnContact(o);
    }
    BalkenWork& w = WorkB<BalkenWork>(o);
    const int32_t offset = BalkenOffset(o, w.phase);
    w.phase = static_cast<uint16_t>(w.phase + TableRow(BalkenTweak.move_speed, o.p3));
    // The step is the target minus the current pixel position, so rounding does not add up: base
    // 100, offset 40 and a current y of 138 give 2.
    Balken_MoveCarried(o, w.baseY + offset - (o.y >> 9));
}

namespace {

void DrawBalken(const GameObject& o, PieceDraw draw)
{
    struct Piece {
        int n;
        int32_t dx, dy;
    };
    // Two columns 121 px apart with pieces at 0, 76 and 199 px. The middle pieces are frames 3 and
    // 6, so the table is not in frame order down a column.
    constexpr Piece kPieces[] = {{1, 0, 0}, {3, 0, 76}, {2, 0, 199}, {4, 121, 0}, {6, 121, 76}, {5, 121, 199}};
    const int32_t x = ScreenXOf(o), y = ScreenYOf(o);
    for (const Piece& p : kPieces) {
        draw(o.firstFrame + p.n, x + p.dx, y + p.dy, o.colourA, o.colourB);
    }
}

} // namespace

void Balken_DrawA(Drawable& r) { DrawBalken(static_cast<GameObject&>(r), BlitPiece); }
void Balken_DrawB(Drawable& r) { DrawBalken(static_cast<GameObject&>(r), DrawFrameCore); }

// ---- the window procession -----------------------------------------------------------------------

void Fensterboss_Init(GameObject& o)
{
    // Replaces the placed y, and has to come before baseY is read from it below: a height of 40
    // gives 200 px.
    o.y = (240 - o.height) * 512;
    o.hittable = 0;
    o.drawA = Fensterboss_DrawA;
    o.drawB = Fensterboss_DrawB;
    o.depthLayer = 1;
    WorkB<FensterWork>(o) = FensterWork{static_cast<int16_t>(o.y >> 9), 0};
    o.frameOffset = 1;
    o.colourA = BackgroundGrey;
}

// The shape is six columns of pieces, 50 px apart.
constexpr int32_t kFensterbossLastColumn = 5 * 50;

void Fensterboss_Update(GameObject& o)
{
    FensterWork& w = WorkB<FensterWork>(o);
    const FensterBossTweakVars& t = FensterBossTweak;
    // Worked out from baseY afresh each step, so the bob cannot drift. The sine product counts in
    // 1/512 px here, not in whole px as in BalkenOffset.
    o.y = (w.baseY << 9) + ((Sine((w.phase >> 1) & kAngleMask) * t.boss_wackel_amplitude) >> 9);
    w.phase = static_cast<uint16_t>(w.phase + t.boss_wackel_speed);
    o.x += t.boss_speed;
    // It leaves at the right edge; one slower than the scroll falls behind
    // instead and goes once its last column is past the left edge.
    const int32_t px = o.x >> 9;
    if (px >= ActiveLevel.scrollX + 640 || px + kFensterbossLastColumn + o.width - 1 < ActiveLevel.scrollX) {
        RemoveObject(o);
    }
}

namespace {

void DrawFensterboss(const GameObject& o, PieceDraw draw)
{
    if (LargeSceneryHidden()) {
        return;
    }
    const int f = o.firstFrame + o.frameOffset;
    const int32_t x = ScreenXOf(o), y = ScreenYOf(o);
    for (int c = 0; c < 6; ++c) {
        // The spacing comes from the constant that the removal test uses, which keeps the drawn
        // width and the point of removal together.
        const int32_t cx = x + kFensterbossLastColumn / 5 * c;
        // Each column takes a pair from the first 12 frames for its top and bottom and a pair from
        // the next 12 for the middle: column 0 uses f + 0, 12, 13, 1 and column 5 uses f + 10, 22,
        // 23, 11.
        draw(f + 2 * c, cx, y, o.colourA, o.colourB);
        draw(f + 2 * c + 12, cx, y + 100, o.colourA, o.colourB);
        draw(f + 2 * c + 13, cx, y + 213, o.colourA, o.colourB);
        draw(f + 2 * c + 1, cx, y + 326, o.colourA, o.colourB);
    }
}

} // namespace

void Fensterboss_DrawA(Drawable& r) { DrawFensterboss(static_cast<GameObject&>(r), BlitPiece); }
void Fensterboss_DrawB(Drawable& r) { DrawFensterboss(static_cast<GameObject&>(r), DrawFrameCore); }

void Fensterbox_Init(GameObject& o)
{
    // Four frames per p1, so p1 = 1 with p2 = 2 gives 6. It must be set before the frame is looked
    // up below.
    o.frameOffset = static_cast<uint8_t>(4 * o.p1 + o.p2);
    o.hittable = 0;
    const int slot = GetObjectBankSlot(o); // fatal 21 for a slot of 34 or more
    const BankFrame& f = SpriteBanks[slot].frames[(o.firstFrame + o.frameOffset) % kMaxFrames];
    // A frame's size can be negative; the sign is dropped because the removal test needs a plain
    // width.
    o.width = static_cast<uint16_t>(f.w < 0 ? -f.w : f.w);
    o.height = static_cast<uint16_t>(f.h < 0 ? -f.h : f.h);
    WorkB<FensterWork>(o) = FensterWork{static_cast<int16_t>(o.y >> 9), 0};
    // Places the box on one side or the other of the Fensterboss, which has layer 1.
    o.depthLayer = o.p1 == 0 ? 2 : 0;
    // The option is read once here, while the planet and the Fensterboss ask for it at each draw.
    o.colourA = LargeSceneryHidden() ? 0 : BackgroundGrey;
}

void Fensterbox_Update(GameObject& o)
{
    const FensterBossTweakVars& t = FensterBossTweak;
    o.x -= TableRow(t.box_speed, o.p3);
    if ((o.x >> 9) + o.width - 1 < ActiveLevel.scrollX) {
        RemoveObject(o);
        return;
    }
    FensterWork& w = WorkB<FensterWork>(o);
    o.y = (w.baseY << 9) + ((Sine((w.phase >> 1) & kAngleMask) * TableRow(t.box_wackel_amplitude, o.p3)) >> 9);
    w.phase = static_cast<uint16_t>(w.phase + TableRow(t.box_wackel_speed, o.p3));
}

// ---- install ---------------------------------------------------------------------------------------

void InstallLevel1Scenery()
{
    RegisterTypeHandlers(ObjType::Planet, Planet_Init, Planet_Update, IgnoreHit, nullptr);
    RegisterTypeHandlers(ObjType::L1_Entrance, L1_Entrance_Init, Scenery_Update, IgnoreHit, nullptr);
    RegisterTypeHandlers(ObjType::Halterung, Halterung_Init, Scenery_Update, IgnoreHit, nullptr);
    RegisterTypeHandlers(ObjType::Balken, Balken_Init, Balken_Update, IgnoreHit, nullptr);
    RegisterTypeHandlers(ObjType::Fensterboss, Fensterboss_Init, Fensterboss_Update, IgnoreHit, nullptr);
    RegisterTypeHandlers(ObjType::Fensterbox, Fensterbox_Init, Fensterbox_Update, IgnoreHit, nullptr);
    // Covers the draw functions that the Init functions above store in drawA and drawB; Halterung
    // and Fensterbox set none of their own.
    ZARN_REGISTER_CALLBACK(Planet_DrawA);
    ZARN_REGISTER_CALLBACK(Planet_DrawB);
    ZARN_REGISTER_CALLBACK(L1_Entrance_DrawA);
    ZARN_REGISTER_CALLBACK(L1_Entrance_DrawB);
    ZARN_REGISTER_CALLBACK(Balken_DrawA);
    ZARN_REGISTER_CALLBACK(Balken_DrawB);
    ZARN_REGISTER_CALLBACK(Fensterboss_DrawA);
    ZARN_REGISTER_CALLBACK(Fensterboss_DrawB);
    RegisterLevel1SceneryTweaks();
}
