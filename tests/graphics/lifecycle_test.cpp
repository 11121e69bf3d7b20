// The library's lifecycle on the headless window system: modes, the window,
// its events and cursor, the device and its loss, presenting and pacing.
#include <memory>
#include <new>
#include <vector>

#include "MemoryRoutines.h"
#include "core/event_ring.h"
#include "core/library.h"
#include "core/support.h"
#include "frame_fixture.h"
#include "input/scripted_input.h"
#include "raster/raster_device.h"

namespace {

using frame_test::LibraryTest;
using qvd::core::WindowEvent;
using qvd::platform::HeadlessWindowSystem;

// Drives the library through its public calls against a headless window system and checks the
// returned screen, the window system's Record, the device's pixels and a clock moved by hand. A
// typical test calls QVD_Init, opens a window, injects events or a failure and then reads state.
// Window events take effect on the library thread, so SyncWithLibraryThread has to come between an
// injection and the check of its result. Settings in HeadlessWindowSystem::DefaultConfig() must be
// made before the window that should see them is opened. FlakyDevice and its two counters decide
// how many device creations fail.
qvd::core::DisplayMode Mode(int w, int h, int hz, QVD_FORMAT f)
{
    qvd::core::DisplayMode m;
    m.width = w;
    m.height = h;
    m.refresh_rate = hz;
    m.format = f;
    m.device_format = 1000 + f;
    return m;
}

// Fills the back buffer as drawing would.
void FillBackBuffer(uint32_t colour)
{
    // An ASSERT in a helper returns from the helper alone: with no device the failure is recorded,
    // but the calling test goes on.
    qvd::raster::Device* device = qvd::core::CurrentDevice();
    ASSERT_NE(device, nullptr);
    device->Clear(true, false, colour, 0.0f);
}

using testing_support::PresentAndCapture;

// Nothing resets these counters between tests, so a test that installs FlakyDevice sets the
// failure count before it opens a window.
int g_device_failures_left = 0;
int g_device_attempts = 0;
// The attempt is counted before the failure is decided, so failed tries show in g_device_attempts
// too. With two failures left, calls one and two throw and the third returns a device.
std::unique_ptr<qvd::raster::Device> FlakyDevice(int w, int h, int depth)
{
    ++g_device_attempts;
    if (g_device_failures_left > 0) {
        --g_device_failures_left;
        throw std::bad_alloc();
    }
    return std::make_unique<qvd::raster::Device>(w, h, depth);
}

TEST_F(LibraryTest, SetVideoModeOpensACentredWindowAndTakesTheDesktopFormat)
{
    QVD_Init();
    // No window exists yet: the title is kept by the library and handed over when the window
    // opens, which last_title confirms below.
    QVD_SetWindowTitle("zarn");
    const QVD_Screen* s = OpenWindowed(640, 480, QVD_FORMAT_A8R8G8B8);
    // The caller gets a pointer to the library's own screen record, the same one that
    // QVD_GetScreen returns.
    ASSERT_EQ(s, QVD_GetScreen());
    EXPECT_EQ(s->flags, 0x10u);
    EXPECT_EQ(s->width, 640);
    EXPECT_EQ(s->height, 480);
    EXPECT_EQ(s->format, QVD_FORMAT_X8R8G8B8);  // the desktop's
    EXPECT_EQ(s->refreshRate, 60);

    // The record is copied out, so later passes of the library thread do not change the values
    // being compared.
    const HeadlessWindowSystem::Record r = Window().GetRecord();
    EXPECT_EQ(r.opens, 1);
    EXPECT_FALSE(r.last_params.fullscreen);
    EXPECT_EQ(r.last_params.width, 640);
    EXPECT_EQ(r.last_params.height, 480);
    EXPECT_EQ(r.last_params.x, 191);  // ((1024 - 640) >> 1) - 1
    EXPECT_EQ(r.last_params.y, 143);  // ((768 - 480) >> 1) - 1
    EXPECT_EQ(r.last_title, "zarn");
    EXPECT_GE(r.presents, 1);              // the black frame of device creation
    EXPECT_EQ(r.last_present_first_pixel, 0xFF000000u);
    EXPECT_NE(QVD_GetWindowHandle(), nullptr);

    qvd::raster::Device* device = qvd::core::CurrentDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Width(), 640);
    EXPECT_EQ(device->Height(), 480);
    // 16 bits is the depth when the flags do not ask for more; the next test covers
    // QVD_SCREEN_DEPTH24.
    EXPECT_EQ(device->GetDepthFormat(), qvd::raster::DepthFormat::D16);
}

