// The debug menu: navigation through its tree, the values it changes and
// the commands it returns, its layout, its start-up load and exit copy, the
// overlay switches and the spline view.
#include <filesystem>

#include "debug/debug_menu.h"
#include "debug/debug_splines.h"
#include "debug/debug_tools.h"
#include "debug/debug_tweak.h"
#include "level/level.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_state.h"
#include "levelrun/level_tweak.h"
#include "render/render_passes.h"
#include "screens_fixture.h"
#include "test_support.h"

namespace {

// Drives the debug menu one button mask at a time and checks its cursor, values, returned commands
// and drawn rows, then the spline view that one of its switches turns on. Setup loads the menu
// from the tweak records after the base fixture is ready. From then on Press passes a mask to
// DebugMenuRun, which changes the global DebugMenu and returns a command number or -1, and the
// tests read the outcome from that record. The drawing tests read the call trace instead, and the
// spline tests supply their paths through a module hook.
class DebugMenuTest : public screens_test::ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        SetUpDebugMenu();
    }
    int Press(uint32_t mask) { return DebugMenuRun(mask); }
    // The menu keeps one cursor per depth, which is how the root finds its row again after a group
    // is left.
    int Cursor() const { return DebugMenu.cursor[DebugMenu.depth]; }
};

TEST_F(DebugMenuTest, TabOpensAndClosesAndNothingElseActsWhileClosed)
{
    // -1 means no command was chosen; 0 cannot serve for that because it is the number of "Reset".
    EXPECT_EQ(Press(ButtonEnter | ButtonDown), -1);
    EXPECT_FALSE(DebugMenu.open);
    EXPECT_EQ(Cursor(), 0);
    EXPECT_EQ(Press(ButtonTab), -1);
    EXPECT_TRUE(DebugMenu.open);
    EXPECT_EQ(Cursor(), 0);
    Press(ButtonTab);
    EXPECT_FALSE(DebugMenu.open);
}

TEST_F(DebugMenuTest, GroupsBoolsAndTheBackRow)
{
    Press(ButtonTab);
    EXPECT_EQ(Press(ButtonEnter), -1); // "Player"
    EXPECT_EQ(DebugMenu.depth, 1);
    EXPECT_EQ(Cursor(), 1); // "Invincible", below the back row
    Press(ButtonEnter);
    EXPECT_EQ(DebugMenu.invincible, 1);
    Press(ButtonEnter);
    EXPECT_EQ(DebugMenu.invincible, 0);
    // Left switched on, so that the check after leaving the group shows the value survives.
    Press(ButtonEnter);
    Press(ButtonUp); // the back row
    EXPECT_EQ(Cursor(), 0);
    Press(ButtonRight); // nothing on the back row
    Press(ButtonEnter);
    EXPECT_EQ(DebugMenu.depth, 0);
    EXPECT_EQ(Cursor(), 0); // back on "Player"
    EXPECT_EQ(DebugMenu.invincible, 1);
    // A group remembers nothing: it opens on its first entry again.
    Press(ButtonDown);
    // The second step down from "Player" (row 0) reaches row 2.
    Press(ButtonDown);
    Press(ButtonEnter); // "Debug"
    EXPECT_EQ(Cursor(), 1);
    EXPECT_EQ(Press(ButtonEnter), 13); // "Dump enemy types"
    // From row 1 to the back row at 0.
    Press(ButtonUp);
    Press(ButtonUp); // wraps from the back row to "Stop enemies"
    // The back row and nine entries make rows 0 to 9, so going up from 0 lands on 9.
    EXPECT_EQ(Cursor(), 9);
    Press(ButtonEnter);
    EXPECT_TRUE(DebugStopEnemies());
    Press(ButtonDown); // wraps to the back row
    EXPECT_EQ(Cursor(), 0);
    Press(ButtonEnter);
    EXPECT_EQ(Cursor(), 2); // the root's cursor stayed on "Debug"
}

