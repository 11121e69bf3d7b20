// Level and section bank lists over generated banks: what each section
// change makes and frees, and a whole level walk that must leave both
// pools empty (any release out of order throws).
#include <set>
#include "banks/bank_ids.h"
#include <string>

#include "bank_fixture.h"
#include "banks/level_banks.h"

namespace {

using banks_test::BankTest;

// Runs the level and section bank lists against generated files, one for each bank id, so any list
// entry can be loaded. One test compares the names of the textured banks before and after a
// section change; the other walks the six levels through load, section changes, pause and
// teardown, and checks that the pools return to their starting counts. Loading with 0 makes
// textures at once, while loading with 1 only decodes and leaves the texture to the section
// change.
class LevelBanksTest : public BankTest {
protected:
    void SetUp() override
    {
        BankTest::SetUp();
        for (int id = 0; id < kBankIdCount; ++id) {
            zarn_writers::SpbBank b = banks_test::SimpleBank(2);
            b.streamed = id == 3 || id == 4 || id == 68 || id == 94 || id == 131;
            if (id == BankId::level2) {
                b.image.format = 1;
                b.image.palette = {0xFF000000u};
            }
            WriteBank(id, b);
        }
    }
    static std::set<std::string> Textured()
    {
        std::set<std::string> names;
        for (const SpriteBank& b : SpriteBanks) {
            // An empty slot has a negative id, which must not be used as an index into BankNames.
            if (b.bankId >= 0 && b.texture) {
                names.insert(BankNames[b.bankId]);
            }
        }
        return names;
    }
};

TEST_F(LevelBanksTest, SectionStartsBelongToTheNewSection)
{
    const int32_t* s = SectionStarts(0);
    EXPECT_EQ(SectionOfScroll(s, 0), 0);
    EXPECT_EQ(SectionOfScroll(s, 4799), 0);
    // A start value is the first scroll position of its section: 4799 is still section 0, 4800 is
    // section 1. A position before the first start gives -1.
    EXPECT_EQ(SectionOfScroll(s, 4800), 1);
    EXPECT_EQ(SectionOfScroll(s, 15940), 3);
    EXPECT_EQ(SectionOfScroll(s, -1), -1);
}

TEST_F(LevelBanksTest, Level1FromSection0To1KeepsTheSharedPrefix)
{
    const BankListEntry* sections = SectionBankList(0);
    LevelBanksLoad(LevelBankList(0), 0);
    LevelBanksLoad(sections, 1);
    const std::set<std::string> levelBanks = Textured();
    // Only the level's own banks show up, because the section banks were loaded decoded only.
    EXPECT_EQ(levelBanks, (std::set<std::string>{"level1", "bg1", "bg1b", "egghead", "enemies1_a"}));
    EXPECT_EQ(SpriteBanks[5].bankId, 28);
    EXPECT_EQ(SpriteBanks[6].bankId, 35);

    SectionBanksEnter(sections, 0, -1); // the first change makes every texture of the section
    std::set<std::string> s0 = Textured();
    for (const std::string& n : levelBanks) {
        s0.erase(n);
    }
    EXPECT_EQ(s0, (std::set<std::string>{"flyer", "enemies1_gbw", "planet", "fensterboss", "lumps", "l1_entrance",
                                         "blaster", "level1_basement", "roehre"}));
    // Leaving needs the next section to know what to keep: "flyer", "enemies1_gbw", "planet" and
    // "fensterboss" are in both sets and stay. The other five go, and entering section 1 adds its
    // three.
    SectionBanksLeave(sections, 0, 1);
    SectionBanksEnter(sections, 1, 0);
    std::set<std::string> s1 = Textured();
    for (const std::string& n : levelBanks) {
        s1.erase(n);
    }
    EXPECT_EQ(s1, (std::set<std::string>{"flyer", "enemies1_gbw", "planet", "fensterboss", "enemies1_b", "halterung",
                                         "bully"}));
    EXPECT_EXCEPTION(SectionBanksEnter(sections, -1, 1));
}

TEST_F(LevelBanksTest, EveryLevelWalkedThroughItsSectionsEndsWithEmptyPools)
{
    LoadGraphicsBank(7, 5, 1); // "submenu", permanent: the pause makes its texture
    for (int level = 0; level < 6; ++level) {
        SCOPED_TRACE(level);
        const BankListEntry* sections = SectionBankList(level);
        const int32_t* starts = SectionStarts(level);
        LevelBanksLoad(LevelBankList(level), 0);
        LevelBanksLoad(sections, 1);
        const int title = LoadBankById(57 + level, 1);
        EXPECT_GE(title, kFirstDynamicSlot);
        int32_t current = -1;
        for (int i = 0; starts[i] != -1; ++i) {
            // One past the start, so the position lies inside the section that begins there.
            const int32_t next = SectionOfScroll(starts, starts[i] + 1);
            if (current != -1) {
                SectionBanksLeave(sections, current, next);
            }
            SectionBanksEnter(sections, next, current);
            current = next;
            // the pause: free the section's textures, make them again
            SectionBanksFreeAll(sections, current);
            // The menu's texture is made after the section's are freed and goes before they
            // return, keeping the releases in order.
            MakeBankTextureById(5);
            FreeBankTexture(5);
            SectionBanksEnter(sections, current, -1);
            for (int s = 0; s < kBankSlotCount; ++s) {
                // Finishes pending uploads step by step, so the next section change starts with
                // none outstanding.
                while (BankTexturePending(s)) {
                    StepBankUpload(s, 98304);
                }
            }
        }
        // Teardown runs opposite to loading: section textures, title bank, section banks, then
        // level banks.
        SectionBanksFreeAll(sections, current);
        UnloadBankById(57 + level);
        LevelBanksFree(sections);
        LevelBanksFree(LevelBankList(level));
        EXPECT_EQ(TexturePoolCount(), 0);
        // The one surface left is the decoded "submenu" bank in slot 7, which stays loaded across
        // the levels and is released after the loop.
        EXPECT_EQ(SurfacePoolCount(), 1);
        EXPECT_EQ(SpanBlocksTaken(), 0);
        for (int s = 5; s < kBankSlotCount; ++s) {
            if (s != 7) {
                EXPECT_EQ(SpriteBanks[s].bankId, -1) << s;
            }
        }
    }
    ReleaseBankSlot(7);
    EXPECT_EQ(SurfacePoolCount(), 0);
}

} // namespace
