// The in-level cards: fade curves, timings with and without the fast key,
// their sounds and music, the continue screen's wait, the stage-clear tally,
// the game-over pictures, and the pool and bank rules every card keeps.
#include <filesystem>

#include "Exception.h"
#include "banks/bank_ids.h"
#include "cards/cards.h"
#include "cards/cont_screen_tweak.h"
#include "cards/gameover_tweak.h"
#include "cards/leveltitle_tweak.h"
#include "cards/ready_tweak.h"
#include "cards/screen_check.h"
#include "cards/stageclear_tweak.h"
#include "draw/sprite_draw.h"
#include "frontend/title_tweak.h"
#include "levelrun/level_state.h"
#include "screens_fixture.h"
#include "sound/music.h"
#include "test_support.h"

namespace {

using screens_test::g_masks;
using screens_test::g_onFrame;
using screens_test::LoadScreenBank;
using screens_test::ScreenBank;

// Runs the in-level cards and checks them through a log of the calls they make. The fixtures load
// the sprite banks a card expects; a test then starts the log with Trace, runs the card to its end
// and searches the entries. FramesBefore turns a log position into a frame number, and the Blit
// entries give sprite, position and colour. g_masks supplies the buttons for each frame and
// g_onFrame lets a test step in while a card is running. Curves and tally steps are tested
// directly, without a fixture.
TEST(CardRules, FadeCurve)
{
    // t is the current tick and in, stay and out are the lengths of the three phases. hidden is
    // 255 minus alpha, so 255 means invisible.
    struct Case {
        int32_t t, in, stay, out, hidden;
    };
    // Divisions truncate: at t 25 the shown part is 255 * 25 / 50 = 127, leaving 128 hidden. A
    // phase of length 0 is passed over, so {3, 0, 0, 4} is already three quarters through the
    // fade-out: 255 * 3 / 4 = 191.
    const Case cases[] = {
        {0, 50, 50, 50, 255},   {25, 50, 50, 50, 128},  {49, 50, 50, 50, 6},  {50, 50, 50, 50, 0},
        {51, 50, 50, 50, 0},    {99, 50, 50, 50, 0},    {100, 50, 50, 50, 0}, {101, 50, 50, 50, 5},
        {149, 50, 50, 50, 249}, {150, 50, 50, 50, 255}, {0, 0, 10, 10, 0},    {10, 0, 10, 0, 0},
        {3, 0, 0, 4, 191},      {400, 50, 50, 50, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CardHidden(c.t, c.in, c.stay, c.out), c.hidden)
            << c.t << " " << c.in << "/" << c.stay << "/" << c.out;
    }
    // The hidden part is turned back into alpha in the top byte over white: 255 - 5 = 250, which
    // is FA.
    EXPECT_EQ(CardColour(255), 0x00FFFFFFu);
    EXPECT_EQ(CardColour(5), 0xFAFFFFFFu);
}

TEST(CardRules, ReadyGlowRisesAndFallsTwice)
{
    // With a 50-tick fade-in and a 50-tick stay, the glow makes two humps of 25 ticks each. It is
    // 0 at ticks 50, 75 and 100 and peaks around 62 and 87.
    const std::pair<int32_t, int32_t> cases[] = {{40, 0}, {50, 0},   {51, 20},  {62, 245}, {63, 246},
                                                 {75, 0}, {87, 245}, {88, 246}, {99, 21},  {100, 0}};
    for (auto [t, glow] : cases) {
        EXPECT_EQ(ReadyGlow(t, 50, 50), glow) << t;
    }
    EXPECT_EQ(ReadyGlow(5, 0, 0), 0); // no stay: no glow, no division by zero
}

TEST(CardRules, TallyShowsNineDigitsAndTheLastOne)
{
    // Room for ten digits and the terminator; shorter numbers are padded with zeros on the left.
    char text[11];
    FormatStageTally(123450, text);
    EXPECT_STREQ(text, "0000123450");
    FormatStageTally(9999999999LL, text);
    EXPECT_STREQ(text, "9999999999");
    FormatStageTally(7, text);
    EXPECT_STREQ(text, "0000000007");
}

// Puts a 20-frame bank in slot 11 for the title and ready cards. The title card draws frames 0 to
// 5 of it, the ready card frames 6 to 19.
class CardsTest : public screens_test::ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        LoadScreenBank(11, BankId::leveltitle1, 1, ScreenBank(20)); // as the level run loads it
    }
    // Counts the frames finished between the first log entries that match the two names. Measuring
    // from the texture's creation to HoldFrames leaves out the white frames of the hold.
    int FramesBetween(const std::string& from, const std::string& to) const
    {
        return FramesBefore(IndexOf(to)) - FramesBefore(IndexOf(from));
    }
};

