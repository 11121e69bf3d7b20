// The front-end screens and the state machine between them, driven by
// injected key states: the flow through the options, the save file it
// writes, the option pages, the title slideshow, the name entry, the ranking,
// the music and sound calls, and the pools after every screen.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "frontend/front_end.h"
#include "frontend/logos_tweak.h"
#include "frontend/ranking_tweak.h"
#include "frontend/title_tweak.h"
#include "frontend_fixture.h"
#include "input/button_mask.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_state.h"
#include "save/options.h"
#include "save/save_file.h"
#include "score/highscores.h"
#include "score/score_digits.h"
#include "sound/music.h"

namespace {

using fe_test::FrontEndTest;
using fe_test::PoolSnapshot;
using fe_test::TakePoolSnapshot;

// Runs whole screens on scripted key presses and compares the call log they leave, then sets up
// single screens by hand and checks what one draw call logs. The two filters below cut the log
// down to screen names or sound calls, so a test can compare one complete ordered list. Presses
// are queued before a screen is run, because the call returns only after the presses have led out
// of it. Draw tests make the textures first and index the log from the first blit, so earlier
// entries have to be cleared. Snapshots taken after a test's own bank loads show that a screen
// gives back what it took.
std::vector<uint8_t> ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The names of the screens that ran, in order.
std::vector<std::string> Screens(const std::vector<std::string>& trace)
{
    std::vector<std::string> v;
    for (const std::string& s : trace) {
        // rfind with position 0 is a prefix test. WriteSaveFile has to match whole, and
        // ShowRanking is left out because it does not begin with Run.
        if (s.rfind("Run", 0) == 0 || s == "WriteSaveFile") {
            v.push_back(s);
        }
    }
    return v;
}

std::vector<std::string> SoundCalls(const std::vector<std::string>& trace)
{
    std::vector<std::string> v;
    for (const std::string& s : trace) {
        // These are prefixes: PlaySfx also picks up PlaySfxOnSlot, StopAll picks up
        // StopAllChannelsExcept, and ResetSfx picks up ResetSfxState.
        for (const char* p : {"PlaySfx", "PlayMusic", "FadeOutMusic", "StopAll", "UpdateSfxVolumes", "ResetSfx"}) {
            if (s.rfind(p, 0) == 0) {
                v.push_back(s);
                break;
            }
        }
    }
    return v;
}

// Adds nothing to the base fixture but a suite name. Tests here that call a page directly load its
// banks themselves, while TitleTest further down does so in SetUp.
class FrontEndFlow : public FrontEndTest { };

// Title, S to the options, SOUND, both volumes changed, back, SAVERET, then
// Enter on the title starts a game.
TEST_F(FrontEndFlow, TitleOptionsSoundSaveAndStart)
{
    const PoolSnapshot before = TakePoolSnapshot();
    // Any value but 0 would do: the check for 0 after the run then shows that FrontEnd reset it.
    CurrentLoop = 2;
    Queue({ButtonS,                                         // title: options
           ButtonDown, ButtonEnter,                         // SOUND
           ButtonLeft, ButtonLeft,                          // effects 3 -> 1
           ButtonDown, ButtonLeft,                          // music 3 -> 2
           ButtonEnter,                                     // back to the menu, cursor on SOUND
           ButtonDown, ButtonDown, ButtonDown, ButtonEnter, // SAVERET
           ButtonEnter});                                   // title: start
    FrontEnd(false);
    EXPECT_EQ(PressesLeft(), 0u);
    EXPECT_EQ(Screens(trace_), (std::vector<std::string>{"RunTitle", "RunOptionsMenu", "RunSound", "RunOptionsMenu",
                                                         "WriteSaveFile", "RunTitle"}));
    EXPECT_EQ(CurrentLoop, 0);
    EXPECT_EQ(GameOptions.sfxVolume, 1);
    EXPECT_EQ(GameOptions.musicVolume, 2);

    // The save file, byte for byte.
    std::array<uint8_t, 256> expected{};
    const uint8_t head[] = {'O', 'P', 'T', 1, 2, 0, 0, 0, 0, 3};
    std::memcpy(expected.data(), head, sizeof head);
    expected[128] = 0x46; // 5 entries x 6 bytes of '-' (0x2D) = 1350
    expected[129] = 0x05;
    for (int e = 0; e < 5; ++e) {
        for (int i = 0; i < 6; ++i) {
            // The entries start at 132, behind the four bytes that begin with the sum, and are 15
            // bytes apart. Only the first six bytes of each are dashes, so the last entry has them
            // at 192 to 197; the other bytes stay 0.
            expected[128 + 4 + 15 * e + i] = '-';
        }
    }
    EXPECT_EQ(ReadFile(prog_ / "zarn_savefile"), std::vector<uint8_t>(expected.begin(), expected.end()));
    // What the next start of the program reads back.
    SetDefaultOptions(GameOptions);
    // The options were just put back to their defaults, so the 1 and 2 checked next can only have
    // come from the file.
    ReadSaveFile();
    EXPECT_EQ(GameOptions.sfxVolume, 1);
    EXPECT_EQ(GameOptions.musicVolume, 2);

    // Sound and music, in order.
    std::vector<std::string> sounds = {"ResetSfxState",
                                       "PlayMusic(12,1024,1024)",
                                       "PlaySfx(1)",
                                       "PlaySfx(1)",
                                       "UpdateSfxVolumes",
                                       "PlaySfx(1)",
                                       "UpdateSfxVolumes",
                                       "PlaySfx(1)",
                                       "PlaySfx(1)",
                                       "UpdateSfxVolumes",
                                       "PlaySfx(1)",
                                       "PlaySfx(1)",
                                       "PlaySfx(1)",
                                       "PlaySfx(1)",
                                       "PlaySfxOnSlot(0,0)",
                                       "FadeOutMusic(0,32)",
                                       "StopAllChannelsExcept(-1)",
                                       "FadeOutMusic(0,1024)"};
    // Nine PlaySfx(1) entries belong to S, the five Downs and the three Lefts; the Enter presses
    // inside the options add none. A volume change logs UpdateSfxVolumes before its click, so the
    // new volume is set by the time the click plays. The last Enter, on the title, gives
    // PlaySfxOnSlot instead.
    EXPECT_EQ(SoundCalls(trace_), sounds);
    EXPECT_EQ(GetMusicState().currentTrack, 12);
    // The faded track is still the current one: level 0 and the fading state tell that it is
    // silent, not the track number.
    EXPECT_EQ(GetMusicState().state, MusicFadingOut);
    EXPECT_EQ(GetMusicState().level, 0);
    EXPECT_EQ(TakePoolSnapshot(), before);
    EXPECT_EQ(CurrentBank, nullptr);
}

TEST_F(FrontEndFlow, LogoOnlyWhenSwitchedOn)
{
    Queue({ButtonEnter});
    FrontEnd(true); // game.show_logos is off by default
    EXPECT_EQ(Screens(trace_), (std::vector<std::string>{"RunTitle"}));

    trace_.clear();
    GameTweak.show_logos = 1;
    uint32_t logoStart = 0, titleStart = 0;
    Observe([&](uint32_t frame) {
        // Zero means not seen yet, so only the first frame with the name in the log is kept. Both
        // starts are noticed by the same observer with the same delay, which cancels out in the
        // difference.
        if (!logoStart && Has("RunLogo")) {
            logoStart = frame;
        }
        if (!titleStart && Has("RunTitle")) {
            titleStart = frame;
        }
    });
    const PoolSnapshot before = TakePoolSnapshot();
    // The condition is needed because the logo screen takes input too: a plain Queue would press
    // Enter during the logo, and the 150 frames would not be measured undisturbed. The log was
    // cleared above, so the RunTitle of the first run does not count.
    QueueWhen(ButtonEnter, [this] { return Has("RunTitle"); });
    FrontEnd(true);
    EXPECT_EQ(Screens(trace_), (std::vector<std::string>{"RunLogo", "RunTitle"}));
    // 30 + 90 + 30 frames of logo.
    EXPECT_EQ(titleStart - logoStart, 150u);
    EXPECT_EQ(TakePoolSnapshot(), before);
}

TEST_F(FrontEndFlow, LogoFadeLevels)
{
    struct Case {
        int32_t c, in, stay, out;
        uint16_t fade;
    } cases[] = {
        {0, 30, 90, 30, 0xFF00}, {15, 30, 90, 30, 0x8000},  {30, 30, 90, 30, 0},       {119, 30, 90, 30, 0},
        {120, 30, 90, 30, 0},    {135, 30, 90, 30, 0x7F00}, {149, 30, 90, 30, 0xF600}, {150, 30, 90, 30, 0xFF00},
        {0, 0, 10, 10, 0xFF00},  {1, 0, 10, 10, 0},         {11, 0, 10, 0, 0xFF00},
    };
    for (const Case& c : cases) {
        // The level is an 8-bit value in the high byte, with the fraction dropped: 255 * 15 / 30
        // is 127, so step 15 gives 255 - 127 = 0x80 on the way in and step 135 gives 0x7F on the
        // way out. Step 0 is 0xFF00 even without a fade-in time, unlike EndingOpacity, which shows
        // the page at once.
        EXPECT_EQ(LogoFadeLevel(c.c, c.in, c.stay, c.out), c.fade) << c.c << " " << c.in;
    }
}

TEST_F(FrontEndFlow, SoundPageClampsTheVolumes)
{
    // RunSound is called without FrontEnd around it, so the test supplies the bank. Loading it
    // before the snapshot keeps it out of the comparison.
    LoadBankById(BankId::menu, 1);
    const PoolSnapshot before = TakePoolSnapshot();
    GameOptions.sfxVolume = 2;
    GameOptions.musicVolume = 1;
    Queue({ButtonRight, ButtonRight, ButtonDown, ButtonLeft, ButtonLeft, ButtonS});
    RunSound();
    EXPECT_EQ(GameOptions.sfxVolume, 3);
    EXPECT_EQ(GameOptions.musicVolume, 0);
    // Four, although only two presses change a value: effects go 2, 3, 3 and music goes 1, 0, 0,
    // and a press against the limit still updates and clicks. The fifth click is the Down; leaving
    // with S adds none.
    EXPECT_EQ(Count("UpdateSfxVolumes"), 4);
    EXPECT_EQ(Count("PlaySfx(1)"), 5);
    EXPECT_EQ(TakePoolSnapshot(), before);
    // The page's picture: selected music row, effects 3, music 0.
    const int32_t banks[] = {BankId::menu};
    MakeScreenTextures(banks, 1);
    trace_.clear();
    // Draws from the state the run left behind, so the cursor is still on the music row. Each row
    // has three marks 48 px apart: all three are frame 3 at volume 3 and all three are frame 7 at
    // volume 0.
    SoundScreen.DrawOverlay();
    EXPECT_EQ(trace_, (std::vector<std::string>{"Blit(48,0,185,176)", "Blit(48,1,185,249)", "Blit(48,3,316,176)",
                                                "Blit(48,7,316,249)", "Blit(48,3,364,176)", "Blit(48,7,364,249)",
                                                "Blit(48,3,412,176)", "Blit(48,7,412,249)"}));
    FreeScreenTextures(banks, 1);
}

TEST_F(FrontEndFlow, ControlsAndVisibilityPages)
{
    LoadBankById(BankId::menu, 1);
    LoadBankById(BankId::menu2, 1);
    const PoolSnapshot before = TakePoolSnapshot();
    Queue({ButtonUp, ButtonDown, ButtonUp, ButtonEnter});
    RunControls();
    EXPECT_EQ(GameOptions.controls, 1);
    // This choice wraps at both ends, where the volumes stop at their limits.
    Queue({ButtonRight, ButtonRight, ButtonRight, ButtonLeft, ButtonS});
    RunVisibility(); // 0 -> 1 -> 2 -> 0 -> 2
    EXPECT_EQ(GameOptions.visibility, 2);
    // Three moves on the controls page and four on the visibility page; the Enter and the S that
    // leave them are silent.
    EXPECT_EQ(Count("PlaySfx(1)"), 7);
    EXPECT_EQ(TakePoolSnapshot(), before);
    const int32_t banks[] = {BankId::menu, BankId::menu2};
    MakeScreenTextures(banks, 2);
    trace_.clear();
    VisibilityScreen.DrawOverlay();
    ControlsScreen.DrawPicture();
    EXPECT_EQ(trace_, (std::vector<std::string>{"Blit(48,9,84,217)", "Blit(48,11,299,217)", "Blit(48,12,401,217)",
                                                "Blit(49,1,92,118)", "Blit(49,2,203,118)"}));
    // Going from 2 to 0 changes the outer two frames, 9 to 8 and 12 to 13. The middle one stays
    // 11, as value 1 is chosen in neither picture.
    GameOptions.visibility = 0;
    trace_.clear();
    VisibilityScreen.DrawOverlay();
    EXPECT_EQ(trace_, (std::vector<std::string>{"Blit(48,8,84,217)", "Blit(48,11,299,217)", "Blit(48,13,401,217)"}));
    FreeScreenTextures(banks, 2);
}

class TitleTest : public FrontEndTest {
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        for (int32_t id : kFrontEndBanks) {
            // These tests call RunTitle and DrawPicture directly, so the banks must be there
            // beforehand. title5 is the exception with 0, and it is also absent from the
            // MakeScreenTextures list in the picture test.
            LoadBankById(id, id == BankId::title5 ? 0 : 1);
        }
    }
};

