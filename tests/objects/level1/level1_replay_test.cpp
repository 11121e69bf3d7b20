// Level 1's types together in the headless world: one scripted stretch run
// twice from a fresh state gives the same state hash at every step, with no
// unregistered callback, and the pool is back at its start depth (but for
// the slow planet) once the stretch has scrolled by.
#include "object_world.h"

#include "levelrun/level_state.h"
#include "levelrun/state_hash.h"
#include "objects/callback_ids.h"
#include "objects/object_type_ids.h"

using world::ObjectWorld;

namespace {

class Level1ReplayTest : public ObjectWorld {
protected:
    void Banks()
    {
        BankFor(ObjType::Glada, {{"glada", 30, 40, 32},
                                 {"boga", 30, 44, 44},
                                 {"schuss", 8, 38, 38},
                                 {"walkerbull", 30, 24, 24},
                                 {"walker", 180, 72, 32}});
        BankFor(ObjType::Cannon, {{"egghead", 45, 58, 50}});
        BankFor(ObjType::Flyer, {{"flyer", 120, 72, 72}});
        BankFor(ObjType::Blaster, {{"blaster", 74, 128, 48}, {"blasterbull", 16, 56, 56}});
        BankFor(ObjType::Lump1, {{"lump1", 60, 32, 32}, {"lump2", 60, 40, 40}, {"lump3", 60, 32, 32}});
        BankFor(ObjType::Abprallkiste, {{"abprallkist", 12, 40, 40}, {"bonuskiste", 8, 40, 40}});
        BankFor(ObjType::Rotatecannon, {{"rotatcannon", 31, 64, 64}});
        BankFor(ObjType::RotatecannonKugel, {{"rotate_ball", 8, 42, 42}, {"knubbelshot", 3, 28, 28}});
        BankFor(ObjType::Planet, {{"planet", 127, 24, 16}});
        BankFor(ObjType::Fensterboss, {{"fensterboss", 25, 50, 50}, {"fensterbox", 12, 40, 30}});
        BankFor(ObjType::Balken, {{"balken", 7, 242, 120}});
    }
    // The stretch: every type once or more, the ship weaving among them, the
    // view scrolling 1 px per step; the hash after every step.
    std::vector<uint64_t> Run(int steps)
    {
        Banks();
        DrawMap(0, 440, {std::string(600, '#')});
        Spawn(ObjType::Glada, 420, 80, 1, 3);
        Spawn(ObjType::Glada, 470, 140, 0, 0, 2);
        Spawn(ObjType::Boga, 400, 200);
        Spawn(ObjType::Boga, 460, 200);
        Spawn(ObjType::Cannon, 300, 390, 1);
        Spawn(ObjType::Cannon, 360, 390, 1);
        Spawn(ObjType::Flyer, 520, 60, 0, 3);
        Spawn(ObjType::Walker, 340, 404, 0);
        Spawn(ObjType::Blaster, 560, 380);
        Spawn(ObjType::Lump2, 500, 260, 3);
        Spawn(ObjType::Abprallkiste, 620, 250, 1);
        Spawn(ObjType::Rotatecannon, 380, 150);
        Spawn(ObjType::Planet, 700, 0, 2);
        Spawn(ObjType::Fensterbox, 500, 100, 0, 1, 1);
        Spawn(ObjType::Balken, 600, 240, 0, 3, 1);
        std::vector<uint64_t> hashes;
        ResetUnregisteredCallbackCount();
        for (int i = 0; i < steps; ++i) {
            PlaceShip(100 + (i % 80), 200 + ((i * 7) % 120));
            ActiveLevel.scrollX = i;
            ActiveLevel.scrollXFine = i << 9;
            ActiveLevel.scrollDelta = 512;
            Step();
            hashes.push_back(EngineStateHash());
        }
        EXPECT_EQ(UnregisteredCallbackCount(), 0u);
        return hashes;
    }
};

TEST_F(Level1ReplayTest, AStretchReplaysWithIdenticalHashesAndLeavesOnlyTheSlowPlanet)
{
    ASSERT_EQ(Objects.count, 0u);
    const std::vector<uint64_t> first = Run(1400);
    // Everything died or left but the planet, which drifts 8/512 px a step
    // against the view and leaves far later.
    ASSERT_EQ(Objects.count, 1u);
    EXPECT_EQ(Objects.head->type, ObjType::Planet);
    TearDown();
    SetUp();
    const std::vector<uint64_t> second = Run(1400);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(first[i], second[i]) << "step " << i;
    }
}

} // namespace
