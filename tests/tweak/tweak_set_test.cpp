// The registry of groups, the tweak set of a loop, and the write-back at exit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cards/leveltitle_tweak.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level2_tweak.h"
#include "levelrun/level3_tweak.h"
#include "levelrun/level_tweak.h"
#include "objects/object_types.h"
#include "sound/mus_tweak.h"
#include "sound/sfx_tweak.h"
#include "startup/save_data_overwrite_tweak.h"
#include "test_support.h"
#include "tweak/engine_tweak_groups.h"
#include "tweak/tweak_format.h"
#include "tweak/tweak_registry.h"
#include "tweak/tweak_set.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// The bytes are taken over one by one, so a test can compare line ends exactly.
std::string ReadText(const fs::path& p) {
    std::vector<uint8_t> bytes = ReadFile(p);
    return std::string(bytes.begin(), bytes.end());
}

// Goes through the files in index order, the shared one and then the levels. The dump files are
// compared with this result byte for byte, so the order matters.
std::vector<uint8_t> AllVariableBytes() {
    std::vector<uint8_t> bytes;
    for (int file = 0; file < TweakFileCount; ++file) {
        AppendTweakVariableBytes(TweakFileRoot(file), bytes);
    }
    return bytes;
}

// The hooks take plain functions, so the counts live in globals. SetUp has to reset them, or the
// calls of an earlier test would be added.
int gPrepareCalls = 0;
int gFileUnitsCalls = 0;
void CountPrepare() { ++gPrepareCalls; }
void CountFileUnits() { ++gFileUnitsCalls; }

// A temporary tree: <root>/bin is the working folder, <root>/tweak the set.
class TweakSetTest : public ::testing::Test {
protected:
    // The registry, the work folder and the hooks are global state, so every test of this class
    // sets them anew. The paths of the set are relative: from <root>/bin, "../tweak/tweak.txt"
    // leads to <root>/tweak/tweak.txt.
    void SetUp() override {
        ClearTweakRegistry();
        RegisterEngineTweakGroups();
        fs::create_directories(dir_.path() / "bin");
        SetTweakWorkFolder(dir_.path() / "bin");
        SetTweakPrepareHook(CountPrepare);
        SetTweakFileUnitsHook(CountFileUnits);
        gPrepareCalls = 0;
        gFileUnitsCalls = 0;
    }
    // Puts the global state back for tests that do not use this class. The prepare hook returns to
    // PrepareObjectTypes, while the file units hook has no function to return to and becomes null.
    void TearDown() override {
        SetTweakWorkFolder({});
        SetTweakPrepareHook(PrepareObjectTypes);
        SetTweakFileUnitsHook(nullptr);
        ClearTweakRegistry();
    }
    // Writes a file below the tree's root (folders made as needed).
    void Put(const std::string& rel, const std::string& text) {
        fs::path p = dir_.path() / rel;
        // Creates the folders in between, so a test can put "tweak/2/tweak_level2.txt" into a tree
        // that has no tweak folder yet.
        fs::create_directories(p.parent_path());
        testing_support::WriteFile(p, text);
    }
    fs::path At(const std::string& rel) const { return dir_.path() / rel; }

    TempDir dir_;
};

// ---- Registry.