TEST_F(LibraryTest, Depth24FlagGivesA24BitDepthBuffer)
{
    QVD_Init();
    OpenWindowed(320, 240, QVD_FORMAT_X8R8G8B8, QVD_SCREEN_DEPTH24);
    EXPECT_EQ(qvd::core::CurrentDevice()->GetDepthFormat(), qvd::raster::DepthFormat::D24);
}

TEST_F(LibraryTest, FullScreenSearchesTheModeListWithFormatSteps)
{
    // One entry per size leaves no doubt which mode was matched: 640 x 480 exists only as R5G6B5
    // at 60 Hz, and 800 x 600 only as X8R8G8B8 at 72 Hz.
    HeadlessWindowSystem::DefaultConfig().modes = {Mode(640, 480, 60, QVD_FORMAT_R5G6B5),
                                                   Mode(800, 600, 72, QVD_FORMAT_X8R8G8B8)};
    QVD_Init();
    // A refresh rate of 0 accepts whatever rate the matching entry has, so the screen reports 60.
    // The 800 x 600 request further down names 60 Hz, and a named rate must match the entry.
    const QVD_Screen* s =
        QVD_SetVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_A8R8G8B8, 0), QVD_SCREEN_FULLSCREEN);
    EXPECT_EQ(s->format, QVD_FORMAT_R5G6B5);  // 6, then 7, then 2
    EXPECT_EQ(s->refreshRate, 60);
    const HeadlessWindowSystem::Record r = Window().GetRecord();
    EXPECT_TRUE(r.last_params.fullscreen);
    EXPECT_EQ(r.last_params.mode.width, 640);
    EXPECT_EQ(r.last_params.mode.format, QVD_FORMAT_R5G6B5);

    // 800 x 600 exists only at 72 Hz.
    EXPECT_QVD_THROW(QVD_ChangeVideoMode(QVD_VideoMode(800, 600, QVD_FORMAT_X8R8G8B8, 60),
                                         QVD_SCREEN_FULLSCREEN),
                     kExceptionGeneral, "Video mode not found");
    // Nothing is left open by the failure, and a good mode still opens.
    EXPECT_EQ(QVD_GetWindowHandle(), nullptr);
    // The failed change has already given up the 640 x 480 window, so there is no mode left to
    // present in.
    EXPECT_THROW(QVD_NextFrame(), Exception);
    s = QVD_ChangeVideoMode(QVD_VideoMode(800, 600, QVD_FORMAT_X8R8G8B8, 72), QVD_SCREEN_FULLSCREEN);
    EXPECT_EQ(s->refreshRate, 72);
}

TEST_F(LibraryTest, BadModesThrowAndLeaveNoWindow)
{
    QVD_Init();
    // The format is a plain int so that the table can hold 99, which is no QVD_FORMAT; the cast is
    // made at the call.
    struct Case {
        int w, h, format;
        uint32_t flags;
    };
    // Two rows have a bad size, two a bad format, two ask for a full-screen mode that is not
    // offered, and the last is a window far too wide. They share one message, so a caller cannot
    // tell them apart by it.
    const Case cases[] = {
        {0, 480, QVD_FORMAT_X8R8G8B8, 0},
        {640, -1, QVD_FORMAT_X8R8G8B8, 0},
        {640, 480, 99, 0},
        {640, 480, QVD_FORMAT_NONE, 0},
        {640, 480, QVD_FORMAT_P8, QVD_SCREEN_FULLSCREEN},
        {1000, 1000, QVD_FORMAT_X8R8G8B8, QVD_SCREEN_FULLSCREEN},  // no display offers it
        {100000, 480, QVD_FORMAT_X8R8G8B8, 0},
    };
    for (const Case& c : cases) {
        EXPECT_QVD_THROW(
            QVD_SetVideoMode(QVD_VideoMode(c.w, c.h, static_cast<QVD_FORMAT>(c.format), 0), c.flags),
            kExceptionGeneral, "Video mode not found");
        // A refusal must leave neither a window nor a device behind, so the next row starts from
        // the same state.
        EXPECT_EQ(QVD_GetWindowHandle(), nullptr);
        EXPECT_EQ(qvd::core::CurrentDevice(), nullptr);
    }
    // The refusals do not spoil the library: an ordinary window still opens without another
    // QVD_Init.
    EXPECT_NE(OpenWindowed(), nullptr);
}

