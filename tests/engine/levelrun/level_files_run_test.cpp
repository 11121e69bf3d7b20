// The level run over real level files: checkpoints, spawning and the scroll
// come from the ".lvl" and ".enl" files in the working folder.
#include <filesystem>
#include "objects/object_type_ids.h"

#include "level_run_fixture.h"

namespace {

using spine_levels::Checkpoints;
using spine_levels::Placement;

struct Created {
    int type;
    int32_t scrollX; // when it was created
    int32_t x, y;    // px
};
std::vector<Created> g_created;

void RecordCreation(GameObject& o)
{
    g_created.push_back({o.type, ActiveLevel.scrollX, o.x >> 9, o.y >> 9});
}

bool operator==(const Created& a, const Created& b)
{
    return a.type == b.type && a.scrollX == b.scrollX && a.x == b.x && a.y == b.y;
}

std::ostream& operator<<(std::ostream& os, const Created& c)
{
    return os << "{type " << c.type << " at scroll " << c.scrollX << ": " << c.x << ", " << c.y << "}";
}

class LevelFilesRun : public LevelRunTest {
protected:
    void SetUp() override
    {
        LevelRunTest::SetUp();
        g_created.clear();
        RegisterTypeHandlers(ObjType::Bonuskiste, RecordCreation, nullptr, nullptr, nullptr);
        RegisterTypeHandlers(ObjType::Glada, RecordCreation, nullptr, nullptr, nullptr);
        PrepareObjectTypes();
        LoadBankFor(5);
        LoadBankFor(14);
    }
};

TEST_F(LevelFilesRun, CheckpointsAreTheListsCheckpointPlacements)
{
    files_.Write(0, 20000, {Placement(ObjType::Star, 700, 0), Placement(ObjType::Star, 2500, 0)});
    Run(0, 0);
    Run(0, 1);
    Run(0, 2);
    Run(0, 7); // beyond the last: the last one
    EXPECT_EQ(g_starts, (std::vector<int32_t>{0, 700 - 120, 2500 - 120, 2500 - 120}));
    // F2 jumps to checkpoint 1 of the level loaded.
    g_starts.clear();
    g_script.assign(5, 0);
    g_script[2] = ButtonF2;
    Run(0, 0);
    EXPECT_EQ(g_starts, (std::vector<int32_t>{0, 700 - 120}));
}

TEST_F(LevelFilesRun, PlacementsSpawnWhenTheScrollBringsThemWithin640Px)
{
    files_.Write(0, 20000, {Placement(ObjType::Glada, 300, 50), Placement(ObjType::Glada, 1000, 60, 20)});
    g_script.assign(140, 0);
    Run(0);
    // The first is in view at x 0 and comes with the start; the second when
    // trigger x - scroll x drops below 640: 2.75 px a step reach 363 px in
    // the 132nd step (360 after 131 steps is not enough).
    const std::vector<Created> expected = {{14, 0, 300, 50}, {14, 363, 1020, 60}};
    EXPECT_EQ(g_created, expected);
    EXPECT_EQ(ActiveLevel.spawnIndex, 2u);
}

TEST_F(LevelFilesRun, ARestartPreSpawnsOnlyWhatItsMarginsReach)
{
    std::vector<zarn_writers::EnlRecord> list = Checkpoints(1000, 3);
    list.push_back(Placement(ObjType::Bonuskiste, 3010, 100, -100)); // Bonuskiste, 60 px margin: 2910 + 60 reaches 2880
    list.push_back(Placement(ObjType::Bonuskiste, 2700, 110));       // 2700 + 60 is behind the view
    list.push_back(Placement(ObjType::Glada, 2950, 120));      // no margin: only a start at x 0 creates it
    list.push_back(Placement(ObjType::Glada, 3600, 130));      // the scroll creates it 82 px later
    files_.Write(0, 20000, list);
    g_script.assign(40, 0);
    Run(0, 3);
    ASSERT_EQ(g_starts, std::vector<int32_t>{2880});
    const std::vector<Created> expected = {{5, 2880, 2910, 100}, {14, 2962, 3600, 130}};
    EXPECT_EQ(g_created, expected);
}

TEST_F(LevelFilesRun, TheScrollStopsAtTheLevelEndAndPageDownClampsToIt)
{
    static std::vector<int32_t> scroll;
    scroll.clear();
    files_.Write(0, 1000, {}); // the scroll ends at 1000 - 640 = 360
    SetStepObserver([] { scroll.push_back(ActiveLevel.scrollX); });
    g_script.assign(60, 0);
    g_script[2] = ButtonPageDown; // ship at about 105: 425 is past the end
    Run(0);
    EXPECT_EQ(g_starts, (std::vector<int32_t>{0, 360 - 120}));
    ASSERT_FALSE(scroll.empty());
    EXPECT_EQ(*std::max_element(scroll.begin(), scroll.end()), 360);
    EXPECT_EQ(scroll.back(), 360);
    EXPECT_EQ(ActiveLevel.scrollDelta, 0);
    EXPECT_EQ(ActiveLevel.scrollXFine, 360 * 512);
}

TEST_F(LevelFilesRun, MissingLevelFilesAreFatal29)
{
    std::filesystem::remove(files_.prog() / "level1.lvl");
    EXPECT_FATAL(Run(0), 29, 0);
    files_.Write(0, 20000, {});
    std::filesystem::remove(files_.prog() / "level1.enl");
    EXPECT_FATAL(Run(0), 29, 0x100);
    std::filesystem::remove(files_.prog() / "level2.lvl");
    EXPECT_FATAL(Run(1), 29, 1);
}

TEST_F(LevelFilesRun, LevelOneStartsWithTheCameraAboveAndBringsItDown)
{
    // Level 1's approach: the camera starts 84 px up and comes down, 0.5 px
    // a step, once the scroll passes 40 px (the 15th step).
    static std::vector<int32_t> cameraY;
    cameraY.clear();
    SetStepObserver([] { cameraY.push_back(ActiveLevel.cameraYFine); });
    g_script.assign(200, 0);
    Run(0);
    ASSERT_EQ(cameraY.size(), 201u);
    EXPECT_EQ(cameraY[13], -84 * 512);
    EXPECT_EQ(cameraY[14], -84 * 512 + 256);
    EXPECT_EQ(cameraY[14 + 166], -256); // 167 moves
    EXPECT_EQ(cameraY[14 + 167], 0);   // 168 x 256 = 84 px
    EXPECT_EQ(cameraY.back(), 0);
    EXPECT_TRUE(std::is_sorted(cameraY.begin(), cameraY.end()));
}

} // namespace
