// Render passes: the small rules (ramp, fade, folding, darkness), the
// streamed frames, the sprite fonts, and a whole level frame drawn through
// the library with objects in the core, sprite and blended passes.
#include <cstdlib>
#include "objects/object_type_ids.h"
#include <cstring>
#include <string>

#include "bank_fixture.h"
#include "draw/draw_lists.h"
#include "effects/water.h"
#include "level/level.h"
#include "draw/sprite_draw.h"
#include "levelrun/level3_tweak.h"
#include "levelrun/level_state.h"
#include "render/render_passes.h"
#include "objects/objects.h"
#include "objects/player_records.h"
#include "render/stubs_render.h"
#include "save/options.h"
#include "tweak/tweak_registry.h"

namespace {

using banks_test::BankTest;
using banks_test::RenderTest;

TEST(RenderRules, Ramp255)
{
    EXPECT_EQ(Ramp255(700, 700, 1300), 0);
    EXPECT_EQ(Ramp255(1000, 700, 1300), 128);
    EXPECT_EQ(Ramp255(1300, 700, 1300), 255);
    EXPECT_EQ(Ramp255(5, 10, 10), 0);
}

TEST(RenderRules, FadeAlpha)
{
    EXPECT_EQ(FadeAlpha(0, 0), 0);
    EXPECT_EQ(FadeAlpha(255, 0), 255);
    EXPECT_EQ(FadeAlpha(0, 255), 255);
    EXPECT_EQ(FadeAlpha(100, 128), 100 + 128 * 155 / 255);
}

TEST(RenderRules, OffsetsFoldWithTheSignOfTheDividend)
{
    BgOffset[1] = (1280 + 5) * 512;
    BgOffset[2] = 30720 * 512;
    FoldBackgroundOffsets(0);
    EXPECT_EQ(BgOffset[1], 5 * 512);
    EXPECT_EQ(BgOffset[2], 15360 * 512);
    BgOffset[1] = -(640 + 3) * 512;
    BgOffset[2] = 625 * 512;
    FoldBackgroundOffsets(2);
    EXPECT_EQ(BgOffset[1], -3 * 512);
    EXPECT_EQ(BgOffset[2], 5 * 512);
    for (int i = 1; i <= 4; ++i) {
        BgOffset[i] = 2600 * 512 + i;
    }
    FoldBackgroundOffsets(4);
    EXPECT_EQ(BgOffset[4], 40 * 512 + 4);
}

TEST(RenderRules, Level3DarknessRisesInAZoneAndFallsOutside)
{
    Level3Tweak = Level3TweakVars{};
    Level3Tweak.dunkelheit1_lx = 100;
    Level3Tweak.dunkelheit1_rx = 200;
    Level3Tweak.dunkelheit2_lx = 150;
    Level3Tweak.dunkelheit2_rx = 400;
    Level3Tweak.dunkelheit3_lx = Level3Tweak.dunkelheit4_lx = Level3Tweak.dunkelheit5_lx = 9000;
    Level3Tweak.dunkelheit3_rx = Level3Tweak.dunkelheit4_rx = Level3Tweak.dunkelheit5_rx = 9000;
    RenderTweakValues_Stub.dunkelheit_ein_speed = 1000;
    RenderTweakValues_Stub.dunkelheit_aus_speed = 300;
    Darkness = 0;
    UpdateLevel3Darkness(160); // both ranges match: the first wins
    EXPECT_EQ(DarknessZone, 0);
    EXPECT_EQ(Darkness, 1000);
    for (int i = 0; i < 5; ++i) {
        UpdateLevel3Darkness(300);
    }
    EXPECT_EQ(DarknessZone, 1);
    EXPECT_EQ(Darkness, 4096);
    UpdateLevel3Darkness(500);
    EXPECT_EQ(Darkness, 4096 - 300);
    for (int i = 0; i < 20; ++i) {
        UpdateLevel3Darkness(500);
    }
    EXPECT_EQ(Darkness, 0);
    RenderTweakValues_Stub = RenderTweak_Stub{};
}

class StreamedTest : public BankTest {};

TEST_F(StreamedTest, TheShipsFrameIsCopiedOnlyWhenItChanges)
{
    zarn_writers::SpbBank ship = banks_test::SimpleBank(4);
    ship.streamed = true;
    WriteBank(3, ship);
    WriteBank(4, ship);
    LoadGraphicsBank(3, 3, 0);
    LoadGraphicsBank(4, 4, 0);
    LevelIndex = 3;
    ResetStreamedFrameCopies();
    ResetStreamedFrameRequests();
    // No ship set up for the run: nothing to copy.
    SpriteBanks[3].frames[2].tx = 77;
    Ship = Player{};
    PodRecord = Pod{}; // no pod set up: nothing of bank 4 is copied
    CopyStreamedFrames();
    EXPECT_EQ(SpriteBanks[3].frames[2].tx, 77);
    Ship.drawA = DefaultDrawA;
    Ship.bankSlot = 3;
    Ship.firstFrame = 0;
    Ship.frameOffset = 2;
    CopyStreamedFrames();
    EXPECT_EQ(SpriteBanks[3].frames[2].tx, 0);
    SpriteBanks[3].frames[2].tx = 99; // a second copy would reset it
    CopyStreamedFrames();
    EXPECT_EQ(SpriteBanks[3].frames[2].tx, 99);
    Ship.frameOffset = 1;
    CopyStreamedFrames();
    EXPECT_EQ(SpriteBanks[3].frames[1].tx, 0);
    Ship = Player{};
}

TEST_F(StreamedTest, ThePodsFrameIsCopiedOnceItIsSetUp)
{
    zarn_writers::SpbBank pod = banks_test::SimpleBank(4);
    pod.streamed = true;
    WriteBank(3, pod);
    WriteBank(4, pod);
    LoadGraphicsBank(3, 3, 0);
    LoadGraphicsBank(4, 4, 0);
    LevelIndex = 3;
    ResetStreamedFrameCopies();
    ResetStreamedFrameRequests();
    Ship = Player{};
    PodRecord = Pod{};
    PodRecord.drawA = DefaultDrawA;
    PodRecord.bankSlot = 4;
    PodRecord.frameOffset = 3;
    SpriteBanks[4].frames[3].tx = 99;
    CopyStreamedFrames();
    EXPECT_EQ(SpriteBanks[4].frames[3].tx, 0);
    SpriteBanks[4].frames[3].tx = 99; // unchanged frame: no second copy
    CopyStreamedFrames();
    EXPECT_EQ(SpriteBanks[4].frames[3].tx, 99);
    PodRecord = Pod{};
}

TEST_F(StreamedTest, GripasFramesMoveTheirTwinToTheCopiedPosition)
{
    zarn_writers::SpbBank g = banks_test::SimpleBank(240);
    g.hitBoxes.resize(240);
    g.streamed = true;
    g.frames[199].tx = 77; // frame n + 198: not where the twin goes
    WriteBank(BankId::gripas, g);
    LoadBankById(BankId::gripas, 0);
    LevelIndex = 1;
    ResetStreamedFrameRequests();
    CopyStreamedFrames(); // 255: nothing
    EXPECT_EQ(FindSpriteBank(BankId::gripas).frames[31].tx, (31 % 4) * 32);
    GripasFrame = 1;
    CopyStreamedFrames();
    const SpriteBank& b = FindSpriteBank(BankId::gripas);
    EXPECT_EQ(b.frames[1].tx, 0);
    EXPECT_EQ(b.frames[31].tx, 198);
    EXPECT_EQ(b.frames[31].ty, 0);
    ResetStreamedFrameRequests();
    LevelIndex = 0;
    EXPECT_FATAL(CopyStreamedFrames(), 18, BankId::rotatecannon); // level 1 needs its bank
}

// ---- drawn frames ----

constexpr uint16_t kBgDark = 0xF124, kBgLight = 0xF48C;

uint16_t BackgroundPixel(int x, int y) { return ((x / 40 + y / 40) % 2) ? kBgLight : kBgDark; }

// enemies: frame 0 opaque yellow with a core, 1 half-transparent magenta,
// 2 an orange disc (alpha 0 outside).
uint16_t EnemyPixel(int x, int y)
{
    if (x < 32 && y < 32) {
        return 0xFFF0;
    }
    if (x < 64 && y < 32) {
        return 0x8F0F;
    }
    if (x < 96 && y < 32) {
        const int dx = x - 80, dy = y - 16;
        return dx * dx + dy * dy < 14 * 14 ? 0xFF80 : 0x0000;
    }
    return 0;
}

void DrawSprite(Drawable& r) { BlitFrame(r.firstFrame + r.frameOffset, r.x >> 9, r.y >> 9, r.colourA, r.colourB); }
void DrawCore(Drawable& r)
{
    DrawFrameCore(r.firstFrame + r.frameOffset, r.x >> 9, r.y >> 9, r.colourA, r.colourB);
}

class LevelFrameTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        zarn_writers::SpbBank bg = banks_test::SimpleBank(2);
        bg.frames[0] = {};
        bg.frames[0].w = 640;
        bg.frames[0].h = 480;
        bg.frames[1] = bg.frames[0];
        bg.frames[1].tx = 640;
        bg.frames[0].hitBoxCount = bg.frames[1].hitBoxCount = 0;
        bg.image.width = 1280;
        bg.image.height = 512;
        bg.image.pixels = banks_test::Pattern(1280, 512, &BackgroundPixel);
        WriteBank(38, bg); // "bg4"
        zarn_writers::SpbBank en = banks_test::SimpleBank(3);
        en.frames[2].cw = 0; // the disc has no core
        en.frames[2].ch = 0;
        en.image.pixels = banks_test::Pattern(128, 128, &EnemyPixel);
        WriteBank(46, en); // "enemies4"
        LoadGraphicsBank(6, 38, 0);
        LoadGraphicsBank(11, 46, 0);
        LevelIndex = 3;
        GameOptions.visibility = 0;
        BackgroundLightness = 255;
        for (int32_t& o : BgOffset) {
            o = 0;
        }
        BgOffset[1] = 100 * 512;
        FadeLevel = 0;
        PauseFade = 0;
        ClearDrawLists();
    }
    void TearDown() override
    {
        ClearDrawLists();
        RenderTest::TearDown();
    }
    Drawable& Add(int frame, int x, int y, uint16_t depth, bool blended)
    {
        Drawable& r = objects[count++];
        r = Drawable{};
        r.drawA = &DrawSprite;
        r.drawB = blended ? nullptr : &DrawCore;
        r.bankSlot = 11;
        r.firstFrame = uint8_t(frame);
        r.x = x * 512;
        r.y = y * 512;
        r.depth = depth;
        r.colourA = 0xFFFFFFFFu;
        AddToDrawLists(r, blended);
        return r;
    }
    std::vector<uint32_t> DrawLevelFrame()
    {
        BeginFrame(0xFF000000u);
        DrawBackgroundPass();
        DrawForegroundPass();
        DrawOverlays();
        EXPECT_EQ(CurrentBank, nullptr);
        return Present();
    }
    static bool Near(uint32_t a, uint32_t b, int tolerance = 3)
    {
        for (int s = 0; s < 24; s += 8) {
            if (std::abs(int((a >> s) & 255) - int((b >> s) & 255)) > tolerance) {
                return false;
            }
        }
        return true;
    }
    Drawable objects[600];
    int count = 0;
};