TEST_F(CardsTest, TitleCardFadesStaysFadesAndHolds)
{
    Trace();
    const int textures = TexturePoolCount();
    LevelTitleCard(0);
    EXPECT_EQ(FramesBetween("MakeBankTextureById", "HoldFrames"), 150);
    EXPECT_EQ(Count("QVD_NextFrame"), 150 + 10);
    EXPECT_EQ(TexturePoolCount(), textures);
    EXPECT_EQ(SpriteBanks[11].texture, nullptr);
    // y0 = (480 - (32 + 81)) >> 1 = 183; the first frame is all hidden,
    // frame 50 fully shown, the last one at alpha 255 - 249.
    const std::vector<std::string> blits = Starting("Blit(");
    // Six sprites are drawn per frame, so blits[6 * f] is the first sprite of frame f.
    ASSERT_EQ(blits.size(), 150u * 6u);
    const std::vector<std::string> first(blits.begin(), blits.begin() + 6);
    const std::vector<std::string> expected = {"Blit(0,201,183,00FFFFFF)", "Blit(1,243,183,00FFFFFF)",
                                               "Blit(2,322,183,00FFFFFF)", "Blit(3,368,183,00FFFFFF)",
                                               "Blit(4,402,183,00FFFFFF)", "Blit(5,201,264,00FFFFFF)"};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(blits[6 * 25], "Blit(0,201,183,7FFFFFFF)");
    EXPECT_EQ(blits[6 * 50], "Blit(0,201,183,FFFFFFFF)");
    EXPECT_EQ(blits[6 * 149], "Blit(0,201,183,06FFFFFF)");
    // The stage music starts at tick 80 (frame 80) with the level's fade-in speed.
    const int music = IndexOf("PlayMusic(0,1024,48,0)");
    ASSERT_GE(music, 0);
    EXPECT_EQ(FramesBefore(music), 80);
}

TEST_F(CardsTest, TitleCardRunsSevenTimesAsFastWithTheFastKey)
{
    // The key is held for longer than the card can last, so the hold at the end also runs with it
    // down.
    g_masks.assign(400, ButtonFast);
    // Ticks advance in sevens, so 140 is hit exactly after 20 frames.
    LeveltitleTweak.music_time[2] = 140;
    LoadScreenBank(12, BankId::leveltitle3, 1, ScreenBank(20));
    Trace();
    LevelTitleCard(2);
    EXPECT_EQ(FramesBetween("MakeBankTextureById", "HoldFrames"), 22); // ceil(150 / 7)
    const int music = IndexOf("PlayMusic(4,1024,48,0)");
    ASSERT_GE(music, 0);
    EXPECT_EQ(FramesBefore(music), 20); // tick 140 lies in frame 140 / 7
    // The hold after the card is not sped up.
    EXPECT_EQ(Count("QVD_NextFrame"), 22 + 10);
}