TEST_F(DebugMenuTest, RootWrapsAndChoicesWrapBothWays)
{
    Press(ButtonTab);
    // The root has no back row: its entries fill rows 0 to 11, and going up from 0 wraps to 11.
    Press(ButtonUp);
    EXPECT_EQ(Cursor(), 11); // "Select loop"
    Press(ButtonDown);
    EXPECT_EQ(Cursor(), 0);
    for (int i = 0; i < 9; ++i) {
        Press(ButtonDown);
    }
    EXPECT_EQ(Cursor(), 9);   // "Start level"
    // Set to the last of six choices, so that one step right has to wrap to 0 and one step left
    // has to come back to 5.
    DebugMenu.startLevel = 5; // "6"
    Press(ButtonRight);
    EXPECT_EQ(DebugMenu.startLevel, 0); // "1"
    Press(ButtonLeft);
    EXPECT_EQ(DebugMenu.startLevel, 5);
    Press(ButtonDown);
    // Eleven steps through ten choices starting at 0 end on 11 - 10 = 1.
    for (int i = 0; i < 11; ++i) {
        Press(ButtonRight);
    }
    EXPECT_EQ(DebugMenu.startCheckpoint, 1); // ten choices
    Press(ButtonDown);
    // From 0 to the left gives the last of three choices, index 2.
    Press(ButtonLeft);
    EXPECT_EQ(DebugMenu.selectLoop, 2); // "1" wraps to "3"
    Press(ButtonEnter);                 // a choice does not react to Enter
    EXPECT_EQ(DebugMenu.selectLoop, 2);
}

TEST_F(DebugMenuTest, OneActionAFrameInTheOrderDownUpTabSidesEnter)
{
    Press(ButtonTab);
    // Down wins over the other three: the cursor moves by one, Tab does not close the menu and
    // Enter opens no group.
    EXPECT_EQ(Press(ButtonDown | ButtonUp | ButtonEnter | ButtonTab), -1);
    EXPECT_EQ(Cursor(), 1);
    EXPECT_TRUE(DebugMenu.open);
    // Up comes before Tab, so the cursor goes from 1 back to 0 and the menu stays open.
    Press(ButtonUp | ButtonTab);
    EXPECT_EQ(Cursor(), 0);
    // Tab comes before Enter. The depth of 0 below shows that "Player" was not entered on the way
    // out.
    Press(ButtonTab | ButtonEnter);
    EXPECT_FALSE(DebugMenu.open);
    EXPECT_EQ(DebugMenu.depth, 0);
}

TEST_F(DebugMenuTest, CommandsAndTheShipsWeapon)
{
    Press(ButtonTab);
    Press(ButtonDown);
    Press(ButtonDown);
    Press(ButtonDown);
    // Row 3 gives command 0: a command's number is stored with its entry and does not follow from
    // its row.
    EXPECT_EQ(Press(ButtonEnter), 0); // "Reset"
    Press(ButtonDown);
    EXPECT_EQ(Press(ButtonEnter), 1); // "Kafutsch"
    // Three steps up from row 4 reach row 1.
    Press(ButtonUp);
    Press(ButtonUp);
    Press(ButtonUp);
    Press(ButtonEnter); // "Input Records"
    // The group opens on row 1, so two steps down stand on row 3.
    Press(ButtonDown);
    Press(ButtonDown);
    EXPECT_EQ(Press(ButtonEnter), 16); // "Play inputrec3"
    // Three steps up from row 3 reach the back row.
    Press(ButtonUp);
    Press(ButtonUp);
    Press(ButtonUp);
    EXPECT_EQ(Press(ButtonEnter), -1); // the back row
    Press(ButtonUp);
    Press(ButtonEnter); // "Player"
    // "Player" opens on row 1; three steps down reach row 4.
    Press(ButtonDown);
    Press(ButtonDown);
    Press(ButtonDown); // "Main weapon type"
    // A step left from weapon 0 wraps to the last of three, index 2.
    Press(ButtonLeft);
    EXPECT_EQ(Ship.mainWeapon, 2); // the ship's own field: "X-Ray"
    Press(ButtonDown);
    EXPECT_EQ(Press(ButtonEnter), 4); // "Toggle rockets"
}