TEST_F(TitleTest, SlideshowTimingAndEnterOnPictureThreeGoesBackToPictureZero)
{
    const PoolSnapshot before = TakePoolSnapshot();
    std::vector<std::pair<uint32_t, int>> changes;
    int shown = 0;
    Observe([&](uint32_t frame) {
        // The observer runs before the keys of a frame are decided, so the number stored is the
        // first frame that finds the new picture in place. Starting from 0 keeps the opening
        // picture out of the list.
        if (TitleScreen.picture != shown) {
            shown = TitleScreen.picture;
            changes.push_back({frame, shown});
        }
    });
    // Wait for picture 3; Enter there returns to picture 0; Enter on
    // picture 0 starts a game.
    QueueWhen(ButtonEnter, [] { return TitleScreen.picture == 3; });
    // Presses are taken strictly in order, so this one cannot fire on the opening picture 0; it
    // waits until the press on picture 3 has been used.
    QueueWhen(ButtonEnter, [] { return TitleScreen.picture == 0; });
    EXPECT_EQ(RunTitle(), 0);
    // Each picture: 32 frames in, 60 shown, 32 out, three blank frames.
    ASSERT_GE(changes.size(), 4u);
    // The first picture has no frame of state 6 before it.
    EXPECT_EQ(changes[0], (std::pair<uint32_t, int>{126, 1}));
    // Pictures follow each other every 128 frames: 32 + 60 + 32 + 3, plus the one frame of state
    // 6.
    EXPECT_EQ(changes[1], (std::pair<uint32_t, int>{254, 2}));
    EXPECT_EQ(changes[2], (std::pair<uint32_t, int>{382, 3}));
    // One frame of state 6; Enter on the 16th frame in (the fade is below
    // 0x8000 then); 16 frames back to white, where the slideshow jumps to
    // its blank frames (3 in the same frame, 4, then 5 changes the picture).
    EXPECT_EQ(changes[3], (std::pair<uint32_t, int>{382 + 1 + 16 + 16 + 2, 0}));
    EXPECT_EQ(changes.size(), 4u);
    // PlaySfx(0) is the Enter that only goes back to picture 0. The Enter that starts a game uses
    // PlaySfxOnSlot and fades the music.
    EXPECT_EQ(SoundCalls(trace_), (std::vector<std::string>{"PlayMusic(12,1024,1024)", "PlaySfx(0)",
                                                            "PlaySfxOnSlot(0,0)", "FadeOutMusic(0,32)"}));
    EXPECT_EQ(TakePoolSnapshot(), before);
}