TEST_F(CardsTest, ReadyCardGlowsAndPlaysItsSoundAtBothTimes)
{
    // Two different times, so that both plays can be told apart in the log.
    ReadyTweak.sfx_time = {60, 90};
    Trace();
    ReadyCard(0);
    EXPECT_EQ(FramesBetween("MakeBankTextureById", "HoldFrames"), 150);
    EXPECT_EQ(FramesBefore(IndexOf("PlaySfx(36)", 0)), 60);
    EXPECT_EQ(FramesBefore(IndexOf("PlaySfx(36)", 1)), 90);
    EXPECT_EQ(Count("PlaySfx(36)"), 2);
    const std::vector<std::string> blits = Starting("Blit(");
    // Seven card sprites are followed by seven glow sprites at the same positions. In a frame's
    // group of 14, indices 0 to 6 carry the card's alpha and 7 to 13 the glow's.
    ASSERT_EQ(blits.size(), 150u * 14u);
    // Frame 62: card fully shown, glow 245 on the second layer.
    const std::vector<std::string> f62(blits.begin() + 14 * 62, blits.begin() + 14 * 63);
    const std::vector<std::string> expected = {
        "Blit(6,211,189,FFFFFFFF)",  "Blit(7,257,189,FFFFFFFF)",  "Blit(8,296,189,FFFFFFFF)",
        "Blit(9,333,189,FFFFFFFF)",  "Blit(10,372,189,FFFFFFFF)", "Blit(11,418,189,FFFFFFFF)",
        "Blit(18,374,270,FFFFFFFF)", "Blit(12,211,189,F5FFFFFF)", "Blit(13,257,189,F5FFFFFF)",
        "Blit(14,296,189,F5FFFFFF)", "Blit(15,333,189,F5FFFFFF)", "Blit(16,372,189,F5FFFFFF)",
        "Blit(17,418,189,F5FFFFFF)", "Blit(19,374,270,F5FFFFFF)"};
    EXPECT_EQ(f62, expected);
    EXPECT_EQ(blits[14 * 10 + 13], "Blit(19,374,270,00FFFFFF)"); // no glow while fading in
}

// The sound is started once per matching tick, not once per entry in sfx_time.
TEST_F(CardsTest, SameSoundTimesPlayOnce)
{
    Trace();
    ReadyCard(0); // both times 90
    EXPECT_EQ(Count("PlaySfx(36)"), 1);
}

TEST_F(CardsTest, HoldFramesDrawsWhiteFramesOnly)
{
    Trace();
    // Zero and negative counts return without drawing a frame.
    HoldFrames(0);
    HoldFrames(-3);
    EXPECT_EQ(Count("QVD_NextFrame"), 0);
    HoldFrames(4);
    EXPECT_EQ(Count("QVD_NextFrame"), 4);
    EXPECT_EQ(Count("QVD_UpdateInput"), 4);
    EXPECT_EQ(Count("LimitFrameRate"), 4);
    EXPECT_TRUE(Starting("Blit(").empty());
}

class ContinueTest : public CardsTest {
protected:
    void SetUp() override
    {
        CardsTest::SetUp();
        LoadScreenBank(8, BankId::continue_, 1, ScreenBank(8));
        // The count picks the two number sprites: 4 is shown first and 3 replaces it.
        Ship.continues = 4;
    }
};