TEST_F(LibraryTest, CallsOutOfOrderThrowClearly)
{
    EXPECT_QVD_THROW(OpenWindowed(), kExceptionGeneral, "QVD: QVD_SetVideoMode before QVD_Init");
    QVD_Init();
    EXPECT_QVD_THROW(QVD_NextFrame(), kExceptionGeneral, "QVD: no video mode set");
    EXPECT_QVD_THROW(QVD_RestoreGraphicsDevice(), kExceptionGeneral, "QVD: no video mode set");
    // Polling is allowed without a window: the event call returns null and the input update does
    // nothing harmful, while the presenting and restoring calls above throw.
    EXPECT_EQ(QVD_GetEvent(), nullptr);
    EXPECT_NO_THROW(QVD_UpdateInput());
    QVD_Quit();
    QVD_Quit();  // twice: nothing
    // After QVD_Quit the library is back in its state before QVD_Init, so the same message comes
    // again.
    EXPECT_QVD_THROW(OpenWindowed(), kExceptionGeneral, "QVD: QVD_SetVideoMode before QVD_Init");
}

TEST_F(LibraryTest, InitChoosesTheMemoryRoutinesAndASecondInitKeepsTheWindow)
{
    QVD_Init();
    // The expected variant is worked out on the machine that runs the test, so the check does not
    // depend on one kind of CPU.
    EXPECT_EQ(qvd::core::LibraryMemoryRoutines().variant,
              ChooseMemoryVariant(DetectCpuFeatures()));
    OpenWindowed();
    void* window = QVD_GetWindowHandle();
    QVD_Init();  // already initialised: nothing
    EXPECT_EQ(QVD_GetWindowHandle(), window);
    EXPECT_NO_THROW(QVD_NextFrame());
}

TEST_F(LibraryTest, SecondSetVideoModeChangesTheModeInsteadOfOpeningASecondWindow)
{
    QVD_Init();
    OpenWindowed(640, 480);
    const QVD_Screen* s = OpenWindowed(800, 600);
    EXPECT_EQ(s->width, 800);
    // The old window system was shut down; the new one opened one window.
    EXPECT_EQ(Window().GetRecord().opens, 1);
    EXPECT_EQ(Window().GetRecord().last_params.width, 800);
    // The device is replaced together with the window; one kept from the first mode would still be
    // 640 wide.
    EXPECT_EQ(qvd::core::CurrentDevice()->Width(), 800);
}

TEST_F(LibraryTest, InitAfterQuitWorksAgain)
{
    for (int round = 0; round < 3; ++round) {
        QVD_Init();
        ASSERT_NE(OpenWindowed(), nullptr) << round;
        // The colour changes with the round, from 0xFF000000 to 0xFF000002, so a frame left over
        // from the round before fails the check.
        FillBackBuffer(0xFF000000u + static_cast<uint32_t>(round));
        int w = 0;
        int h = 0;
        const std::vector<uint32_t> frame = PresentAndCapture(w, h);
        ASSERT_EQ(frame.size(), 640u * 480u);
        EXPECT_EQ(frame[0], 0xFF000000u + static_cast<uint32_t>(round));
        QVD_Quit();
        // QVD_Quit must have ended the library thread by the time it returns, or the next QVD_Init
        // would meet a thread that is still running.
        EXPECT_FALSE(qvd::core::GetWindowStateForTesting().thread_running);
        EXPECT_EQ(QVD_GetWindowHandle(), nullptr);
    }
}

