// Level 1's own object types: the small enemies (Glada, Boga and its shot,
// Cannon, Flyer), their level-6 twins, and the module's install call.
#pragma once

#include <cstdint>

#include "objects/object_type_ids.h"
#include "objects/objects.h"

struct GameModules;
struct PlayerShot;

// Installs the level-1 rows' handlers, their callbacks and tuning groups.
void InstallLevel1Objects(GameModules& modules);

// ---- shared by the level-1 families ---------------------------------------------------

// The right edge lies more than 70 px right of the scroll x: an enemy fires only then.
bool InFrontMargin(const GameObject& object);

// ---- Glada, Boga, Boga-Schuss, Cannon, Flyer (wave_enemies.cpp) ------------------------

struct GladaWork {
    uint8_t levelSix; // the level-6 group
    uint8_t shootCountdown;
    uint16_t phase; // fine angle, 32 per step
    uint8_t beenOnScreen;
    uint8_t spare[3];
};

struct BogaWork {
    uint8_t levelSix;
    uint8_t shootCountdown;
    uint16_t animAccumulator;
    uint8_t salvoCountdown;
    uint8_t salvoIndex;
    uint16_t lastAim; // 512 steps per turn
};

struct BogaSchussWork {
    uint8_t levelSix;
    uint8_t spare;
    int16_t dx;
    int16_t dy;
    uint16_t spare2;
};

struct CannonWork {
    uint8_t lockCountdown;
    uint8_t fired;
    uint16_t charge; // 0..512
};

struct FlyerWork {
    uint16_t heading;  // fine angle
    int16_t turnSpeed; // fine units per step
    uint16_t turnCountdown;
    uint16_t flyCountdown;
    uint16_t blinkCountdown;
    uint8_t doneTurning;
    uint8_t tube; // tube number, 0xFF none found
};

void Glada_Init(GameObject& o);
void Glada_Update(GameObject& o);
void Boga_Init(GameObject& o);
void Boga_Update(GameObject& o);
void Boga_Fire(GameObject& o);
bool Boga_IsLeading(const GameObject& o);
void Boga_Schuss_Init(GameObject& o);
void Boga_Schuss_Update(GameObject& o);
void Boga_Schuss_DrawA(Drawable& r);
void Boga_Schuss_DrawTrail(const GameObject& o, int32_t x, int32_t y, uint32_t colour);
void Cannon_Init(GameObject& o);
void Cannon_Update(GameObject& o);
void Cannon_DrawA(Drawable& r);
void Cannon_DrawB(Drawable& r);
void Flyer_Init(GameObject& o);
void Flyer_Update(GameObject& o);
void Flyer_FindRoehre(GameObject& o);
void Flyer_BlinkRoehre(GameObject& o);
// The frame offset (0..119) of a fine heading.
uint8_t FlyerFrameOfHeading(uint16_t heading);

void InstallWaveEnemies();

// ---- Walker, Blaster and the Lumps (ground_enemies.cpp) -------------------------------------

struct WalkerWork {
    uint16_t animAccumulator;
    uint8_t shootCountdown;
    uint8_t entered;
    uint16_t xSpeed;
    uint16_t spare;
};

struct LumpWork {
    uint8_t levelSix;
    uint8_t size; // 0..2
    uint16_t animSpeed;
    uint16_t moveSpeed;
    uint16_t animAccumulator;
};

void Walker_Init(GameObject& o);
void Walker_Update(GameObject& o);
void Walker_LockNeighbours(GameObject& o);
void Walker_DrawA(Drawable& r);
void Walker_DrawB(Drawable& r);
struct BlasterWork {
    uint16_t barrel; // fine angle, 0x1480..0x2B80
    uint8_t shootCountdown;
    uint8_t rotationLock;
    uint8_t shipBehind;
    uint8_t spare;
};

struct BlasterBulletWork {
    uint16_t direction; // 512 steps
    uint16_t animAccumulator;
    uint8_t age; // counts to 24
    uint8_t spare[3];
};

// The picture of barrel frame f (4..34): 4 rows x 5 columns of frame numbers
// relative to the bank's first frame + 4, kNoBlasterTile for an empty cell.
constexpr uint16_t kNoBlasterTile = 0xFFFF;
uint16_t BlasterTile(int f, int row, int column);
// The frame offset of a barrel angle, and the shot direction a frame shows.
uint8_t BlasterFrameOfBarrel(uint16_t barrel);
int32_t BlasterDirectionOfFrame(int f);

void Blaster_Init(GameObject& o);
void Blaster_Update(GameObject& o);
void Blaster_DrawA(Drawable& r);
void Blaster_DrawB(Drawable& r);
void BlasterBullet_Init(GameObject& o);
void BlasterBullet_Update(GameObject& o);
void Lump_Init(GameObject& o);
void Lump_Update(GameObject& o);

void InstallGroundEnemies();

// ---- the scenery (scenery.cpp) -----------------------------------------------------------------

struct BalkenWork {
    uint16_t phase; // 8 units per sine step
    int16_t baseY;  // px
};

struct FensterWork {
    int16_t baseY;  // px
    uint16_t phase; // 2 units per sine step
};

// Whether the planet's 12 x 12 mask has a tile at (row, column); the k-th
// tile in row order shows bank frame k. The mask has 127 tiles.
constexpr int kPlanetTiles = 127;
bool PlanetMaskCell(int row, int column);