uint32_t Argb4(uint16_t p)
{
    return 0xFF000000u | uint32_t((p >> 8) & 15) * 17 << 16 | uint32_t((p >> 4) & 15) * 17 << 8 | uint32_t(p & 15) * 17;
}

TEST_F(LevelFrameTest, ObjectsOfAllThreePassesOverTheBackground)
{
    // opaque yellow squares in a row, a disc beside them, magenta glass in
    // front of one square and behind another
    for (int i = 0; i < 8; ++i) {
        Add(0, 60 + 70 * i, 200, uint16_t(6 * 4096 + i), false);
    }
    Add(2, 300, 300, 6 * 4096, false);
    Add(1, 76, 216, 7 * 4096, true);     // in front of square 0
    Add(1, 146, 216, 5 * 4096, true);    // behind square 1
    Add(1, 400, 380, 5 * 4096, true);    // over the background only
    const auto frame = DrawLevelFrame();
    banks_test::SavePng(oldDir_ / "banks_level_frame.png", frame, 640, 480);

    // background: frame 0 from x -100, frame 1 from 540 (texture x 640 on)
    EXPECT_TRUE(Near(At(frame, 10, 10), Argb4(BackgroundPixel(110, 10)))) << std::hex << At(frame, 10, 10);
    EXPECT_TRUE(Near(At(frame, 600, 450), Argb4(BackgroundPixel(700, 450)))) << std::hex << At(frame, 600, 450);
    // an opaque square
    EXPECT_TRUE(Near(At(frame, 200 + 10, 210), 0xFFFFFF00u)) << std::hex << At(frame, 210, 210);
    // glass in front of square 0: magenta over yellow where they overlap
    const uint32_t front = At(frame, 85, 225);
    EXPECT_FALSE(Near(front, 0xFFFFFF00u, 20)) << std::hex << front;
    // glass behind square 1: the square's core hides it
    EXPECT_TRUE(Near(At(frame, 155, 225), 0xFFFFFF00u)) << std::hex << At(frame, 155, 225);
    // glass over the background: a mix of both
    const uint32_t glass = At(frame, 410, 390);
    const uint32_t under = Argb4(BackgroundPixel(510, 390));
    EXPECT_FALSE(Near(glass, under, 10)) << std::hex << glass;
    EXPECT_GT((glass >> 16) & 255, (under >> 16) & 255);
    // the disc: orange inside, background at its transparent corner
    EXPECT_TRUE(Near(At(frame, 316, 316), 0xFFFF8800u)) << std::hex << At(frame, 316, 316);
    EXPECT_TRUE(Near(At(frame, 301, 301), Argb4(BackgroundPixel(401, 301)))) << std::hex << At(frame, 301, 301);
}