TEST_F(TitleTest, SOnTitleOpensTheOptionsAndTrackTwelveIsNotRestarted)
{
    // A direct call like this leaves no entry in the log, so a PlayMusic entry could only come
    // from RunTitle. Going to the options does not fade the music either, since the same track
    // carries on.
    PlayMusic(12, 1024, 1024, 0);
    Queue({ButtonS});
    EXPECT_EQ(RunTitle(), 1);
    EXPECT_EQ(SoundCalls(trace_), (std::vector<std::string>{"PlaySfx(1)"}));
}

TEST_F(TitleTest, PicturesAndTheStartAnimation)
{
    static const int32_t all[] = {BankId::title1, BankId::title2, BankId::title3, BankId::title4, BankId::misc1,
                                  BankId::misc2,  BankId::misc3,  BankId::misc4,  BankId::misc5,  BankId::misc6,
                                  BankId::misc7,  BankId::misc8,  BankId::misc9};
    MakeScreenTextures(all, 13);
    S_Title& t = TitleScreen;
    // Picture 0 with the start animation going up 1..10 and back down to 2.
    t.picture = 0;
    // The way down stops at 2 because the next round begins with 1; ending on 1 would show that
    // frame twice.
    const int animFrames[18] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    for (int f = 0; f < 18; ++f) {
        t.startAnimFrame = static_cast<uint8_t>(f);
        trace_.clear();
        t.DrawPicture();
        // Six blits: four title banks, the still frame 0 of bank 14 and, last, its animation
        // frame.
        ASSERT_EQ(trace_.size(), 6u);
        EXPECT_EQ(trace_[5], "Blit(14," + std::to_string(animFrames[f]) + ",264,388)") << f;
    }
    // Reads the log of the last pass of the loop; these five blits do not depend on the animation
    // step.
    EXPECT_EQ(trace_[0], "Blit(10,0,112,44)");
    EXPECT_EQ(trace_[3], "Blit(13,0,112,44)");
    EXPECT_EQ(trace_[4], "Blit(14,0,112,44)");

    // Mosaics: 32 px tiles, holes where a frame has no size.
    struct Cell {
        int picture;
        std::string blit;
        bool drawn;
    } cells[] = {
        {1, "Blit(17,4,128,0)", true},     {1, "Blit(17,5,160,0)", false},   {1, "Blit(17,99,608,128)", true},
        {1, "Blit(18,0,0,160)", true},     {1, "Blit(19,99,608,448)", true}, {2, "Blit(22,0,0,0)", true},
        {2, "Blit(22,149,288,448)", true}, {2, "Blit(23,0,320,0)", true},    {2, "Blit(23,149,608,448)", true},
        {3, "Blit(20,159,608,224)", true}, {3, "Blit(21,0,0,256)", true},    {3, "Blit(21,139,608,448)", true},
        {4, "Blit(24,10,0,32)", true},     {4, "Blit(25,0,320,0)", true},
    };
    for (const Cell& c : cells) {
        t.picture = static_cast<uint8_t>(c.picture);
        trace_.clear();
        t.DrawPicture();
        // Pictures 1 and 3 stack their banks in rows of 20 tiles: frame 99 of bank 19 is column 19
        // of its row 4, below two banks of 160 px, so y is 320 + 128 = 448. Pictures 2 and 4 set
        // two banks side by side, 10 tiles wide, the second starting at x 320.
        EXPECT_EQ(Has(c.blit), c.drawn) << c.picture << " " << c.blit;
        // Each picture has 300 cells; picture 1 lacks the fixture's hole, frame 5 of bank 17.
        EXPECT_EQ(trace_.size(), c.picture == 1 ? 299u : 300u) << c.picture;
    }
    FreeScreenTextures(all, 13);
}

