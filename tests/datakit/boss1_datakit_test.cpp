// Boss 1 on the data kit's own banks: the whole fight, from the approach
// through every attack, the pincers' explosion and the homing lasers to the
// death, with every part drawn each frame; every frame it shows lies in its
// bank and every animation it looks up is there (a missing one would stop
// the game with fatal error 18 or 19).
#include <gtest/gtest.h>

#if ZARN_HAS_OBJECTS

#include <string>
#include <vector>

#include "bank_art.h"
#include "banks/sprite_bank.h"
#include "bosses/boss1.h"
#include "bosses/boss1_tweak.h"
#include "fatal.h"
#include "inventory.h"
#include "kit/kit_output.h"
#include "level_plan.h"
#include "level/level.h"
#include "levelrun/level_state.h"
#include "modules/game_modules.h"
#include "objects/objects.h"
#include "objects/object_type_ids.h"
#include "objects/player_records.h"
#include "objects/work_area.h"
#include "registry.h"
#include "spb_writer.h"
#include "startup/game_state.h"

namespace {

struct Blit {
    int frame;
    int32_t x, y;
};
std::vector<Blit>* Blits = nullptr;

void RecordBlit(int frame, int32_t x, int32_t y, uint32_t, uint32_t) { Blits->push_back({frame, x, y}); }
void RecordScaled(int frame, int32_t x, int32_t y, int32_t, uint32_t, uint32_t) { Blits->push_back({frame, x, y}); }
void NoQuad(QVD_ShortRect, const int32_t*, uint32_t, uint32_t) { }
int32_t NoZ() { return 0; }
void NoSetZ(int32_t) { }
void NoSfx(int, int32_t, int32_t) { }
int NoSlot() { return -1; }
int NoSfxOnSlot(int, int, int32_t, int32_t) { return -1; }
void NoMusic(int, int32_t, int32_t, int32_t) { }
bool CountHit() { return false; }

class Boss1OnTheDataKit : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousFatal_ = SetFatalHandler(FatalThrowHandler);
        SetGameObjectsInstaller(InstallGameObjects);
        ResetGameState();
        PrepareObjectTypes();
        Blits = &blits_;
        Output = ObjectOutput{RecordBlit, RecordScaled, NoQuad, NoZ, NoSetZ, NoSfx, NoSlot, NoSfxOnSlot, NoMusic};
        Modules.hitPlayer.fn = CountHit;
        // The permanent banks, the ship's, and the level's banks of the boss fight.
        int slot = 0;
        for (int id : {0, 1, 2}) {
            Load(slot++, id);
        }
        Load(3, 3);
        slot = 11;
        for (int id : {64, 69, 70, 71, 72, 169}) {
            Load(slot++, id);
        }
        const Animation* ship = FindAnimation(SpriteBanks[3], "player");
        ASSERT_NE(ship, nullptr);
        Ship.bankSlot = 3;
        Ship.firstFrame = ship->firstFrame;
        Ship.width = ship->width;
        Ship.height = ship->height;
        Ship.x = 60 << 9;
        Ship.y = 224 << 9;
    }
    void TearDown() override
    {
        ResetObjectOutput();
        Blits = nullptr;
        FreeAllBankResources();
        ResetBankSlots();
        SetGameObjectsInstaller(nullptr);
        SetFatalHandler(previousFatal_);
    }
    static void Load(int slot, int id)
    {
        const datakit::BankSpec& spec = datakit::BuiltInInventory()[id];
        const std::vector<uint8_t> bytes = zarn_writers::EncodeSpb(datakit::BuildBank(spec));
        LoadGraphicsBankFromMemory(slot, id, 1, bytes.data(), bytes.size());
    }

    std::vector<Blit> blits_;
    FatalHandler previousFatal_ = nullptr;
};

TEST_F(Boss1OnTheDataKit, TheWholeFightFindsEveryFrame)
{
    for (auto& table : Boss1TaktikZangen.shoot_table) {
        for (int i = 0; i < kBoss1ShotTableLength; i += 3) {
            table[i] = static_cast<uint8_t>(1 + i % 5);
        }
    }
    SpawnRecord r;
    r.type = ObjType::Boss1;
    GameObject* core = SpawnObject(Objects.tail, 146, 0, r);
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->width, 494);
    EXPECT_EQ(core->height, 240);
    GameObject* ball = Resolve(core->parts[kBoss1Ball]);
    ASSERT_NE(ball, nullptr);
    std::vector<int> states;
    int drawnParts = 0;
    for (int frame = 1; frame <= 9000; ++frame) {
        if (frame == 2600) {
            ball->SetEnergy(1800); // on to the pincers' explosion and the homing lasers
        }
        if (frame == 6500) {
            ball->SetEnergy(0);
        }
        UpdateObjects(Objects);
        const uint8_t state = WorkA<Boss1Work>(*core).state;
        if (states.empty() || states.back() != state) {
            states.push_back(state);
        }
        for (GameObject* o = Objects.head; o; o = o->next) {
            if (o->type < ObjType::Boss1 || o->type > ObjType::Boss1_Hominglaser) {
                continue;
            }
            const int frames = SpriteBanks[o->bankSlot].frameCount;
            ASSERT_LT(o->firstFrame + o->frameOffset, frames) << "type " << int(o->type) << " frame " << frame;
            // The parts with pictures of their own (the pincer halves, the extensions).
            if (o->drawA == Boss1_Pincer_DrawA || o->drawA == Boss1_Ext_DrawA) {
                blits_.clear();
                o->drawA(*o);
                for (const Blit& b : blits_) {
                    ASSERT_LT(b.frame, frames) << "type " << int(o->type) << " frame " << frame;
                    // The core pass draws the same frames' pieces (one to four each).
                    const int pieces = SpriteBanks[o->bankSlot].pieces[b.frame].count;
                    ASSERT_GE(pieces, 1) << "type " << int(o->type) << " frame " << b.frame;
                    ASSERT_LE(pieces, 4) << "type " << int(o->type) << " frame " << b.frame;
                }
                drawnParts += blits_.empty() ? 0 : 1;
            }
        }
    }
    EXPECT_EQ(states, (std::vector<int>{2, 3, 7, 3, 4, 8, 5, 6, 9}));
    EXPECT_GT(drawnParts, 0);
    EXPECT_EQ(StageEndState, 1);
}

// The level-1 list places the boss once, its right edge at the level's end
// and its top at the screen's top (its muzzles lie at fixed heights).
TEST_F(Boss1OnTheDataKit, TheLevelListEndsTheFirstLevelWithIt)
{
    const datakit::LevelPlan& plan = datakit::PlanOfLevel(0);
    std::vector<std::pair<int32_t, int32_t>> at;
    for (const auto& section : datakit::BuildEnemyList(plan).sections) {
        for (const auto& block : section.blocks) {
            if (block.type == "Boss1") {
                for (const auto& p : block.placements) {
                    at.push_back({p.x, p.y});
                }
            }
        }
    }
    EXPECT_EQ(at, (std::vector<std::pair<int32_t, int32_t>>{{plan.length - 494, 0}}));
}

} // namespace

#endif // ZARN_HAS_OBJECTS
