// The state hash sees every byte of every live object's work areas: a one-byte
// change anywhere in work area A, B or C, the part references or the slot
// buffer changes it, and putting the byte back restores it.
#include "object_world.h"

#include <cstring>

#include "levelrun/state_hash.h"
#include "objects/object_type_ids.h"

using world::ObjectWorld;

namespace {

class WorkAreaHashTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        MakeStandIn(ObjType::Glada);
        BankFor(ObjType::Glada, {{"glada", 4, 32, 32}});
        // Three live objects; the middle one is the one that changes, so that
        // the walk over the update list must reach past the head.
        Spawn(ObjType::Glada, 100, 100);
        target_ = Spawn(ObjType::Glada, 200, 100);
        Spawn(ObjType::Glada, 300, 100);
    }
    GameObject* target_ = nullptr;
};

struct Area {
    const char* name;
    uint8_t* (*bytes)(GameObject&);
    size_t size;
};

uint8_t* AreaA(GameObject& o) { return o.workA; }
uint8_t* AreaB(GameObject& o) { return o.workB; }
uint8_t* AreaC(GameObject& o) { return o.workC; }
uint8_t* AreaParts(GameObject& o) { return reinterpret_cast<uint8_t*>(o.parts); }
uint8_t* AreaSlot(GameObject& o) { return SlotBuffer[SlotOf(o)]; }

const Area kAreas[] = {
    {"workA", AreaA, sizeof(GameObject::workA)}, {"workB", AreaB, sizeof(GameObject::workB)},
    {"workC", AreaC, sizeof(GameObject::workC)}, {"parts", AreaParts, sizeof(GameObject::parts)},
    {"slot buffer", AreaSlot, kSlotBufferBytes},
};

TEST_F(WorkAreaHashTest, EveryByteOfEveryAreaChangesTheHash)
{
    const uint64_t base = EngineStateHash();
    int checked = 0;
    for (const Area& a : kAreas) {
        uint8_t* p = a.bytes(*target_);
        for (size_t i = 0; i < a.size; ++i) {
            const uint8_t old = p[i];
            p[i] = static_cast<uint8_t>(old ^ 0x01);
            EXPECT_NE(EngineStateHash(), base) << a.name << " byte " << i;
            p[i] = static_cast<uint8_t>(old ^ 0x80);
            EXPECT_NE(EngineStateHash(), base) << a.name << " byte " << i << " (top bit)";
            p[i] = old;
            ++checked;
        }
        EXPECT_EQ(EngineStateHash(), base) << a.name;
    }
    EXPECT_EQ(checked, 32 + 20 + 8 + 8 * 4 + kSlotBufferBytes);
}

TEST_F(WorkAreaHashTest, TheSameBytesInAnotherObjectsAreaHashDifferently)
{
    // A byte moved from one object's area B to its neighbour's is a different state.
    GameObject* other = target_->next;
    ASSERT_NE(other, nullptr);
    target_->workB[5] = 7;
    const uint64_t here = EngineStateHash();
    target_->workB[5] = 0;
    other->workB[5] = 7;
    EXPECT_NE(EngineStateHash(), here);
}

TEST_F(WorkAreaHashTest, AFreedObjectsAreasNoLongerCount)
{
    // What a removed object leaves in its record is not state: the hash after
    // the removal does not depend on it.
    RemoveObject(*target_);
    const uint64_t base = EngineStateHash();
    target_->workA[3] = 99;
    target_->workB[0] = 99;
    SlotBuffer[SlotOf(*target_)][10] = 99;
    EXPECT_EQ(EngineStateHash(), base);
}

} // namespace
