// The object types every level uses: the power-up carrier, the score and
// checkpoint star, the harmful explosion, the bonus crate, the floor pieces,
// the tube, the charge-up with its particles and muzzle emitters, and the
// cluster of blasts.
#pragma once

#include <cstdint>

#include "objects/object_type_ids.h"
#include "objects/objects.h"

struct GameModules;

// Type numbers of the rows.
constexpr int kTypePowerupper = ObjType::Powerupper;
constexpr int kTypeStar = ObjType::Star;
constexpr int kTypeExplosion = ObjType::Explosion;
constexpr int kTypeBonuskiste = ObjType::Bonuskiste;
constexpr int kTypeLaserAufladung = ObjType::Laser_Aufladung;
constexpr int kTypeLaserAufladungst = ObjType::Laser_Aufladungst;
constexpr int kTypeLaserOutput = ObjType::Laser_Output;
constexpr int kTypeRoehre = ObjType::Roehre;
constexpr int kTypeLittleExploder = ObjType::Little_exploder;
constexpr int kTypeStosskanister = ObjType::Stosskanister;
constexpr int kTypeL1Basement = ObjType::L1_Basement;
constexpr int kTypeCannonball = ObjType::Cannonball;
constexpr int kTypeL6Basement = ObjType::L6_Basement;

// ---- power-ups and stars ------------------------------------------------------------

struct PowerupperWork {
    uint8_t item;
    uint8_t flipCounter;
    uint16_t wobblePhase;
    uint16_t wavePhase;
    uint16_t homingAngle; // 32768 steps per turn
    uint16_t homingSpeed;
    uint16_t animAccumulator;
    uint8_t animStep;
    uint8_t spare;
};
static_assert(sizeof(PowerupperWork) <= 20);

void Powerupper_Init(GameObject& o);
void Powerupper_SetHitBox(GameObject& o);
void Powerupper_Update(GameObject& o);
bool Powerupper_Hit(GameObject& o, Drawable& hitter, int32_t damage);

struct StarWork {
    uint16_t wobblePhase;
    uint16_t blinkSpeed;
    uint16_t blinkBrightness;
    uint16_t blinkPhase;
};

void Star_Init(GameObject& o);
void Star_Update(GameObject& o);

// ---- explosions -------------------------------------------------------------------------

struct ExplosionWork {
    uint16_t animAccumulator; // 512 per frame
};

void Explosion_Update(GameObject& o);
void Little_exploder_Init(GameObject& o);
void Little_exploder_Update(GameObject& o);

// ---- crates, floors and tubes -------------------------------------------------------

// Removes an object once it has scrolled off the left edge.
void Scenery_Update(GameObject& o);
void Bonuskiste_Init(GameObject& o);
bool Bonuskiste_Hit(GameObject& o, Drawable& hitter, int32_t damage);
void Basement_Init(GameObject& o);
void Basement_DrawA(Drawable& r);
void Basement_DrawB(Drawable& r);

struct RoehreWork {
    int32_t ownerX;
    int32_t ownerY;
    uint16_t animAccumulator;
    uint16_t countdown;
    uint8_t frameStep;
    uint8_t framesPerHalf;
    uint8_t framesPerCycle;
    uint8_t speedIndex;
    uint8_t tubeNumber;
    uint8_t blinksLeft;
    uint8_t blinkRequest;
    uint8_t spare;
};
static_assert(sizeof(RoehreWork) <= 20);

void Roehre_Init(GameObject& o);
void Roehre_Update(GameObject& o);
// What a Flyer or a Schmetta does to a tube it found: ask for n blinks.
void Roehre_RequestBlinks(GameObject& tube, uint8_t n);
// The tube number of the first tube in LookupListB whose hit boxes touch the
// rectangle relative to the object, or 0xFF when none does.
uint8_t FindTubeNear(const GameObject& object, int16_t w, int16_t h);
// The tube number of the first tube in LookupListB whose position (px) lies
// more than lo and less than hi px right of and below (x, y) px; 0xFF none.
uint8_t FindTubeAround(int32_t x, int32_t y, int32_t lo, int32_t hi);
// Asks the first listed tube with that number for n blinks; false when none has it.
bool BlinkTube(uint8_t tubeNumber, uint8_t n);

// ---- charge-ups ------------------------------------------------------------------------

struct ChargeParams;

struct ChargeUpWork {
    uint8_t age;
    uint8_t outputCounter;
    uint8_t outputType;
    uint8_t outputFlag;
    uint16_t lastAngleOffset;
    uint16_t spawnAccumulator;
    uint16_t particleCount;
    uint8_t kind; // selects the tuning group
    uint8_t spare;
};

struct ChargeOutput {
    ChargeParams* group;
    int outputType;   // 0: none
    uint8_t flag;
    int emitters;     // muzzle emitters: count, variant, length in px
    uint8_t variant;
    int32_t length;
};
// The row of a charge kind (kinds above 10 take row 0).
ChargeOutput Laser_Aufladung_SelectOutput(int kind);

void Laser_Aufladung_Init(GameObject& o);
void Laser_Aufladung_Update(GameObject& o);
void Laser_Aufladungst_Init(GameObject& o);
void Laser_Aufladungst_Update(GameObject& o);
void Laser_Aufladungst_DrawA(Drawable& r);
void Laser_Output_Init(GameObject& o);
void Laser_Output_Update(GameObject& o);
void Laser_Output_DrawA(Drawable& r);
// The charge-up's particles (checked references in its SlotBuffer).
int ChargeParticleCount(const GameObject& chargeUp);
GameObject* ChargeUpParticle(const GameObject& chargeUp, int i);
// Moves the object and every object in its particle list by (dx, dy) px.
void MoveWithAttached(GameObject& o, int32_t dx, int32_t dy);
// Takes the object out of its owner's particle list (the last entry moves in).
void DetachFromOwner(GameObject& o);

struct LaserOutputParticle {
    int16_t x, y;   // 1/256 px relative to the emitter's centre
    int16_t dx, dy;
    int16_t fade;   // frame x 256
};
struct LaserOutputWork {
    uint32_t activeMask;
    uint16_t spawnAccumulator;
    uint16_t particleCount;
    uint8_t frameBase;
    uint8_t spare[3];
};

void InstallCommonObjects(GameModules& modules);
