// The pause dialog: its two choices, the confirmation, sounds, music and
// timing, with the keys given as the frames' live buttons.
#include "banks/bank_ids.h"
#include "banks/sprite_bank.h"
#include "levelrun/game_menu_tweak.h"
#include "pause/pause_menu.h"
#include "screens_fixture.h"

namespace {

using screens_test::g_masks;

// Drives PauseMenu() with a scripted list of button masks and judges it by its return value and by
// the call trace: sounds, dialogs, music calls, blits and presented frames. A test first sets the
// tweak values, then fills g_masks, then calls Trace(), since calls made before the sink is
// attached are not recorded. The submenu bank has 22 frames because the two dialogs draw frames 0
// to 21.
class PauseTest : public screens_test::ScreensTest {
protected:
    void SetUp() override
    {
        // The base must run first: it starts the headless library and resets the game state, which
        // the bank load and the texture upload build on.
        ScreensTest::SetUp();
        screens_test::LoadScreenBank(7, BankId::submenu, 1, screens_test::ScreenBank(22));
        MakeBankTextureById(BankId::submenu); // as the level run does before the dialog
        UploadBankTextures();
    }
    void TearDown() override
    {
        // The texture is freed before the base resets the bank slots and quits the library.
        FreeBankTexture(BankId::submenu);
        ScreensTest::TearDown();
    }
    // Fades at once and no delays: a dialog takes keys from its first frame
    // and ends one frame after the choice.
    static void QuickFades()
    {
        GameMenuTweak.fade_in_speed = 255;
        GameMenuTweak.fade_out_speed = 255;
        GameMenuTweak.pre_delay = 0;
        GameMenuTweak.after_delay = 0;
    }
    // Reads trace_, so it stays empty unless Trace() was called before the menu ran.
    std::vector<std::string> Sounds() const { return Starting("PlaySfx("); }
};

// One run of the menu and what it must leave in the trace.
struct Sequence {
    const char* name;
    std::vector<uint32_t> masks; // one per frame
    // 1 when the player quits, 0 when play goes on.
    int result;
    std::vector<std::string> sounds;
    // 1 for the pause choice alone, 2 when the confirmation opened as well.
    int dialogs;
    // 1 when play goes on, 0 after quitting, where the music is faded out instead.
    int resumes;
};

// A zero mask after a press releases the button before the next one, and the zero after enter is
// also the dialog's closing frame. The confirmation starts on the declining answer, so enter alone
// returns to play, while left or right moves to the other one first. Moving gives PlaySfx(1) and
// accepting the quit side gives PlaySfx(0); continuing and declining are silent.
TEST_F(PauseTest, KeySequences)
{
    const Sequence cases[] = {
        {"continue", {ButtonEnter, 0}, 0, {}, 1, 1},
        {"quit declined", {ButtonDown, 0, ButtonEnter, 0, ButtonEnter, 0}, 0, {"PlaySfx(1)", "PlaySfx(0)"}, 2, 1},
        {"quit",
         {ButtonDown, 0, ButtonEnter, 0, ButtonLeft, 0, ButtonEnter, 0},
         1,
         {"PlaySfx(1)", "PlaySfx(0)", "PlaySfx(1)", "PlaySfx(0)"},
         2,
         0},
        {"down and up wrap back",
         {ButtonDown, 0, ButtonDown, 0, ButtonEnter, 0},
         0,
         {"PlaySfx(1)", "PlaySfx(1)"},
         1,
         1},
        {"down before up",
         {ButtonDown | ButtonUp, 0, ButtonEnter, 0, ButtonRight, 0, ButtonEnter, 0},
         1,
         {"PlaySfx(1)", "PlaySfx(0)", "PlaySfx(1)", "PlaySfx(0)"},
         2,
         0},
        {"confirmation ignores up and down",
         {ButtonDown, 0, ButtonEnter, 0, ButtonUp, 0, ButtonEnter, 0},
         0,
         {"PlaySfx(1)", "PlaySfx(0)"},
         2,
         1},
    };
    for (const Sequence& c : cases) {
        QuickFades();
        trace_.clear();
        Trace();
        g_masks = c.masks;
        // Masks are indexed from frame 0, so the script and the input state start anew for each
        // case.
        SetInputScript(screens_test::ScriptMask);
        Input = InputState{};
        EXPECT_EQ(PauseMenu(), c.result) << c.name;
        EXPECT_EQ(Sounds(), c.sounds) << c.name;
        EXPECT_EQ(Count("ChoiceDialog(0)") + Count("ChoiceDialog(1)"), c.dialogs) << c.name;
        EXPECT_EQ(Count("ResumeLevelMusic"), c.resumes) << c.name;
        // A script takes exactly as many frames as it has masks. Quitting adds 32 frames of
        // built-in return delay, which QuickFades() leaves alone.
        EXPECT_EQ(Count("QVD_NextFrame"), int(c.masks.size()) + (c.result == 1 ? 32 : 0)) << c.name;
        SetCallTraceSink(nullptr);
    }
}

TEST_F(PauseTest, QuitFadesTheMusicOverTheReturnDelay)
{
    QuickFades();
    GameMenuTweak.rtt__music_delay = 16;
    GameMenuTweak.rtt__after_delay = 20;
    g_masks = {ButtonDown, 0, ButtonEnter, 0, ButtonLeft, 0, ButtonEnter, 0};
    Trace();
    EXPECT_EQ(PauseMenu(), 1);
    const std::vector<std::string> music = Starting("FadeOutMusic(");
    // The middle speed is 1024 / rtt__music_delay, here 1024 / 16 = 64. The last call, at 1024,
    // follows when that delay is over.
    EXPECT_EQ(music, (std::vector<std::string>{"FadeOutMusic(0,256)", "FadeOutMusic(0,64)", "FadeOutMusic(0,1024)"}));
    // 8 scripted frames, then the 16 of the music delay; the 20 of the after delay come behind
    // this call.
    EXPECT_EQ(FramesBefore(IndexOf("FadeOutMusic(0,1024)")), 8 + 16);
    EXPECT_EQ(Count("QVD_NextFrame"), 8 + 16 + 20);
}

TEST_F(PauseTest, NoReturnDelayStillFadesTheMusic)
{
    QuickFades();
    GameMenuTweak.rtt__music_delay = 0;
    g_masks = {ButtonDown, 0, ButtonEnter, 0, ButtonLeft, 0, ButtonEnter, 0};
    Trace();
    EXPECT_EQ(PauseMenu(), 1);
    EXPECT_EQ(Count("FadeOutMusic(0,1024)"), 2); // 1024 / 0 counts as 1024 / 1
}

TEST_F(PauseTest, KeysDuringTheFadeInAreIgnoredAndTheFadesTakeTheirFrames)
{
    // Built-in timing: 5 white frames, alpha 32 a frame (255 in the 8th
    // dialog frame), 8 frames out, then 5 white frames.
    g_masks.assign(40, 0);
    // Frames 0 to 4 are white, so the dialog's first frame is 5 and its eighth is 12.
    g_masks[6] = ButtonDown;   // fading in: ignored
    g_masks[8] = ButtonEnter;  // fading in: ignored
    g_masks[12] = ButtonEnter; // alpha 255 in this frame
    Trace();
    EXPECT_EQ(PauseMenu(), 0);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(Count("QVD_NextFrame"), 5 + 8 + 8 + 5);
    const std::vector<std::string> blits = Starting("Blit(");
    ASSERT_EQ(blits.size(), 16u * 2u);
    // Two blits a frame: index 0 is the first dialog frame with alpha 32 (20 hex), 14 the eighth
    // with 8 * 32 held at 255, 16 the first frame out with 255 - 32 = 223 (DF hex), and 30 the
    // last, held at 0.
    EXPECT_EQ(blits[0], "Blit(18,226,184,20FFFFFF)");
    EXPECT_EQ(blits[1], "Blit(20,226,244,20FFFFFF)");
    EXPECT_EQ(blits[14], "Blit(18,226,184,FFFFFFFF)");
    EXPECT_EQ(blits[16], "Blit(18,226,184,DFFFFFFF)");
    EXPECT_EQ(blits[30], "Blit(18,226,184,00FFFFFF)");
}

TEST_F(PauseTest, TheConfirmationShowsTheSelectedAnswer)
{
    QuickFades();
    g_masks = {ButtonDown, 0, ButtonEnter, 0, 0, ButtonLeft, 0, ButtonEnter, 0};
    Trace();
    PauseMenu();
    const std::vector<std::string> blits = Starting("Blit(");
    // Pause choice: 2 a frame for 4 frames; then the confirmation, 13 a frame.
    ASSERT_EQ(blits.size(), 4u * 2u + 5u * 13u);
    // The second frame's blits. Frames 18 and 20 show the first entry selected, 19 and 21 the
    // second, so both pictures change with one move.
    EXPECT_EQ(blits[2], "Blit(19,226,184,FFFFFFFF)"); // entry 1 selected after down
    EXPECT_EQ(blits[3], "Blit(21,226,244,FFFFFFFF)");
    // Skips the 8 blits of the pause choice; the next 13 are the confirmation's first frame,
    // before left is pressed.
    const std::vector<std::string> first(blits.begin() + 8, blits.begin() + 21);
    const std::vector<std::string> expected = {
        "Blit(0,202,163,FFFFFFFF)", "Blit(1,250,163,FFFFFFFF)",  "Blit(2,300,163,FFFFFFFF)",
        "Blit(3,350,163,FFFFFFFF)", "Blit(4,394,163,FFFFFFFF)",  "Blit(5,394,212,FFFFFFFF)",
        "Blit(6,394,237,FFFFFFFF)", "Blit(7,303,253,FFFFFFFF)",  "Blit(8,201,259,FFFFFFFF)",
        "Blit(9,230,259,FFFFFFFF)", "Blit(10,254,259,FFFFFFFF)", "Blit(11,350,259,FFFFFFFF)",
        "Blit(12,379,259,FFFFFFFF)"};
    EXPECT_EQ(first, expected);
    // Skips one more confirmation frame. Left is read and drawn in the same frame, and pieces 8 to
    // 12 of the row at y 259 give way to frames 13 to 17.
    EXPECT_EQ(blits[8 + 13 + 8], "Blit(13,201,259,FFFFFFFF)"); // after left: entry 0
    EXPECT_EQ(blits[8 + 13 + 12], "Blit(17,379,259,FFFFFFFF)");
}

// Taken literally, a step of 0 would never move the alpha and the fade loops would not end. The
// count of 2 shows that both fades finish at once, as with a speed of 255.
TEST_F(PauseTest, ZeroFadeSpeedsDoNotHang)
{
    GameMenuTweak.fade_in_speed = 0;
    GameMenuTweak.fade_out_speed = 0;
    GameMenuTweak.pre_delay = 0;
    GameMenuTweak.after_delay = 0;
    g_masks = {ButtonEnter, 0};
    Trace();
    EXPECT_EQ(PauseMenu(), 0);
    EXPECT_EQ(Count("QVD_NextFrame"), 2);
}

} // namespace
