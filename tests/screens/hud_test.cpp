// The HUD's draw traces for each field, the gauge arithmetic and the fog tint.
#include "banks/bank_ids.h"
#include "banks/sprite_bank.h"
#include "debug/debug_menu.h"
#include "draw/sprite_draw.h"
#include "hud/fog_tint.h"
#include "hud/hud.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_state.h"
#include "levelrun/player_tweak.h"
#include "screens_fixture.h"

namespace {

// Checks the HUD in two ways: its arithmetic directly, through the gauge fill, the gauge blink and
// the fog tint, and its drawing through the call trace. The HUD tests set fields of the global
// ship, tweak and menu records, then let Draw select the sprite bank, run HudDraw and hand back
// the traced calls. Expected strings carry image numbers, positions and colours, so a change to
// the layout or to the order of drawing shows up as a different trace.
TEST(Gauges, FillIsTheCeilingHeldToTheFullLength)
{
    EXPECT_EQ(GaugeFill(1, 156, 60), 3); // ceil(156 / 60)
    EXPECT_EQ(GaugeFill(30, 156, 60), 78);
    EXPECT_EQ(GaugeFill(60, 156, 60), 156);
    EXPECT_EQ(GaugeFill(90, 156, 60), 156); // a charge above the charge time stays inside the strip
    EXPECT_EQ(GaugeFill(0, 156, 60), 0);
    EXPECT_EQ(GaugeFill(-5, 132, 20000), 0);
    EXPECT_EQ(GaugeFill(20000, 132, 20000), 132);
    EXPECT_EQ(GaugeFill(151, 132, 20000), 1);
    EXPECT_EQ(GaugeFill(7, 132, 0), 132);              // a maximum of 0 counts as 1
    EXPECT_EQ(GaugeFill(2000000000, 132, 20000), 132); // no overflow
}

TEST(Gauges, BlinkGrey)
{
    EXPECT_EQ(GaugeBlink(0, 128), 0);   // sine 512
    EXPECT_EQ(GaugeBlink(64, 128), 64); // sine 0: 128 x 128 >> 8
    EXPECT_EQ(GaugeBlink(128, 128), 128);
    EXPECT_EQ(GaugeBlink(128, 255), 255);
    // The strength is scaled by a factor out of 256 that is 0 at phase 0, 128 at phases 64 and
    // 192, and 256 at phase 128; here 128 x 200 >> 8 = 100.
    EXPECT_EQ(GaugeBlink(192, 200), 100);
}

TEST(FogTintTest, TintsEveryEntryByTheColourAndItsAlpha)
{
    for (int i = 0; i < 64; ++i) {
        // Red rises with the index, green falls and blue stays at 200, so that a swapped channel
        // or entry gives a wrong colour.
        FogPalette[i] = 0xFF000000u | uint32_t(i * 4) << 16 | uint32_t(255 - i) << 8 | 200u;
    }
    FogTint(0xFF808080u);
    // (c x 128 >> 8) x 255 >> 8: a little less than half
    EXPECT_EQ(FogTinted[0], uint32_t(0) << 16 | uint32_t((255 * 128 >> 8) * 255 >> 8) << 8 | 99u);
    // Red goes 252, 126, 125 and green 192, 96, 95: each of the two shifts rounds down.
    EXPECT_EQ(FogTinted[63],
              uint32_t((252 * 128 >> 8) * 255 >> 8) << 16 | uint32_t((192 * 128 >> 8) * 255 >> 8) << 8 | 99u);
    FogTint(0x80FF4000u); // alpha 128, red full, green a quarter, no blue
    // Entry 10 has red 40 and green 245. Red goes 40, 39, 19 and green 245, 61, 30, while the
    // tint's zero blue removes the 200.
    EXPECT_EQ(FogTinted[10], uint32_t((40 * 255 >> 8) * 128 >> 8) << 16 | uint32_t((245 * 64 >> 8) * 128 >> 8) << 8);
    FogTint(0x00FFFFFFu);
    for (uint32_t c : FogTinted) {
        ASSERT_EQ(c, 0u); // alpha 0 hides the fog; the alpha of the table is always 0
    }
}

class HudTest : public screens_test::ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // The panel's right half is image 51, so the bank needs 52 images counted from 0.
        screens_test::LoadScreenBank(1, BankId::standard2, 0, screens_test::ScreenBank(52)); // with its texture
        DebugMenu.showHud = 1;
        SetScoreDigitsValue(Ship.score, 0);
        Ship.lives = 3;
    }
    std::vector<std::string> Draw()
    {
        // Emptied first, so that repeated calls in one test each return their own trace.
        trace_.clear();
        Trace();
        // The HUD draws from the current bank, which therefore has to be selected before HudDraw.
        UseBankOpaque(&SpriteBanks[1]);
        HudDraw(HudRecord);
        CurrentBank = nullptr;
        // Tracing stops here, but trace_ keeps its lines for Starting to filter afterwards.
        SetCallTraceSink(nullptr);
        return trace_;
    }
    std::vector<std::string> Only(const std::string& prefix)
    {
        Draw();
        return Starting(prefix);
    }
};