TEST(TweakRegistry, OnlyLayoutPathsRegisterAndOnlyOnce) {
    ClearTweakRegistry();
    // The variables and tables are static because the registry goes on referring to a table after
    // the call that registers it.
    static int32_t a = 0;
    static int32_t b = 0;
    static const TweakEntry kA[] = {TwInt("a", a, 1)};
    static const TweakEntry kB[] = {TwInt("b", b, 2)};
    // Both kinds of unknown path are refused: an unknown top-level name, and an unknown child
    // below a known group.
    EXPECT_FALSE(RegisterTweakGroup({"no_such_group", kA}));
    EXPECT_FALSE(RegisterTweakGroup({"enemies_l1.no_such", kA}));
    EXPECT_TRUE(RegisterTweakGroup({"enemies_l2.chuba", kA}));
    EXPECT_TRUE(RegisterTweakGroup({"enemies_l2.chuba", kA})); // the same table again
    // Another table for a taken path is refused.
    EXPECT_FALSE(RegisterTweakGroup({"enemies_l2.chuba", kB}));
    EXPECT_TRUE(IsTweakGroupRegistered("enemies_l2.chuba"));
    EXPECT_FALSE(IsTweakGroupRegistered("enemies_l2.taumel"));
    EXPECT_EQ(TweakFileOfGroup("enemies_l2.chuba"), TweakFileLevel2);
    EXPECT_EQ(TweakFileOfGroup("mus"), TweakFileShared);
    // This group is not registered here. The file comes from the layout alone, so the question can
    // be asked before registration.
    EXPECT_EQ(TweakFileOfGroup("enemies_l6.boss6"), TweakFileLevel6);
    // The name must be the full path; the last part alone is not found and gives -1.
    EXPECT_EQ(TweakFileOfGroup("boss6"), -1);
    ClearTweakRegistry();
}

TEST(TweakRegistry, NestedGroupsTakeTheirPlaceInLayoutOrder) {
    ClearTweakRegistry();
    static int32_t own = 0;
    static int32_t glada = 0;
    static int32_t boga = 0;
    static const TweakEntry kOwn[] = {TwInt("own", own, 1)};
    static const TweakEntry kGlada[] = {TwInt("g", glada, 2)};
    static const TweakEntry kBoga[] = {TwInt("b", boga, 3)};
    // Registered out of order: the layout decides (kiste_l1, glada, boga, ...).
    ASSERT_TRUE(RegisterTweakGroup({"enemies_l1.boga", kBoga}));
    ASSERT_TRUE(RegisterTweakGroup({"enemies_l1.glada", kGlada, "Gegner"}));
    // The parent group has no table yet, but it appears in the root because two of its children
    // are registered.
    TweakList root = TweakFileRoot(TweakFileLevel1);
    ASSERT_EQ(root.size(), 1u);
    EXPECT_STREQ(root[0].name, "enemies_l1");
    ASSERT_EQ(root[0].Children().size(), 2u);
    EXPECT_STREQ(root[0].Children()[0].name, "glada");
    EXPECT_STREQ(root[0].Children()[0].comment, "Gegner");
    EXPECT_STREQ(root[0].Children()[1].name, "boga");
    // The parent's own entries come before its child groups.
    ASSERT_TRUE(RegisterTweakGroup({"enemies_l1", kOwn}));
    // The list is fetched again, because the one from before does not know the group registered
    // since.
    root = TweakFileRoot(TweakFileLevel1);
    ASSERT_EQ(root[0].Children().size(), 3u);
    EXPECT_STREQ(root[0].Children()[0].name, "own");
    EXPECT_STREQ(root[0].Children()[1].name, "glada");
    EXPECT_TRUE(TweakFileRoot(TweakFileLevel2).empty());
    SetTweakDefaults(root);
    // 1 + 2 + 3 = 6. The variables start at 0, so the sum shows that the defaults reached the
    // parent's own entry and both children.
    EXPECT_EQ(own + glada + boga, 6);
    ClearTweakRegistry();
}

TEST(TweakRegistry, EngineGroupsInSharedFileOrder) {
    ClearTweakRegistry();
    RegisterEngineTweakGroups();
    std::vector<std::string> names;
    // The order of the names is checked because it is also the order in which the groups are
    // written to the file.
    for (const TweakEntry& e : TweakFileRoot(TweakFileShared)) {
        names.push_back(e.name);
    }
    const std::vector<std::string> expected = {
        "save_data_overwrite", "debug", "ranking", "menu", "game", "game_menu", "title", "logos", "stageclear",
        "leveltitle", "ready", "cont_screen", "gameover", "credits", "sfx", "mus", "player", "pod", "weapons", "level",
        "enemies"};
    EXPECT_EQ(names, expected);
    ASSERT_EQ(TweakFileRoot(TweakFileLevel2).size(), 1u);
    EXPECT_STREQ(TweakFileRoot(TweakFileLevel2)[0].name, "level2");
    ASSERT_EQ(TweakFileRoot(TweakFileLevel3).size(), 1u);
    EXPECT_STREQ(TweakFileRoot(TweakFileLevel3)[0].name, "level3");
    ClearTweakRegistry();
}

