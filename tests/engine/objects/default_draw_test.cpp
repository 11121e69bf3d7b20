// The objects' default draw callbacks, drawn through the real sprite
// primitives on the library's headless window with frame capture.
#include <atomic>
#include "objects/object_type_ids.h"
#include <vector>

#include "core/clock.h"
#include "core/test_hooks.h"
#include "core/window_system.h"
#include "draw/sprite_draw.h"
#include "level/level.h"
#include "library_fixture.h"
#include "platform/headless_window_system.h"
#include "spine_fixture.h"
#include "vantrel_qvd.h"

namespace {

constexpr uint16_t kGrey = 0xF888; // A4R4G4B4
constexpr uint16_t kBlue = 0xF00F;

// Opens a headless 640 x 480 screen with frame capture for each test and loads a single bank into
// slot 20, so drawn pixels can be read back. A test calls BeginFrame, then the draw callback, then
// Present, and inspects the returned pixels with At.
class DefaultDrawTest : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        // Only the bank drawn here, made after the library is open.
        FreeAllBankResources();
        ResetBankSlots();
        testing_support::UseHeadlessLibrary(&clock_);
        qvd::core::EnableFrameCapture(true);
        QVD_Init();
        ASSERT_NE(QVD_SetVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10), nullptr);
        // Glada's bank: frame 2 grey, every other frame blue.
        const int32_t id = ObjectBankForLevel(14, 0);
        zarn_writers::SpbBank bank = spine_banks::FixtureBank(id);
        bank.image.pixels.assign(128 * 128, kBlue);
        for (int y = 0; y < 16; ++y) {
            // Frames are 16 x 16 px and lie side by side, so frame 2 covers x 32..47 in rows 0..15
            // of the 128 px wide image.
            for (int x = 32; x < 48; ++x) {
                bank.image.pixels[size_t(y) * 128 + x] = kGrey;
            }
        }
        const std::vector<uint8_t> bytes = zarn_writers::EncodeSpb(bank);
        LoadGraphicsBankFromMemory(20, id, 0, bytes.data(), bytes.size());
        ActiveLevel = Level{};
    }
    void TearDown() override
    {
        // Cleared before the banks are freed, so that it can't be left pointing at one of them.
        // The banks in turn go before QVD_Quit, while the library is still open.
        CurrentBank = nullptr;
        ActiveLevel = Level{};
        FreeAllBankResources();
        ResetBankSlots();
        QVD_Quit();
        // The hook was given the address of clock_, which dies with the fixture, so it is taken
        // back once the library has quit.
        qvd::core::SetClock(nullptr);
        qvd::core::SetWindowSystemFactory(nullptr);
        qvd::core::EnableFrameCapture(false);
        SpineTest::TearDown();
    }
    void BeginFrame()
    {
        // Clears to black, so a pixel nothing was drawn on reads as 0 through At, which masks off
        // the alpha byte.
        QVD_ClearBuffers(QVD_CLEAR_COLOR | QVD_CLEAR_DEPTH, 0xFF000000u, 0.0f);
        UseBankBlended(&SpriteBanks[20]);
        QVD_SetZ(5000);
    }
    std::vector<uint32_t> Present()
    {
        return testing_support::PresentScreen();
    }
    static uint32_t At(const std::vector<uint32_t>& f, int x, int y) { return f[size_t(y) * 640 + x] & 0xFFFFFFu; }
    static int Red(uint32_t c) { return int(c >> 16 & 255); }
    static int Green(uint32_t c) { return int(c >> 8 & 255); }
    static int Blue(uint32_t c) { return int(c & 255); }

    testing_support::FakeClock clock_;
};

TEST_F(DefaultDrawTest, DrawsTheFrameAtItsScreenPosition)
{
    GameObject* o = Spawn(ObjType::Glada, 300, 40);
    ASSERT_EQ(o->bankSlot, 20);
    o->frameOffset = 2; // the grey frame
    o->colourB = 0x00400000;
    ActiveLevel.scrollX = 100; // camera at x 100 px, y 0
    ActiveLevel.scrollXFine = 100 << 9;
    BeginFrame();
    DefaultDrawA(*o);
    auto f = Present();
    // World x 300 less the camera's 100 puts the 16 px frame at x 200..215 and y 40..55. The
    // checks for 0 below probe one pixel outside each of the four edges.
    EXPECT_GT(Green(At(f, 200, 40)), 60) << std::hex << At(f, 200, 40);
    EXPECT_GT(Green(At(f, 215, 55)), 60);
    EXPECT_GT(Red(At(f, 207, 47)), Green(At(f, 207, 47)) + 8) << std::hex << At(f, 207, 47); // colour B adds red
    EXPECT_EQ(Blue(At(f, 207, 47)), Green(At(f, 207, 47)));
    EXPECT_EQ(At(f, 199, 47), 0u);
    EXPECT_EQ(At(f, 216, 47), 0u);
    EXPECT_EQ(At(f, 207, 39), 0u);
    EXPECT_EQ(At(f, 207, 56), 0u);
}

TEST_F(DefaultDrawTest, CoreDrawFloorsTheScreenPositionAndCameraYMovesUp)
{
    GameObject* o = Spawn(ObjType::Glada, 0, 40);
    ActiveLevel.scrollXFine = 100 << 9;
    // One fixed-point unit left of the camera is -1, and -1 >> 9 is -1, so the frame covers x
    // -1..14. Rounding towards zero would light column 15, which must stay black. Vertically 40 -
    // 3 gives rows 37..52.
    o->x = (100 << 9) - 1; // just left of the camera: floor gives -1
    ActiveLevel.cameraYFine = 3 << 9; // the camera 3 px down moves the object up
    BeginFrame();
    DefaultDrawB(*o); // frame 0: blue
    auto f = Present();
    EXPECT_GT(Blue(At(f, 14, 37)), 100) << std::hex << At(f, 14, 37);
    EXPECT_GT(Blue(At(f, 0, 52)), 100);
    EXPECT_EQ(At(f, 15, 45), 0u);
    EXPECT_EQ(At(f, 5, 36), 0u);
    EXPECT_EQ(At(f, 5, 53), 0u);
}

TEST_F(DefaultDrawTest, ColourZeroDrawsNothing)
{
    GameObject* o = Spawn(ObjType::Glada, 300, 40);
    o->colourA = 0;
    BeginFrame();
    DefaultDrawA(*o);
    DefaultDrawB(*o);
    DefaultDrawPiecesB(*o);
    auto f = Present();
    // The searched area reaches at least 10 px beyond the frame's place at x 300..315, y 40..55,
    // so a misplaced draw would show up too.
    for (int y = 30; y < 70; ++y) {
        for (int x = 290; x < 330; ++x) {
            ASSERT_EQ(At(f, x, y), 0u) << x << "," << y;
        }
    }
}

} // namespace
