// Level files: reading through the writer, the collision map built from
// them, the generated layers, the layer windows and drawing, and damaged files.
#include <cstring>

#include "level/colmap.h"
#include "level/scroll.h"
#include "levelrun/level_tweak.h"
#include "levels_fixture.h"
#include "headless_library.h"
#include "draw/sprite_draw.h"

using zarn_writers::LayerRecordSpec;
using zarn_writers::LevelFileSpec;

namespace {

class LevelFileTest : public LevelsTest {
protected:
    void Load(int index) { LevelReadFile(ActiveLevel, ("level" + std::to_string(index + 1)).c_str(), index); }
};

TEST_F(LevelFileTest, LayersAndLengthRoundTrip)
{
    LevelFileSpec spec(1000);
    spec.layers[0] = {{3, 500, 20}, {1, 100, 10}, {2, 300, -5}};
    spec.layers[7] = {{9, -40, 470}};
    WriteLevel(2, spec);
    Load(1);
    const Level& l = ActiveLevel;
    EXPECT_EQ(l.length, 1000);
    EXPECT_EQ(l.scrollEnd, 360);
    ASSERT_EQ(l.layers[0].count, 3);
    const LayerRecord* r = l.pool + l.layers[0].records;
    EXPECT_EQ(r[0].x, 100);
    EXPECT_EQ(r[0].frame, 1);
    EXPECT_EQ(r[1].x, 300);
    EXPECT_EQ(r[1].y, -5);
    EXPECT_EQ(r[2].x, 500);
    ASSERT_EQ(l.layers[7].count, 1);
    EXPECT_EQ(l.pool[l.layers[7].records].x, -40);
    EXPECT_EQ(l.pool[l.layers[7].records].y, 470);
    EXPECT_EQ(l.layers[7].colourA, 0xFFFFFFFFu);
    EXPECT_EQ(l.layers[7].scrollFactor, 512);
    EXPECT_EQ(l.poolCursor, 4);
}

TEST_F(LevelFileTest, LengthSevenHundredHasFiveBlocks)
{
    LevelFileSpec spec(700);
    ASSERT_EQ(spec.cold.size(), 5u * 120u);
    spec.SetSolid(0, 0, 700, 480); // clipped to the 640 px the map holds
    WriteLevel(2, spec);
    Load(1);
    EXPECT_EQ(ActiveLevel.scrollEnd, 60);
    EXPECT_TRUE(ColMapTestRect(ActiveLevel, 636, 100, 4, 4));
    EXPECT_FALSE(ColMapTestRect(ActiveLevel, 640, 100, 4, 4));
    EXPECT_FALSE(ColMapTestRect(ActiveLevel, 640, -272, 2000, 1024));
}

TEST_F(LevelFileTest, TopAndBottomRowsRepeatTheEdgeRows)
{
    LevelFileSpec spec(768);
    spec.cold[0] = 0x00000001u;          // block 0, y 0..3, x 0..3
    spec.cold[1 * 120 + 119] = 0x80000000u; // block 1, y 476..479, x 252..255
    WriteLevel(2, spec);
    Load(1);
    EXPECT_TRUE(ColMapTestRect(ActiveLevel, 0, 0, 4, 4));
    EXPECT_TRUE(ColMapTestRect(ActiveLevel, 0, -272, 4, 272));
    EXPECT_FALSE(ColMapTestRect(ActiveLevel, 4, -272, 4, 272));
    EXPECT_FALSE(ColMapTestRect(ActiveLevel, 0, 4, 4, 472));
    EXPECT_TRUE(ColMapTestRect(ActiveLevel, 252, 476, 4, 4));
    EXPECT_TRUE(ColMapTestRect(ActiveLevel, 252, 700, 4, 52));
    EXPECT_FALSE(ColMapTestRect(ActiveLevel, 0, 100, 252, 652));
    EXPECT_EQ(0, std::memcmp(ActiveLevel.colMap, ActiveLevel.pristineColMap, sizeof ActiveLevel.colMap));
}

// Every cell of a generated map answers as the reference says, and
// rectangles across word and block edges find the first solid cell.
TEST_F(LevelFileTest, CollisionMapOfAGeneratedLevelMatchesTheReference)
{
    LevelFileSpec spec(2048);
    struct R { int x, y, w, h; };
    const R solids[] = {{0, 0, 2048, 16}, {0, 460, 2048, 20}, {125, 200, 8, 8}, {1000, 100, 130, 3}, {1791, 300, 1, 1}};
    for (const R& s : solids) {
        spec.SetSolid(s.x, s.y, s.w, s.h);
    }
    WriteLevel(2, spec);
    Load(1);
    auto refSolid = [&](int cx, int cy) { // cell in file rows (y 0..479)
        for (const R& s : solids) {
            if (cx >= s.x >> 2 && cx <= (s.x + s.w - 1) >> 2 && cy >= s.y >> 2 && cy <= (s.y + s.h - 1) >> 2) {
                return true;
            }
        }
        return false;
    };
    for (int cy = 0; cy < 120; ++cy) {
        for (int cx = 0; cx < 512; ++cx) {
            ASSERT_EQ(ColMapTestRect(ActiveLevel, cx * 4, cy * 4, 4, 4), refSolid(cx, cy)) << cx << "," << cy;
        }
    }
    const struct {
        R rect;
        bool solid;
    } rects[] = {
        {{120, 190, 5, 10}, false}, // ends just left of the block edge box
        {{120, 190, 6, 11}, true},
        {{130, 16, 700, 184}, false}, // ends one row above the small box
        {{130, 16, 700, 185}, true},
        {{1132, 100, 500, 4}, false}, // the bar's last cell is x 1128..1131
        {{1131, 100, 500, 4}, true},
        {{1788, 296, 4, 4}, false},
        {{1788, 296, 4, 5}, true},
        {{0, -272, 4, 1}, true}, // above the screen repeats row y 0
        {{0, 751, 4, 1}, true},
    };
    for (const auto& c : rects) {
        EXPECT_EQ(ColMapTestRect(ActiveLevel, c.rect.x, c.rect.y, c.rect.w, c.rect.h), c.solid)
            << c.rect.x << "," << c.rect.y << "," << c.rect.w << "," << c.rect.h;
    }
}

TEST_F(LevelFileTest, LevelOneGeneratesItsSecondLayer)
{
    LevelFileSpec spec(16384);
    spec.layers[1] = {{1, 50, 0}, {1, 60, 0}};
    WriteLevel(1, spec);
    Load(0);
    const LevelLayer& layer = ActiveLevel.layers[1];
    ASSERT_EQ(layer.count, 91);
    const LayerRecord* r = ActiveLevel.pool + layer.records;
    const int b = 3520; // the default speeds
    EXPECT_EQ(r[0].x, b + 437);
    EXPECT_EQ(r[0].frame, 4);
    EXPECT_EQ(r[0].y, 127);
    EXPECT_EQ(r[1].frame, 5);
    EXPECT_EQ(r[1].y, 262);
    EXPECT_EQ(r[2].x, b + 560);
    EXPECT_EQ(r[89].x, b + 13680); // k = 41
    EXPECT_EQ(r[89].frame, 3);
    EXPECT_EQ(r[90].frame, 1);
    EXPECT_EQ(r[90].y, 262);
    int stepRecords = 0;
    for (int i = 0; i < 91; ++i) {
        stepRecords += r[i].y == 184 ? 1 : 0;
    }
    EXPECT_EQ(stepRecords, 5);
    for (int i = 1; i < 91; ++i) {
        EXPECT_LE(r[i - 1].x, r[i].x);
    }
    EXPECT_EQ(ActiveLevel.poolCursor, 102);
}

TEST_F(LevelFileTest, LevelOneToleratesAZeroScrollSpeed)
{
    LevelTweak.scroll_speed[0] = 0;
    WriteLevel(1, LevelFileSpec(1024));
    Load(0);
    EXPECT_EQ(ActiveLevel.layers[1].count, 91);
}

TEST_F(LevelFileTest, LevelThreeBuildsEvenLayersFromOddOnes)
{
    LevelFileSpec spec(1024);
    spec.layers[4] = {{14, 100, 10}, {7, 200, 20}}; // chunk 4 is layer 1
    spec.layers[0] = {{1, 5, 5}};                   // chunk 0 is layer 0, replaced
    spec.layers[1] = {{2, 6, 6}};                   // chunk 1 is layer 2, replaced
    WriteLevel(3, spec);
    Load(2);
    const LevelLayer& l0 = ActiveLevel.layers[0];
    ASSERT_EQ(l0.count, 2);
    const LayerRecord* r = ActiveLevel.pool + l0.records;
    EXPECT_EQ(r[0].frame, 41);
    EXPECT_EQ(r[0].x, 197);
    EXPECT_EQ(r[0].y, 21);
    EXPECT_EQ(r[1].frame, 32);
    EXPECT_EQ(r[1].x, 495);
    EXPECT_EQ(r[1].y, 146);
    EXPECT_EQ(ActiveLevel.layers[1].count, 2);
    EXPECT_EQ(ActiveLevel.layers[2].count, 0); // layer 3 was empty
}

TEST_F(LevelFileTest, LevelThreeKeepsAtMost112GeneratedRecords)
{
    LevelFileSpec spec(1024);
    for (int i = 0; i < 60; ++i) {
        spec.layers[4].push_back({7, int16_t(i * 10), 0});
    }
    WriteLevel(3, spec);
    Load(2);
    EXPECT_EQ(ActiveLevel.layers[0].count, 112);
}

TEST_F(LevelFileTest, LevelSixClearsItsGap)
{
    LevelFileSpec spec(8192);
    spec.SetSolid(7000, 400, 400, 80);
    WriteLevel(6, spec);
    Load(5);
    EXPECT_FALSE(ColMapTestRect(ActiveLevel, 7156, 440, 150, 39));
    EXPECT_TRUE(ColMapTestRect(ActiveLevel, 7100, 440, 8, 8));
    EXPECT_TRUE(ColMapTestRect(ActiveLevel, 7312, 440, 8, 8));
    // The gap is part of the map as loaded: a restart keeps it open.
    ColMapSetRect(ActiveLevel, 7156, 440, 150, 39);
    LevelResetTo(ActiveLevel, 0);
    EXPECT_FALSE(ColMapTestRect(ActiveLevel, 7156, 440, 150, 39));
    // Another level index leaves the same map closed.
    WriteLevel(5, spec);
    Load(4);
    EXPECT_TRUE(ColMapTestRect(ActiveLevel, 7156, 440, 150, 39));
}

TEST_F(LevelFileTest, MissingFileIsFatal29WithTheLevelIndex)
{
    EXPECT_FATAL(Load(3), 29, 3);
}

TEST_F(LevelFileTest, BoundedRectanglesOutsideTheMapAreFatal21)
{
    WriteLevel(2, LevelFileSpec(768));
    Load(1);
    const struct { int x, y, w, h; } bad[] = {
        {0, 0, 0, 4}, {0, 0, 4, 0}, {-1, 0, 4, 4}, {32765, 0, 4, 4}, {0, -273, 4, 4}, {0, 749, 4, 4},
    };
    for (const auto& b : bad) {
        EXPECT_FATAL(ColMapTestRect(ActiveLevel, b.x, b.y, b.w, b.h), 21, 0);
        EXPECT_FATAL(ColMapSetRect(ActiveLevel, b.x, b.y, b.w, b.h), 21, 0);
    }
    EXPECT_FALSE(ColMapTestRect(ActiveLevel, 32764, 748, 4, 4));
}

TEST_F(LevelFileTest, ClippedTestAndLinesWrap)
{
    LevelFileSpec spec(768);
    spec.SetSolid(0, 0, 4, 4);
    WriteLevel(2, spec);
    Load(1);
    EXPECT_TRUE(ColMapTestRectClipped(-100, -1000, 104, 2000));
    EXPECT_FALSE(ColMapTestRectClipped(-100, 0, 100, 4));
    EXPECT_FALSE(ColMapTestRectClipped(40000, 0, 100, 4));
    // Lines are not bounded: x 32768 wraps to column 0, row 1024 to row 0.
    EXPECT_TRUE(ColMapTestVLine(32768, 0, 1));
    EXPECT_TRUE(ColMapTestHLine(-32768, 4, 0));
    EXPECT_TRUE(ColMapTestHLine(0, 4, 1024 - 272));
    EXPECT_FALSE(ColMapTestHLine(4, 4, 0));
}

TEST_F(LevelFileTest, StepMapWrapsEvery2048Pixels)
{
    WriteLevel(2, LevelFileSpec(768));
    Load(1);
    ColMapSetRectStep(ActiveLevel, 2048 + 10, 100, 4, 4);
    EXPECT_TRUE(ColMapTestHLineStep(10, 1, 100));
    EXPECT_TRUE(ColMapTestRectBoth(4096 + 8, 100, 4, 4));
    EXPECT_FALSE(ColMapTestRect(ActiveLevel, 2048 + 8, 100, 4, 4));
    ClearStepColMap(ActiveLevel);
    EXPECT_FALSE(ColMapTestHLineStep(10, 1, 100));
}

// ---- damaged files ----------------------------------------------------------

struct Damage {
    const char* name;
    void (*apply)(std::vector<uint8_t>& bytes, const zarn_writers::LevelFileLayout& l);
    enum Outcome { Parse, FileIO, General } outcome;
};

void Put32At(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        b[at + i] = uint8_t(v >> (8 * i));
    }
}