TEST_F(LevelFrameTest, FadeLevel255GivesAWhiteScreen)
{
    Add(0, 60, 200, 6 * 4096, false);
    FadeLevel = 255;
    const auto frame = DrawLevelFrame();
    EXPECT_EQ(At(frame, 0, 0) | 0xFF000000u, 0xFFFFFFFFu);
    EXPECT_EQ(At(frame, 70, 210) | 0xFF000000u, 0xFFFFFFFFu);
    EXPECT_EQ(At(frame, 639, 479) | 0xFF000000u, 0xFFFFFFFFu);
}

TEST_F(LevelFrameTest, VisibilityTwoDrawsABlackBackground)
{
    GameOptions.visibility = 2;
    BeginFrame(0xFF336699u);
    DrawBackgroundPass();
    DrawForegroundPass();
    DrawOverlays();
    const auto frame = Present();
    EXPECT_EQ(At(frame, 10, 10) & 0xFFFFFFu, 0u);
    EXPECT_EQ(At(frame, 630, 470) & 0xFFFFFFu, 0u);
    GameOptions.visibility = 0;
}

// "highscore_font": glyph i is an 8 x 8 square at (8 (i mod 16), 8 (i / 16))
// of grey 16 + 6 i in blue.
uint16_t GlyphPixel(int x, int y) { return uint16_t(0xF000 | (((x / 8 + 16 * (y / 8)) % 16) & 15)); }