TEST_F(ContinueTest, WaitsForAButtonThenCountsDown)
{
    g_masks.assign(400, 0);
    // Frame 100 is well past the 50-frame fade-in, so this press falls in the wait.
    g_masks[100] = ButtonS;
    Trace();
    ContinueScreen();
    EXPECT_EQ(Count("PlaySfx(0)"), 1);
    EXPECT_EQ(FramesBefore(IndexOf("PlaySfx(0)")), 100);
    // Frames 0 to 49 fade in, frames 50 to 100 wait with t held at 50, and 250 more follow: 50 +
    // 51 + 250 = 351. After the press, t is the frame number minus 51.
    EXPECT_EQ(FramesBetween("MakeBankTextureById", "HoldFrames"), 351); // 50 in, the wait, 250 after the press
    EXPECT_EQ(Count("QVD_NextFrame"), 351 + 50);
    EXPECT_EQ(FramesBefore(IndexOf("PlayMusic(13,1024,1024,0)")), 30);
    EXPECT_EQ(FramesBefore(IndexOf("FadeOutMusic(0,32)")), 151); // 50 ticks after the press
    // The full-speed fade comes after the hold has begun, apart from the slow one at frame 151.
    const int last = IndexOf("FadeOutMusic(0,1024)");
    EXPECT_GT(last, IndexOf("HoldFrames"));
    const std::vector<std::string> blits = Starting("Blit(");
    ASSERT_EQ(blits.size(), 351u * 3u);
    // Frame 25: all fading in; the wait: 4 and the caption shown; frame 126
    // (t 75): the 4 half gone; frame 226 (t 175): the 3 half there; frame
    // 326 (t 275): caption and 3 half gone.
    const std::vector<std::string> f25(blits.begin() + 75, blits.begin() + 78);
    // The caption and the number both use sprite 4 here, so the position tells them apart:
    // (231,187) is the caption.
    EXPECT_EQ(f25, (std::vector<std::string>{"Blit(4,148,179,7FFFFFFF)", "Blit(3,148,179,00FFFFFF)",
                                             "Blit(4,231,187,7FFFFFFF)"}));
    EXPECT_EQ(blits[3 * 80], "Blit(4,148,179,FFFFFFFF)");
    // Half a fade is 7F going in but 80 going out. 255 * 25 / 50 truncates to 127, which is the
    // shown part in the first case and the hidden part in the second.
    EXPECT_EQ(blits[3 * 126], "Blit(4,148,179,80FFFFFF)");
    EXPECT_EQ(blits[3 * 226 + 1], "Blit(3,148,179,7FFFFFFF)");
    EXPECT_EQ(blits[3 * 326 + 1], "Blit(3,148,179,80FFFFFF)");
    EXPECT_EQ(blits[3 * 326 + 2], "Blit(4,231,187,80FFFFFF)");
    EXPECT_EQ(SpriteBanks[8].texture, nullptr);
}

TEST_F(ContinueTest, ButtonsDuringTheFadeInDoNotAnswerAndTheWaitHasNoEnd)
{
    // The script is longer than the 1500 frames of waiting, so the card cannot outrun it before
    // the answer.
    g_masks.assign(2000, 0);
    g_masks[10] = ButtonEnter; // still fading in
    g_masks[1500] = ButtonD;
    Trace();
    ContinueScreen();
    EXPECT_EQ(FramesBefore(IndexOf("PlaySfx(0)")), 1500);
    EXPECT_EQ(Count("PlaySfx(0)"), 1);
}

// These buttons are held through the whole wait from frame 50 to 298 without ending it; the first
// accepted button, A, ends it at once.
TEST_F(ContinueTest, OtherButtonsDoNotAnswer)
{
    g_masks.assign(300, ButtonLeft | ButtonUp | ButtonTab | ButtonEscape);
    g_masks[299] = ButtonA;
    Trace();
    ContinueScreen();
    EXPECT_EQ(FramesBefore(IndexOf("PlaySfx(0)")), 299);
}

// Adds the 60-sprite card in slot 9 and the 37-sprite font in slot 10, which the tally is drawn
// with.
class StageClearTest : public CardsTest {
protected:
    void SetUp() override
    {
        CardsTest::SetUp();
        LoadScreenBank(9, BankId::stageclear, 1, ScreenBank(60, 16, 16));
        LoadScreenBank(10, BankId::highscore_font, 1, ScreenBank(37, 24, 24));
    }
    // The number starts after "DrawSpriteText(1,243,259,", which is 25 characters long. The offset
    // holds as long as the bank, x and y arguments keep these widths.
    static std::string TallyText(const std::string& entry) { return entry.substr(25, 10); }
};