const Damage kDamages[] = {
    {"empty file", [](auto& b, auto&) { b.clear(); }, Damage::Parse},
    {"cut in the ZQVK header", [](auto& b, auto&) { b.resize(5); }, Damage::FileIO},
    {"cut before HEAD", [](auto& b, auto& l) { b.resize(l.head); }, Damage::Parse},
    {"cut inside HEAD", [](auto& b, auto& l) { b.resize(l.head + 11); }, Damage::FileIO},
    {"cut before the first LAYR", [](auto& b, auto& l) { b.resize(l.layr[0]); }, Damage::Parse},
    {"cut inside a LAYR count", [](auto& b, auto& l) { b.resize(l.layr[3] + 10); }, Damage::FileIO},
    {"cut inside LAYR records", [](auto& b, auto& l) { b.resize(l.layr[1] + 15); }, Damage::Parse},
    {"cut before COLD", [](auto& b, auto& l) { b.resize(l.cold); }, Damage::Parse},
    {"cut inside COLD", [](auto& b, auto& l) { b.resize(l.cold + 8 + 479); }, Damage::FileIO},
    {"cut one byte short", [](auto& b, auto&) { b.pop_back(); }, Damage::FileIO},
    {"wrong magic", [](auto& b, auto&) { b[0] = 'X'; }, Damage::Parse},
    {"HEAD renamed", [](auto& b, auto& l) { b[l.head] = 'h'; }, Damage::Parse},
    {"HEAD length 6", [](auto& b, auto& l) { Put32At(b, l.head + 4, 6); }, Damage::Parse},
    {"LAYR length too small", [](auto& b, auto& l) { Put32At(b, l.layr[1] + 4, 4); }, Damage::Parse},
    {"LAYR length too large", [](auto& b, auto& l) { Put32At(b, l.layr[1] + 4, 4 + 6 * 3); }, Damage::Parse},
    {"LAYR count huge", [](auto& b, auto& l) { Put32At(b, l.layr[0] + 8, 0xFFFF); Put32At(b, l.layr[0] + 4, 4 + 6 * 0xFFFF); }, Damage::Parse},
    {"LAYR count over the pool", [](auto& b, auto& l) { Put32At(b, l.layr[0] + 8, 1100); Put32At(b, l.layr[0] + 4, 4 + 6 * 1100); b.insert(b.begin() + l.layr[0] + 12, 6 * 1099, 0); }, Damage::General},
    {"a LAYR missing", [](auto& b, auto& l) { b.erase(b.begin() + l.layr[7], b.begin() + l.cold); }, Damage::Parse},
    {"COLD missing", [](auto& b, auto& l) { b.resize(l.cold); b.insert(b.end(), {'J','U','N','K',0,0,0,0}); }, Damage::Parse},
    {"COLD length too large", [](auto& b, auto& l) { Put32At(b, l.cold + 4, 6 * 480 + 4); }, Damage::Parse},
    {"COLD length too small", [](auto& b, auto& l) { Put32At(b, l.cold + 4, 5 * 480); }, Damage::Parse},
    {"length below 640", [](auto& b, auto& l) { b[l.head + 8] = 0x58; b[l.head + 9] = 0x02; }, Damage::Parse},
    {"length past the map (33000)", [](auto& b, auto& l) { b[l.head + 8] = 0xE8; b[l.head + 9] = 0x80; }, Damage::Parse},
    {"length 65535", [](auto& b, auto& l) { b[l.head + 8] = 0xFF; b[l.head + 9] = 0xFF; }, Damage::Parse},
};