TEST_F(DebugMenuTest, StartUpLoadsFromTheTweaksAndExitCopiesBack)
{
    DebugTweak.invincible = 1;
    DebugTweak.show_splines = 1;
    DebugTweak.stop_enemies = 1;
    GameTweak.show_hud = 1;
    GameTweak.show_ltar = 1;
    LevelTweak.start_level = 3;
    LevelTweak.start_checkpoint = 40; // beyond the menu's choices
    // An open menu inside a group, to show that loading also closes it and returns it to the root.
    DebugMenu.open = true;
    DebugMenu.depth = 1;
    SetUpDebugMenu();
    EXPECT_FALSE(DebugMenu.open);
    EXPECT_EQ(DebugMenu.depth, 0);
    EXPECT_EQ(DebugMenu.invincible, 1);
    EXPECT_EQ(DebugMenu.showSplines, 1);
    EXPECT_EQ(DebugMenu.stopEnemies, 1);
    EXPECT_EQ(DebugMenu.showHud, 1);
    EXPECT_EQ(DebugMenu.showLtar, 1);
    EXPECT_EQ(DebugMenu.showTitle, 0);
    EXPECT_EQ(DebugMenu.startLevel, 3);
    // 40 is held to the last of the ten choices, index 9.
    EXPECT_EQ(DebugMenu.startCheckpoint, 9);
    DebugMenu.showChains = 1;
    // A switch going from 1 to 0 shows that cleared values are copied back as well as set ones.
    DebugMenu.showHud = 0;
    DebugMenu.startLevel = 5;
    DebugMenu.startCheckpoint = 4;
    CopyDebugMenuBack();
    EXPECT_EQ(DebugTweak.show_chains, 1);
    EXPECT_EQ(GameTweak.show_hud, 0);
    EXPECT_EQ(LevelTweak.start_level, 5);
    EXPECT_EQ(LevelTweak.start_checkpoint, 4);
    EXPECT_EQ(DebugTweak.invincible, 1);
}

TEST_F(DebugMenuTest, DrawsItsRowsOnlyWhileOpen)
{
    testing_support::TempDir dir;
    // The menu opens its font relative to the current folder, so the test moves into a folder that
    // has one under this name.
    std::filesystem::copy_file(ZARN_FONT_DEJAVU, dir.path() / "font.ttf");
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    Trace();
    DebugMenuDraw();
    EXPECT_EQ(Count("QVD_CreateFont"), 0); // closed: nothing, not even the font
    Press(ButtonTab);
    Press(ButtonEnter);
    // Drawn twice, to show that the font is created once and kept while the rows are drawn anew.
    DebugMenuDraw();
    DebugMenuDraw();
    // Restored ahead of the ASSERT lines, which leave the test at once on failure and would keep
    // the process in the temporary folder.
    std::filesystem::current_path(old);
    EXPECT_EQ(Count("QVD_CreateFont"), 1);
    ASSERT_NE(DebugMenu.font, nullptr);
    // Rows start at y 2 and are the font height plus 2 px apart: with a height of 16, row 13 would
    // stand at 2 + 13 x 18 = 236.
    const int step = DebugMenu.font->height + 2;
    const std::vector<std::string> rows = Starting("MenuRow(");
    ASSERT_EQ(rows.size(), 2u * 14u); // the back row and the 13 entries of "Player"
    EXPECT_EQ(rows[0], "MenuRow(2,..)");
    EXPECT_EQ(rows[1], "MenuRow(" + std::to_string(2 + step) + ",Invincible)");
    EXPECT_EQ(rows[13], "MenuRow(" + std::to_string(2 + 13 * step) + ",Sub Weapon Power down)");
}

TEST_F(DebugMenuTest, AMissingFontFileThrowsWhenTheMenuIsFirstDrawn)
{
    testing_support::TempDir dir;
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // The menu has to be open, since a closed one returns without looking for the font.
    Press(ButtonTab);
    // An EXPECT carries on after a failure, so the old folder is restored either way.
    EXPECT_ANY_THROW(DebugMenuDraw());
    std::filesystem::current_path(old);
}

