// The ending: the pages' opacity timing, the fast-forward key, the page
// mosaic with its holes, the music and the banks around the sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ending/ending.h"
#include "frontend/credits_tweak.h"
#include "frontend_fixture.h"
#include "input/button_mask.h"
#include "sound/music.h"

namespace {

using fe_test::FrontEndTest;
using fe_test::PoolSnapshot;
using fe_test::TakePoolSnapshot;

// Checks the ending from the inside out: first the opacity function at its edges, then one page
// run by itself at normal speed and with the fast key held, then the whole sequence. Every drawn
// frame leaves a Page entry with the page number and opacity in the call log, so the tests measure
// timing by counting and indexing those entries. The opacity cases fix the rule the rest depends
// on: with times 30, 60 and 30 the counter reports done at 121, and as it starts at 0 a page lasts
// 122 frames.
TEST(EndingOpacity, FadeInStayFadeOut)
{
    struct Case {
        int32_t c;
        // The fraction is dropped before the fade-out subtracts: 255 * 1 / 30 is 8, so step 1
        // gives 8 and step 91 gives 255 - 8 = 247.
        int32_t alpha;
        bool done;
    } cases[] = {{0, 0, false},     {1, 8, false},    {15, 127, false}, {29, 246, false},
                 {30, 255, false},  {31, 255, false}, {90, 255, false}, {91, 247, false},
                 {105, 128, false}, {120, 0, false},  {121, 0, true},   {500, 0, true}};
    for (const Case& c : cases) {
        // Starts as the wrong answer, so a call that leaves done unwritten fails.
        bool done = !c.done;
        EXPECT_EQ(EndingOpacity(c.c, 30, 60, 30, done), c.alpha) << c.c;
        EXPECT_EQ(done, c.done) << c.c;
    }
    // Times of 0 are at once: no fade-in, no stay, no fade-out.
    bool done = false;
    EXPECT_EQ(EndingOpacity(0, 0, 0, 0, done), 255);
    EXPECT_FALSE(done);
    EXPECT_EQ(EndingOpacity(1, 0, 0, 0, done), 0);
    EXPECT_TRUE(done);
    EXPECT_EQ(EndingOpacity(1, 0, 5, 0, done), 255);
    EXPECT_FALSE(done);
}

class EndingTest : public FrontEndTest {
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        CreditsTweak.part_fade_in_time = {30, 30, 30, 30, 30};
        CreditsTweak.part_stay_time = {60, 60, 60, 60, 60};
        CreditsTweak.part_fade_out_time = {30, 30, 30, 30, 30};
        // Unequal delays tie each Hold entry to its place: 7 first, 1 to 5 after the pages, 9
        // last.
        CreditsTweak.part_after_delay = {1, 2, 3, 4, 5};
        CreditsTweak.pre_delay = 7;
        CreditsTweak.after_delay = 9;
    }
    // The prefix must stand at the start, so ShowEndingPage entries stay out.
    std::vector<std::string> Pages() const { return Filter("Page("); }
};

TEST_F(EndingTest, APageOf30_60_30IsShownFor122Frames)
{
    LoadBankById(BankId::credits, 0);
    ShowEndingPage(2);
    const std::vector<std::string> pages = Pages();
    ASSERT_EQ(pages.size(), 122u);
    EXPECT_EQ(pages[0], "Page(2,0)");
    EXPECT_EQ(pages[29], "Page(2,246)");
    EXPECT_EQ(pages[30], "Page(2,255)");
    EXPECT_EQ(pages[90], "Page(2,255)");
    EXPECT_EQ(pages[91], "Page(2,247)");
    EXPECT_EQ(pages[120], "Page(2,0)");
    EXPECT_EQ(pages[121], "Page(2,0)"); // the last frame is drawn, fully transparent
    EXPECT_EQ(Frames(), 122u);
    UnloadBankById(BankId::credits);
}

// Reports the key as down in every frame. It replaces the fixture's own script, so queued presses,
// the observer and Frames() are out of use with it; the test counts Page entries instead.
uint32_t HoldFast(uint32_t) { return ButtonFast; }

TEST_F(EndingTest, TheFastKeyRunsSevenStepsAFrame)
{
    LoadBankById(BankId::credits, 0);
    SetInputScript(HoldFast);
    ShowEndingPage(0);
    const std::vector<std::string> pages = Pages();
    // Frame n ends on step 7n + 6, and step 121 falls in frame 17, which makes 18 frames.
    ASSERT_EQ(pages.size(), 18u);
    EXPECT_EQ(pages[0], "Page(0,51)");   // steps 0..6: the last is step 6
    EXPECT_EQ(pages[4], "Page(0,255)");  // step 34
    EXPECT_EQ(pages[13], "Page(0,196)"); // step 97, fading out
    EXPECT_EQ(pages[17], "Page(0,0)");   // steps 119..125: done at 121
    UnloadBankById(BankId::credits);
}

TEST_F(EndingTest, SequenceMusicBanksAndTheMosaicPage)
{
    const PoolSnapshot before = TakePoolSnapshot();
    // Logs each wait instead of spending frames on it, so the delays can be checked by value.
    Modules.holdFrames.fn = [](int32_t frames) { TraceCall("Hold", {frames}); };
    RunEnding();
    EXPECT_EQ(Filter("ShowEndingPage"),
              (std::vector<std::string>{"ShowEndingPage(0)", "ShowEndingPage(1)", "ShowEndingPage(2)",
                                        "ShowEndingPage(3)", "ShowEndingPage(4)"}));
    std::vector<std::string> calls;
    for (const std::string& s : trace_) {
        if (s.rfind("Hold(", 0) == 0 || s.rfind("PlayMusic", 0) == 0 || s.rfind("FadeOutMusic", 0) == 0) {
            calls.push_back(s);
        }
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"PlayMusic(16,1024,1024)", "Hold(7)", "Hold(1)", "Hold(2)", "Hold(3)",
                                               "Hold(4)", "Hold(5)", "FadeOutMusic(0,1024)", "Hold(9)"}));
    EXPECT_EQ(Pages().size(), 5u * 122u);
    EXPECT_EQ(GetMusicState().currentTrack, 16);
    // Pages 0-3 are the credits frames at (0, 0); page 4 the tiles of
    // "misc10", without its two frames of no size (0 and 299).
    std::vector<std::string> tiles;
    for (const std::string& s : trace_) {
        if (s.rfind("Blit(26,", 0) == 0) {
            tiles.push_back(s);
        }
    }
    for (int page = 0; page < 4; ++page) {
        EXPECT_EQ(Count("Blit(16," + std::to_string(page) + ",0,0)"), 122) << page;
    }
    // With frame 0 skipped, tiles[i] is frame i + 1. A row holds 20 tiles of 32 px: frame 298 is
    // column 18 of row 14, at (576, 448).
    EXPECT_EQ(tiles.size(), 122u * 298u);
    EXPECT_EQ(tiles[0], "Blit(26,1,32,0)");
    EXPECT_EQ(tiles[19], "Blit(26,20,0,32)");
    EXPECT_EQ(tiles[297], "Blit(26,298,576,448)");
    EXPECT_EQ(TakePoolSnapshot(), before);
    EXPECT_EQ(SlotOfBank(BankId::credits), -1);
    EXPECT_EQ(SlotOfBank(BankId::misc10), -1);
}

} // namespace