TEST_F(LevelFrameTest, SpriteTextMapsLettersDigitsAndSpaces)
{
    zarn_writers::SpbBank font = banks_test::SimpleBank(37);
    font.hitBoxes.resize(37);
    for (int i = 0; i < 37; ++i) {
        font.frames[i] = {};
        font.frames[i].tx = uint16_t(8 * (i % 16));
        font.frames[i].ty = uint16_t(8 * (i / 16));
        font.frames[i].w = 8;
        font.frames[i].h = 8;
    }
    font.image.pixels = banks_test::Pattern(128, 128, &GlyphPixel);
    WriteBank(BankId::highscore_font, font);
    LoadGraphicsBank(10, BankId::highscore_font, 0);
    BeginFrame(0xFF000000u);
    QVD_SetZ(100000);
    DrawSpriteText(1, 100, 50, "A1 B", 20, 255);
    const auto f = Present();
    // glyph g shows blue (g mod 16) x 17, centred in its 20 px advance
    auto blue = [&](int x) { return int(At(f, x, 54) & 255); };
    EXPECT_NEAR(blue(100 + 6 + 4), 0 * 17, 3);
    EXPECT_NEAR(blue(120 + 6 + 4), (27 % 16) * 17, 3);
    EXPECT_EQ(At(f, 140 + 6 + 4, 54), 0xFF000000u);
    EXPECT_NEAR(blue(160 + 6 + 4), 1 * 17, 3);
    EXPECT_EQ(At(f, 100 + 5, 54), 0xFF000000u);
    EXPECT_EQ(CurrentBank, nullptr);
}

} // namespace