TEST(NameChars, CycleThroughSpaceDigitsAndLetters)
{
    struct Case {
        char from, up, down;
    } cases[] = {{'Z', ' ', 'Y'}, {'9', 'A', '8'}, {' ', '0', 'Z'}, {'A', 'B', '9'}, {'0', '1', ' '}};
    // The ring follows the character codes: space, 0 to 9, A to Z, then space again. The cases sit
    // on the joints, where one step has to jump from 9 to A or wrap around.
    for (const Case& c : cases) {
        EXPECT_EQ(NextNameChar(c.from), c.up) << c.from;
        EXPECT_EQ(PreviousNameChar(c.from), c.down) << c.from;
    }
    // Not allowed characters step to the next allowed one.
    EXPECT_EQ(NextNameChar('a'), ' ');
    EXPECT_EQ(PreviousNameChar('a'), 'Z');
}

TEST_F(FrontEndFlow, NameEntryCyclesAndTheTableTakesTheName)
{
    const PoolSnapshot before = TakePoolSnapshot();
    Queue({ButtonUp, ButtonRight, ButtonDown, ButtonRight, ButtonUp, ButtonUp, ButtonRight, ButtonLeft, ButtonEnter});
    // No terminator and no usable letters: the result shows that EnterName writes all four
    // characters itself.
    char name[4] = {'x', 'x', 'x', 'x'};
    EnterName(name);
    EXPECT_STREQ(name, "B9C");
    // Eight clicks for the eight moves, then PlaySfx(0) for the Enter. The last Right wraps from
    // the third place to the first and the Left goes back, so neither changes a letter.
    EXPECT_EQ(SoundCalls(trace_), (std::vector<std::string>{"ResetSfxState", "PlaySfx(1)", "PlaySfx(1)", "PlaySfx(1)",
                                                            "PlaySfx(1)", "PlaySfx(1)", "PlaySfx(1)", "PlaySfx(1)",
                                                            "PlaySfx(1)", "PlaySfx(0)", "StopAllChannelsExcept(-1)"}));
    EXPECT_EQ(TakePoolSnapshot(), before);
    HighscoreInsert("OLD", "1-2", MakeScoreDigits(500));
    HighscoreInsert(name, "1-E", MakeScoreDigits(500)); // equal goes above
    EXPECT_STREQ(Highscores.name[0], "B9C");
    EXPECT_STREQ(Highscores.name[1], "OLD");

    // Left from the first place goes to the third.
    trace_.clear();
    Queue({ButtonLeft, ButtonDown, ButtonEnter});
    // The buffer still holds B9C, yet the result is AA9: entry starts from AAA whatever is passed
    // in.
    EnterName(name);
    EXPECT_STREQ(name, "AA9");
}

