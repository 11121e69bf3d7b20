// Level 1 on the generated data set, run headless with the ship invincible
// until the scroll passes the second checkpoint: every power-up carrier,
// score and checkpoint star and crate of level 1's enemy list is created at
// the x the list gives it, when the scroll reaches the step the list's
// trigger names, with its animation found in its bank, and it is alive after
// that step. The program runs once, in a process of its own under CTest.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "banks/sprite_bank.h"
#include "datakit_fixture.h"
#include "tuning_edit.h"
#include "debug/debug_tweak.h"
#include "input/key_source.h"
#include "level/enemy_list.h"
#include "level/level.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_state.h"
#include "levelrun/level_tweak.h"
#include "objects/object_type_ids.h"
#include "objects/objects.h"
#include "program_run.h"
#include "test_support.h"
#include "tweak/engine_tweak_groups.h"
#include "tweak/tweak_registry.h"
#include "tweak/tweak_set.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kEndScroll = 5000; // past the second checkpoint's stars (5500 .. 5580)

bool Watched(int type)
{
    return type == ObjType::Powerupper || type == ObjType::Star || type == ObjType::Bonuskiste ||
           type == ObjType::Abprallkiste;
}

// One object of a watched type as its init saw it.
struct Created {
    int type;
    int32_t x, y;        // px, as created (before its own init moves it)
    int32_t scrollX;     // the scroll of the step that created it
    int32_t prevScrollX; // the scroll of the step before
    bool animationFound; // its bank holds its type's animation at its first frame
    ObjectRef ref;
    bool aliveAfterStep = false;
    bool checked = false;
};

std::vector<Created> CreatedObjects;
std::vector<EnemyPlacement> ListedObjects; // the watched types of the list the level loaded, in list order
InitFn RealInit[256] = {};
int32_t PreviousScroll = 0;
int32_t CurrentScroll = 0;
bool Wrapped = false;

void RecordingInit(GameObject& o)
{
    Created c;
    c.type = o.type;
    c.x = o.x >> 9;
    c.y = o.y >> 9;
    c.scrollX = ActiveLevel.scrollX;
    c.prevScrollX = CurrentScroll;
    const char* name = ObjectTypeTable[o.type].animation;
    const Animation* a = o.bankSlot < kBankSlotCount ? FindAnimation(SpriteBanks[o.bankSlot], name) : nullptr;
    c.animationFound = a && a->firstFrame == o.firstFrame && a->width == o.width && a->height == o.height;
    c.ref = RefOf(o);
    if (RealInit[o.type]) {
        RealInit[o.type](o);
    }
    CreatedObjects.push_back(c);
}

// After every logic step: the first time, the watched types' inits are
// wrapped (the objects were installed at start-up; nothing of theirs is
// placed before the first scroll step); then each new object is checked
// once, after the step that made it.
void Observe()
{
    if (!Wrapped) {
        Wrapped = true;
        for (const EnemyPlacement& p : ActiveLevel.placements) {
            if (Watched(p.type) && p.triggerX - 640 < kEndScroll) {
                ListedObjects.push_back(p);
            }
        }
        for (int t :
             {int(ObjType::Powerupper), int(ObjType::Star), int(ObjType::Bonuskiste), int(ObjType::Abprallkiste)}) {
            RealInit[t] = ObjectTypeTable[t].init;
            ObjectTypeTable[t].init = RecordingInit;
        }
    }
    for (Created& c : CreatedObjects) {
        if (!c.checked) {
            c.checked = true;
            const GameObject* o = Resolve(c.ref);
            c.aliveAfterStep = o && o->type == c.type;
        }
    }
    PreviousScroll = CurrentScroll;
    CurrentScroll = ActiveLevel.scrollX;
}

// Nothing held until the scroll passes kEndScroll, then Escape in turns.
class RunToScroll final : public KeyStateSource {
public:
    const uint8_t* KeyStates() override
    {
        if (++calls_ > 20000) {
            throw std::runtime_error("the program did not end after Escape");
        }
        keys_.ReleaseAll();
        if (LevelIndex == 0 && ActiveLevel.scrollX >= kEndScroll) {
            escaping_ = true;
        }
        if (escaping_ && (calls_ / 8) % 2 == 0) {
            keys_.SetKey(KeyCode::Escape, true);
        }
        return keys_.KeyStates();
    }

private:
    ScriptedKeyStateSource keys_;
    int calls_ = 0;
    bool escaping_ = false;
};

