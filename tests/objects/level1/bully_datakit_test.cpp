// The Bully, its back shot and the Stosskanister on the data kit's own banks
// (level 1 and level 6): each type spawns, finds its animation and stays
// inside its frames through a stretch of play; the stretch replays with the
// same state hash at every step and stores no unregistered callback.
#include "object_world.h"

#include "bank_art.h"
#include "inventory.h"
#include "level_plan.h"
#include "level1/level1.h"
#include "levelrun/level_state.h"
#include "levelrun/state_hash.h"
#include "objects/callback_ids.h"
#include "objects/object_type_ids.h"
#include "objects/player_records.h"
#include "objects/work_area.h"
#include "spb_writer.h"

#include <set>

using world::ObjectWorld;

namespace {

class BullyOnTheDataKit : public ObjectWorld {
protected:
    // The data kit's bank of the type in the current level, in its own slot.
    void KitBankFor(int type)
    {
        const int32_t id = ObjectBankForLevel(type, LevelIndex);
        if (SlotOfBank(id) >= 0) {
            return;
        }
        const zarn_writers::SpbBank bank = datakit::BuildBank(datakit::BuiltInInventory().at(static_cast<size_t>(id)));
        const std::vector<uint8_t> bytes = zarn_writers::EncodeSpb(bank);
        LoadGraphicsBankFromMemory(nextSlot_++, id, 1, bytes.data(), bytes.size());
    }
    void KitBanks()
    {
        for (int type : {int(ObjType::Bully), int(ObjType::BullyBackshot), int(ObjType::BullyBackshotSlave),
                         int(ObjType::Stosskanister), int(ObjType::Stosskanister_L6)}) {
            KitBankFor(type);
        }
    }
    // The frames of the animation the object shows, in its bank.
    static int AnimationFrames(const GameObject& o)
    {
        const SpriteBank& bank = SpriteBanks[o.bankSlot];
        int next = bank.frameCount;
        for (int i = 0; i < bank.animationCount; ++i) {
            const int f = bank.animations[i].firstFrame;
            if (f > o.firstFrame && f < next) {
                next = f;
            }
        }
        return next - o.firstFrame;
    }

    // A Bully with a canister below it and the ship weaving behind it: it
    // leans both ways, lands, fires back shots that dissolve.
    std::vector<uint64_t> Run(int steps, int& framesSeen, int& shotsSeen)
    {
        KitBanks();
        GameObject* bully = Spawn(ObjType::Bully, 200, 120, 1);
        Spawn(ObjType::Stosskanister, 190, 330);
        DrawMap(560, 60, std::vector<std::string>(90, "####")); // a wall the shots dissolve on
        uint32_t seenFrames = 0;
        std::set<uint32_t> heads;
        std::vector<uint64_t> hashes;
        ResetUnregisteredCallbackCount();
        for (int i = 0; i < steps; ++i) {
            // Slowly up and down behind it (it follows and fires), then far
            // below (it dives onto the canister), then far above.
            const int wave = i % 80 < 40 ? i % 80 : 80 - i % 80;
            PlaceShip(320 + (i % 50), i < 200 ? 140 + wave : i < 300 ? 400 : 20);
            Step();
            if (bully->type == ObjType::Bully) {
                EXPECT_LT(bully->frameOffset, AnimationFrames(*bully)) << i;
                seenFrames |= 1u << bully->frameOffset;
            }
            for (GameObject* o = Objects.head; o; o = o->next) {
                EXPECT_LT(o->frameOffset, AnimationFrames(*o)) << int(o->type) << " step " << i;
                if (o->type == ObjType::BullyBackshot) {
                    const ObjectRef r = RefOf(*o);
                    heads.insert((uint32_t(r.slot) << 16) | r.generation);
                }
            }
            hashes.push_back(EngineStateHash());
        }
        EXPECT_EQ(UnregisteredCallbackCount(), 0u);
        framesSeen = __builtin_popcount(seenFrames);
        shotsSeen = static_cast<int>(heads.size());
        return hashes;
    }
};

TEST_F(BullyOnTheDataKit, EachTypeSpawnsWithItsFramesInLevelOneAndLevelSix)
{
    struct Case {
        uint8_t levelIndex;
        uint8_t canister;
    };
    for (const Case c : {Case{0, ObjType::Stosskanister}, Case{5, ObjType::Stosskanister_L6}}) {
        LevelIndex = c.levelIndex;
        KitBanks();
        GameObject* b = Spawn(ObjType::Bully, 200, 120);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(AnimationFrames(*b), 15) << "one frame per lean, 7 level";
        EXPECT_GT(b->box.h, 0);
        GameObject* head = Spawn(ObjType::BullyBackshot, 300, 150);
        ASSERT_EQ(head->type, ObjType::BullyBackshot);
        EXPECT_GE(AnimationFrames(*head), 1);
        EXPECT_GT(head->box.w, 0);
        EXPECT_GT(head->box.h, 0);
        int links = 0;
        for (const ObjectRef& r : head->parts) {
            links += Resolve(r) ? 1 : 0;
        }
        EXPECT_EQ(links, 4);
        GameObject* k = Spawn(c.canister, 400, 200);
        ASSERT_NE(k, nullptr);
        // Both solid rectangles of the step map have room inside the frame.
        EXPECT_GT(k->width, 40);
        EXPECT_GT(k->height, 40);
        EXPECT_GT(k->box.w, 0);
        EXPECT_GT(k->box.h, 0);
        Step(3);
        for (GameObject* o = Objects.head; o; o = o->next) {
            RemoveObject(*o);
        }
    }
}

TEST_F(BullyOnTheDataKit, AStretchLeansFiresAndReplaysIdentically)
{
    int frames = 0, shots = 0;
    const std::vector<uint64_t> first = Run(400, frames, shots);
    EXPECT_EQ(frames, 15); // it leaned through all its frames
    EXPECT_EQ(shots, 4);   // and fired four back shots
    TearDown();
    SetUp();
    int frames2 = 0, shots2 = 0;
    const std::vector<uint64_t> second = Run(400, frames2, shots2);
    EXPECT_EQ(frames2, frames);
    EXPECT_EQ(shots2, shots);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(first[i], second[i]) << "step " << i;
    }
}

TEST_F(BullyOnTheDataKit, TheEnemyListsPlaceBothTypesWithParametersThatExerciseThem)
{
    struct Placed {
        const char* type;
        int level; // index
    };
    for (const Placed p :
         {Placed{"Bully", 0}, Placed{"Stosskanister", 0}, Placed{"Bully", 5}, Placed{"Stosskanister_L6", 5}}) {
        const zarn_writers::EnemyListSpec list = datakit::BuildEnemyList(datakit::PlanOfLevel(p.level));
        std::vector<zarn_writers::PlacementSpec> placed;
        for (const auto& section : list.sections) {
            for (const auto& block : section.blocks) {
                if (block.type == p.type) {
                    placed.insert(placed.end(), block.placements.begin(), block.placements.end());
                }
            }
        }
        ASSERT_EQ(placed.size(), 2u) << p.type << " in level " << p.level + 1;
        if (std::string(p.type) == "Bully") {
            // Its two energy rows.
            EXPECT_EQ(placed[0].params, std::vector<uint8_t>{0});
            EXPECT_EQ(placed[1].params, std::vector<uint8_t>{1});
        } else {
            // Below the rows where the ship enters and waits.
            EXPECT_EQ(placed[0].y, 300);
            EXPECT_EQ(placed[1].y, 360);
        }
    }
}

} // namespace