TEST_F(FrontEndFlow, NameEntryLayoutAndCursorBlink)
{
    LoadBankById(BankId::enter_name, 1);
    const int32_t banks[] = {BankId::highscore_font, BankId::enter_name};
    MakeScreenTextures(banks, 2);
    S_NameEnter& s = NameEnterScreen;
    // Four bytes, so the terminator is copied along with the three characters.
    std::memcpy(s.name, "Q7 ", 4);
    s.cursor = 1;
    s.fadingOut = 0;
    struct Case {
        uint16_t timer;
        uint8_t leaving;
        // The character under the cursor is drawn while bit 0x1000 of the timer is set: 0x1FFF has
        // it, 0x2FFF does not. Once the screen is leaving it is drawn regardless, so the name
        // fades out whole.
        bool cursorShown;
    } cases[] = {{0x0FFF, 0, false}, {0x1000, 0, true}, {0x1FFF, 0, true}, {0x2FFF, 0, false}, {0x2FFF, 1, true}};
    for (const Case& c : cases) {
        s.blinkTimer = c.timer;
        s.fadingOut = c.leaving;
        trace_.clear();
        s.DrawOverlay();
        // Stops the test before begin() + 90 could run past the end. The 90 frames form 5 rows of
        // 18, so frame 17 ends the first row and frame 89 the last.
        ASSERT_GE(trace_.size(), 90u);
        EXPECT_EQ(trace_[0], "Blit(7,0,92,186)");
        EXPECT_EQ(trace_[17], "Blit(7,17,524,186)");
        EXPECT_EQ(trace_[89], "Blit(7,89,524,226)");
        const std::vector<std::string> chars(trace_.begin() + 90, trace_.end());
        EXPECT_EQ(chars, c.cursorShown
                             ? (std::vector<std::string>{"NameChar(0,'Q')", "NameChar(1,'7')", "NameChar(2,' ')"})
                             : (std::vector<std::string>{"NameChar(0,'Q')", "NameChar(2,' ')"}))
            << c.timer;
    }
    // The screen object is shared and the last case left this at 1.
    s.fadingOut = 0;
    FreeScreenTextures(banks, 2);
    UnloadBankById(BankId::enter_name);
}