// Information only: how many entries the registry holds so far.
TEST(TweakRegistry, PrintsTheCountOfRegisteredEntries) {
    ClearTweakRegistry();
    RegisterEngineTweakGroups();
    TweakRegistryCounts counts = CountRegisteredTweaks();
    std::printf("Registered tweak groups: %zu of %zu; entries: %zu variables, %zu headings, %zu commands\n",
                counts.groups, TweakLayoutGroupCount(), counts.variables, counts.headings, counts.commands);
    RecordProperty("tweak_groups", static_cast<int>(counts.groups));
    RecordProperty("tweak_variables", static_cast<int>(counts.variables));
    // The files' roots carry every registered variable exactly once.
    size_t inRoots = 0;
    // A std::function is needed because the lambda calls itself by name. It goes into groups but
    // not into tuples, so a tuple counts as one variable. Headings and commands have no variable
    // and are left out.
    std::function<void(TweakList)> walk = [&](TweakList list) {
        for (const TweakEntry& e : list) {
            if (e.type == TweakType::Group) {
                walk(e.Children());
            } else if (e.type != TweakType::Heading && e.type != TweakType::Command) {
                ++inRoots;
            }
        }
    };
    for (int file = 0; file < TweakFileCount; ++file) {
        walk(TweakFileRoot(file));
    }
    // A group missing from the roots, or placed in two files, would make the two counts differ.
    EXPECT_EQ(inRoots, counts.variables);
    ClearTweakRegistry();
}

TEST(TweakGroups, SfxAndMusAreNamedVolumesAfterAHeading) {
    ClearTweakRegistry();
    RegisterEngineTweakGroups();
    SetTweakDefaults(TweakFileRoot(TweakFileShared));
    for (uint8_t v : SfxTweak.volume) {
        EXPECT_EQ(v, 255);
    }
    for (uint8_t v : MusTweak.volume) {
        EXPECT_EQ(v, 255);
    }
    // The heading takes index 0, so the child at index i belongs to volume[i - 1]. For sfx that is
    // 1 heading + 37 volumes = 38 children, the last one being volume[36]. For mus it is 1 + 17 =
    // 18, and child 13 is volume[12].
    for (const TweakEntry& g : TweakFileRoot(TweakFileShared)) {
        if (std::strcmp(g.name, "sfx") == 0) {
            ASSERT_EQ(g.Children().size(), 38u);
            EXPECT_EQ(g.Children()[0].type, TweakType::Heading);
            EXPECT_STREQ(g.Children()[0].name, "Volumes");
            EXPECT_STREQ(g.Children()[1].name, "menu1");
            EXPECT_STREQ(g.Children()[37].name, "ready");
            EXPECT_EQ(g.Children()[37].var, &SfxTweak.volume[36]);
        }
        if (std::strcmp(g.name, "mus") == 0) {
            ASSERT_EQ(g.Children().size(), 18u);
            EXPECT_STREQ(g.Children()[13].name, "title");
            EXPECT_EQ(g.Children()[13].var, &MusTweak.volume[12]);
        }
    }
    ClearTweakRegistry();
}

// ---- Loading.

TEST_F(TweakSetTest, MissingFilesLeaveDefaults) {
    // A value other than the default, so that the 140 below can only come from the load.
    LevelTweak.finish_time = 1;
    // A missing file is not a failure: its variables get their defaults and the load still returns
    // true.
    EXPECT_TRUE(LoadTweakSet(0));
    EXPECT_EQ(LevelTweak.finish_time, 140);
    EXPECT_EQ(LevelTweak.scroll_speed[5], 1408);
    EXPECT_EQ(Level2Tweak.brocken_color_x2, 1300);
    EXPECT_EQ(Level3Tweak.dunkelheit4_lx, 8000);
    EXPECT_EQ(gPrepareCalls, 1);
}

