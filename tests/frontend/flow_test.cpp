// The front end inside the program's outer flow: Enter on the title starts a
// game, and a game finished after the sixth level runs the ending, the name
// entry and the ranking before the title comes back.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/credits_tweak.h"
#include "frontend_fixture.h"
#include "input/button_mask.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_state.h"
#include "objects/player_records.h"
#include "score/highscores.h"
#include "score/score_digits.h"
#include "startup/main_flow.h"
#include "tweak/tweak_set.h"

namespace {

using fe_test::FrontEndTest;
using fe_test::PoolSnapshot;
using fe_test::TakePoolSnapshot;

int g_levelRuns = 0;

// Six cleared levels of 100 points each, then the program is quit.
void SixLevelsThenQuit(LevelSession& s)
{
    TraceCall("PlayLevel", {s.level});
    ++g_levelRuns;
    s.result = g_levelRuns <= 6 ? LevelCleared : LevelQuitProgram;
    AddScoreDigits(Ship.score, MakeScoreDigits(100));
}

class FrontEndInTheFlow : public FrontEndTest {
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        g_levelRuns = 0;
        SetPlayLevelFn(SixLevelsThenQuit);
        ResetOncePerRunFlags();
        // The tuning the flow loads: the title on, short ending pages.
        GameTweak.show_title = 1;
        CreditsTweak.pre_delay = 0;
        CreditsTweak.after_delay = 0;
        CreditsTweak.part_fade_in_time = {2, 2, 2, 2, 2};
        CreditsTweak.part_stay_time = {3, 3, 3, 3, 3};
        CreditsTweak.part_fade_out_time = {2, 2, 2, 2, 2};
        CreditsTweak.part_after_delay = {0, 0, 0, 0, 0};
        SetTweakWorkFolder(prog_);
        for (int f = 0; f < TweakFileCount; ++f) {
            ASSERT_TRUE(SaveTweakFile(TweakFileName(f, 0).c_str(), TweakFileRoot(f)));
        }
    }
    void TearDown() override
    {
        SetTweakWorkFolder({});
        SetPlayLevelFn(nullptr);
        FrontEndTest::TearDown();
    }
};

TEST_F(FrontEndInTheFlow, EnterStartsAGameAndAFinishedGameReturnsToTheRanking)
{
    const PoolSnapshot before = TakePoolSnapshot();
    Queue({ButtonEnter,   // title: start
           ButtonUp,      // name entry: 'B'
           ButtonEnter,   // name done
           ButtonS,       // ranking left
           ButtonEnter}); // title again: start
    RunOuterLoop();
    EXPECT_EQ(PressesLeft(), 0u);
    std::vector<std::string> steps;
    for (const std::string& s : trace_) {
        for (const char* p : {"FrontEnd", "RunTitle", "PlayLevel", "RunEnding", "ShowEndingPage", "NameEntry",
                              "HighscoreInsert", "ShowRanking", "RunRanking", "WriteSaveFile"}) {
            if (s.rfind(p, 0) == 0) {
                steps.push_back(s);
                break;
            }
        }
    }
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "FrontEnd",          "RunTitle",          "WriteSaveFile",     "PlayLevel(0)",
                         "PlayLevel(1)",      "PlayLevel(2)",      "PlayLevel(3)",      "PlayLevel(4)",
                         "PlayLevel(5)",      "RunEnding",         "ShowEndingPage(0)", "ShowEndingPage(1)",
                         "ShowEndingPage(2)", "ShowEndingPage(3)", "ShowEndingPage(4)", "NameEntry",
                         "HighscoreInsert",   "ShowRanking",       "RunRanking",        "WriteSaveFile",
                         "FrontEnd",          "RunTitle",          "WriteSaveFile",     "PlayLevel(0)"}));
    EXPECT_STREQ(Highscores.name[0], "BAA");
    EXPECT_STREQ(Highscores.stage[0], "1-E");
    EXPECT_EQ(GetScoreDigitsValue(Highscores.score[0]), 600);
    EXPECT_EQ(GameOptions.loopsUnlocked, 1);
    EXPECT_EQ(TakePoolSnapshot(), before);
    EXPECT_EQ(CurrentBank, nullptr);
}

} // namespace
