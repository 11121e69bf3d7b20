// Every file the generator writes, read back by the game's own readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "Exception.h"
#include "String.h"
#include "banks/sprite_bank.h"
#include "datakit_fixture.h"
#include "fatal.h"
#include "bank_art.h"
#include "inventory.h"
#include "level/colmap.h"
#include "level/enemy_list.h"
#include "level/level.h"
#include "level_plan.h"
#include "levelrun/game_tweak.h"
#include "objects/object_types.h"
#include "sound/sfx.h"
#include "startup/main_flow.h"
#include "test_support.h"
#include "tweak/engine_tweak_groups.h"
#include "tweak/tweak_registry.h"
#include "tweak/tweak_set.h"
#include "vantrel_qvd.h"
#include "wav.h"

namespace {

namespace fs = std::filesystem;
using datakit_test::SharedTree;

// Runs each test inside the shared program folder, so that bare file names resolve there, and
// turns fatal errors into exceptions a test can catch. The working folder and the handler both
// belong to the whole process, which is why TearDown puts the earlier ones back.
class InProgramFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousFatal_ = SetFatalHandler(FatalThrowHandler);
        previousDir_ = fs::current_path();
        fs::current_path(SharedTree().program);
    }
    void TearDown() override
    {
        fs::current_path(previousDir_);
        SetFatalHandler(previousFatal_);
    }
    FatalHandler previousFatal_ = nullptr;
    fs::path previousDir_;
};

TEST_F(InProgramFolder, EveryFileOfTheReportExists)
{
    const auto& tree = SharedTree();
    // A minimum, 231 in all, so a larger set still passes. The reported names are relative to the
    // program folder.
    EXPECT_GE(tree.report.files.size(), 170u + 12u + 37u + 12u);
    for (const std::string& f : tree.report.files) {
        EXPECT_TRUE(fs::is_regular_file(tree.program / f)) << f;
    }
}

// Every bank loads through the game's reader and holds what the inventory says.
using BanksLoad = InProgramFolder;
// Takes the banks one at a time, unloading each before the next, and compares each with its
// inventory entry run by run.
TEST_F(BanksLoad, EveryBankLoadsWithItsFramesAndAnimations)
{
    ResetBankSlots();
    for (const datakit::BankSpec& spec : datakit::BuiltInInventory()) {
        const int target = spec.kind == datakit::BankKind::Permanent ? 0 : 1;
        int slot = -1;
        // A bank that fails to load is reported and skipped, so one run names all such banks; a
        // failed ASSERT further down ends the test at once.
        try {
            slot = LoadBankById(spec.id, target);
        } catch (const FatalError& e) {
            ADD_FAILURE() << spec.name << ": fatal " << e.code << "/" << e.sub;
            continue;
        } catch (const Exception& e) {
            ADD_FAILURE() << spec.name << ": " << e.message;
            continue;
        }
        ASSERT_GE(slot, 0) << spec.name;
        const SpriteBank& bank = SpriteBanks[slot];
        EXPECT_EQ(bank.frameCount, spec.FrameCount()) << spec.name;
        EXPECT_EQ(bank.streamed != 0, spec.streamed) << spec.name;
        // Index of the current run's first frame. The runs lie back to back: after runs of 4 and 3
        // frames the third starts at 7. Runs without an animation name move it on too, or the
        // later firstFrame checks would be off.
        int frame = 0;
        for (const datakit::FrameRun& run : spec.runs) {
            if (!run.animation.empty()) {
                const Animation* a = FindAnimation(bank, run.animation.c_str());
                ASSERT_NE(a, nullptr) << spec.name << " " << run.animation;
                EXPECT_EQ(a->firstFrame, frame) << spec.name << " " << run.animation;
                int width = 0, height = 0;
                datakit::AnimationSize(spec, run, width, height);
                EXPECT_EQ(a->width, width) << spec.name << " " << run.animation;
                EXPECT_EQ(a->height, height) << spec.name << " " << run.animation;
            }
            // The first frame stands for its run; size, hit box and piece count are compared for
            // that one alone.
            const BankFrame& f = bank.frames[frame];
            EXPECT_EQ(f.w, run.width) << spec.name;
            EXPECT_EQ(f.h, run.height) << spec.name;
            EXPECT_EQ(bank.frameHitBoxes[frame].count, 1) << spec.name;
            EXPECT_EQ(bank.pieces[frame].count, spec.pieces ? 1 : 5) << spec.name;
            if (frame == 0) {
                EXPECT_EQ(bank.frameHitBoxes[0].rowSpans != nullptr, spec.spans) << spec.name;
                EXPECT_EQ(bank.frameHitBoxes[0].columnSpans != nullptr, spec.spans) << spec.name;
            }
            frame += run.count;
        }
        UnloadBankById(spec.id);
    }
    // The pools are counted after everything is freed, so they must be at exactly zero, with the
    // permanent banks gone as well.
    FreeAllBankResources();
    EXPECT_EQ(SurfacePoolCount(), 0);
    EXPECT_EQ(TexturePoolCount(), 0);
}

