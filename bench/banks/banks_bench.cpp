// Sprite banks and the level frame.
//  - LoadPermanentBanks: the nine banks of start-up (five with textures at
//    once, four decoded only), generated at their usual sizes, loaded and
//    freed again per iteration.
//  - BusyLevelFrame: a level-4 frame with the full-screen background, 300
//    opaque objects (core and sprite passes) and 200 blended ones, drawn
//    through the render queue and the raster device with its workers and
//    presented on the headless window system; ms per frame, split into the
//    passes (our code and the queue) and QVD_NextFrame (flush, raster,
//    hand-over). The level layers are not drawn yet (their module is not
//    built).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "banks/sprite_bank.h"
#include "core/test_hooks.h"
#include "core/window_system.h"
#include "draw/draw_lists.h"
#include "draw/sprite_draw.h"
#include "fatal.h"
#include "levelrun/level_state.h"
#include "platform/headless_window_system.h"
#include "render/render_passes.h"
#include "save/options.h"
#include "spb_writer.h"
#include "vantrel_qvd.h"
#include "../support/no_wait_clock.h"

namespace {

using bench_support::NoWaitClock;

// One state serves every Noise call and is not reset between banks, so the noise in a bank depends
// on how many noisy pixels were drawn before it. The fixed start of 1 makes the sequence
// repeatable.
uint32_t g_seed = 1;
// Steps the generator, then takes 12 bits from the upper half of the state and sets the top
// nibble, so each pixel has full alpha. The first call turns the seed 1 into 0x41C67EA6, whose
// bits 16 to 27 are 0x1C6, and returns 0xF1C6.
uint16_t Noise()
{
    g_seed = g_seed * 1103515245u + 12345u;
    return uint16_t(0xF000 | ((g_seed >> 16) & 0x0FFF));
}

// A bank of w x h A4R4G4B4 pixels: smooth areas with some noise, 64 frames.
zarn_writers::SpbBank MakeBank(int w, int h, bool streamed)
{
    zarn_writers::SpbBank b;
    b.streamed = streamed;
    for (int i = 0; i < 64; ++i) {
        zarn_writers::SpbFrame f;
        // Frames sit on an 8 x 8 grid of 32-pixel cells, wrapped to stay inside the image. Frame
        // 40 is at column 0, row 5, so ty is 160; in the 128-pixel-high bank it wraps to 32.
        f.tx = uint16_t((i % 8) * 32 % w);
        f.ty = uint16_t((i / 8) * 32 % h);
        f.w = 32;
        f.h = 32;
        f.cx = 4;
        f.cy = 4;
        f.cw = 24;
        f.ch = 24;
        // Each frame has the one hit box with its own index, so both lists must grow together in
        // this loop.
        f.firstHitBox = uint16_t(i);
        f.hitBoxCount = 1;
        b.frames.push_back(f);
        b.hitBoxes.push_back({0, 0, 32, 32});
    }
    zarn_writers::SpbAnimation a;
    a.name = "anim";
    a.width = 64;
    a.height = 64;
    b.animations.push_back(a);
    b.image.width = uint16_t(w);
    b.image.height = uint16_t(h);
    b.image.pixels.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Diagonal bands of 16-pixel cells get noise; the rest change colour every 8 pixels, x
            // in red and y in green. At x = 40, y = 8 the cell sum is 2, so no noise: 40 / 8 = 5
            // and 8 / 8 = 1 give 0xF510.
            b.image.pixels[size_t(y) * w + x] =
                (x / 16 + y / 16) % 5 == 0 ? Noise() : uint16_t(0xF000 | ((x / 8) & 15) << 8 | ((y / 8) & 15) << 4);
        }
    }
    return b;
}