TEST_F(LibraryTest, PresentedFramesReachTheLibraryThreadWhole)
{
    QVD_Init();
    OpenWindowed(64, 32);
    qvd::raster::Device* device = qvd::core::CurrentDevice();
    for (int frame = 0; frame < 3; ++frame) {
        // The pitch counts pixels, because p points to 32-bit values, and rows must be stepped by
        // it and not by the width. The captured copy has no padding, so it is indexed with 64.
        uint32_t* p = device->Colour();
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 64; ++x) {
                // The pixel's value tells where and when it was written: the frame in bits 16 and
                // up, y in bits 8 to 15, x in the low byte. Frame 2 at x 7, y 5 gives 0xFF020507,
                // so a swapped row, a shifted column or a stale frame shows up as a wrong number.
                p[y * device->ColourPitch() + x] =
                    0xFF000000u | static_cast<uint32_t>(frame << 16 | y << 8 | x);
            }
        }
        int w = 0;
        int h = 0;
        const std::vector<uint32_t> shown = PresentAndCapture(w, h);
        // The size is asserted before the indexing below, which would read outside the vector if
        // the frame were smaller.
        ASSERT_EQ(w, 64);
        ASSERT_EQ(h, 32);
        EXPECT_EQ(shown[0], 0xFF000000u | static_cast<uint32_t>(frame << 16));
        // The last pixel shows that the frame arrived to its end: in frame 2 it is 0xFF021F3F.
        EXPECT_EQ(shown[31 * 64 + 63], 0xFF000000u | static_cast<uint32_t>(frame << 16 | 31 << 8 | 63));
        EXPECT_EQ(shown[5 * 64 + 7], 0xFF000000u | static_cast<uint32_t>(frame << 16 | 5 << 8 | 7));
    }
    // The colour buffer persists: presenting does not clear it.
    EXPECT_EQ(device->Colour()[0], 0xFF020000u);
}

TEST_F(LibraryTest, NextFrameWaitsForTheNext60HzBlank)
{
    QVD_Init();
    // Opening the window takes no time on this clock, so blank n falls at origin + n * 1000000000
    // / 60, rounded down.
    const int64_t origin = clock_.NowNanoseconds();
    OpenWindowed();
    QVD_NextFrame();
    EXPECT_EQ(clock_.NowNanoseconds(), origin + 16666666);
    clock_.Advance(5000000);  // 5 ms of work
    QVD_NextFrame();
    EXPECT_EQ(clock_.NowNanoseconds(), origin + 33333333);
    // The second blank was at 33.3 ms, so the clock now reads 53.3 ms. Blank 3 at 50 ms has
    // passed, and the wait must run to blank 4 at 66.7 ms instead of returning at once to catch
    // up.
    clock_.Advance(20000000);  // a frame that missed a blank
    QVD_NextFrame();
    EXPECT_EQ(clock_.NowNanoseconds(), origin + 66666666);
    for (int i = 0; i < 56; ++i) {
        QVD_NextFrame();
    }
    // Four blanks have passed and 56 more make 60, which is exactly one second. Adding a rounded
    // step of 16666666 sixty times would end 40 ns short, so the blank's time has to come from its
    // number.
    EXPECT_EQ(clock_.NowNanoseconds(), origin + 1000000000);  // no drift after 60 blanks
}

TEST_F(LibraryTest, MinimisedWindowSleepsAMillisecondAfterPresenting)
{
    QVD_Init();
    const int64_t origin = clock_.NowNanoseconds();
    OpenWindowed();
    Window().InjectEvent({WindowEvent::Minimized});
    qvd::core::SyncWithLibraryThread();
    EXPECT_TRUE(qvd::core::GetWindowStateForTesting().minimised);
    QVD_NextFrame();
    // The wait for the blank comes first and the extra millisecond is added to it: 16666666 +
    // 1000000 ns.
    EXPECT_EQ(clock_.NowNanoseconds(), origin + 16666666 + 1000000);
    Window().InjectEvent({WindowEvent::Restored});
    qvd::core::SyncWithLibraryThread();
    EXPECT_FALSE(qvd::core::GetWindowStateForTesting().minimised);
}

