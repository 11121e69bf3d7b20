// The generated background banks fit the effects that draw them: each
// level's background pass, drawn from the generated data set through the
// library's headless window and frame capture, writes every pixel of the
// screen (the game does not clear the colour buffer between frames), and
// the effects drawn in front of the layers leave most of the screen alone.
// The frames are saved as PNGs beside the test for a look at them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "banks/sprite_bank.h"
#include "core/test_hooks.h"
#include "datakit_fixture.h"
#include "draw/draw_lists.h"
#include "fatal.h"
#include "level/level.h"
#include "levelrun/level_run.h"
#include "levelrun/level_state.h"
#include "library_fixture.h"
#include "png_snapshot.h"
#include "render/render_passes.h"
#include "save/options.h"
#include "vantrel_qvd.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kMagic = 0xFFFF00FFu; // a colour none of the backgrounds has
constexpr int kW = 640, kH = 480;

void SavePng(const fs::path& file, const std::vector<uint32_t>& frame)
{
    testing_support::SaveRgbPng(file, frame, kW, kH);
}

struct Coverage {
    int unwritten = 0;
    int firstX = -1, firstY = -1;
    size_t colours = 0;
};

Coverage Measure(const std::vector<uint32_t>& frame)
{
    Coverage c;
    std::set<uint32_t> colours;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const uint32_t p = frame[size_t(y) * kW + x];
            if (p == kMagic) {
                if (c.unwritten++ == 0) {
                    c.firstX = x;
                    c.firstY = y;
                }
            } else {
                colours.insert(p);
            }
        }
    }
    c.colours = colours.size();
    return c;
}

class GeneratedBackgrounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousFatal_ = SetFatalHandler(FatalThrowHandler);
        previousDir_ = fs::current_path();
        fs::current_path(datakit_test::SharedTree().program);
        ResetBankSlots();
        testing_support::UseHeadlessLibrary(&clock_);
        qvd::core::EnableFrameCapture(true);
        QVD_Init();
        ASSERT_NE(QVD_SetVideoMode(QVD_VideoMode(kW, kH, QVD_FORMAT_X8R8G8B8, 0), 0x10), nullptr);
        GameOptions.visibility = 0;
        BackgroundLightness = 255;
        FadeLevel = 0;
        PauseFade = 0;
        Darkness = 0;
        DarknessZone = 0;
        ActiveLevel = Level{};
        ClearDrawLists();
    }
    void TearDown() override
    {
        FreeAllBankResources();
        testing_support::QuitHeadlessLibrary();
        qvd::core::EnableFrameCapture(false);
        fs::current_path(previousDir_);
        SetFatalHandler(previousFatal_);
    }

    // The banks a level's passes draw from, as the level run loads them:
    // its layers in slot 5, its background in slot 6, and the extra banks.
    void LoadLevel(int level)
    {
        static const std::vector<int32_t> kExtra[6] = {
            {BankId::bg1b}, {BankId::bg2b}, {BankId::level3_b, BankId::l3_kreuz}, {}, {BankId::bg5b}, {}};
        LoadGraphicsBank(5, 28 + level, 0);
        LoadGraphicsBank(6, 35 + level, 0);
        for (int32_t id : kExtra[level]) {
            LoadBankById(id, 0);
        }
        extra_ = kExtra[level];
        LevelIndex = uint8_t(level);
        if (level == 1 || level == 4) {
            ASSERT_TRUE(LoadFogFile(level == 1 ? "l2nebel" : "l5nebel"));
        }
    }
    void UnloadLevel()
    {
        for (auto it = extra_.rbegin(); it != extra_.rend(); ++it) {
            UnloadBankById(*it);
        }
        ReleaseBankSlot(6);
        ReleaseBankSlot(5);
    }
    static void SetOffsets(int32_t px)
    {
        for (int n = 1; n <= 4; ++n) {
            // the offsets move at different speeds: give each its own value
            BgOffset[n] = (px + 97 * n) * 512 + 311;
        }
    }
    std::vector<uint32_t> Present()
    {
        QVD_NextFrame();
        const uint64_t serial = qvd::core::PostedFrameCount();
        EXPECT_TRUE(qvd::core::WaitForShownFrame(serial, 10000));
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_EQ(qvd::core::CopyLastShownFrame(pixels, w, h), serial);
        EXPECT_EQ(w, kW);
        EXPECT_EQ(h, kH);
        pixels.resize(size_t(kW) * kH);
        return pixels;
    }
    static void Clear() { QVD_ClearBuffers(QVD_CLEAR_COLOR | QVD_CLEAR_DEPTH, kMagic, 0.0f); }

    testing_support::FakeClock clock_;
    FatalHandler previousFatal_ = nullptr;
    fs::path previousDir_;
    std::vector<int32_t> extra_;
};

