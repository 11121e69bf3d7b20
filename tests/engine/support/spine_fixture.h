// Common set-up of the spine tests: a throwing fatal handler, a fresh type
// table, an empty pool, the permanent banks and fixture banks for the types
// a test creates.
#pragma once

#include "expect_fatal.h"
#include <gtest/gtest.h>

#include "fatal.h"
#include "sound/music.h"
#include "sound/sfx.h"
#include "tweak/engine_tweak_groups.h"
#include "tweak/tweak_format.h"
#include "tweak/tweak_registry.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_tweak.h"
#include "levelrun/player_tweak.h"
#include "startup/save_data_overwrite_tweak.h"
#include "input/input_recording.h"
#include "save/options.h"
#include "score/highscores.h"
#include "levelrun/call_trace.h"
#include "levelrun/level_state.h"
#include "lists/object_lists.h"
#include "objects/objects.h"
#include "debug/debug_menu.h"
#include "modules/game_modules.h"
#include "objects/player_records.h"
#include "startup/game_state.h"
#include "bank_files.h"
#include "library_fixture.h"

class SpineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousFatal_ = SetFatalHandler(FatalThrowHandler);
        // The engine draws and presents through the library: a headless
        // one, on a clock that never sleeps for real.
        testing_support::UseHeadlessLibrary(&libraryClock_);
        qvd::core::EnableFrameCapture(true);
        QVD_Init();
        ASSERT_NE(QVD_SetVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10), nullptr);
        ResetGameState();
        // The banks start-up loads.
        spine_banks::LoadPermanentBanks();
        nextSlot_ = 11;
    }
    void TearDown() override
    {
        SetCallTraceSink(nullptr);
        FreeAllBankResources();
        ResetBankSlots();
        InputRecordMode = InputModeOff;
        testing_support::QuitHeadlessLibrary();
        qvd::core::EnableFrameCapture(false);
        SetFatalHandler(previousFatal_);
    }

    // Makes the type's bank (at the current level index) available; a bank
    // of the level's own lists is left to the level run when it loads them.
    void LoadBankFor(int type)
    {
        const int32_t id = ObjectBankForLevel(type, LevelIndex);
        if (levelLoadsBanks_ && spine_banks::LevelLoadsBank(LevelIndex, id)) {
            return;
        }
        if (SlotOfBank(id) < 0) {
            spine_banks::LoadFixtureBank(nextSlot_++, id, 0);
        }
    }

    GameObject* Spawn(int type, int32_t x = 100, int32_t y = 100, uint8_t flags = 0)
    {
        LoadBankFor(type);
        SpawnRecord r;
        r.type = static_cast<uint8_t>(type);
        r.flags = flags;
        return SpawnObject(Objects.tail, x, y, r);
    }

    static std::vector<int> ListSlots()
    {
        std::vector<int> v;
        for (GameObject* o = Objects.head; o; o = o->next) {
            v.push_back(SlotOf(*o));
        }
        return v;
    }

    bool levelLoadsBanks_ = false; // set by the level-run fixtures

private:
    testing_support::FakeClock libraryClock_;
    FatalHandler previousFatal_ = nullptr;
    int nextSlot_ = 11;
};