// The state goes from 0, no loss, to 1 when the library thread notes the loss, to 2 when the input
// update queues the event, and back to 0 with the restore. State 2 is what keeps the event from
// being sent again.
TEST_F(LibraryTest, DeviceLostIsNotedReportedOnceAndRestoredOnRequest)
{
    QVD_Init();
    OpenWindowed();
    qvd::raster::Device* before = qvd::core::CurrentDevice();
    EXPECT_EQ(qvd::core::GetWindowStateForTesting().device_lost_state, 0);

    qvd::core::SimulateDeviceNotReset();
    qvd::core::SyncWithLibraryThread();
    EXPECT_EQ(qvd::core::GetWindowStateForTesting().device_lost_state, 1);
    EXPECT_EQ(QVD_GetEvent(), nullptr);  // not reported before the input update

    QVD_UpdateInput();
    QVD_Event* e = QVD_GetEvent();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, QVD_EVENT_DEVICELOST);
    EXPECT_EQ(QVD_GetEvent(), nullptr);
    EXPECT_EQ(qvd::core::GetWindowStateForTesting().device_lost_state, 2);

    // Nothing more happens until the restore.
    qvd::core::SyncWithLibraryThread();
    // A second update in state 2 must not queue another event, or a program that polls would see a
    // new loss with each frame.
    QVD_UpdateInput();
    EXPECT_EQ(QVD_GetEvent(), nullptr);
    EXPECT_EQ(qvd::core::GetWindowStateForTesting().device_lost_state, 2);

    QVD_RestoreGraphicsDevice();
    EXPECT_EQ(qvd::core::GetWindowStateForTesting().device_lost_state, 0);
    ASSERT_NE(qvd::core::CurrentDevice(), nullptr);
    (void)before;
    // The new device is not lost.
    qvd::core::SyncWithLibraryThread();
    QVD_UpdateInput();
    EXPECT_EQ(QVD_GetEvent(), nullptr);
    EXPECT_EQ(qvd::core::GetWindowStateForTesting().device_lost_state, 0);
    // Drawing and reading back shows that the restored device is the one whose frames reach the
    // window.
    FillBackBuffer(0xFF123456u);
    int w = 0;
    int h = 0;
    EXPECT_EQ(PresentAndCapture(w, h)[100], 0xFF123456u);
}

TEST_F(LibraryTest, DeviceCreationIsTriedThreeTimesWithTheFormatStepped)
{
    qvd::core::SetDeviceFactoryForTesting(FlakyDevice);
    QVD_Init();
    g_device_attempts = 0;
    g_device_failures_left = 2;
    // Two of the three tries fail and the last one succeeds, so the caller sees no error at all.
    EXPECT_NE(OpenWindowed(), nullptr);
    EXPECT_EQ(g_device_attempts, 3);

    // A window is still open from the first half. Three failures use up the tries, the error
    // reaches the caller, and the earlier window is gone as well.
    g_device_attempts = 0;
    g_device_failures_left = 3;
    EXPECT_QVD_THROW(OpenWindowed(), kExceptionGeneral, "d3d->createDevice()");
    EXPECT_EQ(g_device_attempts, 3);
    EXPECT_EQ(QVD_GetWindowHandle(), nullptr);
}

TEST_F(LibraryTest, FailedRestoreReachesTheCaller)
{
    qvd::core::SetDeviceFactoryForTesting(FlakyDevice);
    QVD_Init();
    g_device_failures_left = 0;
    OpenWindowed();
    // No loss is simulated here: a restore builds a new device even when the old one is in order,
    // and three failures use up its tries.
    g_device_failures_left = 3;
    EXPECT_QVD_THROW(QVD_RestoreGraphicsDevice(), kExceptionGeneral, "d3d->createDevice()");
    // No device now: drawing frames fails clearly instead of using a dead device.
    EXPECT_QVD_THROW(QVD_NextFrame(), kExceptionGeneral, "QVD: no video mode set");
    g_device_failures_left = 0;
    // The chosen mode outlives the failed restore, so a later restore succeeds without setting the
    // mode again, although QVD_NextFrame reported that none was set.
    QVD_RestoreGraphicsDevice();
    EXPECT_NO_THROW(QVD_NextFrame());
}

TEST_F(LibraryTest, DesktopFormatTheLibraryCannotUseIsAnUnsupportedMode)
{
    // Mode() fills device_format from the format, so the raw value is put in afterwards. It has to
    // come back in value1, which tells the caller which format was refused.
    qvd::core::DisplayMode desktop = Mode(1024, 768, 60, QVD_FORMAT_NONE);
    desktop.device_format = 0x15151002u;
    HeadlessWindowSystem::DefaultConfig().desktop = desktop;
    QVD_Init();
    try {
        // Caught by hand because value1 is checked too; the macro takes just a kind and a message.
        OpenWindowed();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.message, "Unsupported video mode");
        EXPECT_EQ(e.value1, 0x15151002u);
    }
    EXPECT_EQ(QVD_GetWindowHandle(), nullptr);
}

