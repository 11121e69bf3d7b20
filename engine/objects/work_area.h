// Typed views of an object's work areas. Each kind of object keeps its own
// fields in the record's three work areas (workA 32 bytes, workB 20, workC 8);
// a module describes them once as a small struct of fixed-width fields and
// reads them through WorkA<T>(object), WorkB<T>, WorkC<T>. The fields keep
// the widths of their meaning (an 8-bit timer wraps at 256) and shared
// routines read the same field through the same struct.
//
// A view's struct is plain data with no padding (so that the state hash,
// which hashes the areas' bytes, sees only meaningful bytes) and holds no
// pointer: references to other objects are ObjectRef (slot and generation),
// callbacks live in the record's own callback fields.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

#include "objects/game_object.h"

template <typename T, std::size_t N>
T& WorkView(uint8_t (&area)[N])
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>, "a work view is plain data");
    static_assert(std::has_unique_object_representations_v<T>, "a work view has no padding");
    static_assert(!std::is_pointer_v<T>, "nothing stores a pointer in a work area");
    static_assert(sizeof(T) <= N, "the view is larger than its work area");
    static_assert(alignof(T) <= kWorkAreaAlign, "the view needs a stricter alignment than the work areas have");
    return *std::launder(reinterpret_cast<T*>(area));
}

template <typename T>
T& WorkA(GameObject& o)
{
    return WorkView<T>(o.workA);
}
template <typename T>
T& WorkB(GameObject& o)
{
    return WorkView<T>(o.workB);
}
template <typename T>
T& WorkC(GameObject& o)
{
    return WorkView<T>(o.workC);
}
template <typename T>
const T& WorkA(const GameObject& o)
{
    return WorkView<T>(const_cast<GameObject&>(o).workA);
}
template <typename T>
const T& WorkB(const GameObject& o)
{
    return WorkView<T>(const_cast<GameObject&>(o).workB);
}
template <typename T>
const T& WorkC(const GameObject& o)
{
    return WorkView<T>(const_cast<GameObject&>(o).workC);
}

// The fields of workA that the engine's shared behaviours read for every
// enemy: p4 of its spawn record, the red hit flash, the death counter, the
// zoom (256 = 1:1).
struct EnemyWorkA {
    uint8_t p4;
    uint8_t own1[5];
    uint8_t flashTimer;
    uint8_t deathCounter;
    uint8_t own2[20];
    uint16_t zoom;
    uint8_t own3[2];
};
static_assert(sizeof(EnemyWorkA) == 32);