// A few placements of level 1's list with the scroll of the step that
// creates them: the scroll advances 1,408/512 px a step, and an object is
// created in the first step whose scroll is within 640 px of its trigger.
struct Anchor {
    int type;
    int32_t x, y;
    int32_t scrollX;
};
constexpr Anchor kAnchors[] = {
    {ObjType::Powerupper, 700, 128, 63}, // the first carrier
    {ObjType::Star, 700, 240, 63},       // the level's first checkpoint star
    {ObjType::Bonuskiste, 3848, 241, 3209}, {ObjType::Powerupper, 4282, 209, 3643},
    {ObjType::Star, 5500, 240, 4862}, // the checkpoint of section 1
};

TEST(Level1Placements, CarriersStarsAndCratesAppearWhereTheListPlacesThem)
{
    testing_support::TempDir dir;
    datakit_test::CopyTree(dir.path());
    const fs::path program = dir.path() / "bin";
    datakit_test::EditSharedTuning(program, [&] {
        GameTweak.show_title = 0;
        GameTweak.show_ltar = 0;
        LevelTweak.start_level = 0;
        DebugTweak.invincible = 1; // the ship holds still and must not lose a life on the way
    });

    RunToScroll keys;
    const datakit_test::ProgramRun run = datakit_test::RunProgram(program, keys, Observe);
    EXPECT_EQ(run.escaped, "") << run.Tail(3000);
    EXPECT_EQ(run.status, 0) << run.Tail(3000);
    ASSERT_EQ(LevelIndex, 0);

    // What the steps after the end scroll made before the pause took over is not compared.
    std::erase_if(CreatedObjects, [](const Created& c) { return c.x - 640 >= kEndScroll; });
    std::string seen;
    for (const Created& c : CreatedObjects) {
        seen += ObjectTypeTable[c.type].name + std::string(" ") + std::to_string(c.x) + "," + std::to_string(c.y) +
                " @" + std::to_string(c.scrollX) + "\n";
    }
    // Every listed carrier, star and crate up to that scroll was created, in
    // the list's order, exactly at its place, in the step the trigger names.
    ASSERT_EQ(CreatedObjects.size(), ListedObjects.size()) << seen;
    int kinds[256] = {};
    for (size_t i = 0; i < ListedObjects.size(); ++i) {
        const EnemyPlacement& p = ListedObjects[i];
        const Created& c = CreatedObjects[i];
        EXPECT_EQ(c.type, p.type) << i << "\n" << seen;
        EXPECT_EQ(c.x, p.triggerX + p.xOffset) << i;
        EXPECT_EQ(c.y, p.y) << i;
        EXPECT_LT(p.triggerX - c.scrollX, 640) << i;
        EXPECT_GE(p.triggerX - c.prevScrollX, 640) << i;
        EXPECT_TRUE(c.animationFound) << i << " " << ObjectTypeTable[c.type].animation;
        EXPECT_TRUE(c.aliveAfterStep) << i;
        ++kinds[c.type];
    }
    EXPECT_GE(kinds[ObjType::Powerupper], 2);
    EXPECT_GE(kinds[ObjType::Star], 6); // two checkpoints of three stars
    EXPECT_GE(kinds[ObjType::Bonuskiste], 1);
    EXPECT_GE(kinds[ObjType::Abprallkiste], 1);
    // The anchors, as exact numbers.
    for (const Anchor& a : kAnchors) {
        bool found = false;
        for (const Created& c : CreatedObjects) {
            if (c.type == a.type && c.x == a.x && c.y == a.y) {
                found = true;
                EXPECT_EQ(c.scrollX, a.scrollX) << ObjectTypeTable[a.type].name << " at " << a.x;
            }
        }
        EXPECT_TRUE(found) << ObjectTypeTable[a.type].name << " at " << a.x << "," << a.y << "\n" << seen;
    }
}

} // namespace