namespace {

// Banks of every level's effects: slot 5 and 6, "bg1b", "bg2b", "bg5b",
// "level3_b", "l3_kreuz"; 80 frames of 32 x 128 whose core is the top half.
class AllLevelsTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        zarn_writers::SpbBank b = banks_test::SimpleBank(80);
        b.hitBoxes.resize(80);
        for (int i = 0; i < 80; ++i) {
            b.frames[i] = {};
            b.frames[i].tx = uint16_t((i % 4) * 32);
            b.frames[i].w = 32;
            b.frames[i].h = 128;
            b.frames[i].cw = 32;
            b.frames[i].ch = 64;
        }
        b.image.pixels = banks_test::Pattern(128, 128, [](int, int) { return uint16_t(0xF48C); });
        for (int id : {28, 35, 36, 37, 38, 39, 40, 30, 31, 32, 33, BankId::bg1b, BankId::bg2b, BankId::bg5b, BankId::level3_b,
                       BankId::l3_kreuz}) {
            WriteBank(id, b);
        }
        GameOptions.visibility = 0;
        BackgroundLightness = 255;
        FadeLevel = 0;
        PauseFade = 0;
        Darkness = 0;
        DarknessZone = 0;
        for (int32_t& o : BgOffset) {
            o = 0;
        }
        ClearDrawLists();
    }
    void LoadLevel(int level)
    {
        static const int kSlot5[6] = {28, 29, 30, 31, 32, 33};
        const int slot5 = kSlot5[level] == 29 ? 28 : kSlot5[level];
        LoadGraphicsBank(5, slot5, 0);
        LoadGraphicsBank(6, 35 + level, 0);
        for (int id : {BankId::bg1b, BankId::bg2b, BankId::bg5b, BankId::level3_b, BankId::l3_kreuz}) {
            LoadBankById(id, 0);
        }
        LevelIndex = uint8_t(level);
    }
    void UnloadLevel()
    {
        for (int id : {BankId::l3_kreuz, BankId::level3_b, BankId::bg5b, BankId::bg2b, BankId::bg1b}) {
            UnloadBankById(id);
        }
        ReleaseBankSlot(6);
        ReleaseBankSlot(5);
    }
};

TEST_F(AllLevelsTest, EveryLevelDrawsItsBackground)
{
    // levels 2 and 5 colour their bands by the fog (colour A is black while
    // the cloud and fog colours are opaque): give the fog a grey
    std::memset(FogMap, 0, sizeof FogMap);
    for (uint32_t& c : FogPalette) {
        c = 0x00808080u;
    }
    for (int level = 0; level < 6; ++level) {
        SCOPED_TRACE(level);
        LoadLevel(level);
        BeginFrame(0xFF000000u);
        DrawBackgroundPass();
        DrawForegroundPass();
        DrawOverlays();
        EXPECT_EQ(CurrentBank, nullptr);
        const auto f = Present();
        EXPECT_NE(At(f, 5, 5), 0xFF000000u) << std::hex << At(f, 5, 5);
        banks_test::SavePng(oldDir_ / ("banks_level" + std::to_string(level + 1) + "_effects.png"), f, 640, 480);
        UnloadLevel();
    }
}

