// The routines many object types share: firing bullets at the ship, hurting
// the ship on contact, finding neighbours, hitting what touches, walking on
// the ground, afterimage trails, beams, the soak pull, releasing power-ups
// and the death sequences. They use the work-area fields that
// kit/work_fields.h lists; a type that calls one leaves those bytes to it.
#pragma once

#include <cstdint>
#include <type_traits>

#include "collision/collision.h"
#include "objects/objects.h"
#include "vantrel_qvd.h"

// ---- shooting and contact ------------------------------------------------------

// A bullet of the type centred on (shooter x + dx, shooter y + dy) px, flying
// along angle (0..511); its work byte C0 gets the shooter's type. Returns the
// bullet, or nullptr when the pool is full.
GameObject* SpawnBullet(GameObject& shooter, int32_t dx, int32_t dy, int type, int32_t angle);
GameObject* SpawnAimedBullet(GameObject& shooter, int32_t dx, int32_t dy, int type);
// Direction from (x + dx, y + dy) px to the ship's centre.
int32_t AngleToPlayer(const GameObject& object, int32_t dx, int32_t dy);
bool HitPlayerOnContact(GameObject& object);
bool HitPlayerOnContactScaled(GameObject& object, uint32_t zoom);
// Whether the object or one of the n objects behind it in the update list is on screen.
bool IsObjectChainOnScreen(GameObject& object, int n);
// Nearest objects of the same type on the same pixel row, left and right, at
// most maxDistance px away; nullptr when none.
void FindRowNeighbours(GameObject& object, GameObject*& left, GameObject*& right, int32_t maxDistance);
// Every other hittable object of kind 3..9 touching it is hit with its own energy.
void HitAllTouching(GameObject& object);
bool TouchesHittableObject(GameObject& object);

// ---- walking ------------------------------------------------------------------------

// One step of ground walking over the level map (p1: 0 left, 1 right);
// true when the walker turned around.
bool WalkOnGround(GameObject& object, int32_t speed, int32_t gravity, int32_t maxFall);

// ---- trails ---------------------------------------------------------------------------

// The trail in the object's SlotBuffer: 16 positions (whole px), the length
// (0..5), the next index and which afterimage table it uses.
struct Trail {
    int16_t x[16];
    int16_t y[16];
    uint16_t length;
    uint16_t index;
    uint8_t alternative; // 0: the soak look's trail strengths, 1: the full-strength set
    uint8_t spare;       // no implicit padding: the buffer is hashed as bytes
};
static_assert(std::has_unique_object_representations_v<Trail>);
Trail LoadTrail(const GameObject& object);
void StoreTrail(GameObject& object, const Trail& trail);
// The alpha of afterimage k of a trail (the table follows the ship's soak look).
uint8_t TrailAlpha(const Trail& trail, int k);

void ClearTrail(GameObject& object);
void StartTrail(GameObject& object, int length);
void StartTrailAlt(GameObject& object, int length);
void RecordTrail(GameObject& object);
// Draw callbacks: afterimages, then the object.
void DrawTrail(Drawable& record);
void DrawTrailScaled(Drawable& record);
void DrawTrailScaledSparse(Drawable& record);
void DrawObjectScaled(Drawable& record);
// A draw callback that draws nothing.
void DrawNothing(Drawable& record);

// ---- beams -----------------------------------------------------------------------------

// A source rectangle of the current bank as one quad along a beam: segment
// length s, tip distance d (px), beam angle (4096 per turn), half width w.
void DrawBeamQuad(const GameObject& object, int32_t segment, QVD_ShortRect source, int32_t tip, int32_t angle,
                  bool adjust, int32_t halfWidth);
// Crossed boxes along a beam against the ship; each touching box calls HitPlayer.
void BeamHitsPlayer(int32_t start, int32_t length, GameObject& object, int32_t step, int32_t hx, int32_t hy,
                    int32_t angle, int32_t side);

// ---- effects and soak -----------------------------------------------------------------

void BlastAlongLine(GameObject& object, int32_t distance, int32_t angle, int32_t spread);
// The pull of the soak field on a bullet (1/512 px per step).
void SoakPull(const GameObject& bullet, int32_t factor, int32_t& vx, int32_t& vy);
// Power-up carriers of the kind (12: score stars) on a circle around the object.
void ReleasePowerUps(int kind, GameObject& object, int count, int32_t radius);

// ---- death ------------------------------------------------------------------------------

constexpr uint8_t kDeathBodyList = 0x01;
constexpr uint8_t kDeathClipRect = 0x02;
constexpr uint8_t kDeathStartBlasts = 0x04;
constexpr uint8_t kDeathMidBlasts = 0x08;
constexpr uint8_t kDeathExploSfx = 0x10;
constexpr uint8_t kDeathOrganicSfx = 0x20;
constexpr uint8_t kDeathNoRedFlash = 0x40;

struct DeathSequence {
    uint8_t flags = 0;
    uint16_t rate = 0;
    uint32_t bodyCount = 0;
    ObjectRef bodies[10] = {};
    Rect16 clip{0, 0, 32767, 32767};
};

// Step k (1..total) of a destruction sequence.
void DeathSequenceStep(GameObject& object, int32_t step, int32_t total, const DeathSequence& sequence);
// The death of an ordinary enemy after DefaultHit killed it; true when finished.
bool StandardDeathStep(GameObject& object, int32_t period);

// Registers the callbacks above for the state hash (once, at install time).
void RegisterSharedBehaviourCallbacks();
