// The front-end framework: the input poll with auto-repeat, the fades, the
// menu's layout, input, blink rule and drawing.
#include <gtest/gtest.h>

#include <vector>

#include "frontend_fixture.h"
#include "frontend/screen.h"
#include "input/button_mask.h"
#include "input/input_script.h"
#include "library_fixture.h"
#include "vantrel_qvd.h"

namespace {

using fe_test::FrontEndTest;
using fe_test::PoolSnapshot;

// Scripts buttons, fades and menu steps one frame at a time and compares the results with exact
// values. The poll tests send a vector of masks through a global that the input callback reads, so
// the vector is filled before the script is installed and polled. The menu tests skip polling:
// they hand button bits straight to MenuInput and MenuDraw, then read the cursor, the returned
// action and the fixture's call trace. The frame test at the end draws a real picture and checks
// single pixels of it.
std::vector<uint32_t> g_masks;
// A frame number past the end of the vector reads as no button held. Results at index 0 rely on
// the numbering starting again with each SetInputScript.
uint32_t HeldMasks(uint32_t frame) { return frame < g_masks.size() ? g_masks[frame] : 0; }

// Polls a screen that is fully visible for every mask of the script and
// returns the pressed bits of each frame.
std::vector<uint32_t> PollFrames(Screen& s, std::vector<uint32_t> masks)
{
    // The callback receives only a frame number, so the masks reach it through the global and must
    // be in place before the first poll.
    g_masks = std::move(masks);
    SetInputScript(HeldMasks);
    std::vector<uint32_t> pressed;
    for (size_t i = 0; i < g_masks.size(); ++i) {
        ScreenPollInput(s);
        // Copied after each poll, because the next poll replaces the value.
        pressed.push_back(s.pressed);
    }
    return pressed;
}

// Returns the indexes of the polls in which the bit was set. Other bits in the same mask are
// ignored, so a caller that wants the bit alone must check that itself.
std::vector<size_t> FramesFiring(const std::vector<uint32_t>& pressed, uint32_t bit)
{
    std::vector<size_t> v;
    for (size_t i = 0; i < pressed.size(); ++i) {
        if (pressed[i] & bit) {
            v.push_back(i);
        }
    }
    return v;
}

class ScreenTest : public FrontEndTest { };

TEST_F(ScreenTest, HeldDirectionRepeatsAfter24FramesThenEvery12)
{
    Screen s;
    s.Start(2);
    // Start leaves the fade at 0xFF00, and input is dropped from 0x8000 upward; without this line
    // no press would register.
    s.fadeLevel = 0;
    // 61 polls are needed to reach index 60, the fourth repeat: 24 + 3 * 12 = 60.
    const std::vector<uint32_t> pressed = PollFrames(s, std::vector<uint32_t>(61, ButtonDown));
    EXPECT_EQ(FramesFiring(pressed, ButtonDown), (std::vector<size_t>{0, 24, 36, 48, 60}));
    for (uint32_t p : pressed) {
        EXPECT_TRUE(p == 0 || p == ButtonDown);
    }
}

TEST_F(ScreenTest, HeldSOrEnterFiresOnlyOnce)
{
    for (uint32_t bit : {uint32_t(ButtonS), uint32_t(ButtonEnter)}) {
        Screen s;
        s.Start(2);
        s.fadeLevel = 0;
        // 60 polls run past 24, 36 and 48, where a direction would have repeated, so a single hit
        // at 0 shows that these keys have no repeat.
        const std::vector<uint32_t> pressed = PollFrames(s, std::vector<uint32_t>(60, bit));
        EXPECT_EQ(FramesFiring(pressed, bit), (std::vector<size_t>{0})) << bit;
    }
}

TEST_F(ScreenTest, OnlyTheLowestNewBitFiresAndTheHeldOneRepeats)
{
    Screen s;
    s.Start(2);
    s.fadeLevel = 0;
    // Down and Enter together: down (0x8) fires; Enter is never a new press
    // again while held, so nothing else fires until the repeat.
    std::vector<uint32_t> masks(30, ButtonDown | ButtonEnter);
    const std::vector<uint32_t> pressed = PollFrames(s, masks);
    EXPECT_EQ(pressed[0], uint32_t(ButtonDown));
    EXPECT_EQ(FramesFiring(pressed, ButtonEnter), (std::vector<size_t>{}));
    EXPECT_EQ(FramesFiring(pressed, ButtonDown), (std::vector<size_t>{0, 24}));
    // A release of the held bit ends the repeat.
    Screen r;
    r.Start(2);
    r.fadeLevel = 0;
    // Up is held for polls 0 to 9 only. Had the release not ended the repeat, a second hit would
    // appear at 24, well inside the 40 polls.
    std::vector<uint32_t> m2(40, ButtonUp);
    for (size_t i = 10; i < 40; ++i) {
        m2[i] = 0;
    }
    EXPECT_EQ(FramesFiring(PollFrames(r, m2), ButtonUp), (std::vector<size_t>{0}));
    EXPECT_EQ(r.held, 0u);
    EXPECT_EQ(r.repeatCounter, 0u);
}

TEST_F(ScreenTest, InputIgnoredWhileMostlyWhiteOrLeaving)
{
    // The cases sit on both sides of the limit: 0x7FFF still accepts a press and 0x8000 refuses
    // it. A screen that is fading out refuses input even at fade 0.
    struct Case {
        uint16_t fade;
        uint8_t leaving;
        bool fires;
    } cases[] = {{0x7FFF, 0, true}, {0x8000, 0, false}, {0xFF00, 0, false}, {0, 1, false}, {0x7FFF, 1, false}};
    for (const Case& c : cases) {
        Screen s;
        s.Start(2);
        s.fadeLevel = c.fade;
        s.fadingOut = c.leaving;
        // Non-zero starting values make the later checks meaningful: a refused poll has to clear
        // the held bits and the counter, not just leave them alone.
        s.held = ButtonUp;
        s.repeatCounter = 5;
        const std::vector<uint32_t> pressed = PollFrames(s, {ButtonS});
        EXPECT_EQ(pressed[0], c.fires ? uint32_t(ButtonS) : 0u) << c.fade << " " << int(c.leaving);
        if (!c.fires) {
            EXPECT_EQ(s.held, 0u);
            EXPECT_EQ(s.repeatCounter, 0u);
        }
    }
}

TEST_F(ScreenTest, FadesStepByTheStyleSpeedAndFinishOnWhite)
{
    // Three different speeds show which one is taken: style 1 uses the middle entry, 2000 in and
    // 0x6000 out.
    MenuTweak.fade_in_speed = {1000, 2000, 3000};
    MenuTweak.fade_out_speed = {0x5000, 0x6000, 0x7000};
    Screen s;
    s.Start(1);
    EXPECT_EQ(s.fadeLevel, 0xFF00);
    ScreenFade(s);
    EXPECT_EQ(s.fadeLevel, 0xFF00 - 2000);
    // 1500 is less than one step of 2000, so the level has to stop at 0 instead of going below it.
    s.fadeLevel = 1500;
    ScreenFade(s);
    EXPECT_EQ(s.fadeLevel, 0);
    s.fadingOut = 1;
    // Two steps give 0x6000, then 0xC000. The screen counts as finished only once the level
    // reaches 0xFF00, not while it is on the way.
    ScreenFade(s);
    ScreenFade(s);
    EXPECT_EQ(s.fadeLevel, 0xC000);
    EXPECT_EQ(s.finished, 0);
    ScreenFade(s); // 0xC000 + 0x6000 would pass 0xFF00 (and wrap 16 bits)
    EXPECT_EQ(s.fadeLevel, 0xFF00);
    EXPECT_EQ(s.finished, 1);
    // A zero speed is at once, never a stall.
    MenuTweak.fade_out_speed = {0, 0, 0};
    Screen z;
    z.Start(2);
    z.fadeLevel = 0;
    z.fadingOut = 1;
    ScreenFade(z);
    EXPECT_EQ(z.fadeLevel, 0xFF00);
    EXPECT_EQ(z.finished, 1);
}

TEST_F(ScreenTest, OptionsMenuLayout)
{
    Menu m{};
    MenuLayout(53, kOptionsMenu, m);
    EXPECT_EQ(m.count, 5);
    EXPECT_EQ(m.totalHeight, 5 * 53 - 10);
    // Centred in the 480 rows: 480 - 255 = 225, and half of that is 112 with the remainder
    // dropped.
    EXPECT_EQ(m.y, 112);
    EXPECT_EQ(m.cursor, 0);
    const uint16_t ys[] = {0, 53, 106, 159, 212};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m.entries[i].y, ys[i]);
        EXPECT_EQ(m.entries[i].index, uint32_t(i));
        EXPECT_EQ(m.entries[i].id, uint32_t(i + 1));
        EXPECT_EQ(m.entries[i].height, 53);
    }
    EXPECT_STREQ(m.entries[4].text, "SAVERET");
    // More than 16 entries: the first 16 are taken.
    std::vector<MenuDefEntry> many(20, MenuDefEntry{"X", 0, 1});
    // The layout gets no length, so an entry with null text ends the list.
    many.push_back({nullptr, 0, 0});
    MenuLayout(10, many.data(), m);
    EXPECT_EQ(m.count, 16);
    EXPECT_EQ(m.y, (480 - 160) / 2);
}