TEST_F(AllLevelsTest, LayersOfEachLevelComeFromTheirBanks)
{
    // Slot 5's banks are grey with one piece per frame (the top half);
    // "bg1b" and "level3_b" are red. Each layer gets one record of frame 0,
    // layer i at x 10 + 78 i; a layer is drawn where the frame differs from
    // the same frame drawn with empty layers.
    zarn_writers::SpbBank grey = banks_test::SimpleBank(80);
    grey.hitBoxes.resize(80);
    for (int i = 0; i < 80; ++i) {
        grey.frames[i] = {};
        grey.frames[i].w = 32;
        grey.frames[i].h = 128;
        grey.frames[i].cw = 32;
        grey.frames[i].ch = 64;
    }
    grey.pieces = std::vector<zarn_writers::SpbPieces>(80);
    for (zarn_writers::SpbPieces& p : *grey.pieces) {
        p.count = 1;
        p.rect[0] = {0, 0, 32, 64};
    }
    grey.image.pixels = banks_test::Pattern(128, 128, [](int, int) { return uint16_t(0xFCCC); });
    zarn_writers::SpbBank red = grey;
    red.image.pixels = banks_test::Pattern(128, 128, [](int, int) { return uint16_t(0xFF00); });
    for (int id : {28, 30, 31, 32, 33}) {
        WriteBank(id, grey);
    }
    WriteBank(BankId::bg1b, red);
    WriteBank(BankId::level3_b, red);
    // slot 6's effects would cover the layers in places: their frames are
    // empty here and their texture black (level 6 fills the screen from it)
    zarn_writers::SpbBank none = grey;
    none.image.pixels = banks_test::Pattern(128, 128, [](int, int) { return uint16_t(0xF000); });
    for (zarn_writers::SpbFrame& f : none.frames) {
        f.w = f.h = f.cw = f.ch = 0;
    }
    for (int id = 35; id <= 40; ++id) {
        WriteBank(id, none);
    }
    auto draw = [](bool withRecords, bool pieces) {
        for (int i = 0; i < 8; ++i) {
            LevelLayer& layer = ActiveLevel.layers[i];
            layer.windowCount = withRecords ? 1 : 0;
            layer.window[0] = {0, 0, int16_t(10 + 78 * i), 300};
            layer.scrollFactor = 512;
            layer.colourA = 0xFFFFFFFFu;
            layer.colourB = 0;
        }
        ActiveLevel.scrollXFine = 0;
        ActiveLevel.cameraY = 0;
        QVD_ClearBuffers(QVD_CLEAR_COLOR | QVD_CLEAR_DEPTH, 0xFF000000u, 0.0f);
        if (pieces) {
            DrawBackgroundPass();
        } else {
            DrawForegroundPass();
        }
        CurrentBank = nullptr;
    };
    struct Want {
        uint8_t slot5Mask;
        uint8_t redMask; // layers from "bg1b" or "level3_b"
    };
    const Want want[6] = {{0xFD, 0x02}, {0xFF, 0}, {0xAA, 0x55}, {0xFF, 0}, {0xFF, 0}, {0xFF, 0}};
    for (int level = 0; level < 6; ++level) {
        for (bool pieces : {true, false}) {
            SCOPED_TRACE(testing::Message() << "level " << level + 1 << (pieces ? " pieces" : " frames"));
            LoadLevel(level);
            draw(false, pieces);
            const auto empty = Present();
            draw(true, pieces);
            const auto full = Present();
            for (int i = 0; i < 8; ++i) {
                const int x = 10 + 78 * i + 16, y = 300 + 20;
                const uint32_t c = At(full, x, y);
                const bool drawn = c != At(empty, x, y);
                EXPECT_EQ(drawn, ((want[level].slot5Mask | want[level].redMask) >> i & 1) != 0)
                    << "layer " << i << std::hex << " " << c;
                if (drawn) {
                    // level 3 darkens its layers: red is what clearly outweighs green
                    const uint32_t r = (c >> 16) & 255, g = (c >> 8) & 255;
                    const bool isRed = r > 2 * g + 0x20;
                    EXPECT_EQ(isRed, (want[level].redMask >> i & 1) != 0) << "layer " << i << std::hex << " " << c;
                }
            }
            UnloadLevel();
        }
    }
    // visibility 2 leaves out level 1's "bg1b" layer
    LoadLevel(0);
    GameOptions.visibility = 2;
    draw(false, true);
    const auto empty = Present();
    draw(true, true);
    const auto full = Present();
    EXPECT_EQ(At(full, 10 + 78 + 16, 320), At(empty, 10 + 78 + 16, 320));
    EXPECT_NE(At(full, 10 + 16, 320), At(empty, 10 + 16, 320));
    GameOptions.visibility = 0;
    ActiveLevel = Level{};
    UnloadLevel();
}

