// Common set-up of the level and collision tests: a throwing fatal handler,
// every tuning value at its default, a fresh type table and object pool,
// empty stub banks and shot list, an empty active level, and a temporary
// working folder for level files.
#pragma once

#include "expect_fatal.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Exception.h"
#include "fatal.h"
#include "level/level.h"
#include "level_writer.h"
#include "enemy_list_writer.h"
#include "levelrun/level_state.h"
#include "objects/objects.h"
#include "modules/game_modules.h"
#include "objects/player_records.h"
#include "startup/game_state.h"
#include "bank_files.h"
#include "test_support.h"
#include "tweak/engine_tweak_groups.h"
#include "tweak/tweak_format.h"
#include "tweak/tweak_registry.h"

class LevelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousFatal_ = SetFatalHandler(FatalThrowHandler);
        ResetGameState();
        PrepareObjectTypes();
        oldCwd_ = std::filesystem::current_path();
        std::filesystem::create_directories(dir_.path() / "run");
        std::filesystem::current_path(dir_.path() / "run");
        nextSlot_ = 11;
    }
    void TearDown() override
    {
        std::filesystem::current_path(oldCwd_);
        FreeAllBankResources();
        ResetBankSlots();
        SetFatalHandler(previousFatal_);
    }

    // Makes the type's bank available for spawning.
    void LoadBankFor(int type)
    {
        const int32_t id = ObjectBankForLevel(type, LevelIndex);
        if (SlotOfBank(id) < 0) {
            spine_banks::LoadFixtureBank(nextSlot_++, id, 0, 32);
        }
    }

    // Writes "level<n>.lvl" into the working folder.
    void WriteLevel(int number, const zarn_writers::LevelFileSpec& spec)
    {
        ASSERT_TRUE(zarn_writers::WriteLevelFile("level" + std::to_string(number) + ".lvl", spec));
    }
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        testing_support::WriteFile(std::filesystem::current_path() / name, bytes);
    }
    void WriteText(const std::string& name, const std::string& text)
    {
        testing_support::WriteFile(std::filesystem::current_path() / name, text);
    }

    testing_support::TempDir dir_;
    std::filesystem::path oldCwd_;
    FatalHandler previousFatal_ = nullptr;
    int nextSlot_ = 11;
};

// Expects fatal error (code, sub) from the statement.