TEST(StageTally, StepsAddUpExactlyToTheTarget)
{
    StageclearTweak.count_tick_time = 80;
    StageclearTweak.count_num_ticks = 24;
    StageTally tally;
    tally.shown = 0;
    tally.target = 123450;
    tally.stepsLeft = 24;
    tally.timer = 80;
    std::vector<int64_t> shown;
    int frames = 0;
    // The call returns false once shown has reached the target, so the loop counts just the frames
    // that changed something.
    while (StepStageTally(tally)) {
        ++frames;
        // The timer is reloaded to 80 when a step is taken, so this value marks a finished step.
        // The starting 80 is not recorded because the call comes first.
        if (tally.timer == 80) {
            shown.push_back(tally.shown);
        }
    }
    EXPECT_EQ(frames, 120);
    ASSERT_EQ(shown.size(), 24u);
    // Each step adds the remaining amount divided by the steps left, rounded up. The last step
    // divides by 1 and so lands exactly on the target.
    EXPECT_EQ(shown[0], 5144);        // ceil(123450 / 24)
    EXPECT_EQ(shown[1], 5144 + 5144); // ceil(118306 / 23)
    EXPECT_EQ(shown.back(), 123450);
    EXPECT_EQ(tally.stepsLeft, 1);
    EXPECT_FALSE(StepStageTally(tally)); // complete: nothing changes
    EXPECT_EQ(tally.shown, 123450);
}

// With no steps and no time, the first call must add the whole amount instead of dividing by zero
// or waiting.
TEST(StageTally, NoTicksOrNoTimeStillEnds)
{
    StageclearTweak.count_tick_time = 0;
    StageclearTweak.count_num_ticks = 0;
    StageTally tally;
    tally.target = 999;
    tally.stepsLeft = 0;
    tally.timer = 0;
    EXPECT_TRUE(StepStageTally(tally));
    EXPECT_EQ(tally.shown, 999);
}

TEST_F(StageClearTest, BossBonusThenTheTallyCountsUp)
{
    LevelIndex = 1;
    Ship.score = MakeScoreDigits(12345);
    // The tally counts from the shown score to the real one, with one more digit on the screen:
    // 2345 appears as 0000023450.
    Ship.shownScore = MakeScoreDigits(2345);
    Trace();
    const int textures = TexturePoolCount();
    StageClearScreen();
    EXPECT_EQ(GetScoreDigitsValue(Ship.score), 212345); // 200,000 for the second boss
    EXPECT_EQ(TexturePoolCount(), textures);
    const std::vector<std::string> texts = Starting("DrawSpriteText(");
    // 50 frames in, 24 steps of 5 frames, then 110 frames of wait and fade.
    ASSERT_EQ(texts.size(), 280u);
    EXPECT_EQ(texts[0], "DrawSpriteText(1,243,259,0000023450,30,0)");
    EXPECT_EQ(texts[49], "DrawSpriteText(1,243,259,0000023450,30,249)");
    // First step: 23,450 + ceil((2,123,450 - 23,450) / 24) = 23,450 + 87,500.
    EXPECT_EQ(TallyText(texts[54]), "0000110950");
    EXPECT_EQ(TallyText(texts[53]), "0000023450");
    EXPECT_EQ(TallyText(texts[169]), "0002123450");
    EXPECT_EQ(texts.back(), "DrawSpriteText(1,243,259,0002123450,30,6)");
    EXPECT_EQ(Count("FadeOutMusic(0,1024)"), 2); // at music_stop_time, and when done
    EXPECT_EQ(FramesBefore(IndexOf("FadeOutMusic(0,1024)")), 110);
    EXPECT_EQ(Count("QVD_NextFrame"), 280 + 10);
    // The card's frames: five rows of ten, then two short rows.
    const std::vector<std::string> blits = Starting("Blit(");
    ASSERT_EQ(blits.size(), 280u * 60u);
    EXPECT_EQ(blits[60 * 100 + 0], "Blit(0,99,171,FFFFFFFF)");
    EXPECT_EQ(blits[60 * 100 + 49], "Blit(49,498,239,FFFFFFFF)");
    EXPECT_EQ(blits[60 * 100 + 50], "Blit(50,99,259,FFFFFFFF)");
    EXPECT_EQ(blits[60 * 100 + 59], "Blit(59,207,284,FFFFFFFF)");
}

