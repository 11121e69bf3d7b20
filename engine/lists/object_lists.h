// Registries of objects beside the update list: obstacles that stop enemy
// bullets, two lookup lists in which types register objects for others to
// find, and handlers that run before all object updates of a step. Every
// object records its own position, so removal is constant time.
#pragma once

#include <cstdint>

#include "objects/game_object.h"

constexpr int kObjectListCapacity = 512;

struct ObstacleListState {
    GameObject* entries[kObjectListCapacity];
    uint32_t count;
};

struct LookupListState {
    GameObject* entries[kObjectListCapacity]; // none at and beyond the count
    uint32_t count;
};

using PreUpdateFn = void (*)(GameObject&);

struct PreUpdateEntry {
    GameObject* object;
    PreUpdateFn handler;
};

struct PreUpdateListState {
    PreUpdateEntry entries[kObjectListCapacity];
    uint16_t count;
};

extern ObstacleListState ObstacleList;
extern LookupListState LookupListA;
extern LookupListState LookupListB;
extern PreUpdateListState PreUpdateList;

// Empties all four (part of ResetObjects).
void ResetObjectLists();

// Fatal error 21 when 512 are listed or the object already is.
void AddToObstacleList(GameObject& object);
// Fatal error 21 when the list is empty or the object is not listed.
void RemoveFromObstacleList(GameObject& object);
// Whether a 3 x 3 px square at the object's centre touches the hit boxes of
// a listed object, in list order; the Except form ignores listed objects
// whose type lies in first..last.
bool HitsObstacle(GameObject& object);
bool HitsObstacleExcept(GameObject& object, int firstType, int lastType);

// Lookup lists. Add throws when full or already listed; Drop ignores an
// unlisted object; RemoveFromLookupListA throws for an unlisted one;
// RemoveFromLookupListB ignores an unlisted one but throws for nullptr.
// All throw on an inconsistent list.
void AddToLookupListA(GameObject& object);
void DropFromLookupListA(GameObject& object);
void RemoveFromLookupListA(GameObject& object);
void AddToLookupListB(GameObject& object);
void RemoveFromLookupListB(GameObject* object);

// Replaces the handler of a listed object, else appends. A 513th entry is
// fatal error 21.
void SetPreUpdateHandler(GameObject& object, PreUpdateFn handler);
// Removes the object's entry if it has one (the last entry moves in).
void RemovePreUpdateHandler(GameObject& object);
// Runs the entries from position 0 while below the current count. A
// handler that takes its own entry out makes the entry moved into its
// position run next.
void RunPreUpdateList();
