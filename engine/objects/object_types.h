// The object type table: every object type's name, graphics bank, first
// animation, kind and four handlers.
//
// The data rows are constant. The handlers are filled by registration calls
// of the modules that implement the types, so that a module adds its types'
// behaviour without touching the table. A type nobody registered creates
// objects that do nothing (no init, no update, hits ignored, soak refused).
#pragma once

#include <cstdint>

#include "objects/game_object.h"

constexpr int kObjectTypeCount = 206;
constexpr int kMaxObjectType = 205;

// Kinds: the engine's only knowledge of a type beyond its handlers.
enum ObjectKind : uint8_t {
    KindNone = 0,
    KindScoreStar = 1,
    KindEffect = 2,
    KindEnemy = 3,
    KindBonusCrate = 4,
    KindSolidEnemy = 5,
    KindBossPart = 6,
    KindBossCore = 7,
    KindBoss5Part = 8,
    KindPowerupper = 9,
    KindBullet = 10,
    KindScaledBullet = 11,
};

inline bool IsHittableKind(uint8_t kind) { return kind >= 3 && kind <= 9; }
inline bool IsBulletKind(uint8_t kind) { return kind == 10 || kind == 11; }

struct ObjectType {
    const char* name;
    int32_t bank;          // graphics bank id; row 0 has -1
    const char* animation; // animation in that bank: first frame, size, collision box
    uint8_t kind;
    InitFn init;
    UpdateFn update;
    HitFn hit;
    SoakFn soak;
};

extern ObjectType ObjectTypeTable[kObjectTypeCount];

// Writes the 206 data rows with empty handlers, then the engine's shared
// defaults (DefaultHit, IgnoreHit, DefaultSoak, DoNothing) where the table
// names them. Called once at start-up, before anything registers.
void FillObjectTypeTable();

// Sets a type's handlers. A nullptr leaves that handler as it is.
// Types above 205 are fatal error 9.
void RegisterTypeHandlers(int type, InitFn init, UpdateFn update, HitFn hit, SoakFn soak);

// Completes the table after every load of the tweak files: an empty hit
// becomes IgnoreHit, an empty soak DoNothing. Also scales the worm path
// lists from pixels to 1/512 px (through the hook below).
void PrepareObjectTypes();

// The worm path lists belong to the tuning module; it installs the scaling
// step here so that the object system does not depend on it.
using PrepareHook = void (*)();
void SetPrepareObjectTypesHook(PrepareHook hook);

// First row whose name matches exactly (case-sensitive); 0 when none.
int ObjectTypeByName(const char* name);

// Types drawn through the blended draw list.
bool IsBlendedType(int type);

// Level variant of a type's bank by level index (0..5).
int32_t ObjectBankForLevel(int type, int levelIndex);

// The handler codes of a row as the table lists them ("ooH-": init,
// update, hit, soak), for checks of registrations.
const char* ObjectTypeHandlerCodes(int type);