TEST_F(ScreenTest, MenuInputWrapsChoosesAndPlaysTheMenuSound)
{
    Menu m{};
    MenuLayout(53, kOptionsMenu, m);
    MenuAction a = MenuInput(m, ButtonUp);
    EXPECT_EQ(m.cursor, 4); // up on the first: the last
    EXPECT_EQ(a.action, 0u);
    EXPECT_EQ(a.id, 1u); // the id before the move
    a = MenuInput(m, ButtonDown);
    EXPECT_EQ(m.cursor, 0); // down on the last: the first
    EXPECT_EQ(a.id, 5u);
    EXPECT_EQ(Filter("PlaySfx"), (std::vector<std::string>{"PlaySfx(1)", "PlaySfx(1)"}));
    a = MenuInput(m, ButtonEnter);
    EXPECT_EQ(a.action, kMenuChosen);
    EXPECT_EQ(a.id, 1u);
    a = MenuInput(m, ButtonS);
    EXPECT_EQ(a.action, kMenuChosen);
    a = MenuInput(m, ButtonS | ButtonLeft); // not with left or right
    EXPECT_EQ(a.action, 0u);
    // The cursor is back on entry 0 after the two wraps, so this disables the very entry that
    // Enter would choose.
    m.entries[0].disabled = 1;
    a = MenuInput(m, ButtonEnter);
    EXPECT_EQ(a.action, 0u);
    // Still the two sounds of the cursor moves: neither choosing nor a refused choice plays one
    // through PlaySfx.
    EXPECT_EQ(Filter("PlaySfx").size(), 2u);
}

