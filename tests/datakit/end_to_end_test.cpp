// The whole program on a generated data set: start-up, the first level for
// a few hundred frames, Escape, the orderly exit. SDL's dummy drivers (set
// by the test registration), a scripted key source and fake clocks, so that
// nothing waits on real time.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "String.h"
#include "banks/sprite_bank.h"
#include "core/clock.h"
#include "core/test_hooks.h"
#include "datakit_fixture.h"
#include "tuning_edit.h"
#include "program_run.h"
#include "fatal.h"
#include "input/button_mask.h"
#include "input/key_source.h"
#include "levelrun/frame_timer.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_state.h"
#include "library_fixture.h"
#include "startup/main_flow.h"
#include "test_support.h"
#include "tweak/engine_tweak_groups.h"
#include "tweak/tweak_registry.h"
#include "tweak/tweak_set.h"
#include "vantrel_qvd.h"
#if ZARN_HAS_OBJECTS
#include <set>
#include <vector>

#include "level/level.h"
#include "levelrun/level_run.h"
#include "modules/game_modules.h"
#include "objects/object_type_ids.h"
#include "objects/objects.h"
#include "registry.h"
#endif

namespace {

namespace fs = std::filesystem;

// Nothing held for the first frames, then Escape pressed and released in
// turns (so that both a held and an edge-triggered reading see it). Stops
// the run by throwing when the program does not end.
class EscapeAfter final : public KeyStateSource {
public:
    explicit EscapeAfter(int quietCalls) : quiet_(quietCalls) {}
    const uint8_t* KeyStates() override
    {
        ++calls_;
        if (calls_ > 20000) {
            throw std::runtime_error("the program did not end after Escape");
        }
        if (calls_ == quiet_) {
            int w = 0, h = 0;
            lastSerial_ = qvd::core::CopyLastShownFrame(frame_, w, h);
            width_ = w;
            height_ = h;
        }
        keys_.ReleaseAll();
        if (calls_ > quiet_ && (calls_ / 8) % 2 == 0) {
            keys_.SetKey(KeyCode::Escape, true);
        }
        return keys_.KeyStates();
    }
    int calls() const { return calls_; }
    const std::vector<uint32_t>& frame() const { return frame_; }
    int width() const { return width_; }
    int height() const { return height_; }
    uint64_t serial() const { return lastSerial_; }

private:
    ScriptedKeyStateSource keys_;
    int quiet_;
    int calls_ = 0;
    std::vector<uint32_t> frame_;
    int width_ = 0, height_ = 0;
    uint64_t lastSerial_ = 0;
};

void SaveFramePpm(const fs::path& file, const std::vector<uint32_t>& px, int w, int h)
{
    std::ofstream out(file, std::ios::binary);
    out << "P6 " << w << " " << h << " 255\n";
    for (uint32_t p : px) {
        const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
        out.write(rgb, 3);
    }
}

#if ZARN_HAS_OBJECTS
// What the level's common objects look like when first seen after a step:
// power-up carriers, stars and crates, each once per object.
struct SeenObject {
    uint8_t type;
    int32_t x, y;
};
std::vector<SeenObject> SeenCommon;
std::vector<EnemyPlacement> SpawnedCommon;
std::set<std::pair<int, uint16_t>> SeenRefs;
uint32_t LastSpawnIndex = 0;

bool IsCommonType(uint8_t t) { return t == ObjType::Powerupper || t == ObjType::Star || t == ObjType::Bonuskiste; }

void ObserveCommonObjects()
{
    if (LevelIndex != 0) {
        return;
    }
    for (uint32_t i = LastSpawnIndex; i < ActiveLevel.spawnIndex && i < uint32_t(kMaxPlacements); ++i) {
        if (IsCommonType(ActiveLevel.placements[i].type)) {
            SpawnedCommon.push_back(ActiveLevel.placements[i]);
        }
    }
    LastSpawnIndex = ActiveLevel.spawnIndex;
    for (GameObject* o = Objects.head; o; o = o->next) {
        const ObjectRef r = RefOf(*o);
        if (IsCommonType(o->type) && SeenRefs.insert({r.slot, r.generation}).second) {
            SeenCommon.push_back({o->type, o->x >> 9, o->y >> 9});
        }
    }
}
#endif

TEST(EndToEnd, FirstLevelPlaysAndEscapeEndsTheProgramCleanly)
{
    testing_support::TempDir dir;
    datakit_test::CopyTree(dir.path());
    const fs::path program = dir.path() / "bin";

    // Straight into the first level: the test switches the title off in its
    // own copy of the tuning, through the game's reader and writer.
    datakit_test::EditSharedTuning(program, [&] {
        GameTweak.show_title = 0;
    });
    const fs::path shared = program / TweakFileName(TweakFileShared, 0);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(shared, old);

    EscapeAfter keys(900);
#if ZARN_HAS_OBJECTS
    const datakit_test::ProgramRun run = datakit_test::RunProgram(program, keys, ObserveCommonObjects);
#else
    const datakit_test::ProgramRun run = datakit_test::RunProgram(program, keys);
#endif
    const std::string tail = run.Tail();
    const std::string& console = run.console;
    EXPECT_EQ(run.escaped, "") << tail;
    EXPECT_EQ(run.status, 0) << tail;
    EXPECT_EQ(console.find("Fatal Error"), std::string::npos) << tail;
    EXPECT_GT(keys.calls(), 900);
    // It played the first level, a few hundred logic steps, before Escape.
    EXPECT_EQ(LevelIndex, 0);
    EXPECT_GE(StepCounter, 200);
    // The tuning was written back, with the dumps of the variables.
    EXPECT_GT(fs::last_write_time(shared), old);
    EXPECT_TRUE(fs::exists(program / "tweak1"));
    // The bank pools are back at their depth: no level bank left, and the
    // exit released every texture.
    // Only the permanent banks keep their decoded surfaces (the streamed
    // ship and pod, and the four of slots 7..10).
    EXPECT_EQ(TexturePoolCount(), 0);
    EXPECT_LE(SurfacePoolCount(), 6);
    for (int slot = 5; slot < kBankSlotCount; ++slot) {
        if (slot >= 7 && slot <= 10) {
            continue;
        }
        EXPECT_EQ(SpriteBanks[slot].surface, nullptr) << "slot " << slot;
        EXPECT_EQ(SpriteBanks[slot].texture, nullptr) << "slot " << slot;
    }
#if ZARN_HAS_OBJECTS
    // The stars, carriers and crates of level 1's enemy list that the run
    // reached appeared where the list places them (within the few pixels
    // they move in their first step).
    int reached[256] = {};
    for (const EnemyPlacement& p : SpawnedCommon) {
        ++reached[p.type];
        bool found = false;
        for (const SeenObject& o : SeenCommon) {
            const int32_t px = p.triggerX + p.xOffset;
            found |= o.type == p.type && o.x >= px - 4 && o.x <= px + 4 && o.y >= p.y - 4 && o.y <= p.y + 4;
        }
        EXPECT_TRUE(found) << "type " << int(p.type) << " at " << p.triggerX + p.xOffset << "," << p.y;
    }
    EXPECT_GT(reached[ObjType::Star], 0);
    EXPECT_EQ(SeenCommon.size(), SpawnedCommon.size());
#endif
    // A picture of the level, for a look (beside the test executable).
    if (!keys.frame().empty()) {
        SaveFramePpm("datakit_first_level.ppm", keys.frame(), keys.width(), keys.height());
    }
}

// The title first: nothing held while it fades in, Return pressed once it
// shows, then the first level; Escape (pressed and released in turns) ends
// the program. A frame of the title is kept for a look.
class TitleThenEscape final : public KeyStateSource {
public:
    const uint8_t* KeyStates() override
    {
        ++calls_;
        if (calls_ > 20000) {
            throw std::runtime_error("the program did not end after Escape");
        }
        if (calls_ == 60) {
            int w = 0, h = 0;
            qvd::core::CopyLastShownFrame(title_, w, h);
            titleWidth_ = w;
        }
        keys_.ReleaseAll();
        if (calls_ >= 80 && calls_ < 84) {
            keys_.SetKey(KeyCode::Return, true);
        }
        if (calls_ > 1200 && (calls_ / 8) % 2 == 0) {
            keys_.SetKey(KeyCode::Escape, true);
        }
        return keys_.KeyStates();
    }
    const std::vector<uint32_t>& title() const { return title_; }
    int titleWidth() const { return titleWidth_; }

private:
    ScriptedKeyStateSource keys_;
    int calls_ = 0;
    std::vector<uint32_t> title_;
    int titleWidth_ = 0;
};

TEST(EndToEnd, TheProgramOpensOnTheTitleAndEnterStartsTheFirstLevel)
{
    testing_support::TempDir dir;
    datakit_test::CopyTree(dir.path());
    const fs::path program = dir.path() / "bin";
    TitleThenEscape keys;
    const datakit_test::ProgramRun run = datakit_test::RunProgram(program, keys);
    EXPECT_EQ(run.escaped, "") << run.Tail();
    EXPECT_EQ(run.status, 0) << run.Tail();
    // The title showed: white around it, the title's pieces inside.
    ASSERT_EQ(keys.titleWidth(), 640);
    EXPECT_EQ(keys.title()[10 * 640 + 10] & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_NE(keys.title()[150 * 640 + 130] & 0xFFFFFFu, 0xFFFFFFu);
    SaveFramePpm("datakit_title.ppm", keys.title(), 640, 480);
    // Then the first level ran, after the front end wrote the save file.
    EXPECT_EQ(LevelIndex, 0);
    EXPECT_GE(StepCounter, 200);
    std::ifstream save(program / "zarn_savefile", std::ios::binary);
    char head[3] = {};
    save.read(head, 3);
    EXPECT_EQ(std::string(head, 3), "OPT");
    EXPECT_EQ(TexturePoolCount(), 0);
}

} // namespace