TEST_F(TweakSetTest, LoadTweakFileReportsWhatHappened) {
    TweakList shared = TweakFileRoot(TweakFileShared);
    LevelTweak.finish_time = 1;
    // The line about loading is printed even for a missing file. The capture covers just this
    // call, so the text can be compared as a whole.
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadTweakFile("../tweak/tweak.txt", shared), TweakLoadResult::Missing);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loading ../tweak/tweak.txt...\n");
    EXPECT_EQ(LevelTweak.finish_time, 140);
    // An empty file counts as loaded, not as missing, and leaves the defaults in place.
    Put("tweak/tweak.txt", "");
    LevelTweak.finish_time = 1;
    EXPECT_EQ(LoadTweakFile("../tweak/tweak.txt", shared), TweakLoadResult::Loaded);
    EXPECT_EQ(LevelTweak.finish_time, 140);
    // The last "}" has no line end behind it, which is accepted because the group is closed at
    // that point.
    Put("tweak/tweak.txt", "level {\r\n\tfinish_time = 7 ; short\r\n}");
    EXPECT_EQ(LoadTweakFile("../tweak/tweak.txt", shared), TweakLoadResult::Loaded);
    EXPECT_EQ(LevelTweak.finish_time, 7);
    // Without the "}" the same content is a structural fault, and the result is Failed.
    Put("tweak/tweak.txt", "level {\r\n\tfinish_time = 7\r\n");
    EXPECT_EQ(LoadTweakFile("../tweak/tweak.txt", shared), TweakLoadResult::Failed);
}

TEST_F(TweakSetTest, SetOfLoopOneLoadsOverLoopZero) {
    // The loop index counts from 0 and the folders from 1, so loop 0 reads tweak/1 and loop 1
    // reads tweak/2. The shared file lies above them and belongs to all loops.
    Put("tweak/tweak.txt", "level {\r\n\tfinish_time = 100\r\n\tstart_level = 3\r\n}\r\n");
    Put("tweak/1/tweak_level2.txt", "level2 {\n\tbrocken_color_x1 = 11\n\tbrocken_color_x2 = 22\n}\n");
    Put("tweak/1/tweak_level3.txt", "level3 {\n\tdunkelheit1_lx = 1\n}\n");
    Put("tweak/2/tweak_level2.txt", "level2 {\n\tbrocken_color_x1 = 33 ; loop 2\n}\n");
    ASSERT_TRUE(LoadTweakSet(0));
    EXPECT_EQ(LevelTweak.finish_time, 100);
    // The text holds 3, the variable the index of that choice, 2.
    EXPECT_EQ(LevelTweak.start_level, 2);
    EXPECT_EQ(Level2Tweak.brocken_color_x1, 11);
    EXPECT_EQ(Level2Tweak.brocken_color_x2, 22);
    EXPECT_EQ(Level3Tweak.dunkelheit1_lx, 1);

    LevelTweak.finish_time = 5; // an unsaved change of a shared variable is lost
    // A load sets defaults before it reads, for the shared file as well as for the level files.
    // Nothing of the previous loop is left, whether its new file omits a key or does not exist.
    ASSERT_TRUE(LoadTweakSet(1));
    EXPECT_EQ(LevelTweak.finish_time, 100);
    EXPECT_EQ(Level2Tweak.brocken_color_x1, 33);
    EXPECT_EQ(Level2Tweak.brocken_color_x2, 1300); // loop 1's own file, not loop 0's value
    EXPECT_EQ(Level3Tweak.dunkelheit1_lx, 4000);   // no file in loop 1: default
    EXPECT_EQ(gPrepareCalls, 2);
}