TEST_F(HudTest, ScoreIsNineDigitsAndATrailingZero)
{
    Ship.score = MakeScoreDigits(12345);
    const std::vector<std::string> blits = Only("Blit(");
    // The score is drawn first: nine digits and the fixed zero, 15 px apart from x 50.
    const std::vector<std::string> score(blits.begin(), blits.begin() + 10);
    const std::vector<std::string> expected = {
        "Blit(0,50,10,FFFFFFFF)",  "Blit(0,65,10,FFFFFFFF)",  "Blit(0,80,10,FFFFFFFF)",  "Blit(0,95,10,FFFFFFFF)",
        "Blit(1,110,10,FFFFFFFF)", "Blit(2,125,10,FFFFFFFF)", "Blit(3,140,10,FFFFFFFF)", "Blit(4,155,10,FFFFFFFF)",
        "Blit(5,170,10,FFFFFFFF)", "Blit(0,185,10,FFFFFFFF)"};
    EXPECT_EQ(score, expected);
}

TEST_F(HudTest, LivesPanelAndDepthsInOrder)
{
    GameTweak.hud_lifes_x = 40;
    GameTweak.hud_lifes_y = 12;
    GameTweak.hud_y = 380;
    struct Case {
        int lives;
        std::vector<std::string> blits;
    };
    // A digit d of the lives is image 10 + d. The last digit stays at x 37 and a tens digit goes
    // 25 px to its left, drawn first.
    const Case cases[] = {
        {1, {"Blit(11,37,12,FFFFFFFF)"}},
        {12, {"Blit(11,12,12,FFFFFFFF)", "Blit(12,37,12,FFFFFFFF)"}},
        {0, {"Blit(10,37,12,FFFFFFFF)"}},
        {99, {"Blit(19,12,12,FFFFFFFF)", "Blit(19,37,12,FFFFFFFF)"}},
    };
    for (const Case& c : cases) {
        Ship.lives = static_cast<int8_t>(c.lives);
        const std::vector<std::string> t = Draw();
        const std::vector<std::string> blits = Starting("Blit(");
        // Ten score images come before the lives and the panel's two halves after them, which is
        // what the slice below relies on.
        ASSERT_EQ(blits.size(), 10u + c.blits.size() + 2u) << c.lives;
        EXPECT_EQ(std::vector<std::string>(blits.begin() + 10, blits.end() - 2), c.blits) << c.lives;
        EXPECT_EQ(blits[blits.size() - 2], "Blit(50,-1,380,FFFFFFFF)");
        EXPECT_EQ(blits.back(), "Blit(51,65,380,FFFFFFFF)");
        // Has to hold before front() and back() may be called.
        ASSERT_FALSE(t.empty());
        EXPECT_EQ(t.front(), "SetZ(130000)");
        EXPECT_EQ(t.back(), "SetZ(130016)"); // empty gauges draw nothing
    }
}

