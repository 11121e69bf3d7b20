// Level 1 on the generated data set, run headless with the ship invincible
// until the scroll passes the second checkpoint: every power-up carrier,
// score and checkpoint star and crate of level 1's enemy list is created at
// the x the list gives it, when the scroll reaches the step the list's
// trigger names, with its animation found in its bank, and it is alive after
// that step. The program runs once, in a process of its own under CTest.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "banks/sprite_bank.h"
#include "datakit_fixture.h"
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

struct Expected {
    int type;
    int32_t x, y;    // where the list places it
    int32_t scrollX; // the scroll of the step that creates it
};

TEST(Level1Placements, CarriersStarsAndCratesAppearWhereTheListPlacesThem)
{
    testing_support::TempDir dir;
    datakit_test::CopyTree(dir.path());
    const fs::path program = dir.path() / "bin";
    RegisterEngineTweakGroups();
    SetTweakWorkFolder(program);
    ASSERT_EQ(LoadTweakFile(TweakFileName(TweakFileShared, 0).c_str(), TweakFileRoot(TweakFileShared)),
              TweakLoadResult::Loaded);
    GameTweak.show_title = 0;
    GameTweak.show_ltar = 0;
    LevelTweak.start_level = 0;
    DebugTweak.invincible = 1; // the ship holds still and must not lose a life on the way
    ASSERT_TRUE(SaveTweakFile(TweakFileName(TweakFileShared, 0).c_str(), TweakFileRoot(TweakFileShared)));
    SetTweakWorkFolder({});

    RunToScroll keys;
    const datakit_test::ProgramRun run = datakit_test::RunProgram(program, keys, Observe);
    EXPECT_EQ(run.escaped, "") << run.Tail(3000);
    EXPECT_EQ(run.status, 0) << run.Tail(3000);
    ASSERT_EQ(LevelIndex, 0);

    // Level 1's list (tools/datakit/level_plan.cpp): two carriers, the three
    // stars after each section start (the first row is the checkpoint at
    // the level's start, the second the checkpoint of section 1), two bonus
    // crates and two bouncing crates; the scroll advances 1,408/512 px a
    // step, and an object is created in the first step whose scroll is
    // within 640 px of its trigger.
    const Expected expected[] = {
        {ObjType::Powerupper, 700, 128, 63},    {ObjType::Star, 700, 240, 63},
        {ObjType::Star, 740, 240, 101},         {ObjType::Star, 780, 240, 143},
        {ObjType::Abprallkiste, 806, 308, 167}, {ObjType::Abprallkiste, 1023, 329, 385},
        {ObjType::Bonuskiste, 3848, 241, 3209}, {ObjType::Bonuskiste, 4065, 148, 3426},
        {ObjType::Powerupper, 4282, 209, 3643}, {ObjType::Star, 5500, 240, 4862},
        {ObjType::Star, 5540, 240, 4903},       {ObjType::Star, 5580, 240, 4941},
    };
    std::string seen;
    for (const Created& c : CreatedObjects) {
        seen += ObjectTypeTable[c.type].name + std::string(" ") + std::to_string(c.x) + "," + std::to_string(c.y) +
                " @" + std::to_string(c.scrollX) + "\n";
    }
    ASSERT_EQ(CreatedObjects.size(), std::size(expected)) << seen;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const Created& c = CreatedObjects[i];
        EXPECT_EQ(c.type, e.type) << i << "\n" << seen;
        EXPECT_EQ(c.x, e.x) << i;
        EXPECT_EQ(c.y, e.y) << i;
        EXPECT_EQ(c.scrollX, e.scrollX) << i;
        // The engine's rule behind the numbers: the first step within 640 px of the trigger.
        EXPECT_LT(e.x - c.scrollX, 640) << i;
        EXPECT_GE(e.x - c.prevScrollX, 640) << i;
        EXPECT_TRUE(c.animationFound) << i << " " << ObjectTypeTable[c.type].animation;
        EXPECT_TRUE(c.aliveAfterStep) << i;
    }
    // The list the game loaded holds exactly these placements of the watched types up to that scroll.
    int listed = 0;
    for (const EnemyPlacement& p : ActiveLevel.placements) {
        if (Watched(p.type) && p.triggerX - 640 < kEndScroll) {
            ++listed;
        }
    }
    EXPECT_EQ(listed, int(std::size(expected)));
}

} // namespace