TEST_F(TweakSetTest, StructuralFaultEndsThatFileOnlyAndReportsIt) {
    Put("tweak/tweak.txt", "level {\n\tfinish_time = 100\n");
    Put("tweak/1/tweak_level2.txt", "level2 {\n\tbrocken_color_x1 = 11\n}\n");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(LoadTweakSet(0));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Loading ../tweak/tweak.txt...\n"), std::string::npos);
    EXPECT_NE(out.find("end of file inside a group (file \"../tweak/tweak.txt\", line 3)"), std::string::npos)
        << out;
    EXPECT_EQ(LevelTweak.finish_time, 100);        // read before the fault
    EXPECT_EQ(Level2Tweak.brocken_color_x1, 11);   // the other files still load
    // The prepare hook runs after a failed load too, so what depends on the variables is still
    // brought up to date.
    EXPECT_EQ(gPrepareCalls, 1);
}

// ---- Write-back at exit.

TEST_F(TweakSetTest, NoTweakFolderWritesACompleteSetAndDumps) {
    ASSERT_TRUE(LoadTweakSet(0));
    // The save has to create the tweak folder and the three loop folders itself. The dumps go to
    // the work folder instead, two for each loop: the second, with "p", holds the converted
    // values.
    ASSERT_TRUE(SaveTweakSets());
    for (int n = 1; n <= 3; ++n) {
        for (int level = 1; level <= 6; ++level) {
            // Levels 1 and 6 hold only object groups, not registered here.
            bool registered = !TweakFileRoot(level).empty();
            EXPECT_EQ(fs::exists(At("tweak/" + std::to_string(n) + "/tweak_level" + std::to_string(level) + ".txt")),
                      registered)
                << n << "/" << level;
        }
        EXPECT_TRUE(fs::exists(At("bin/tweak" + std::to_string(n))));
        EXPECT_TRUE(fs::exists(At("bin/tweak" + std::to_string(n) + "p")));
    }
    std::string shared = ReadText(At("tweak/tweak.txt"));
    // The save leaves the converted values in memory, 117 instead of 140 for finish_time. The
    // defaults must be set again before the file can be compared with a freshly formatted text.
    SetTweakDefaults(TweakFileRoot(TweakFileShared));
    EXPECT_EQ(shared, FormatTweakFile(TweakFileRoot(TweakFileShared)));
    // The first "\n" has to be the second half of the first "\r\n". A lone line feed before it
    // would make the positions differ.
    EXPECT_EQ(shared.find("\n"), shared.find("\r\n") + 1) << "CR LF line ends";
    // The longest key of the group has 16 characters and finish_time has 11, so 5 blanks of
    // padding and the separating one stand before the "=".
    EXPECT_NE(shared.find("\tfinish_time" + std::string(16 - 11 + 1, ' ') + "= 140\r\n"), std::string::npos);
    EXPECT_EQ(ReadText(At("tweak/2/tweak_level3.txt")), FormatTweakFile(TweakFileRoot(TweakFileLevel3)));
    // No temporary file is left behind.
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
    // The set reads back to the same variables.
    for (int file = 0; file < TweakFileCount; ++file) {
        SetTweakDefaults(TweakFileRoot(file));
    }
    // The reference is taken from the defaults, before the load. Since the written set came from
    // defaults, reading it back has to give the same bytes.
    std::vector<uint8_t> defaults = AllVariableBytes();
    ASSERT_TRUE(LoadTweakSet(2));
    EXPECT_EQ(AllVariableBytes(), defaults);
}