TEST_F(AllLevelsTest, Level3LayerColoursFollowTheDarkness)
{
    LoadLevel(2);
    RenderTweakValues_Stub.tileback_color1 = 0xFF0000FFu;
    RenderTweakValues_Stub.tileback_color2 = 0xFFFF0000u;
    RenderTweakValues_Stub.col_dunkelheit = 256;
    Darkness = 0;
    DrawBackgroundPass();
    CurrentBank = nullptr;
    EXPECT_EQ(ActiveLevel.layers[0].colourA, 0xFF0000FFu); // weight 0: all colour 1
    EXPECT_EQ(ActiveLevel.layers[1].colourA, 0xFFFFFFFFu); // (256 - 0) x 255 / 256
    Darkness = 4096;
    DrawBackgroundPass();
    CurrentBank = nullptr;
    EXPECT_EQ(ActiveLevel.layers[2].colourA, 0xFFFF0000u);
    EXPECT_EQ(ActiveLevel.layers[3].colourA, 0xFF000000u);
    RenderTweakValues_Stub = RenderTweak_Stub{};
    UnloadLevel();
}

} // namespace

namespace {

class ReflectionTest : public RenderTest {};

TEST_F(ReflectionTest, Level2MirrorsTheShipBelowTheWaterLine)
{
    zarn_writers::SpbBank ship = banks_test::SimpleBank(2);
    ship.image.pixels = banks_test::Pattern(128, 128, [](int, int) { return uint16_t(0xFFF0); });
    WriteBank(3, ship);
    LoadGraphicsBank(3, 3, 0);
    Player& record = Ship;
    record = Player{};
    record.drawA = DefaultDrawA;
    record.bankSlot = 3;
    record.x = 100 * 512;
    record.y = 380 * 512; // the mirror image spans 420 .. 388, cut at the line 400
    record.depth = 30000;
    record.colourA = 0xFFFFFFFFu;
    Water.levelPx = 400; // the line, with its bands switched off
    Water.disabled = 1;
    LevelIndex = 1;
    GameOptions.visibility = 0;
    FadeLevel = 0;
    PauseFade = 0;
    ClearDrawLists();
    BeginFrame(0xFF000000u);
    DrawOverlays();
    Ship = Player{};
    EXPECT_EQ(CurrentBank, nullptr);
    const auto f = Present();
    EXPECT_EQ(At(f, 110, 399), 0xFF000000u);
    EXPECT_NE(At(f, 110, 400), 0xFF000000u);
    EXPECT_NE(At(f, 110, 419), 0xFF000000u);
    EXPECT_EQ(At(f, 110, 420), 0xFF000000u);
    // half the alpha: yellow at about half strength over black
    EXPECT_NEAR(int((At(f, 110, 410) >> 16) & 255), 127, 4);
}

// The reflection stands where the ship is drawn: its screen x drops the
// fraction of the ship's x less the fine scroll, as the ship's own drawing
// does, and not of each alone (that would put it a pixel to the right).
TEST_F(ReflectionTest, Level2ReflectionTakesTheFineScrollOffBeforeTheFraction)
{
    zarn_writers::SpbBank ship = banks_test::SimpleBank(2);
    ship.image.pixels = banks_test::Pattern(128, 128, [](int, int) { return uint16_t(0xFFF0); });
    WriteBank(3, ship);
    LoadGraphicsBank(3, 3, 0);
    ActiveLevel = Level{};
    ActiveLevel.scrollXFine = 1000 * 512 + 300;
    ActiveLevel.scrollX = 1000;
    Player& record = Ship;
    record = Player{};
    record.drawA = DefaultDrawA;
    record.bankSlot = 3;
    record.x = 1100 * 512 + 100; // 99.6 px right of the screen's left edge
    record.y = 380 * 512;
    record.depth = 30000;
    record.colourA = 0xFFFFFFFFu;
    Water.levelPx = 400; // the line, with its bands switched off
    Water.disabled = 1;
    LevelIndex = 1;
    GameOptions.visibility = 0;
    FadeLevel = 0;
    PauseFade = 0;
    ClearDrawLists();
    BeginFrame(0xFF000000u);
    DrawOverlays();
    Ship = Player{};
    ActiveLevel = Level{};
    const auto f = Present();
    EXPECT_EQ(At(f, 98, 410), 0xFF000000u);
    EXPECT_NE(At(f, 99, 410), 0xFF000000u);  // the frame's 32 columns from x 99
    EXPECT_NE(At(f, 130, 410), 0xFF000000u);
    EXPECT_EQ(At(f, 131, 410), 0xFF000000u);
}

} // namespace