TEST_F(FrontEndFlow, RankingLayoutEmptyAndWithTwoEntries)
{
    LoadBankById(BankId::ranking, 1);
    const int32_t banks[] = {BankId::ranking};
    MakeScreenTextures(banks, 1);
    RankingScreen.DrawOverlay();
    // An empty table draws only frames 175 to 224, as 5 rows of 10 with steps of 30 and 11 px:
    // frame 186 is row 1, column 1, at (202, 227).
    EXPECT_EQ(trace_.size(), 50u);
    EXPECT_EQ(trace_.front(), "Blit(52,175,172,216)");
    EXPECT_EQ(trace_[11], "Blit(52,186,202,227)");
    EXPECT_EQ(trace_.back(), "Blit(52,224,442,260)");

    HighscoreInsert("ABC", "2-E", MakeScoreDigits(123456789));
    HighscoreInsert("XY ", "1-4", MakeScoreDigits(50));
    trace_.clear();
    RankingScreen.DrawOverlay();
    // top = (426 - 112) / 2 = 157
    ASSERT_EQ(trace_.size(), 104u);
    EXPECT_EQ(trace_[0], "Blit(52,0,104,157)");
    EXPECT_EQ(trace_[17], "Blit(52,17,104,167)");
    EXPECT_EQ(trace_[101], "Blit(52,101,360,207)");
    // After 102 frames in rows of 17 come the two entries, 56 px apart. The row text appends a 0
    // and pads to ten digits, so 50 reads 0000000500; stage 2-E becomes L6 and 1-4 becomes L4.
    EXPECT_EQ(trace_[102], "RankingRow(226,ABC,L6,1234567890)");
    EXPECT_EQ(trace_[103], "RankingRow(282,XY ,L4,0000000500)");
    EXPECT_EQ(CurrentBank, nullptr);
    FreeScreenTextures(banks, 1);
    UnloadBankById(BankId::ranking);
}

