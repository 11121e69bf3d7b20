// The generated background banks fit the effects that draw them: each
// level's background pass, drawn from the generated data set through the
// library's headless window and frame capture, writes every pixel of the
// screen (the game does not clear the colour buffer between frames), and
// the effects drawn in front of the layers leave most of the screen alone.
// The frames are saved as PNGs beside the test for a look at them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tweak/tweak_set.h"
#include "startup/game_state.h"
#include "banks/sprite_bank.h"
#include "core/test_hooks.h"
#include "datakit_fixture.h"
#include "draw/draw_lists.h"
#include "fatal.h"
#include "level/level.h"
#include "level/scroll.h"
#include "levelrun/level_run.h"
#include "levelrun/level_state.h"
#include "library_fixture.h"
#include "png_snapshot.h"
#include "raster/raster_device.h"
#include "render/render_passes.h"
#include "render/stubs_render.h"
#include "save/options.h"
#include "vantrel_qvd.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kMagic = 0xFFFF00FFu; // a colour none of the backgrounds has

// The library's raster device, kept at its creation so that a test can read
// the depth of the frame it has just been shown.
// A test may ask for a 24-bit depth buffer, which tells every Z apart (the
// 16-bit one holds one value for each two).
qvd::raster::Device* g_device = nullptr;
int g_depthBits = 0;

std::unique_ptr<qvd::raster::Device> KeptDevice(int width, int height, int depthBits)
{
    auto device = std::make_unique<qvd::raster::Device>(width, height, g_depthBits ? g_depthBits : depthBits);
    g_device = device.get();
    return device;
}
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
        // A fresh game with the data set's own tuning (loop 0), as the game
        // reads it at start-up.
        ResetGameState();
        SetTweakWorkFolder(datakit_test::SharedTree().program);
        ASSERT_TRUE(LoadTweakSet(0));
        SetTweakWorkFolder({});
        testing_support::UseHeadlessLibrary(&clock_);
        qvd::core::SetDeviceFactoryForTesting(KeptDevice);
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
        g_device = nullptr;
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

// Exact frames of every level's background and foreground passes, and of
// its two effects alone (the layers hide much of them), at five scroll
// positions, over the generated data set with its level files (so the
// layers' records and their scroll windows are drawn too). Each frame is
// checked by a hash of its pixels (red, green, blue) and of their depth
// values in a 24-bit depth buffer; a change of one frame number, position,
// depth or colour anywhere in a pass changes it. The frames are written
// beside the test as PNGs for a look at them; a mismatch prints the new
// table.
class GoldenFrames : public GeneratedBackgrounds {
protected:
    void SetUp() override
    {
        g_depthBits = 24;
        GeneratedBackgrounds::SetUp();
    }
    void TearDown() override
    {
        GeneratedBackgrounds::TearDown();
        g_depthBits = 0;
    }
};

// FNV-1a over three colour bytes a pixel, then the depth of each pixel as
// the frame left it (read from the device once the frame has been shown).
uint64_t FrameHash(const std::vector<uint32_t>& frame)
{
    uint64_t h = 0xCBF29CE484222325ull;
    auto add = [&h](uint32_t byte) { h = (h ^ byte) * 0x100000001B3ull; };
    for (uint32_t p : frame) {
        for (int s = 0; s < 24; s += 8) {
            add((p >> s) & 255);
        }
    }
    EXPECT_NE(g_device, nullptr);
    if (g_device) {
        EXPECT_EQ(g_device->GetDepthFormat(), qvd::raster::DepthFormat::D24);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const uint32_t d = g_device->DepthAt(x, y);
                add(d & 255);
                add(d >> 8 & 255);
                add(d >> 16);
            }
        }
    }
    return h;
}

