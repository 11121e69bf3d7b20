/*
 * Keeps four fixed-size registries of pointers to objects, which are emptied together. The
 * obstacle and lookup lists store an entry's position in the object itself, so it is found without
 * a search, while the pre-update list is searched from the start. Removal moves the last entry
 * into the gap, so the order of hit tests and handler calls can change when an object leaves.
 */
#include "lists/object_lists.h"

#include "collision/collision.h"
#include "fatal.h"
#include "lists/list_error.h"

ObstacleListState ObstacleList;
LookupListState LookupListA;
LookupListState LookupListB;
PreUpdateListState PreUpdateList;

// Only the lists are cleared, not the positions kept in the objects: AddToObstacleList refuses an
// object whose obstacleIndex is not back at kNotListed.
void ResetObjectLists()
{
    ObstacleList = {};
    LookupListA = {};
    LookupListB = {};
    PreUpdateList = {};
}

void AddToObstacleList(GameObject& object)
{
    if (ObstacleList.count >= kObjectListCapacity || object.obstacleIndex != kNotListed) {
        Fatal(21, 0);
    }
    object.obstacleIndex = static_cast<uint16_t>(ObstacleList.count);
    ObstacleList.entries[ObstacleList.count++] = &object;
}

void RemoveFromObstacleList(GameObject& object)
{
    const uint32_t i = object.obstacleIndex;
    if (ObstacleList.count == 0 || i >= ObstacleList.count || ObstacleList.entries[i] != &object) {
        Fatal(21, 0);
    }
    GameObject* last = ObstacleList.entries[ObstacleList.count - 1];
    ObstacleList.entries[i] = last;
    // When the object is itself the last entry, this writes its own index, so kNotListed has to be
    // stored afterwards.
    last->obstacleIndex = static_cast<uint16_t>(i);
    ObstacleList.entries[--ObstacleList.count] = nullptr;
    object.obstacleIndex = kNotListed;
}

namespace {

bool HitsObstacleImpl(GameObject& object, bool except, int firstType, int lastType)
{
    // Half the width in 1/512 px is width * 256. With x = 5120 and a width of 16 the centre is
    // pixel 18, and the square starts one pixel before it, at 17.
    const int32_t cx = ((object.x + object.width * 256) >> 9) - 1;
    const int32_t cy = ((object.y + object.height * 256) >> 9) - 1;
    for (uint32_t i = 0; i < ObstacleList.count; ++i) {
        GameObject* o = ObstacleList.entries[i];
        if (except && o->type >= firstType && o->type <= lastType) {
            continue;
        }
        if (ObjectHitsRect(*o, Rect16{static_cast<int16_t>(cx), static_cast<int16_t>(cy), 3, 3})) {
            return true;
        }
    }
    return false;
}

// The stored index is a byte while the list holds 512, so an entry sits at index or at index +
// 256: position 300 is kept as 44, and both 44 and 300 are probed. A stale index does no harm,
// since the pointer found there decides.
void AddToLookup(LookupListState& list, GameObject& object, uint8_t& index)
{
    if (list.entries[index] == &object || list.entries[index + 256] == &object) {
        ThrowListError();
    }
    if (list.count >= kObjectListCapacity) {
        ThrowListError();
    }
    index = static_cast<uint8_t>(list.count);
    list.entries[list.count++] = &object;
}

// Returns true when found and removed.
bool RemoveFromLookup(LookupListState& list, GameObject& object, uint8_t& index)
{
    const uint32_t probes[2] = {index, uint32_t(index) + 256};
    for (uint32_t p : probes) {
        GameObject* e = list.entries[p];
        // A probe past the count is normal, as for position 300 in a list of 100, but that slot
        // must then be empty.
        if (p >= list.count && e != nullptr) {
            ThrowListError();
        }
        if (e == &object) {
            GameObject* last = list.entries[list.count - 1];
            list.entries[p] = last;
            list.entries[list.count - 1] = nullptr;
            // Objects have a separate index field for each lookup list; the moved entry's new
            // position must go into the one for this list.
            if (last) {
                (&list == &LookupListA ? last->lookupIndexA : last->lookupIndexB) = static_cast<uint8_t>(p);
            }
            --list.count;
            return true;
        }
    }
    return false;
}

} // namespace

bool HitsObstacle(GameObject& object) { return HitsObstacleImpl(object, false, 0, -1); }

bool HitsObstacleExcept(GameObject& object, int firstType, int lastType)
{
    return HitsObstacleImpl(object, true, firstType, lastType);
}

void AddToLookupListA(GameObject& object) { AddToLookup(LookupListA, object, object.lookupIndexA); }
void AddToLookupListB(GameObject& object) { AddToLookup(LookupListB, object, object.lookupIndexB); }

void DropFromLookupListA(GameObject& object) { RemoveFromLookup(LookupListA, object, object.lookupIndexA); }

void RemoveFromLookupListA(GameObject& object)
{
    if (LookupListA.count == 0 || !RemoveFromLookup(LookupListA, object, object.lookupIndexA)) {
        ThrowListError();
    }
}

void RemoveFromLookupListB(GameObject* object)
{
    if (!object) {
        ThrowListError();
    }
    RemoveFromLookup(LookupListB, *object, object->lookupIndexB);
}

namespace {
int FindPreUpdate(const GameObject& object)
{
    for (int i = 0; i < PreUpdateList.count; ++i) {
        if (PreUpdateList.entries[i].object == &object) {
            return i;
        }
    }
    return -1;
}
} // namespace

void SetPreUpdateHandler(GameObject& object, PreUpdateFn handler)
{
    const int i = FindPreUpdate(object);
    if (i >= 0) {
        PreUpdateList.entries[i].handler = handler;
        return;
    }
    if (PreUpdateList.count >= kObjectListCapacity) {
        Fatal(21, 0);
    }
    PreUpdateList.entries[PreUpdateList.count++] = {&object, handler};
}

void RemovePreUpdateHandler(GameObject& object)
{
    const int i = FindPreUpdate(object);
    if (i < 0) {
        return;
    }
    const uint16_t last = static_cast<uint16_t>(PreUpdateList.count - 1);
    PreUpdateList.entries[i] = PreUpdateList.entries[last];
    PreUpdateList.entries[last] = {};
    PreUpdateList.count = last;
}

void RunPreUpdateList()
{
    for (int i = 0; i < PreUpdateList.count;) {
        // A copy, because the handler may change or remove this entry while it runs.
        const PreUpdateEntry e = PreUpdateList.entries[i];
        if (e.object->type == 0) {
            Fatal(21, 0);
        }
        e.handler(*e.object);
        // Advance only if the same object still stands here. If the handler at position 2 of 5
        // removed itself, the entry from position 4 now sits at 2 and runs next.
        if (i < PreUpdateList.count && PreUpdateList.entries[i].object == e.object) {
            ++i;
        }
    }
}