TEST_F(FrontEndFlow, ShowRankingMusic)
{
    const PoolSnapshot before = TakePoolSnapshot();
    Queue({ButtonS});
    ShowRanking();
    // The fade-out of 32 steps ends the track before the screen is white,
    // so the page's own last fade finds no track 13.
    EXPECT_EQ(SoundCalls(trace_),
              (std::vector<std::string>{"ResetSfxState", "PlayMusic(13,1024,16)", "FadeOutMusic(0,32)",
                                        "StopAllChannelsExcept(-1)", "FadeOutMusic(0,1024)"}));
    EXPECT_EQ(GetMusicState().currentTrack, -1);
    EXPECT_EQ(TakePoolSnapshot(), before);
    // Over the title music the ranking keeps it.
    trace_.clear();
    ResetMusicState();
    // Sets the title track without a log entry. ShowRanking then starts no track 13 and skips the
    // fade of 32 steps; its final FadeOutMusic is still logged but leaves track 12 current.
    PlayMusic(12, 1024, 1024, 0);
    Queue({ButtonEnter});
    ShowRanking();
    EXPECT_EQ(SoundCalls(trace_),
              (std::vector<std::string>{"ResetSfxState", "StopAllChannelsExcept(-1)", "FadeOutMusic(0,1024)"}));
    EXPECT_EQ(GetMusicState().currentTrack, 12);
}

} // namespace
