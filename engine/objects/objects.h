// The object system: pool, spawning, the update list and the per-level
// reset, plus the default handlers the object types share.
#pragma once

#include "objects/game_object.h"
#include "objects/level_object_state.h"
#include "objects/object_types.h"

struct SpriteBank;

// Takes the lowest free slot, marks and counts it; not linked, not
// initialised. nullptr when the pool is full.
GameObject* AllocObject();

// Clears the slot's bit, unlinks the record and decrements the count. The
// record's own links are left as they were; a pass walking the list over
// this record moves on to its successor.
void FreeObjectSlot(ObjectPool& pool, GameObject& record);

// Creates an object linked directly behind `after` (the list tail to
// append; nullptr only while the list is empty) and initialises it.
// nullptr, doing nothing else, when the pool is full.
GameObject* SpawnObject(GameObject* after, int32_t x, int32_t y, const SpawnRecord& rec);
// The same, linked directly in front of `reference`.
GameObject* SpawnObjectBefore(GameObject* reference, int32_t x, int32_t y, const SpawnRecord& rec);
// Appends a "Little exploder" centred on the object.
GameObject* SpawnLittleExploder(GameObject& object, uint8_t p1);

// Fills a fresh record. x, y in whole pixels; stamp = the pass counter when
// created during an update pass, else kNoStamp.
void InitObject(GameObject& object, int32_t x, int32_t y, const SpawnRecord& rec, uint32_t stamp);

// Update callback of objects created during an update pass.
void DelayedFirstUpdate(GameObject& object);

// Destroys the object. Returns false, so handlers can return its result.
bool RemoveObject(GameObject& object);
// Removes the n objects that follow it in the update list, then itself.
void RemoveObjectWithFollowers(GameObject& object, int n);

GameObject* GetPartObject(GameObject& object, int i);
// The object's bank slot, and the sprite bank in it (fatal error 21 for a
// slot of 34 or more).
int GetObjectBankSlot(const GameObject& object);
SpriteBank& GetObjectBank(const GameObject& object);

// The logic step's object pass.
void UpdateObjects(ObjectPool& pool);

void ResetObjectPool(ObjectPool& pool);
// Per-level reset of the pool, the lists and every per-level cell of the
// object system, at every start and restart of a level.
void ResetObjects(ObjectPool& pool);

// Walks of the update list register a cursor. The walk moves on through the
// link the visited object holds once its handler has returned; removing any
// object during the walk (itself, its successor, or one far away) never
// skips an object or ends the walk early.
class ObjectListCursor {
public:
    enum Direction { Forward, Backward };
    ObjectListCursor(GameObject* start, Direction dir);
    ~ObjectListCursor();
    ObjectListCursor(const ObjectListCursor&) = delete;
    ObjectListCursor& operator=(const ObjectListCursor&) = delete;
    // The object to visit now, or nullptr at the end; advances.
    GameObject* Next();
    // Internal: called by FreeObjectSlot.
    static void OnUnlink(GameObject& record);

private:
    GameObject* current_ = nullptr; // visited last; still linked
    GameObject* pending_;           // the next one when current_ is null
    Direction dir_;
    ObjectListCursor* outer_;
};

// Default handlers.
bool DefaultHit(GameObject& object, Drawable& hitter, int32_t damage);
void SoakUpObject(GameObject& object);
bool DefaultSoak(GameObject& object);
bool IgnoreHit(GameObject& object, Drawable& hitter, int32_t damage);
bool DoNothingSoak(GameObject& object);
void DoNothing(GameObject& object);
void DefaultDrawA(Drawable& record);
void DefaultDrawB(Drawable& record);
void DefaultDrawPiecesB(Drawable& record);