TEST_F(ScreenTest, ChosenEntryBlinksThreeTimesAtTheDefaultSpeedThenHides)
{
    Menu m{};
    MenuLayout(53, kOptionsMenu, m);
    // The pattern below holds only at this speed. 256 per frame is 16 steps of the timer shifted
    // right by 4, so each 96-step phase lasts 6 frames; from step 576, frame 36, the entry stays
    // hidden.
    ASSERT_EQ(MenuTweak.blink_speed[0], 256);
    // Any non-zero value starts the timer, and 1 still counts as step 0.
    m.blinkTimer = 1;
    std::string pattern;
    for (int frame = 0; frame < 48; ++frame) {
        // Sampled before MenuInput advances the timer, so the first character belongs to the
        // starting value.
        pattern += MenuBlinkHidden(m.blinkTimer) ? '-' : '#';
        MenuInput(m, 0);
    }
    EXPECT_EQ(pattern, "######------######------######------------------");
    EXPECT_TRUE(MenuBlinkHidden(576u << 4));
    EXPECT_FALSE(MenuBlinkHidden((576u << 4) - 1 - (96u << 4))); // step 479: an "on" phase
    // A timer of 0 does not run.
    Menu z{};
    MenuLayout(53, kOptionsMenu, z);
    MenuInput(z, 0);
    EXPECT_EQ(z.blinkTimer, 0u);
}