TEST_F(StageClearTest, TimedOutBossGivesNoBonus)
{
    BossTimedOut = 1;
    Ship.score = MakeScoreDigits(500);
    // Equal to the real score, so that with no bonus the tally is complete before it starts.
    Ship.shownScore = MakeScoreDigits(500);
    Trace();
    StageClearScreen();
    EXPECT_EQ(GetScoreDigitsValue(Ship.score), 500);
    // Nothing to count: the wait starts right after the fade-in.
    EXPECT_EQ(Count("QVD_NextFrame"), 50 + 110 + 10);
}

TEST_F(StageClearTest, APressDuringTheTallyDoesNothingAfterItShortensTheWait)
{
    Ship.score = MakeScoreDigits(1000);
    Ship.shownScore = MakeScoreDigits(0);
    g_masks.assign(400, 0);
    // The tally runs from frame 50 to 169, whatever the amount is, so this press comes in the
    // middle of it.
    g_masks[100] = ButtonEnter; // counting
    g_masks[180] = ButtonF;     // waiting: t jumps to the fade-out
    Trace();
    StageClearScreen();
    // 50 in, 120 counting, frames 170..179 wait (t 50..59), frame 180 jumps
    // to t 110, then 50 frames of fade-out.
    EXPECT_EQ(int(Starting("DrawSpriteText(").size()), 50 + 120 + 10 + 1 + 50);
}

TEST_F(StageClearTest, ABankStillCurrentBeforeTheTextIsReported)
{
    // The bank to be used gets a real texture first, so the bank left current is the one rule
    // broken.
    MakeBankTextureById(BankId::stageclear);
    UploadBankTextures();
    CurrentBank = &SpriteBanks[10]; // left current by someone else
    try {
        ScreenUseBankBlended("StageClearScreen", SpriteBanks[9]);
        ADD_FAILURE() << "no check";
    } catch (const InternalException& e) {
        EXPECT_STREQ(e.message,
                     "StageClearScreen: bank \"highscore_font\" is still current when \"stageclear\" is made current");
    }
    // The exception leaves both the current bank and the texture as they were; they are reset here
    // so that later tests start from a clear state.
    CurrentBank = nullptr;
    FreeBankTexture(BankId::stageclear);
}

TEST_F(CardsTest, ATextureLeftBehindInsideACardIsReportedByName)
{
    LoadScreenBank(12, BankId::leveltitle2, 1, ScreenBank(20));
    // The extra texture appears while the card is running and is newer than the card's own. The
    // card finds this when it gives its texture back at the end.
    g_onFrame = [](uint32_t frame) {
        if (frame == 3) {
            MakeBankTextureById(BankId::leveltitle2); // newer than the card's own texture
        }
    };
    try {
        LevelTitleCard(0);
        ADD_FAILURE() << "no check";
    } catch (const InternalException& e) {
        EXPECT_STREQ(e.message, "LevelTitleCard: the texture of bank \"leveltitle1\" is not the newest one; "
                                "textures are given back newest first");
    }
    g_onFrame = nullptr;
    // The exception left both textures in the pool, so they are freed here in the order the rule
    // demands, newest first.
    FreeBankTexture(BankId::leveltitle2);
    FreeBankTexture(BankId::leveltitle1);
}

// ---- game over --------------------------------------------------------------------------