// The painted pixels survive the encoding: a decoded ship frame is not empty
// and has transparent corners.
TEST_F(BanksLoad, DecodedShipFrameHasItsPicture)
{
    ResetBankSlots();
    const int slot = LoadBankById(3, 1);
    const SpriteBank& bank = SpriteBanks[slot];
    ASSERT_NE(bank.surface, nullptr);
    QVD_Surface* s = bank.surface->surface;
    // The pixels are read only between Lock and Unlock. The check in between is an EXPECT, which
    // carries on after a failure, so Unlock is still reached.
    s->Lock(QVD_LOCK_READ);
    // The pitch counts bytes, so the row offset is added to a byte pointer before the cast to
    // 32-bit pixels. Coordinates are those of the whole surface, hence the frame's tx and ty in
    // each call.
    auto pixel = [&](int x, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch)[x];
    };
    const BankFrame& f = bank.frames[0];
    int opaque = 0;
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) opaque += (pixel(f.tx + x, f.ty + y) >> 24) != 0;
    EXPECT_EQ(pixel(f.tx + f.w - 1, f.ty) >> 24, 0u);
    s->Unlock();
    // More than a quarter of the frame must have a non-zero alpha: a 64 x 32 frame would need over
    // 512 such pixels.
    EXPECT_GT(opaque, f.w * f.h / 4);
    UnloadBankById(3);
    FreeAllBankResources();
}

// Converting the enemy lists writes ".enl" files into the program folder, so
// these tests work in a copy of the shared tree, which stays as generated.
class LevelsLoad : public InProgramFolder {
protected:
    void SetUp() override
    {
        // The base comes first: it notes the folder to return to, which must not be the copy. Its
        // TearDown leaves the copy before the copy_ member is destroyed.
        InProgramFolder::SetUp();
        datakit_test::CopyTree(copy_.path());
        fs::current_path(copy_.path() / "bin");
    }
    testing_support::TempDir copy_;
};
TEST_F(LevelsLoad, LevelFilesHaveFloorCeilingAndRoomToFly)
{
    FillObjectTypeTable();
    // One object takes all six levels in turn, so from the second on the checks also rely on each
    // load replacing what the last one left.
    auto level = std::make_unique<Level>();
    for (int i = 0; i < 6; ++i) {
        const std::string name = "level" + std::to_string(i + 1);
        ConvertEnemyList((name + ".enl").c_str(), ("../" + name + ".txt").c_str());
        ASSERT_NO_THROW(LevelLoad(*level, i)) << name;
        const datakit::LevelPlan& plan = datakit::PlanOfLevel(i);
        EXPECT_EQ(level->length, plan.length);
        // Every section start lies inside the scroll range.
        for (int start : plan.sectionStarts) {
            EXPECT_LT(start, level->scrollEnd) << name;
        }
        // Probes 64 pixels wide, one every 128, each ending before the level does: with a length
        // of 1000 the last starts at 896. They test the top 8 rows and, from row 472, the bottom 8
        // of 480.
        for (int x = 0; x + 64 < plan.length; x += 128) {
            EXPECT_TRUE(ColMapTestRect(*level, x, 0, 64, 8)) << name << " ceiling at " << x;
            // True for probes that overlap the gap from 7155 to 7309. On the 128-pixel grid those
            // start at 7168 and 7296; their ceiling has already been tested above.
            if (i == 5 && x + 64 > 7155 && x < 7155 + 155) {
                continue; // the game clears a gap in the level-6 floor
            }
            EXPECT_TRUE(ColMapTestRect(*level, x, 472, 64, 8)) << name << " floor at " << x;
        }
        // The flight corridor at the start is free.
        EXPECT_FALSE(ColMapTestRect(*level, 0, 100, 1200, 280)) << name;
        int records = 0;
        for (const LevelLayer& layer : level->layers) records += layer.count;
        // Summed over the layers, there must be more than one record per 128 pixels of length, so
        // a level of 12800 needs at least 101.
        EXPECT_GT(records, plan.length / 128) << name;
    }
}