TEST_F(HudTest, ChargeGauge)
{
    GameTweak.hud_y = 390;
    struct Case {
        int charge;
        uint8_t phase;
        std::vector<std::string> quads;
    };
    // The bar is 156 px at a charge of 60, made of an 8 px cap, a middle stretched to 140 px and
    // another 8 px cap. Charge 4 fills ceil(10.4) = 11 px, the cap and 3 px of the middle; 58
    // fills 151 px, which cuts the last cap to 3.
    const Case cases[] = {
        {1, 0, {"Quad(0,149,3,14,65,411,68,425,FFFFFFFF,00000000)"}},
        {4,
         64,
         {"Quad(0,149,8,14,65,411,73,425,FFFFFFFF,00404040)", "Quad(8,149,8,14,73,411,76,425,FFFFFFFF,00404040)"}},
        {60,
         128,
         {"Quad(0,149,8,14,65,411,73,425,FFFFFFFF,00808080)", "Quad(8,149,8,14,73,411,213,425,FFFFFFFF,00808080)",
          "Quad(16,149,8,14,213,411,221,425,FFFFFFFF,00808080)"}},
        {58,
         0,
         {"Quad(0,149,8,14,65,411,73,425,FFFFFFFF,00000000)", "Quad(8,149,8,14,73,411,213,425,FFFFFFFF,00000000)",
          "Quad(16,149,3,14,213,411,216,425,FFFFFFFF,00000000)"}},
    };
    for (const Case& c : cases) {
        Ship.chargeCounter = static_cast<uint8_t>(c.charge);
        Ship.chargeBlinkPhase = c.phase;
        EXPECT_EQ(Only("Quad("), c.quads) << c.charge;
    }
}

TEST_F(HudTest, SoakGaugeLowersGreenAndBlueByTheBlink)
{
    // A full bar is 132 px: caps of 8 px around a middle of 116 px.
    Ship.soakMeter = 20000;
    Ship.soakBlinkPhase = 128;
    // 64 comes off green and blue, 255 - 64 = 191 or BF, while red stays at FF.
    Ship.soakBlinkStrength = 64; // v = 256 x 64 >> 8 = 64
    const std::vector<std::string> expected = {"Quad(0,163,8,9,70,431,78,440,FFFFBFBF,00000000)",
                                               "Quad(8,163,8,9,78,431,194,440,FFFFBFBF,00000000)",
                                               "Quad(16,163,8,9,194,431,202,440,FFFFBFBF,00000000)"};
    EXPECT_EQ(Only("Quad("), expected);
    Ship.soakMeter = 100; // ceil(100 x 132 / 20000) = 1
    // With no strength the blink takes nothing away, so the bar is plain white.
    Ship.soakBlinkStrength = 0;
    EXPECT_EQ(Only("Quad("), std::vector<std::string>{"Quad(0,163,1,9,70,431,71,440,FFFFFFFF,00000000)"});
}

TEST_F(HudTest, BackdropAndNothingWithTheSwitchOff)
{
    trace_.clear();
    Trace();
    UseBankOpaque(&SpriteBanks[1]);
    HudBackdrop(HudRecord);
    CurrentBank = nullptr;
    EXPECT_EQ(trace_, (std::vector<std::string>{"SetZ(130000)", "Core(50,-1,390)", "Core(51,65,390)"}));
    // Tracing is still on, so the empty trace shows that even the depth is left unset when the
    // switch is off.
    DebugMenu.showHud = 0;
    trace_.clear();
    HudBackdrop(HudRecord);
    HudDraw(HudRecord);
    EXPECT_TRUE(trace_.empty());
}

} // namespace