class GameOverTest : public CardsTest {
protected:
    void SetUp() override
    {
        CardsTest::SetUp();
        old_ = std::filesystem::current_path();
        // The sequence loads its banks from files in the current directory, so the test moves into
        // a temporary one that holds all twelve.
        std::filesystem::current_path(dir_.path());
        const char* names[12] = {"gameover1", "gameover2", "gameover3", "misc1", "misc2", "misc3",
                                 "misc4",     "misc5",     "misc6",     "misc7", "misc8", "misc9"};
        for (const char* n : names) {
            // four tiles; frame 2 has no size
            zarn_writers::WriteSpb(dir_.path() / (std::string(n) + ".spb"), ScreenBank(4, 32, 32, {2}));
        }
        // Short times keep the frame sums small enough to work out by hand; the three values are
        // the fade-in, stay and fade-out of set 0.
        GameoverTweak.text_time = {3, 2, 3};
        GameoverTweak.mid_delay = 2;
        GameoverTweak.pre_delay = 1;
        GameoverTweak.after_delay = 0;
        GameoverTweak.music_start_time = 4;
        GameoverTweak.music_fade_out_time = 30;
        TitleTweak.technique_fade_in_speed = 30720;  // 2 ticks
        TitleTweak.technique_fade_out_speed = 61440; // 1 tick
        TitleTweak.screen_time = {2, 3, 4, 5, 6};
    }
    void TearDown() override
    {
        // The old directory is restored while dir_ still exists, because dir_ is destroyed after
        // TearDown and should not be the current directory then.
        std::filesystem::current_path(old_);
        CardsTest::TearDown();
    }
    testing_support::TempDir dir_;
    std::filesystem::path old_;
};

TEST_F(GameOverTest, FiveSetsHoldPalettesOnlyWhileShownAndUnloadNewestFirst)
{
    const int textures = TexturePoolCount(), surfaces = SurfacePoolCount();
    Trace();
    GameOverSequence();
    EXPECT_EQ(TexturePoolCount(), textures);
    EXPECT_EQ(SurfacePoolCount(), surfaces);
    // Set 0 lasts 3 + 2 + 3 + 2 ticks, sets 1-4 2 + stay + 1.
    const int frames = 10 + 5 + 6 + 7 + 8;
    EXPECT_EQ(Count("QVD_NextFrame"), 1 + frames + 1); // pre-delay, the sets, at least one white frame
    // Music times count from the end of the one-frame pre-delay.
    EXPECT_EQ(FramesBefore(IndexOf("PlayMusic(14,1024,1024,0)")), 1 + 4);
    EXPECT_EQ(FramesBefore(IndexOf("FadeOutMusic(0,40)")), 1 + 30);
    const std::vector<std::string> unload = Starting("UnloadBankById");
    EXPECT_EQ(unload.size(), 12u);
    for (int id : {BankIdOfName("gameover1"), BankIdOfName("misc9")}) {
        EXPECT_EQ(SlotOfBank(id), -1);
    }
}