TEST_F(LibraryTest, WindowSystemFailuresAreCarriedBack)
{
    HeadlessWindowSystem::DefaultConfig().fail_start = true;
    QVD_Init();
    EXPECT_QVD_THROW(
        OpenWindowed(), kExceptionGeneral,
        "Couldn't create Direct3D context. Is DirectX9 (or above) correctly installed?");
    // The start has to succeed again before the failure of the open can be reached. No new
    // QVD_Init is needed, since a failed open leaves the library initialised.
    HeadlessWindowSystem::DefaultConfig().fail_start = false;
    HeadlessWindowSystem::DefaultConfig().fail_open = true;
    EXPECT_QVD_THROW(OpenWindowed(), kExceptionGeneral, "QVD: Couldn't open window");
    HeadlessWindowSystem::DefaultConfig().fail_open = false;
    EXPECT_NE(OpenWindowed(), nullptr);
}

TEST_F(LibraryTest, ActivationMinimisesFullScreenAndRestoresWindowed)
{
    struct Case {
        uint32_t flags;
        std::vector<WindowEvent::Kind> events;
        int minimizes;
        int restores;
    };
    // Gaining focus restores a window but not a full screen; losing it minimises a full screen but
    // not a window. Both act on a change of state alone, so a repeated gain, or a loss without a
    // gain before it, counts nothing.
    const Case cases[] = {
        {0, {WindowEvent::FocusGained}, 0, 1},
        {0, {WindowEvent::FocusGained, WindowEvent::FocusLost}, 0, 1},
        {0, {WindowEvent::FocusGained, WindowEvent::FocusGained}, 0, 1},  // already active
        {QVD_SCREEN_FULLSCREEN, {WindowEvent::FocusGained}, 0, 0},
        {QVD_SCREEN_FULLSCREEN, {WindowEvent::FocusGained, WindowEvent::FocusLost}, 1, 0},
        {QVD_SCREEN_FULLSCREEN, {WindowEvent::FocusLost}, 0, 0},  // was not active
    };
    QVD_Init();
    for (const Case& c : cases) {
        // The mode change gives a fresh record and an inactive window. The first row ends active,
        // yet the second still counts a restore for its first FocusGained.
        QVD_ChangeVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), c.flags);
        for (WindowEvent::Kind k : c.events) {
            Window().InjectEvent({k});
        }
        qvd::core::SyncWithLibraryThread();
        const HeadlessWindowSystem::Record r = Window().GetRecord();
        EXPECT_EQ(r.minimizes, c.minimizes) << "flags " << c.flags << ", " << c.events.size();
        EXPECT_EQ(r.restores, c.restores) << "flags " << c.flags << ", " << c.events.size();
    }
}

// The program decides when the window goes: a close request leaves it open, and frames can still
// be presented.
TEST_F(LibraryTest, ClosingTheWindowDoesNothing)
{
    QVD_Init();
    OpenWindowed();
    Window().InjectEvent({WindowEvent::CloseRequested});
    qvd::core::SyncWithLibraryThread();
    EXPECT_TRUE(qvd::core::GetWindowStateForTesting().window_open);
    EXPECT_EQ(Window().GetRecord().closes, 0);
    EXPECT_NO_THROW(QVD_NextFrame());
}