TEST_F(ScreenTest, MenuDrawsEntryFramesAndTheCursor)
{
    const PoolSnapshot before = fe_test::TakePoolSnapshot();
    LoadBankById(BankId::menu3, 1);
    LoadBankById(BankId::menu4, 1);
    const int32_t banks[] = {BankId::menu3, BankId::menu4};
    MakeScreenTextures(banks, 2);
    Menu m{};
    MenuLayout(53, kOptionsMenu, m);
    m.cursor = 4;
    // Drops the calls recorded so far, so that the comparison sees only what MenuDraw does.
    trace_.clear();
    MenuDraw(m, ScreenBank(BankId::menu4), ScreenBank(BankId::menu3));
    // Unselected entry i uses frame 2 * (i + 1), and the selected one the frame after it: entry 4
    // gives 10 + 1 = 11. The cursor picture comes from the other bank, right after its entry.
    EXPECT_EQ(trace_, (std::vector<std::string>{"Blit(51,2,211,112)", "Blit(51,4,211,169)", "Blit(51,6,211,226)",
                                                "Blit(51,8,211,283)", "Blit(51,11,211,340)", "Blit(50,0,132,325)"}));
    EXPECT_EQ(CurrentBank, nullptr);
    // Hidden by the blink: only the cursor is left of the selected entry.
    m.cursor = 1;
    // Step 96 is the first hidden one. The cursor keeps its place in the drawing order, between
    // entries 0 and 2.
    m.blinkTimer = 96u << 4;
    trace_.clear();
    MenuDraw(m, ScreenBank(BankId::menu4), ScreenBank(BankId::menu3));
    EXPECT_EQ(trace_, (std::vector<std::string>{"Blit(51,2,211,112)", "Blit(50,0,132,165)", "Blit(51,6,211,226)",
                                                "Blit(51,8,211,283)", "Blit(51,10,211,340)"}));
    FreeScreenTextures(banks, 2);
    UnloadBankById(BankId::menu4);
    UnloadBankById(BankId::menu3);
    // The snapshot was taken before the banks were loaded, so freeing the textures and unloading
    // both banks must bring the pools back to that state.
    EXPECT_EQ(fe_test::TakePoolSnapshot(), before);
}

} // namespace

namespace {

// A picture of one black square, to see the layers and the fade.
class SquareScreen : public Screen {
public:
    void DrawPicture() override
    {
        // The square has to end up above the white background and below the fade, or the greys
        // expected below would not come out.
        QVD_SetZ(32768);
        QVD_DrawRect4(QVGR::Rect{100, 100, 50, 50}, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u);
    }
};

TEST_F(ScreenTest, FrameIsWhiteBackgroundPictureAndTheWhiteFadeOnTop)
{
    // The high byte of the fade acts as the opacity of white over black: 0x4000 gives 0x40 in each
    // channel, and 0xFF00 gives pure white.
    struct Case {
        uint16_t fade;
        uint32_t square;
    } cases[] = {{0, 0x000000u}, {0x8000, 0x808080u}, {0x4000, 0x404040u}, {0xFF00, 0xFFFFFFu}};
    for (const Case& c : cases) {
        SquareScreen s;
        s.Start(2);
        s.fadeLevel = c.fade;
        // Cleared to blue, so a white corner can only come from the background that ScreenDraw
        // paints.
        QVD_ClearBuffers(QVD_CLEAR_COLOR | QVD_CLEAR_DEPTH, 0xFF0000FFu, 0.0f);
        ScreenDraw(s);
        const std::vector<uint32_t> f = testing_support::PresentScreen();
        EXPECT_EQ(f[120 * 640 + 120] & 0xFFFFFFu, c.square) << c.fade;
        EXPECT_EQ(f[10 * 640 + 10] & 0xFFFFFFu, 0xFFFFFFu) << c.fade; // the white background, not the clear colour
        EXPECT_EQ(f[479 * 640 + 639] & 0xFFFFFFu, 0xFFFFFFu) << c.fade;
        EXPECT_EQ(CurrentBank, nullptr);
    }
}

} // namespace