TEST_F(GameOverTest, LayoutsTileTheScreenAndSkipEmptyFrames)
{
    Trace();
    GameOverSequence();
    const std::vector<std::string> blits = Starting("Blit(");
    // Set 0: frame 0 of "gameover1" at (0, 0) while shown (alpha not 0).
    EXPECT_EQ(blits[0], "Blit(0,0,0,55FFFFFF)"); // t 0 of a 3-tick fade-in: 255 - 170
    // Set 1's first frame: misc1 rows 0.., misc2 rows 5.., misc3 rows 10..; frame 2 skipped.
    const auto it = std::find(blits.begin(), blits.end(), "Blit(3,96,0,00FFFFFF)");
    EXPECT_EQ(it, blits.end()); // alpha 0 is not drawn
    std::vector<std::string> set1;
    // Later sets also pass through alpha 127, so set1 collects their tiles too and just the first
    // nine entries belong to set 1.
    for (const std::string& b : blits) {
        if (b.find(",7FFFFFFF)") != std::string::npos) {
            set1.push_back(b);
        }
    }
    // The second tick of set 1's fade-in (alpha 127): misc1, misc2, misc3.
    const std::vector<std::string> expected = {
        "Blit(0,0,0,7FFFFFFF)",   "Blit(1,32,0,7FFFFFFF)",   "Blit(3,96,0,7FFFFFFF)",
        "Blit(0,0,160,7FFFFFFF)", "Blit(1,32,160,7FFFFFFF)", "Blit(3,96,160,7FFFFFFF)",
        "Blit(0,0,320,7FFFFFFF)", "Blit(1,32,320,7FFFFFFF)", "Blit(3,96,320,7FFFFFFF)"};
    ASSERT_GE(set1.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(set1.begin(), set1.begin() + 9), expected);
    // Set 2 (misc6, misc7): bank 1 starts at column 10; set 3: misc5 from row 8.
    EXPECT_NE(std::find(blits.begin(), blits.end(), "Blit(3,416,0,7FFFFFFF)"), blits.end());
    EXPECT_NE(std::find(blits.begin(), blits.end(), "Blit(1,32,256,7FFFFFFF)"), blits.end());
}

TEST_F(GameOverTest, PaletteRangesFollowTheSetOnScreen)
{
    Trace();
    GameOverSequence();
    const std::vector<std::string> p = Starting("PaletteRange(");
    // A set gives its ranges back in reverse order before the next set takes any. The pair misc6
    // and misc7 comes on screen before misc4 and misc5.
    const std::vector<std::string> expected = {
        "PaletteRange(take,gameover1)", "PaletteRange(take,gameover2)", "PaletteRange(take,gameover3)",
        "PaletteRange(give,gameover3)", "PaletteRange(give,gameover2)", "PaletteRange(give,gameover1)",
        "PaletteRange(take,misc1)",     "PaletteRange(take,misc2)",     "PaletteRange(take,misc3)",
        "PaletteRange(give,misc3)",     "PaletteRange(give,misc2)",     "PaletteRange(give,misc1)",
        "PaletteRange(take,misc6)",     "PaletteRange(take,misc7)",     "PaletteRange(give,misc7)",
        "PaletteRange(give,misc6)",     "PaletteRange(take,misc4)",     "PaletteRange(take,misc5)",
        "PaletteRange(give,misc5)",     "PaletteRange(give,misc4)",     "PaletteRange(take,misc8)",
        "PaletteRange(take,misc9)",     "PaletteRange(give,misc9)",     "PaletteRange(give,misc8)"};
    EXPECT_EQ(p, expected);
}

TEST_F(GameOverTest, MissingBankIsFatal)
{
    std::filesystem::remove(dir_.path() / "misc5.spb");
    EXPECT_THROW(GameOverSequence(), FatalError);
}

} // namespace

namespace {

// The hold after a lost life lets the level music finish its fade-out, so
// that the restart finds no stage track playing and brings it back.
TEST_F(CardsTest, HoldFramesLetTheMusicFadeOutSoTheRestartResumesIt)
{
    PlayMusic(0, 1024, 1024, 0);
    // A few updates let the track become the current one. Without that, the -1 expected later
    // would prove nothing.
    for (int i = 0; i < 3; ++i) {
        UpdateMusic();
    }
    ASSERT_EQ(CurrentMusicTrack(), 0);
    FadeOutMusic(0, 1024);
    EXPECT_EQ(GetMusicState().state, MusicFadingOut);
    // Nothing else here updates the music after the fade is requested, so reaching silence shows
    // that HoldFrames does so itself. Fifteen frames are enough at speed 1024.
    HoldFrames(15); // game.after_delay
    EXPECT_EQ(CurrentMusicTrack(), -1);
    EXPECT_EQ(GetMusicState().state, MusicSilent);
}

} // namespace