TEST(DebugSplines, Level4PathLengthRule)
{
    SplinePoint p[20];
    for (int i = 0; i < 20; ++i) {
        // Twenty points 10 px apart on a level line: no gap and no zero point, so the full 20
        // counts.
        p[i] = {100 + 10 * i, 200};
    }
    EXPECT_EQ(Level4SplineSegments(p), 20);
    // A point at (0, 0) ends the path: index 7 gives 7 + 2 = 9.
    p[7] = {0, 0};
    EXPECT_EQ(Level4SplineSegments(p), 9);
    // Each broken point is mended before the next one is tried, so that only one can decide the
    // result.
    p[7] = {170, 200};
    p[4] = {140, 200 + 320}; // point 3 is 320 px from point 4: n = 3 + 2
    EXPECT_EQ(Level4SplineSegments(p), 5);
    p[4] = {140, 200};
    p[18] = {0, 0};
    EXPECT_EQ(Level4SplineSegments(p), 20); // min(18 + 2, 20)
    p[0] = {0, 0};                          // point 0 is never tested
    p[18] = {280, 200};
    EXPECT_EQ(Level4SplineSegments(p), 20);
}

class SplineViewTest : public screens_test::ScreensTest { };

// Kept global because the hook takes a plain function, which has nowhere else to find the test's
// paths.
DebugSplineSet g_paths;
void TestPaths(int, DebugSplineSet& set) { set = g_paths; }

TEST_F(SplineViewTest, PathsOfLevels3To5)
{
    Modules.debugSplinePaths.fn = TestPaths;
    g_paths = DebugSplineSet{};
    g_paths.count = 1;
    for (int i = 0; i < 4; ++i) {
        g_paths.paths[0].points[i] = {1000 + 100 * i, 50 + 10 * i};
    }
    g_paths.paths[0].segments = 4;
    // With the scroll at 900, the point at (1000, 50) appears at (100, 50); its box starts 3 px
    // further left and up, at (97, 47).
    ActiveLevel.scrollX = 900;
    // LevelIndex counts from 0, so 2 is level 3.
    LevelIndex = 2;
    Trace();
    DebugDrawSplines();
    // 512 dots for each segment: 4 x 512 = 2048.
    EXPECT_EQ(Starting("SplineDots("), std::vector<std::string>{"SplineDots(2048)"});
    EXPECT_EQ(Starting("SplineBox("), (std::vector<std::string>{"SplineBox(97,47)", "SplineBox(197,57)",
                                                                "SplineBox(297,67)", "SplineBox(397,77)"}));
    // Level 5: 1/512 px, shifted down before drawing.
    trace_.clear();
    // The same points times 512 must give the same boxes once they are shifted down.
    for (int i = 0; i < 4; ++i) {
        g_paths.paths[0].points[i] = {(1000 + 100 * i) * 512, (50 + 10 * i) * 512};
    }
    LevelIndex = 4;
    DebugDrawSplines();
    EXPECT_EQ(Starting("SplineBox("), (std::vector<std::string>{"SplineBox(97,47)", "SplineBox(197,57)",
                                                                "SplineBox(297,67)", "SplineBox(397,77)"}));
    // Other levels: nothing.
    trace_.clear();
    LevelIndex = 1;
    DebugDrawSplines();
    EXPECT_TRUE(trace_.empty());
}

TEST_F(SplineViewTest, TheOverlayDrawsThePathsOnlyWithItsSwitch)
{
    Modules.debugSplinePaths.fn = TestPaths;
    g_paths = DebugSplineSet{};
    g_paths.count = 1;
    g_paths.paths[0].segments = 2;
    LevelIndex = 2;
    Trace();
    DebugOverlay();
    EXPECT_TRUE(Starting("SplineDots(").empty());
    DebugMenu.showSplines = 1;
    DebugOverlay();
    // The same paths and level drew nothing before the switch was set; two segments now give 2 x
    // 512 dots.
    EXPECT_EQ(Starting("SplineDots("), std::vector<std::string>{"SplineDots(1024)"});
}

} // namespace