#include "objects/game_object.h"
#include "levelrun/pod_tweak.h"
#include "objects/player_records.h"
#include "debug/debug_menu.h"

namespace {

class DebugOverlayTest : public RenderTest {};

TEST_F(DebugOverlayTest, PodSliceAndBossEnergyBars)
{
    DebugMenu = DebugMenuState{};
    DebugMenu.showPodSlice = 1;
    DebugMenu.showBossEnergy = 1;
    PodRecord.sliceMeter = 50;
    PodTweak.slice_max = 100;
    const GameObject saved = Objects.records[0];
    Objects.records[0].type = ObjType::Boss3;
    Objects.records[0].SetEnergy(250);
    BossEnergyTweak_Stub[LevelIndex % 6] = 1000;
    BeginFrame(0xFF808080u);
    DebugOverlay();
    const auto f = Present();
    Objects.records[0] = saved;
    DebugMenu = DebugMenuState{};
    EXPECT_EQ(At(f, 100, 450), 0xFF90A0B8u);  // the slice: 50 of 100 = 320 px
    EXPECT_EQ(At(f, 330, 450), 0xFF000000u);
    EXPECT_EQ(At(f, 480, 450), 0xFF0000FFu);  // a tick
    EXPECT_EQ(At(f, 100, 470), 0xFFFFFF00u);  // the boss: 250 of 1000 = 160 px
    EXPECT_EQ(At(f, 170, 470), 0xFF000000u);
    EXPECT_EQ(At(f, 100, 100), 0xFF808080u);
    // a zero slice_max or boss energy divides by 1: the bars are drawn,
    // held to the screen's width
    DebugMenu.showPodSlice = 1;
    DebugMenu.showBossEnergy = 1;
    PodTweak.slice_max = 0;
    Objects.records[0].type = ObjType::Boss3;
    Objects.records[0].SetEnergy(1);
    BossEnergyTweak_Stub[LevelIndex % 6] = 0;
    BeginFrame(0xFF808080u);
    DebugOverlay();
    const auto g = Present();
    Objects.records[0] = saved;
    DebugMenu = DebugMenuState{};
    PodTweak.slice_max = 100;
    BossEnergyTweak_Stub[LevelIndex % 6] = 1000;
    EXPECT_EQ(At(g, 100, 450), 0xFF90A0B8u);
    EXPECT_EQ(At(g, 639, 450), 0xFF90A0B8u);
    EXPECT_EQ(At(g, 100, 470), 0xFFFFFF00u);
    EXPECT_EQ(At(g, 639, 470), 0xFFFFFF00u);
}

// Once the level's boss group is registered, the bar is measured against
// its energy key instead of the stand-in.
int32_t Boss2EnergyKey = 2000;
constexpr TweakEntry kBoss2Energy[] = {TwInt("energy", Boss2EnergyKey, 5500)};

TEST_F(DebugOverlayTest, BossEnergyBarReadsTheRegisteredEnergyKey)
{
    ASSERT_TRUE(RegisterTweakGroup(TweakGroupDef{"enemies_l2.boss2", kBoss2Energy}));
    const int savedLevel = LevelIndex;
    LevelIndex = 1;
    BossEnergyTweak_Stub[1] = 1000;
    DebugMenu = DebugMenuState{};
    DebugMenu.showBossEnergy = 1;
    const GameObject saved = Objects.records[0];
    Objects.records[0].type = ObjType::Boss3;
    Objects.records[0].SetEnergy(250);
    BeginFrame(0xFF808080u);
    DebugOverlay();
    const auto f = Present();
    Objects.records[0] = saved;
    DebugMenu = DebugMenuState{};
    LevelIndex = savedLevel;
    EXPECT_EQ(At(f, 79, 470), 0xFFFFFF00u); // 250 of 2000 = 80 px
    EXPECT_EQ(At(f, 81, 470), 0xFF000000u);
}

} // namespace