TEST_F(GeneratedBackgrounds, EveryLevelsBackgroundPassCoversTheWholeScreen)
{
    // Parallax positions from the start of a level to just before each
    // offset folds back (level 1: 1280 px; level 3: 620 and 640 px).
    const int32_t positions[] = {0, 37, 333, 519, 777, 1183};
    for (int level = 0; level < 6; ++level) {
        LoadLevel(level);
        for (int32_t px : positions) {
            SCOPED_TRACE(testing::Message() << "level " << level + 1 << ", offsets from " << px << " px");
            SetOffsets(px);
            Clear();
            DrawBackgroundPass();
            EXPECT_EQ(CurrentBank, nullptr);
            const auto frame = Present();
            const Coverage c = Measure(frame);
            EXPECT_EQ(c.unwritten, 0) << "first at (" << c.firstX << ", " << c.firstY << ")";
            if (level != 5) {
                // a picture, not a flat fill (level 6 stretches one texel);
                // the 4-bit channels of the banks leave a few dozen shades
                EXPECT_GE(c.colours, 8u);
            } else {
                EXPECT_EQ(c.colours, 1u);
            }
            if (px == positions[2]) {
                SavePng(previousDir_ / ("datakit_level" + std::to_string(level + 1) + "_background.png"), frame);
                // and the whole frame as the game shows it (no objects or layer records)
                Clear();
                DrawBackgroundPass();
                DrawForegroundPass();
                DrawOverlays();
                SavePng(previousDir_ / ("datakit_level" + std::to_string(level + 1) + "_passes.png"), Present());
            }
        }
        UnloadLevel();
    }
}

// Level 1 draws its foreground effect in front of the first layer and of
// objects; level 3 draws its girders in front of its background. Both keep
// to a small part of the screen. Level 1's girders come into view at one
// stretch of the second parallax offset: the offsets sweep past it.
TEST_F(GeneratedBackgrounds, ForegroundEffectsLeaveMostOfTheScreenAlone)
{
    struct Case {
        int level;
        int maxPercent;
        int stepPx;
        int untilPx;
    };
    for (const Case& k : {Case{0, 15, 160, 15360}, Case{2, 30, 211, 1280}}) {
        LoadLevel(k.level);
        int mostWritten = 0;
        std::vector<uint32_t> fullest(size_t(kW) * kH, kMagic);
        for (int32_t px = 0; px < k.untilPx; px += k.stepPx) {
            SCOPED_TRACE(testing::Message() << "level " << k.level + 1 << ", offsets from " << px << " px");
            SetOffsets(px);
            FoldBackgroundOffsets(k.level); // as the background pass before it does
            Clear();
            DrawLevelForegroundFx();
            EXPECT_EQ(CurrentBank, nullptr);
            const auto frame = Present();
            const Coverage c = Measure(frame);
            const int written = kW * kH - c.unwritten;
            if (written > mostWritten) {
                mostWritten = written;
                fullest = frame;
            }
            EXPECT_LE(written * 100 / (kW * kH), k.maxPercent);
        }
        // and it is drawn at all: at least 2 % of the screen somewhere
        EXPECT_GE(mostWritten * 100 / (kW * kH), 2) << "level " << k.level + 1;
        SavePng(previousDir_ / ("datakit_level" + std::to_string(k.level + 1) + "_foreground.png"), fullest);
        std::printf("level %d: the foreground effect covers at most %d %% of the screen\n", k.level + 1,
                    mostWritten * 100 / (kW * kH));
        UnloadLevel();
    }
}

} // namespace