TEST_F(TweakSetTest, DumpsHoldTheSixtyAndFiftyFramesValues) {
    // Just loop 3 has a file of its own, so its dump must differ from that of loop 1. That shows
    // that the save loads each loop's set for its own dump.
    Put("tweak/3/tweak_level2.txt", "level2 {\n\tbrocken_color_x1 = 1\n}\n");
    ASSERT_TRUE(LoadTweakSet(0));
    ASSERT_TRUE(SaveTweakSets());
    // Expected: loop 3's set as loaded, then converted.
    ASSERT_TRUE(LoadTweakSet(2));
    // Taken before the conversion, which changes the variables in place.
    std::vector<uint8_t> plain = AllVariableBytes();
    std::vector<TweakRateFailure> failures;
    for (int file = 0; file < TweakFileCount; ++file) {
        ConvertTweakRates(TweakFileRoot(file), "", failures);
    }
    EXPECT_TRUE(failures.empty());
    std::vector<uint8_t> converted = AllVariableBytes();
    EXPECT_EQ(ReadFile(At("bin/tweak3")), plain);
    EXPECT_EQ(ReadFile(At("bin/tweak3p")), converted);
    // Guards the two comparisons above: if the conversion changed nothing, a swapped pair of dumps
    // would pass unnoticed.
    EXPECT_NE(plain, converted);
    EXPECT_NE(ReadFile(At("bin/tweak1")), plain); // loop 1 has its default x1
    EXPECT_EQ(LevelTweak.finish_time, 117);       // 140 frames at 50 per second
}

TEST_F(TweakSetTest, RewritingNormalisesEachLoopFromItsOwnFile) {
    // The unknown key and the unknown group are skipped while reading. The writer works from the
    // registered entries, so neither of them is in the new file.
    Put("tweak/tweak.txt",
        "save_data_overwrite {\n\tnum_loops = 9\n\tobsolete = 3\n}\nold_group {\n\tx = 1\n}\n");
    Put("tweak/2/tweak_level2.txt", "level2 {\n\tbrocken_color_x1 = 33\n}\n");
    ASSERT_TRUE(LoadTweakSet(0));
    EXPECT_EQ(SaveDataOverwriteTweak.num_loops, 4); // clamped to 0..4
    // For each loop the save loads that loop's set again before it writes the level files. Values
    // of one loop therefore do not get into the files of another.
    ASSERT_TRUE(SaveTweakSets());
    std::string shared = ReadText(At("tweak/tweak.txt"));
    EXPECT_NE(shared.find("\tnum_loops = 4\r\n"), std::string::npos) << shared;
    EXPECT_EQ(shared.find("obsolete"), std::string::npos);
    EXPECT_EQ(shared.find("old_group"), std::string::npos);
    EXPECT_NE(shared.find("game_menu {"), std::string::npos); // missing groups written in full
    std::string loop2 = ReadText(At("tweak/2/tweak_level2.txt"));
    EXPECT_NE(loop2.find("brocken_color_x1   = 33\r\n"), std::string::npos) << loop2;
    EXPECT_NE(loop2.find("brocken_color_x2   = 1300\r\n"), std::string::npos) << loop2;
    // Loop 1 has no file, so it gets the default 700 and not the 33 of loop 2.
    std::string loop1 = ReadText(At("tweak/1/tweak_level2.txt"));
    EXPECT_NE(loop1.find("brocken_color_x1   = 700\r\n"), std::string::npos) << loop1;
    EXPECT_EQ(gPrepareCalls, 4);   // start + three loops
    EXPECT_EQ(gFileUnitsCalls, 4); // before the shared file and before each loop's files
}

TEST_F(TweakSetTest, LevelFileWithoutRegisteredGroupsIsLeftAlone) {
    const std::string objects = "enemies_l1 {\n\tglada {\n\t\tenergy = 5\n\t}\n}\n";
    // The group in this file is known to the layout but has no registered table. Writing the empty
    // root would replace the text by nothing, so the save has to skip the file.
    Put("tweak/2/tweak_level1.txt", objects);
    ASSERT_TRUE(TweakFileRoot(TweakFileLevel1).empty());
    ASSERT_TRUE(LoadTweakSet(1));
    ASSERT_TRUE(SaveTweakSets());
    EXPECT_EQ(ReadText(At("tweak/2/tweak_level1.txt")), objects);
}