// Gives the benchmark its own current folder for as long as the object lives. The bank files are
// written under relative names, so it must be constructed before the first WriteSpb.
struct Folder {
    std::filesystem::path path;
    std::filesystem::path old;
    Folder()
    {
        old = std::filesystem::current_path();
        path = std::filesystem::temp_directory_path() / ("banks_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        std::filesystem::current_path(path);
    }
    ~Folder()
    {
        // Step back out first, so that the process is not left standing in a deleted folder.
        std::filesystem::current_path(old);
        std::filesystem::remove_all(path);
    }
};

void BM_LoadPermanentBanks(benchmark::State& state)
{
    Folder folder;
    SetFatalHandler(&FatalThrowHandler);
    struct Perm {
        int slot;
        int id;
        int w, h;
        bool streamed;
        int target;
    };
    // Slot and id are separate numbers: slot 8 takes id 15 and slot 9 takes id 56. The last column
    // splits the five banks with textures (0) from the four only decoded (1).
    const Perm perms[9] = {{0, 0, 512, 512, false, 0}, {1, 1, 512, 256, false, 0}, {2, 2, 512, 512, false, 0},
                           {3, 3, 512, 256, true, 0},  {4, 4, 256, 256, true, 0},  {7, 5, 512, 256, false, 1},
                           {8, 15, 256, 256, false, 1}, {9, 56, 512, 512, false, 1}, {10, 6, 256, 128, false, 1}};
    size_t bytes = 0;
    for (const Perm& p : perms) {
        const std::vector<uint8_t> file = zarn_writers::EncodeSpb(MakeBank(p.w, p.h, p.streamed));
        bytes += file.size();
        zarn_writers::WriteSpb(std::string(BankNames[p.id]) + ".spb", MakeBank(p.w, p.h, p.streamed));
    }
    ResetBankSlots();
    for (auto _ : state) {
        for (const Perm& p : perms) {
            LoadGraphicsBank(p.slot, p.id, p.target);
        }
        // Freeing inside the loop lets every iteration start without the banks of the one before;
        // its time is part of the result.
        FreeAllBankResources();
    }
    // The rate counts encoded file bytes, not decoded pixels.
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_LoadPermanentBanks)->Unit(benchmark::kMillisecond);

// Positions carry 9 fractional bits, so the shift gives whole pixels: 263168 >> 9 is 514.
void DrawSprite(Drawable& r) { BlitFrame(r.firstFrame, r.x >> 9, r.y >> 9, r.colourA, r.colourB); }
void DrawCore(Drawable& r) { DrawFrameCore(r.firstFrame, r.x >> 9, r.y >> 9, r.colourA, r.colourB); }

void BM_BusyLevelFrame(benchmark::State& state)
{
    Folder folder;
    SetFatalHandler(&FatalThrowHandler);
    NoWaitClock clock;
    // The clock and the window system must be in place before QVD_Init. The clock is a local, so
    // the library has to be shut down and the pointer taken back before this function returns.
    qvd::core::SetClock(&clock);
    qvd::core::SetWindowSystemFactory(&qvd::platform::HeadlessWindowSystem::Create);
    QVD_Init();
    QVD_SetVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10);
    zarn_writers::SpbBank bg = MakeBank(1280, 512, false);
    // Emptying the frame also drops its grid position and hit box. Frames 0 and 1 then cover the
    // left and right 640 pixels of the 1280-pixel-wide image.
    bg.frames[0] = {};
    bg.frames[0].w = 640;
    bg.frames[0].h = 480;
    bg.frames[1] = bg.frames[0];
    bg.frames[1].tx = 640;
    zarn_writers::WriteSpb("bg4.spb", bg);
    zarn_writers::WriteSpb("enemies4.spb", MakeBank(256, 256, false));
    ResetBankSlots();
    LoadGraphicsBank(6, 38, 0);
    LoadGraphicsBank(11, 46, 0);
    LevelIndex = 3;
    GameOptions.visibility = 0;
    BackgroundLightness = 255;
    BgOffset[1] = 0;
    FadeLevel = 0;
    PauseFade = 0;
    ClearDrawLists();
    static Drawable objects[500];
    for (int i = 0; i < 500; ++i) {
        Drawable& r = objects[i];
        r.drawA = &DrawSprite;
        r.drawB = &DrawCore;
        r.bankSlot = 11;
        r.firstFrame = uint8_t(i % 64);
        r.x = int32_t((Noise() % 620) * 512);
        r.y = int32_t((Noise() % 460) * 512);
        // Six depth bands 4096 apart, with i added to make every depth unique. Object 7 gets 4096
        // * 2 + 7 = 8199; the largest, object 497, gets 25073, which still fits 16 bits.
        r.depth = uint16_t(4096 * (1 + i % 6) + i);
        r.colourA = 0xFFFFFFFFu;
        AddToDrawLists(r, i >= 300);
    }
    double passes = 0, next = 0;
    for (auto _ : state) {
        BgOffset[1] += 512;
        const auto t0 = std::chrono::steady_clock::now();
        QVD_ClearBuffers(QVD_CLEAR_DEPTH, 0, 0.0f);
        DrawBackgroundPass();
        DrawForegroundPass();
        DrawOverlays();
        // This one reading ends the passes and starts QVD_NextFrame, so no time falls between the
        // two sums.
        const auto t1 = std::chrono::steady_clock::now();
        QVD_NextFrame();
        const auto t2 = std::chrono::steady_clock::now();
        passes += std::chrono::duration<double, std::milli>(t1 - t0).count();
        next += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["passes_ms"] = passes / n;
    state.counters["next_frame_ms"] = next / n;
    state.counters["outside_device_share"] = passes / (passes + next);
    ClearDrawLists();
    FreeAllBankResources();
    QVD_Quit();
    qvd::core::SetClock(nullptr);
    qvd::core::SetWindowSystemFactory(nullptr);
}
// Real time is needed because the raster workers run on other threads, whose work the main
// thread's CPU time would not show.
BENCHMARK(BM_BusyLevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
