// Checked references between objects. A slot of the object pool gets a new
// generation whenever it is freed, so a reference kept across frames (an
// owner, a partner, a child, a part, a pusher) reads as none once the object
// it named is gone, even when the slot holds a new object by then.
#pragma once

#include <cstdint>

struct GameObject;

struct ObjectRef {
    uint16_t slot = 0xFFFF;
    uint16_t generation = 0;

    bool IsNone() const { return slot == 0xFFFF; }
    friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
};

constexpr ObjectRef kNoObject{};

// The reference to a live object.
ObjectRef RefOf(const GameObject& object);
// The object, or nullptr when the reference is none or its object was freed.
GameObject* Resolve(ObjectRef ref);