TEST_F(LevelFileTest, DamagedFilesAreRefusedWithAClearError)
{
    LevelFileSpec spec(768); // 6 column blocks
    spec.layers[0] = {{1, 10, 10}};
    spec.layers[1] = {{1, 10, 10}, {2, 20, 20}};
    const auto layout = zarn_writers::LayoutOf(spec);
    const std::vector<uint8_t> good = zarn_writers::BuildLevelFile(spec);
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.name);
        std::vector<uint8_t> bytes = good;
        d.apply(bytes, layout);
        WriteBytes("level2.lvl", bytes);
        try {
            Load(1);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            const uint8_t kind = d.outcome == Damage::Parse ? kExceptionParse
                                 : d.outcome == Damage::FileIO ? kExceptionFileIO
                                                               : kExceptionGeneral;
            EXPECT_EQ(e.kind, kind) << e.message;
            if (bytes.size() > 8) {
                EXPECT_NE(std::strstr(e.message, "level2.lvl"), nullptr) << e.message;
            }
        }
    }
}

TEST_F(LevelFileTest, LongestLevelFillsTheWholeMap)
{
    LevelFileSpec spec(32895);
    spec.SetSolid(32764, 0, 4, 4);
    WriteLevel(2, spec);
    Load(1);
    EXPECT_TRUE(ColMapTestRect(ActiveLevel, 32764, 0, 4, 4));
    EXPECT_EQ(ActiveLevel.pristineColMap[255 * 256 + 68], 0x80000000u);
    EXPECT_EQ(ActiveLevel.stepColMap[0], 0u);
}

