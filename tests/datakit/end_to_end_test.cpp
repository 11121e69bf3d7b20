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
#include "modules/game_modules.h"
#include "registry.h"
#endif

namespace {

namespace fs = std::filesystem;

class FakeFrameClock final : public FrameClock {
public:
    double Now() override { return now_ += 0.017; }
    void SleepMs(int ms) override { now_ += ms / 1000.0; }

private:
    double now_ = 100.0;
};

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

TEST(EndToEnd, FirstLevelPlaysAndEscapeEndsTheProgramCleanly)
{
    testing_support::TempDir dir;
    datakit_test::CopyTree(dir.path());
    const fs::path program = dir.path() / "bin";

    // Straight into the first level: the test switches the title off in its
    // own copy of the tuning, through the game's reader and writer.
    RegisterEngineTweakGroups();
    SetTweakWorkFolder(program);
    ASSERT_EQ(LoadTweakFile(TweakFileName(TweakFileShared, 0).c_str(), TweakFileRoot(TweakFileShared)), TweakLoadResult::Loaded);
    GameTweak.show_title = 0;
    ASSERT_TRUE(SaveTweakFile(TweakFileName(TweakFileShared, 0).c_str(), TweakFileRoot(TweakFileShared)));
    SetTweakWorkFolder({});
    const fs::path shared = program / TweakFileName(TweakFileShared, 0);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(shared, old);

    testing_support::FakeClock libraryClock;
    FakeFrameClock frameClock;
    qvd::core::SetClock(&libraryClock);
    qvd::core::EnableFrameCapture(true);
    SetFrameClock(&frameClock);
#if ZARN_HAS_OBJECTS
    SetGameObjectsInstaller(InstallGameObjects);
#endif
    // No real window or sound device, whatever the test runner passes on;
    // and a fatal error ends the run with an exception instead of a stop.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const FatalHandler previousFatal = SetFatalHandler(FatalThrowHandler);
    EscapeAfter keys(900);
    KeyStateSource* previousKeys = SetKeyStateSource(&keys);
    const fs::path previousDir = fs::current_path();

    testing::internal::CaptureStdout();
    int status = -1;
    std::string escaped;
    try {
        status = ZarnMain(program.string());
    } catch (const FatalError& e) {
        escaped = "fatal error " + std::to_string(e.code) + "/" + std::to_string(e.sub);
    } catch (const std::exception& e) {
        escaped = e.what();
    } catch (...) {
        escaped = "an exception of another type";
    }
    const std::string console = testing::internal::GetCapturedStdout();

    fs::current_path(previousDir);
    SetKeyStateSource(previousKeys);
    SetFatalHandler(previousFatal);
    SetFrameClock(nullptr);
    qvd::core::EnableFrameCapture(false);
    qvd::core::SetClock(nullptr);

    if (!escaped.empty()) {
        QVD_Quit(); // the run ended past the program's own exit
    }
    const std::string tail = console.substr(console.size() > 4000 ? console.size() - 4000 : 0);
    EXPECT_EQ(escaped, "") << tail;
    EXPECT_EQ(status, 0) << tail;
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
    testing_support::FakeClock libraryClock;
    FakeFrameClock frameClock;
    qvd::core::SetClock(&libraryClock);
    qvd::core::EnableFrameCapture(true);
    SetFrameClock(&frameClock);
#if ZARN_HAS_OBJECTS
    SetGameObjectsInstaller(InstallGameObjects);
#endif
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const FatalHandler previousFatal = SetFatalHandler(FatalThrowHandler);
    TitleThenEscape keys;
    KeyStateSource* previousKeys = SetKeyStateSource(&keys);
    const fs::path previousDir = fs::current_path();
    testing::internal::CaptureStdout();
    int status = -1;
    std::string escaped;
    try {
        status = ZarnMain(program.string());
    } catch (const FatalError& e) {
        escaped = "fatal error " + std::to_string(e.code) + "/" + std::to_string(e.sub);
    } catch (const std::exception& e) {
        escaped = e.what();
    }
    const std::string console = testing::internal::GetCapturedStdout();
    fs::current_path(previousDir);
    SetKeyStateSource(previousKeys);
    SetFatalHandler(previousFatal);
    SetFrameClock(nullptr);
    qvd::core::EnableFrameCapture(false);
    qvd::core::SetClock(nullptr);
    if (!escaped.empty()) {
        QVD_Quit();
    }
    const std::string tail = console.substr(console.size() > 4000 ? console.size() - 4000 : 0);
    EXPECT_EQ(escaped, "") << tail;
    EXPECT_EQ(status, 0) << tail;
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