void Planet_Init(GameObject& o);
void Planet_Update(GameObject& o);
void Planet_DrawA(Drawable& r);
void Planet_DrawB(Drawable& r);
void L1_Entrance_Init(GameObject& o);
void L1_Entrance_DrawA(Drawable& r);
void L1_Entrance_DrawB(Drawable& r);
void Halterung_Init(GameObject& o);
void Balken_Init(GameObject& o);
void Balken_Update(GameObject& o);
void Balken_MoveCarried(GameObject& o, int32_t dy);
void Balken_DrawA(Drawable& r);
void Balken_DrawB(Drawable& r);
void Fensterboss_Init(GameObject& o);
void Fensterboss_Update(GameObject& o);
void Fensterboss_DrawA(Drawable& r);
void Fensterboss_DrawB(Drawable& r);
void Fensterbox_Init(GameObject& o);
void Fensterbox_Update(GameObject& o);

void InstallLevel1Scenery();

// ---- the heavy enemies (heavy_enemies.cpp): the bouncing crate, the rotating cannon ----------

struct AbprallkisteWork {
    uint8_t levelSix;
    uint8_t spare;
    int16_t dx;
    int16_t dy;
};

// The player shot behind a hitter, or nullptr when the hitter is the pod,
// an orb or a stand-in.
const PlayerShot* ShotOfHitter(const Drawable& hitter);

void Abprallkiste_Init(GameObject& o);
void Abprallkiste_Update(GameObject& o);
bool Abprallkiste_Hit(GameObject& o, Drawable& hitter, int32_t damage);

struct RotatecannonWork {
    uint16_t rotation; // 16384 per turn
    uint16_t deathCounter;
    uint8_t chargeCountdown;
    uint8_t aliveMask; // bit i: ball i
    uint8_t shootCountdown;
    uint8_t chosenBall;
};

struct RotatecannonKugelWork {
    uint16_t angle; // 16384 per turn
    uint16_t spare;
};

void Rotatecannon_Init(GameObject& o);
void Rotatecannon_Update(GameObject& o);
void RotatecannonKugel_Init(GameObject& o);
void RotatecannonKugel_Update(GameObject& o);
void RotatecannonKugel_Place(GameObject& o);
bool RotatecannonKugel_Hit(GameObject& o, Drawable& hitter, int32_t damage);

void InstallHeavyEnemies();

// ---- the Bully and its back shot (bully.cpp) ---------------------------------------------------

// What the Bully's and the canister's hit handlers need to know of a hitter:
// its weapon row and its velocity. The pod is row 27; a hitter that is no
// player shot and not the pod (a stand-in) has no row (kind 0) and no velocity.
struct HitterMotion {
    int row;
    int32_t dx;
    int32_t dy;
};
HitterMotion MotionOfHitter(const Drawable& hitter);

struct BullyWork {
    uint8_t levelSix;       // the level-6 groups (chosen when LevelIndex is not 0)
    uint8_t chargeCounter;  // back-shot charge, up to charge_time
    uint8_t hitFromBehind;  // cleared at the start of every update
    uint8_t releasePowerUps; // killed from behind: power-ups on the first death step
    int16_t speed;          // vertical, 1/512 px per step
    int16_t animAccumulator;
};

// Head (p1 = 0) and links (p1 = 1..4) alike. The head refers to its links
// through its part slots 0..3; a link refers to the object in front of it
// in the update list through its part slot 0 and to the head as its owner.
struct BullyBackshotWork {
    uint8_t levelSix;
    uint8_t age;        // head only, saturating at 20
    uint8_t dissolving; // head only
    uint8_t spare;
    int16_t speed;      // head only, horizontal
    uint16_t phase;     // colour phase
    int16_t lastX;      // the position of the last update, px
    int16_t lastY;
};

constexpr int kBullyBackshotLinks = 4;

void Bully_Init(GameObject& o);
void Bully_Update(GameObject& o);
bool Bully_Hit(GameObject& o, Drawable& hitter, int32_t damage);
// Whether a hit by the hitter counts as coming from behind the Bully.
bool Bully_HitFromBehind(const GameObject& o, const Drawable& hitter);
void BullyBackshot_Init(GameObject& o);
void BullyBackshot_Update(GameObject& o);
void BullyBackshot_UpdateDissolve(GameObject& o);
void BullyBackshot_StartDissolve(GameObject& head);
bool BullyBackshot_Soak(GameObject& o);
// Colour A (alpha kept) and colour B of a back-shot record at its phase;
// dissolving: colour B is colour A's RGB in full.
void BullyBackshot_Pulse(GameObject& o, bool dissolving);

// Stands in for the pod's push out of solid objects until the pod module
// lands; does nothing.
void PushPodOutOfObject_Stub(GameObject& object);

void InstallBully();

// ---- the Stosskanister (stosskanister.cpp) -----------------------------------------------------

struct StosskanisterWork {
    uint8_t levelSix; // type 138: the level-6 group
    uint8_t spare;
    int16_t restY;    // px: the line it bobs about, and its push and map tests
    uint16_t bobPhase;
    int16_t pushSpeed; // to the right, 1/512 px per step
};

void Stosskanister_Init(GameObject& o);
void Stosskanister_Update(GameObject& o);
bool Stosskanister_Hit(GameObject& o, Drawable& hitter, int32_t damage);

void InstallStosskanister();