TEST_F(GoldenFrames, EachLevelsPassesAndEffects)
{
    struct Golden {
        uint64_t background, foreground, effects;
    };
    constexpr int kPositions = 5;
    // level 1's girders show from about 1950 px on, the obstacles of the
    // levels from 2304 px
    const int32_t positions[kPositions] = {0, 517, 1490, 2345, 3400};
    // [level][position]; level 6's effect does not scroll
    static const Golden kGolden[6][kPositions] = {
        {{0xE9DCF346482A563Eull, 0x57526B879D8AE167ull, 0x2CEA0E69D6FF059Aull},
         {0xA8623DF7763C4457ull, 0x259F987F31246F42ull, 0x4F43698AD4909C61ull},
         {0x680F13EB21A58A5Bull, 0x14F69BD9E2B15162ull, 0x34A55C2C552CC492ull},
         {0x0C71BF0C6D36DE27ull, 0x900B562F80B55D2Bull, 0x4D5F2B8ADB3D1141ull},
         {0xA768DCD0E496A453ull, 0x02FB6B2DA5BF0031ull, 0x237BA8EB60CBED3Cull}},
        {{0x888AFFE0CC9B19BBull, 0x8AD4FDD3D78763FEull, 0xD1B178A94ABD1B9Bull},
         {0xFBE8CD64E5C9D761ull, 0xA36D7BB963047680ull, 0x99D22437FC5849D7ull},
         {0x9D8796169EB45CA6ull, 0xE8F955204590CDA7ull, 0x5966189BAF007A85ull},
         {0x785B42CBA7752262ull, 0xAC103074F16BA364ull, 0x9DD7D927DA7B16C6ull},
         {0x9B0AD29D1ED573BFull, 0xA4E8BEBA810E9EE6ull, 0xCD35EA04D4C62CE8ull}},
        {{0xD13D93BE40FF638Bull, 0x3F930D9A7D28AD51ull, 0xCD3E43400B8EB6B4ull},
         {0x176CE137944D5DF9ull, 0x74FE50816F440E74ull, 0x73EC6653689A75FBull},
         {0xB51C89DA0DAE5279ull, 0xA3FB6EDAC160BB6Cull, 0x8D4383213D44D984ull},
         {0x294A60C4CC55E331ull, 0x750B640F041B6F9Dull, 0x6B4ACD48D13B51D3ull},
         {0xE1739F7E161EFEBEull, 0x4EB1C094C84AC8ABull, 0xE24991D9F6F25CBFull}},
        {{0xDC71D24F3473430Bull, 0x61F6D6EC76FC8DBCull, 0xFB4802DCF2141B29ull},
         {0xA51786F4F9AE18F5ull, 0x3BC89FCAF3708D8Bull, 0x25F03F60FC51F355ull},
         {0x2D298A2488DCC655ull, 0xFD056390E65985B3ull, 0xDCE95FF377C2FF0Bull},
         {0x8792A20A5A155972ull, 0x4BF5886C9474AD13ull, 0x58EE907647B103E9ull},
         {0x69A9028F0771E36Full, 0x3D86FA9471B61767ull, 0xC2BC108C9F11EDF9ull}},
        {{0x35001ED81073F6DCull, 0x046B3857DF95630Bull, 0x3526965E3083D28Dull},
         {0xFB18994EE736458Aull, 0x501CA92CF25ED6AFull, 0xC2D8DF7180366DEEull},
         {0xAC0D9A11B8AEB8F6ull, 0x713648484ECA3989ull, 0xDF383321B07A951Dull},
         {0xE4D934C553CA4F2Full, 0x1DCEC3ADFD249288ull, 0x622884A2AF617CB7ull},
         {0x3CEFCD88090EE8B0ull, 0x79CA9C9161CDBC43ull, 0x11E31FD86E935B01ull}},
        {{0x2B57664772642639ull, 0x6595A692DBB9CCDAull, 0x3EF53AD044F01325ull},
         {0x27F8636276420FBCull, 0xE15DFED1F8970076ull, 0x3EF53AD044F01325ull},
         {0xDE177F437731850Bull, 0x151FB6A0A60E8E33ull, 0x3EF53AD044F01325ull},
         {0xC3B1575D4C7FA62Full, 0x4CE60EEE53FBDED4ull, 0x3EF53AD044F01325ull},
         {0x5C1BE24F5BAAE4C3ull, 0x9B2E339FF94865F0ull, 0x3EF53AD044F01325ull}},
    };
    // Level 3's gradient colours with part alpha: with the placeholders'
    // opaque ones the gradient alone colours the frames and the effects'
    // own colours would not show.
    const RenderTweak_Stub savedTweak = RenderTweakValues_Stub;
    RenderTweak_Stub& tw = RenderTweakValues_Stub;
    // The knob brightening at its full strength, so that it shows at once.
    const int32_t savedKnubbelHelligkeit = KnubbelHelligkeit;
    KnubbelHelligkeit = 256;
    for (int z = 0; z < 5; ++z) {
        tw.red_color_o[z] = 0x90C03020u + 0x00081008u * uint32_t(z);
        tw.red_color_u[z] = 0x70601010u;
    }
    tw.yellow_color_o = 0xB0E0C060u;
    tw.yellow_color_u = 0x50806020u;
    tw.red_color_y = 157;
    std::string table;
    bool allMatch = true;
    for (int level = 0; level < 6; ++level) {
        LoadLevel(level);
        const std::string file = "level" + std::to_string(level + 1); // ".lvl" is added
        LevelReadFile(ActiveLevel, file.c_str(), level);
        table += "        {";
        for (int i = 0; i < kPositions; ++i) {
            const int32_t px = positions[i];
            SCOPED_TRACE(testing::Message() << "level " << level + 1 << " at " << px << " px");
            auto place = [&] {
                LevelResetTo(ActiveLevel, px);
                SetOffsets(px);
                Darkness = uint16_t(px * 2); // level 3 colours its layers and effects by it
                DarknessZone = uint8_t(i);
                KnubbelBrightness = uint16_t(40 * i);
            };
            place();
            Clear();
            DrawBackgroundPass();
            const auto background = Present();
            const uint64_t backgroundHash = FrameHash(background);
            Clear();
            DrawForegroundPass();
            const auto foreground = Present();
            const uint64_t foregroundHash = FrameHash(foreground);
            place();
            Clear();
            DrawLevelBackgroundFx();
            DrawLevelForegroundFx();
            const auto effects = Present();
            const Golden got{backgroundHash, foregroundHash, FrameHash(effects)};
            const Golden& want = kGolden[level][i];
            EXPECT_EQ(got.background, want.background) << "background";
            EXPECT_EQ(got.foreground, want.foreground) << "foreground";
            EXPECT_EQ(got.effects, want.effects) << "effects";
            allMatch = allMatch && got.background == want.background && got.foreground == want.foreground &&
                       got.effects == want.effects;
            char entry[96];
            std::snprintf(entry, sizeof entry, "%s{0x%016llXull, 0x%016llXull, 0x%016llXull}", i ? ",\n         " : "",
                          static_cast<unsigned long long>(got.background),
                          static_cast<unsigned long long>(got.foreground),
                          static_cast<unsigned long long>(got.effects));
            table += entry;
            const std::string stem = "datakit_golden_level" + std::to_string(level + 1) + "_" + std::to_string(px);
            SavePng(previousDir_ / (stem + "_background.png"), background);
            SavePng(previousDir_ / (stem + "_foreground.png"), foreground);
            SavePng(previousDir_ / (stem + "_effects.png"), effects);
        }
        table += "},\n";
        ActiveLevel = Level{};
        UnloadLevel();
    }
    RenderTweakValues_Stub = savedTweak;
    KnubbelHelligkeit = savedKnubbelHelligkeit;
    if (!allMatch) {
        std::printf("the frames as drawn now:\n%s", table.c_str());
    }
}

} // namespace