// Parses the text lists directly, without converting them, and compares the types found with those
// the level plan names.
TEST_F(LevelsLoad, EnemyListsPlaceEveryPlaceableTypeOfTheLevel)
{
    FillObjectTypeTable();
    for (int i = 0; i < 6; ++i) {
        const std::string text = "../level" + std::to_string(i + 1) + ".txt";
        FILE* f = std::fopen(text.c_str(), "rb");
        ASSERT_NE(f, nullptr) << text;
        std::vector<EnemyPlacement> records;
        // A parse error is recorded rather than passed on, so the file is still closed. The list
        // then stays empty and the type checks below fail as well.
        try {
            records = ParseEnemyList(f, text.c_str());
        } catch (const Exception& e) {
            ADD_FAILURE() << text << ": " << e.message;
        }
        std::fclose(f);
        EXPECT_LE(records.size(), 512u);
        std::set<int> types;
        for (const EnemyPlacement& r : records) {
            types.insert(r.type);
            EXPECT_GE(r.y, 0);
            EXPECT_LT(r.y, 480);
        }
        const std::vector<int> expected = datakit::PlacedTypes(datakit::PlanOfLevel(i));
        // Compared as sets: a missing type and a stray one both fail, while repeated placements of
        // a type count once.
        EXPECT_EQ(types, std::set<int>(expected.begin(), expected.end())) << text;
        EXPECT_TRUE(types.count(3)) << "checkpoint stars in " << text;
        EXPECT_GT(types.size(), 8u) << text;
    }
}

// Reads through the tuning's own work folder setting instead of the working folder, so it needs no
// fixture, but it must put that setting back at the end.
TEST(TweakFiles, AreReadBackWithThePlayableValues)
{
    RegisterEngineTweakGroups();
    const fs::path previous = TweakWorkFolder();
    SetTweakWorkFolder(SharedTree().program);
    for (int loop = 0; loop < 3; ++loop) {
        // Cleared before each round, so that the ones expected below can only come from the files
        // just loaded and not from the round before.
        GameTweak.show_title = 0;
        GameTweak.show_hud = 0;
        for (int file = 0; file < TweakFileCount; ++file) {
            const std::string name = TweakFileName(file, loop);
            EXPECT_EQ(LoadTweakFile(name.c_str(), TweakFileRoot(file)), TweakLoadResult::Loaded) << name;
        }
        EXPECT_EQ(GameTweak.show_title, 1);
        EXPECT_EQ(GameTweak.show_hud, 1);
    }
    SetTweakWorkFolder(previous);
}