// ---- windows and drawing ----------------------------------------------------

TEST_F(LevelFileTest, WindowHoldsAtMost32OfTheNearRecords)
{
    spine_banks::SetSlotFrames(5, 4, 16);
    LevelFileSpec spec(4096);
    for (int i = 0; i < 40; ++i) {
        spec.layers[2].push_back({1, int16_t(i * 15), 0});
    }
    spec.layers[2].push_back({1, 700, 0});
    WriteLevel(2, spec);
    Load(1);
    LevelLayer& layer = ActiveLevel.layers[2];
    LayerWindowReset(layer, ActiveLevel, 0);
    EXPECT_EQ(layer.windowCount, 32);
    EXPECT_EQ(layer.cursorIndex, 40);
    EXPECT_EQ(layer.window[31].x, 31 * 15);
    // At scroll 100 the records that ended at or before x 100 leave; 700 comes in.
    LayerWindowAdvance(layer, ActiveLevel, 100);
    EXPECT_EQ(layer.window[0].x, 90); // 90 + 16 > 100
    EXPECT_EQ(layer.windowCount, 32 - 6 + 1);
    EXPECT_EQ(layer.window[layer.windowCount - 1].x, 700);
    EXPECT_EQ(layer.cursorIndex, 41);
}

TEST_F(LevelFileTest, WindowUsesTheLayerScrollFactorAndMirroredWidths)
{
    spine_banks::SetSlotFrames(5, 4, -64); // mirrored frames are 64 wide
    LevelFileSpec spec(4096);
    spec.layers[0] = {{1, 900, 0}, {1, 1250, 0}};
    WriteLevel(2, spec);
    Load(1);
    LevelLayer& layer = ActiveLevel.layers[0];
    layer.scrollFactor = 256; // half speed: scroll 2000 is layer x 1000
    LayerWindowReset(layer, ActiveLevel, 2000);
    ASSERT_EQ(layer.windowCount, 1);
    EXPECT_EQ(layer.window[0].x, 1250);
    EXPECT_EQ(layer.cursorIndex, 2);
}