TEST_F(LibraryTest, CursorIsHiddenOverTheClientAreaOnly)
{
    // The rule reads the pointer that the input part reports.
    qvd::input::ScriptedInput script;
    qvd::input::SetInputSource(&script);
    // Declared after the script, so it is destroyed first, also when the test ends early. The
    // input source is thus taken away while the script still exists.
    struct Restore {
        ~Restore()
        {
            QVD_Quit();  // releases the script before it goes
            qvd::input::SetInputSource(nullptr);
        }
    } restore;
    QVD_Init();
    OpenWindowed();
    struct Case {
        int x, y;
        bool shown;
    };
    // The client area is 640 x 480 and its far edges are outside: 639, 479 hides the cursor, while
    // x 640 or y 480 shows it.
    const Case cases[] = {
        {0, 0, false},     {-1, 0, true},    {0, -1, true},   {639, 479, false},
        {640, 0, true},    {0, 480, true},   {320, 240, false}, {320, 240, false},
    };
    // Built from the changes alone: the eight positions give five calls, hide, show, hide, show,
    // hide. The repeated 320, 240 and the second of two outside positions in a row add none.
    std::vector<bool> expected_calls;
    bool shown = true;  // the cursor starts shown
    for (const Case& c : cases) {
        script.SetMouse(c.x, c.y, 0);
        QVD_UpdateInput();                    // the input update reads it
        qvd::core::SyncWithLibraryThread();  // the library thread applies the rule
        EXPECT_EQ(qvd::core::GetWindowStateForTesting().cursor_shown, c.shown) << c.x << "," << c.y;
        if (c.shown != shown) {
            expected_calls.push_back(c.shown);
            shown = c.shown;
        }
    }
    // Show or hide is called only when the state changes.
    EXPECT_EQ(Window().GetRecord().cursor_calls, expected_calls);
}

TEST_F(LibraryTest, MouseButtonsConfineThePointerWhileHeld)
{
    QVD_Init();
    OpenWindowed();
    WindowEvent down{WindowEvent::MouseButtons};
    down.buttons = 1;
    WindowEvent up{WindowEvent::MouseButtons};
    up.buttons = 0;
    // The wheel turns while the button is held, and must neither release the pointer nor confine
    // it a second time.
    WindowEvent wheel{WindowEvent::MouseWheel};
    wheel.wheel = -240;
    Window().InjectEvent(down);
    Window().InjectEvent(wheel);
    Window().InjectEvent(up);
    qvd::core::SyncWithLibraryThread();
    EXPECT_EQ(Window().GetRecord().confine_calls, (std::vector<bool>{true, false}));
    // This state is filled from events on the library thread, so it is read under the library's
    // mutex.
    qvd::MutexLock lock(qvd::core::LibraryMutex());
    // The wheel's movement is still there after the button event that followed it.
    EXPECT_EQ(qvd::core::WindowMouseState().wheel, -240);
    EXPECT_EQ(qvd::core::WindowMouseState().buttons, 0u);
}

TEST_F(LibraryTest, TitleIsSetOnTheWindowOnlyWhenItChanges)
{
    QVD_Init();
    // This title goes in with the opening of the window and so does not count in titles_set;
    // setting it again below changes nothing.
    QVD_SetWindowTitle("first");
    OpenWindowed();
    QVD_SetWindowTitle("first");
    QVD_SetWindowTitle("second");
    QVD_SetWindowTitle("second");
    qvd::core::SyncWithLibraryThread();
    const HeadlessWindowSystem::Record r = Window().GetRecord();
    EXPECT_EQ(r.titles_set, (std::vector<std::string>{"second"}));
    EXPECT_EQ(r.last_title, "second");
    QVD_SetWindowTitle(nullptr);
    qvd::core::SyncWithLibraryThread();
    EXPECT_EQ(Window().GetRecord().last_title, "");
}

TEST_F(LibraryTest, FormatAvailabilityFollowsTheDevice)
{
    QVD_Init();
    OpenWindowed();
    // Indexed by the format's number. Textures leave out 0, 1 and 5, while surfaces leave out 0
    // alone.
    const bool textures[QVD_FORMAT_COUNT] = {false, false, true, true, true, false, true, true};
    for (int f = 0; f < QVD_FORMAT_COUNT; ++f) {
        EXPECT_EQ(QVD_IsTextureFormatAvailable(static_cast<QVD_FORMAT>(f)), textures[f]) << f;
        EXPECT_EQ(QVD_IsSurfaceFormatAvailable(static_cast<QVD_FORMAT>(f)), f != 0) << f;
    }
    // Numbers on either side of the table's 0 to 7 must be answered with false and not looked up.
    EXPECT_FALSE(QVD_IsTextureFormatAvailable(static_cast<QVD_FORMAT>(8)));
    EXPECT_FALSE(QVD_IsSurfaceFormatAvailable(static_cast<QVD_FORMAT>(-1)));
    QVD_SetCursor();   // takes and releases the mutex; must not deadlock
    QVD_LoadCursor();  // does nothing
}

}  // namespace
