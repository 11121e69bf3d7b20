// A level run on real sprite banks: the section banks' textures follow the
// scroll, a run gives back every bank it loaded, and level 2's palette
// blend survives the pause.
#include <filesystem>
#include "banks/bank_ids.h"
#include <vector>

#include "banks/level_banks.h"
#include "banks/sprite_bank.h"
#include "input/button_mask.h"
#include "levelrun/level2_tweak.h"
#include "startup/main_flow.h"
#include "level_run_fixture.h"
#include "vantrel_qvd.h"
#include "test_support.h"

namespace {

uint32_t TexturePixel(const SpriteBank& bank, int x, int y)
{
    QVD_Texture* t = bank.texture->texture;
    t->Lock(QVD_LOCK_READ);
    const uint8_t* row = static_cast<const uint8_t*>(t->pixels) + size_t(y) * t->pitch;
    const uint32_t v = reinterpret_cast<const uint32_t*>(row)[x];
    t->Unlock();
    return v;
}

class LevelBanksRun : public LevelRunTest {
protected:
    // For every bank of the level's section list: whether it has a texture
    // now, and whether its mask says it should in the section of the scroll.
    static void ExpectSectionTextures(int levelIndex)
    {
        const int32_t section = SectionOfScroll(SectionStarts(levelIndex), ActiveLevel.scrollX);
        EXPECT_EQ(CurrentSection, section);
        for (const BankListEntry* e = SectionBankList(levelIndex); e->bankId != -1; ++e) {
            const int slot = SlotOfBank(e->bankId);
            ASSERT_GE(slot, 0) << e->bankId;
            const bool wanted = (e->sectionMask >> section & 1) != 0;
            EXPECT_EQ(SpriteBanks[slot].texture != nullptr, wanted)
                << "bank " << e->bankId << " in section " << section;
        }
    }
};

TEST_F(LevelBanksRun, SectionTexturesFollowTheStartAndTheRunGivesEverythingBack)
{
    const int surfaces = SurfacePoolCount();
    const int textures = TexturePoolCount();
    // Checkpoint 5 (x 5,000) starts the scroll in the second section,
    // checkpoint 0 in the first.
    for (uint32_t checkpoint : {5u, 0u}) {
        int checks = 0;
        g_frameAction = [&](uint32_t frame) {
            if (frame == 1) {
                ExpectSectionTextures(0);
                ++checks;
            }
        };
        g_script.assign(4, 0);
        const LevelSession s = Run(0, checkpoint);
        EXPECT_EQ(s.result, LevelQuitProgram);
        EXPECT_EQ(checks, 1);
        EXPECT_EQ(g_starts.back() >= 4800, checkpoint == 5u);
        // The level's list, section list and title bank are gone again.
        EXPECT_EQ(SurfacePoolCount(), surfaces);
        EXPECT_EQ(TexturePoolCount(), textures);
        EXPECT_EQ(SlotOfBank(57), -1);
        EXPECT_EQ(SlotOfBank(41), -1);
        EXPECT_EQ(SpriteBanks[5].bankId, -1);
    }
}

TEST_F(LevelBanksRun, LevelTwoBlendIsDrawnAgainAfterThePause)
{
    // The fog file level 2 needs.
    testing_support::WriteFile(files_.prog() / "l2nebel", std::vector<uint8_t>(19200 + 256));
    // Fully blended from the start: colour 0 goes to the alternative green.
    Level2Tweak.brocken_color_x1 = -200;
    Level2Tweak.brocken_color_x2 = -100;
    AltPalette[0] = 0xFF00FF00u;
    Modules.pauseMenu.fn = [] { return 0; }; // the dialog resumes
    std::vector<uint32_t> seen;
    g_frameAction = [&](uint32_t frame) {
        if (frame == 2 || frame == 58) {
            ASSERT_EQ(SlotOfBank(BankId::level2), 5);
            ASSERT_NE(SpriteBanks[5].texture, nullptr);
            ASSERT_EQ(PauseActive, 0);
            seen.push_back(TexturePixel(SpriteBanks[5], 0, 0));
        }
    };
    g_script.assign(60, 0);
    g_script[5] = ButtonEnter; // pause; the fade, the dialog and the return follow
    std::vector<std::string> trace;
    SetCallTraceSink(&trace);
    const LevelSession s = Run(1);
    SetCallTraceSink(nullptr);
    EXPECT_EQ(s.result, LevelQuitProgram);
    EXPECT_EQ(Count(trace, "PauseMenu"), 1);
    EXPECT_EQ(Count(trace, "BlendBankPalette"), 2);
    ASSERT_EQ(seen.size(), 2u);
    for (uint32_t c : seen) {
        EXPECT_LT(c >> 16 & 255, 8u) << std::hex << c;  // no red left
        EXPECT_GT(c >> 8 & 255, 240u) << std::hex << c; // green
    }
    AltPalette[0] = 0;
}

} // namespace