TEST_F(LevelFileTest, RemovingFromAnEmptyWindowIsFatal21)
{
    LevelLayer layer;
    EXPECT_FATAL(LayerWindowRemove(layer, 0), 21, 0);
}

TEST_F(LevelFileTest, DrawingPlacesRecordsBeyond8192PixelsCorrectly)
{
    spine_banks::HeadlessLibrary library;
    ASSERT_TRUE(library.open());
    // Slot 5: four grey 32 x 16 frames with their texture.
    spine_banks::SetSlotFrames(5, 4, 32, {}, 0);
    ASSERT_TRUE(SpriteBanks[5].textureReady);
    LevelFileSpec spec(20480);
    spec.layers[1] = {{2, 10100, 50}, {3, 10200, 60}, {9, 10300, 70}};
    WriteLevel(2, spec);
    Load(1);
    LevelResetTo(ActiveLevel, 10000);
    ActiveLevel.cameraY = 5;
    spine_banks::HeadlessLibrary::BeginFrame();
    LevelDrawLayers(2, 7, -1, 0x02, true);
    // Layer 1 starts at Z (2 + 1 + 1) x 4096 + 7; every window record
    // raises it by 3, the one whose frame 9 the bank lacks too.
    EXPECT_EQ(QVD_GetZ(), 3 * 4096 + 7 + 4096 + 9);
    EXPECT_EQ(CurrentBank, nullptr);
    auto f = spine_banks::HeadlessLibrary::Present();
    using L = spine_banks::HeadlessLibrary;
    EXPECT_NE(L::At(f, 100, 45), 0u); // record 10100 at screen x 100, y 50 - 5
    EXPECT_NE(L::At(f, 131, 60), 0u);
    EXPECT_EQ(L::At(f, 99, 50), 0u);
    EXPECT_EQ(L::At(f, 132, 50), 0u);
    EXPECT_EQ(L::At(f, 110, 44), 0u);
    EXPECT_NE(L::At(f, 200, 55), 0u); // record 10200
    EXPECT_EQ(L::At(f, 310, 70), 0u); // frame 9: not drawn
    // A texture whose upload has not finished draws nothing either, and
    // the pieces variant does not stop on it.
    SpriteBanks[5].textureReady = 0;
    spine_banks::HeadlessLibrary::BeginFrame();
    QVD_SetZ(123);
    LevelDrawLayers(2, 7, -1, 0x02, true);
    LevelDrawLayerPieces(ActiveLevel, 2, 7, -1, 0xFF, true);
    EXPECT_EQ(QVD_GetZ(), 123);
    f = spine_banks::HeadlessLibrary::Present();
    EXPECT_EQ(L::At(f, 100, 45), 0u);
    SpriteBanks[5].textureReady = 1;
    // Without a texture nothing is drawn and the depth stays.
    FreeBankTexture(SpriteBanks[5].bankId);
    spine_banks::HeadlessLibrary::BeginFrame();
    QVD_SetZ(123);
    LevelDrawLayerPieces(ActiveLevel, 2, 7, -1, 0xFF, true);
    EXPECT_EQ(QVD_GetZ(), 123);
    f = spine_banks::HeadlessLibrary::Present();
    EXPECT_EQ(L::At(f, 100, 45), 0u);
    EXPECT_EQ(L::At(f, 200, 55), 0u);
    FreeAllBankResources();
    ResetBankSlots();
}

} // namespace