TEST(SoundFiles, EffectsAndMusicAreValidWavesAndLoopWhereMeant)
{
    // The effects that must carry a loop. The check works both ways: a loop on an effect not named
    // here fails too. Where there is one, it must span the whole sound, from frame 0 to the frame
    // count.
    const std::set<std::string> looping = {"charge", "rauschen", "alarm", "emove1b", "boss_beam"};
    std::set<uint64_t> lengths;
    for (int i = 0; i < SfxCount; ++i) {
        const fs::path p = SharedTree().root / "_sfx" / (std::string(kSfxTable[i].name) + ".wav");
        const std::vector<uint8_t> bytes = testing_support::ReadFile(p);
        snd::wav::MemorySource src(bytes.data(), bytes.size());
        snd::wav::Info info;
        ASSERT_EQ(snd::wav::Parse(src, &info), snd::Ok) << p;
        EXPECT_EQ(info.format.channels, 1);
        EXPECT_EQ(info.format.bits, 16);
        EXPECT_GT(info.frames, 1000u) << p;
        EXPECT_LT(info.frames, 2u * 22050u) << p;
        EXPECT_FALSE(info.truncated);
        EXPECT_EQ(info.hasLoop, looping.count(kSfxTable[i].name) == 1) << p;
        if (info.hasLoop) {
            EXPECT_EQ(info.loopStart, 0u);
            EXPECT_EQ(info.loopEnd, info.frames);
        }
    }
    // Holds whole file contents, so two identical tracks would fall together and leave 11 entries
    // instead of 12.
    std::set<std::vector<uint8_t>> tracks;
    for (const std::string& m : datakit::MusicFileNames()) {
        const std::vector<uint8_t> bytes = testing_support::ReadFile(SharedTree().program / m);
        snd::wav::MemorySource src(bytes.data(), bytes.size());
        snd::wav::Info info;
        ASSERT_EQ(snd::wav::Parse(src, &info), snd::Ok) << m;
        EXPECT_GT(info.frames, 22050u * 3) << m;
        tracks.insert(bytes);
    }
    EXPECT_EQ(datakit::MusicFileNames().size(), 12u);
    EXPECT_EQ(tracks.size(), 12u); // each its own
}

TEST_F(InProgramFolder, PaletteAndFogTablesHaveTheirSizesAndRanges)
{
    SetFatalHandler(FatalThrowHandler);
    EXPECT_NO_THROW(LoadAltPalette("level2_alt_pal"));
    EXPECT_EQ(AltPalette[115] >> 24, 0u);
    EXPECT_EQ(AltPalette[1] >> 24, 0xFFu);
    for (const char* fog : {"l2nebel", "l5nebel"}) {
        const std::vector<uint8_t> b = testing_support::ReadFile(fog);
        ASSERT_EQ(b.size(), 19456u) << fog;
        // Only the first 19200 bytes are held below 64; the remaining 256 may have any value.
        for (size_t i = 0; i < 19200; ++i) {
            ASSERT_LT(b[i], 64) << fog << " at " << i;
        }
    }
    EXPECT_NE(testing_support::ReadFile("l2nebel"), testing_support::ReadFile("l5nebel"));
}

TEST_F(InProgramFolder, FontsAreTrueTypeFilesTheLibraryOpens)
{
    for (const char* font : {"arial.ttf", "font.ttf"}) {
        const std::vector<uint8_t> b = testing_support::ReadFile(font);
        // Stops the test on a short file, so the four bytes read next are sure to exist. They must
        // be 00 01 00 00, the version tag that opens a TrueType file.
        ASSERT_GT(b.size(), 10000u) << font;
        EXPECT_EQ(b[0], 0);
        EXPECT_EQ(b[1], 1);
        EXPECT_EQ(b[2], 0);
        EXPECT_EQ(b[3], 0);
        // Found in the working folder (the program folder), as the game asks.
        QVD_Font* f = QVD_CreateFont(String(font), 22, 0, static_cast<QVD_FONT_LOAD_MODE>(8));
        EXPECT_NE(f, nullptr) << font;
        if (f) {
            QVD_FreeFont(f);
        }
    }
}

// Generates the levels and three of the banks again and compares them byte for byte with the
// shared set. That set may come from another process, so output that varied from run to run would
// show up here. It also relies on no test having changed the shared files.
TEST(Generator, WritesTheSameBytesEveryTime)
{
    testing_support::TempDir dir;
    datakit::GenerateReport report;
    datakit::WriteLevels(dir.path() / "bin", report);
    for (const std::string& f : report.files) {
        EXPECT_EQ(testing_support::ReadFile(dir.path() / "bin" / f), testing_support::ReadFile(SharedTree().program / f)) << f;
    }
    // These banks are encoded in memory and compared with the shared .spb files, without being
    // written out.
    for (int id : {0, 29, 52}) {
        const datakit::BankSpec& bank = datakit::BuiltInInventory()[id];
        EXPECT_EQ(zarn_writers::EncodeSpb(datakit::BuildBank(bank)), testing_support::ReadFile(SharedTree().program / (bank.name + ".spb")))
            << bank.name;
    }
}

} // namespace