TEST_F(TweakSetTest, SharedFileIsWrittenFromMemory) {
    ASSERT_TRUE(LoadTweakSet(0));
    // LoadTweakSet would discard this change, as it reads the shared file again. The save must
    // therefore write the shared file before it loads the first loop.
    GameTweak.show_title = 1; // e.g. the debug menu's copy-back at exit
    ASSERT_TRUE(SaveTweakSets());
    // The blank behind the key keeps a longer key with the same beginning from matching.
    EXPECT_NE(ReadText(At("tweak/tweak.txt")).find("\tshow_title "), std::string::npos);
    // The load sets the variable anew, so the 1 below shows what the file holds.
    ASSERT_TRUE(LoadTweakSet(0));
    EXPECT_EQ(GameTweak.show_title, 1);
}

TEST_F(TweakSetTest, FailedWriteIsReportedAndTheOthersStillHappen) {
    // A plain file takes the name of the folder, so the folder cannot be created and the writes
    // below it fail.
    Put("tweak/2", "a file where loop 2's folder should be");
    ASSERT_TRUE(LoadTweakSet(0));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(SaveTweakSets());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("../tweak/2/tweak_level1.txt"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(At("tweak/tweak.txt")));
    EXPECT_TRUE(fs::exists(At("tweak/1/tweak_level3.txt")));
    EXPECT_TRUE(fs::exists(At("tweak/3/tweak_level3.txt")));
    // The dump of loop 2 does not depend on its text files: with none to read, its level variables
    // have their defaults.
    EXPECT_TRUE(fs::exists(At("bin/tweak2")));
    EXPECT_TRUE(fs::exists(At("bin/tweak3p")));
    EXPECT_EQ(ReadText(At("tweak/2")), "a file where loop 2's folder should be");
}

TEST_F(TweakSetTest, FileWithAStructuralFaultIsNotOverwrittenAtExit) {
    const std::string broken = "level3 {\n\tdunkelheit1_lx = 1\n\tdunkelheit1_rx = 2\n";
    Put("tweak/1/tweak_level3.txt", broken);
    // A "}" outside any group is a fault on the first line, so the shared file is covered as well
    // as a level file.
    Put("tweak/tweak.txt", "}\n");
    // The load notes which files had a fault, and the save looks at that later. Its result is not
    // the subject here.
    LoadTweakSet(0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(SaveTweakSets());
    std::string out = testing::internal::GetCapturedStdout();
    // After a fault the keys that were not reached hold defaults. Rewriting the file would put
    // those in place of the text that still has to be corrected by hand.
    EXPECT_EQ(ReadText(At("tweak/1/tweak_level3.txt")), broken);
    EXPECT_EQ(ReadText(At("tweak/tweak.txt")), "}\n");
    EXPECT_NE(out.find("../tweak/1/tweak_level3.txt is not rewritten"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(At("tweak/1/tweak_level2.txt"))); // the rest is written
    // The fault blocks one file, not the name: level 3 of loop 2 is written as usual.
    EXPECT_TRUE(fs::exists(At("tweak/2/tweak_level3.txt")));
    EXPECT_TRUE(fs::exists(At("bin/tweak1p")));
}

TEST_F(TweakSetTest, RateConversionThatWouldFailIsReportedAndExitGoesOn) {
    // -1 is a valid value at 60 frames, but a time of -1 converts to 0, which counts as a failed
    // conversion.
    Put("tweak/tweak.txt", "leveltitle {\n\tmusic_time = 80, -1, 80, 80, 80, 80\n}\n");
    ASSERT_TRUE(LoadTweakSet(0));
    EXPECT_EQ(LeveltitleTweak.music_time[1], -1);
    testing::internal::CaptureStdout();
    // The result stays true, because the files and dumps were written. The failed conversion is
    // reported on the output only, with path, index and old value.
    EXPECT_TRUE(SaveTweakSets());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("leveltitle.music_time[1] = -1"), std::string::npos) << out;
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(fs::exists(At("bin/tweak" + std::to_string(n) + "p")));
        EXPECT_TRUE(fs::exists(At("tweak/" + std::to_string(n) + "/tweak_level3.txt")));
    }
    // The text keeps the 60 frames per second value.
    EXPECT_NE(ReadText(At("tweak/tweak.txt")).find("   80,    -1,    80"), std::string::npos);
}

} // namespace
