// The whole program on the generated data set, once per level with effects:
// straight into level 1 (its star field) or level 2 (its water), a few
// hundred frames, then Escape. The frame shown at that point is checked
// against the effects' own state at the same moment. Each test runs the
// program once, so CTest runs them in processes of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "core/clock.h"
#include "core/test_hooks.h"
#include "datakit_fixture.h"
#include "tuning_edit.h"
#include "program_run.h"
#include "effects/effects.h"
#include "fatal.h"
#include "input/key_source.h"
#include "levelrun/frame_timer.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_state.h"
#include "levelrun/level_tweak.h"
#include "library_fixture.h"
#include "startup/main_flow.h"
#include "test_support.h"
#include "tweak/engine_tweak_groups.h"
#include "tweak/tweak_registry.h"
#include "tweak/tweak_set.h"
#include "vantrel_qvd.h"
#if ZARN_HAS_OBJECTS
#include "modules/game_modules.h"
#include "registry.h"
#endif

namespace {

namespace fs = std::filesystem;

// Quiet for a while, then Escape in turns. At the end of the quiet part it
// keeps the frame last shown and the effects' state of that moment.
class CaptureThenEscape final : public KeyStateSource {
public:
    explicit CaptureThenEscape(int quietCalls) : quiet_(quietCalls) { }
    const uint8_t* KeyStates() override
    {
        if (++calls_ > 20000) {
            throw std::runtime_error("the program did not end after Escape");
        }
        if (calls_ == quiet_) {
            // the frame the game presented last, once the window shows it
            const uint64_t serial = qvd::core::PostedFrameCount();
            qvd::core::WaitForShownFrame(serial, 10000);
            int w = 0, h = 0;
            shownSerial = qvd::core::CopyLastShownFrame(frame, w, h);
            postedSerial = serial;
            frame.resize(640 * 480);
            stars = Stars;
            water = Water;
            level = LevelIndex;
            steps = StepCounter;
        }
        keys_.ReleaseAll();
        if (calls_ > quiet_ && (calls_ / 8) % 2 == 0) {
            keys_.SetKey(KeyCode::Escape, true);
        }
        return keys_.KeyStates();
    }
    std::vector<uint32_t> frame;
    uint64_t postedSerial = 0;
    uint64_t shownSerial = 0;
    StarField stars{};
    WaterState water{};
    int level = -1;
    int steps = 0;

private:
    ScriptedKeyStateSource keys_;
    int quiet_;
    int calls_ = 0;
};

// Runs the program on a copy of the data set, starting at the level (index
// 0..5) without the title and the level cards.
void RunLevel(int levelIndex, CaptureThenEscape& keys)
{
    testing_support::TempDir dir;
    datakit_test::CopyTree(dir.path());
    const fs::path program = dir.path() / "bin";
    datakit_test::EditSharedTuning(program, [&] {
        GameTweak.show_title = 0;
        GameTweak.show_ltar = 0;
        LevelTweak.start_level = static_cast<uint8_t>(levelIndex);
    });

    const datakit_test::ProgramRun run = datakit_test::RunProgram(program, keys);
    EXPECT_EQ(run.escaped, "") << run.Tail(3000);
    EXPECT_EQ(run.status, 0) << run.Tail(3000);
    ASSERT_EQ(keys.level, levelIndex);
    ASSERT_GE(keys.steps, 300);
    ASSERT_EQ(keys.frame.size(), 640u * 480u);
    ASSERT_EQ(keys.shownSerial, keys.postedSerial);
}

uint32_t At(const std::vector<uint32_t>& frame, int x, int y) { return frame[size_t(y) * 640 + x]; }

TEST(EffectsOnTheDataKit, LevelOneShowsItsStarField)
{
    CaptureThenEscape keys(500);
    RunLevel(0, keys);
    ASSERT_EQ(keys.stars.placed, 1);
    // Each star was drawn one step back; the frames of the nearer layers
    // (16 x 16, a disc) are bright at their centre.
    int candidates = 0;
    int bright = 0;
    for (const Star& s : keys.stars.stars) {
        const int32_t x = (s.x - s.speed) >> 8;
        if (s.layer < 5 || s.x > 180000 || x < 0 || x + 16 > 640 || s.y < 0 || s.y + 16 > 480) {
            continue;
        }
        ++candidates;
        const uint32_t p = At(keys.frame, x + 8, s.y + 8);
        bright += ((p >> 16) & 255) >= 150 && ((p >> 8) & 255) >= 150 && (p & 255) >= 220;
    }
    ASSERT_GE(candidates, 20);
    // (some lie behind the level's layers and objects: 26 of 37 show here)
    EXPECT_GE(bright * 2, candidates) << bright << " of " << candidates;
}

TEST(EffectsOnTheDataKit, LevelTwoShowsItsWater)
{
    CaptureThenEscape keys(500);
    RunLevel(1, keys);
    ASSERT_EQ(keys.water.disabled, 0);
    const int32_t line = keys.water.levelPx;
    EXPECT_GE(line, 340);
    EXPECT_LE(line, 400);
    // The first band under the line: a light blue over the dark background,
    // across the screen.
    int blue = 0;
    for (int x = 0; x < 640; x += 8) {
        const uint32_t p = At(keys.frame, x, line + 3);
        const uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        blue += b >= 140 && g >= 100 && r < g && g < b;
    }
    EXPECT_GE(blue, 72) << "of 80 columns";
}

} // namespace
