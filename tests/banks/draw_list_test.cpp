// Draw lists: insertion, swap removal with the position byte, full lists,
// the fatal checks, and the passes' order and skipping.
#include <vector>

#include "bank_fixture.h"
#include "draw/draw_lists.h"
#include "draw/sprite_draw.h"

namespace {

using banks_test::BankTest;
using banks_test::RenderTest;

// Drives the per-slot draw lists first as plain data, then through the passes that draw from them.
// The list tests add and remove records of slot 12 and read the global lists directly. The pass
// tests swap the draw callbacks for loggers, so the order and kind of the calls can be compared
// without looking at pixels. The lists, the logs and the current bank are globals that outlive a
// test, so both fixtures clear the lists first, and tests that may leave a bank selected reset it
// at the end.
class DrawListTest : public BankTest {
protected:
    void SetUp() override
    {
        BankTest::SetUp();
        ClearDrawLists();
        // More than the 544 entries a list holds, so the overflow test has spares. The lists keep
        // pointers into this vector, so it must not be resized once a record has been added.
        records.resize(600);
        for (Drawable& r : records) {
            r.bankSlot = 12;
        }
    }
    std::vector<Drawable> records;
};

TEST_F(DrawListTest, OpaqueRecordsGoToBothListsBlendedToTheBlendList)
{
    AddToDrawLists(records[0], false);
    AddToDrawLists(records[1], true);
    EXPECT_EQ(CoreDrawLists[12].count, 1);
    EXPECT_EQ(SpriteDrawLists[12].count, 1);
    EXPECT_EQ(BlendDrawLists[12].count, 1);
    EXPECT_EQ(CoreDrawLists[12].records[0], &records[0]);
    EXPECT_EQ(BlendDrawLists[12].records[0], &records[1]);
    // A list carries its own slot number even when no record was put into it.
    EXPECT_EQ(CoreDrawLists[7].bankSlot, 7);
}

TEST_F(DrawListTest, The300thEntryHasPosition43AndIsFoundAt299)
{
    for (int i = 0; i < 300; ++i) {
        AddToDrawLists(records[i], false);
    }
    // The position is kept in a byte: index 299 is stored as 299 - 256 = 43. Removal therefore has
    // to look at 43 and then 256 further on, and must compare the pointer, since entry 43 is a
    // different record.
    EXPECT_EQ(records[299].drawListPos, 43);
    RemoveFromDrawLists(records[299], false);
    EXPECT_EQ(CoreDrawLists[12].count, 299);
    EXPECT_EQ(SpriteDrawLists[12].count, 299);
    // a removal in the middle moves the last entry into the hole
    RemoveFromDrawLists(records[10], false);
    // Index 298 was the last entry, so records[298] fills hole 10 in both lists. One position byte
    // serves both, which works only while they are changed in step.
    EXPECT_EQ(CoreDrawLists[12].records[10], &records[298]);
    EXPECT_EQ(SpriteDrawLists[12].records[10], &records[298]);
    EXPECT_EQ(records[298].drawListPos, 10);
    // Works only if the move rewrote the byte to 10; the old value, 298 - 256 = 42, would miss the
    // record. The new last entry, records[297], then takes the hole.
    RemoveFromDrawLists(records[298], false);
    EXPECT_EQ(CoreDrawLists[12].records[10], &records[297]);
}

TEST_F(DrawListTest, AFullListLeavesTheRecordOut)
{
    for (int i = 0; i < 544; ++i) {
        AddToDrawLists(records[i], false);
    }
    // A marker value: the 0 expected below shows that a refused insertion still writes the byte.
    records[544].drawListPos = 99;
    AddToDrawLists(records[544], false);
    EXPECT_EQ(CoreDrawLists[12].count, 544);
    EXPECT_EQ(SpriteDrawLists[12].count, 544);
    EXPECT_EQ(records[544].drawListPos, 0);
    RemoveFromDrawLists(records[544], false); // not found: nothing changes
    EXPECT_EQ(CoreDrawLists[12].count, 544);
    EXPECT_EQ(CoreDrawLists[12].records[0], &records[0]);
}

TEST_F(DrawListTest, RemovalErrorsAreFatal)
{
    // The blend list is empty here, which is fatal 15.
    EXPECT_FATAL(RemoveFromDrawLists(records[0], true), 15, 0);
    records[0].drawListPos = 0;
    AddToDrawLists(records[0], false);
    RemoveFromDrawLists(records[0], false);
    EXPECT_EQ(CoreDrawLists[12].count, 0);
    AddToDrawLists(records[1], false);
    records[2].drawListPos = 5;
    // The list holds one record, so position 5 lies past its end: fatal 16 with the position as
    // sub-code, unlike a record merely not found in a full list.
    EXPECT_FATAL(RemoveFromDrawLists(records[2], false), 16, 5);
    records[3].bankSlot = 34;
    // Slot 34 is refused on adding and on removing alike, with the slot as sub-code.
    EXPECT_FATAL(AddToDrawLists(records[3], false), 17, 34);
    EXPECT_FATAL(RemoveFromDrawLists(records[3], true), 17, 34);
}

TEST_F(DrawListTest, RemovingTheOnlyRecordEmptiesTheListThenRemovalIsFatal15)
{
    AddToDrawLists(records[0], true);
    RemoveFromDrawLists(records[0], true);
    EXPECT_EQ(BlendDrawLists[12].count, 0);
    EXPECT_FATAL(RemoveFromDrawLists(records[0], true), 15, 0);
    records[1].drawListPos = 200;
    // Position 200 would also be out of range, but the empty list is reported first, as 15 and not
    // 16.
    EXPECT_FATAL(RemoveFromDrawList(CoreDrawLists[3], records[1]), 15, 0);
}

TEST_F(DrawListTest, SortByDepthIsStable)
{
    records[0].depth = 5000;
    records[1].depth = 4097;
    records[2].depth = 5000;
    Drawable* list[3] = {&records[0], &records[1], &records[2]};
    SortByDepth(list, 3);
    EXPECT_EQ(list[0], &records[1]);
    EXPECT_EQ(list[1], &records[0]);
    EXPECT_EQ(list[2], &records[2]);
}

// ---- the passes (drawing through the library) ----

std::vector<const Drawable*> g_drawn;
// Runs parallel to g_drawn: 'A' for a call through drawA, 'B' for one through drawB.
std::vector<char> g_kind;
void LogA(Drawable& r)
{
    g_drawn.push_back(&r);
    g_kind.push_back('A');
}
void LogB(Drawable& r)
{
    g_drawn.push_back(&r);
    g_kind.push_back('B');
}

class PassTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ClearDrawLists();
        g_drawn.clear();
        g_kind.clear();
        WriteBank(17, banks_test::SimpleBank(2));
        WriteBank(18, banks_test::SimpleBank(2));
        LoadGraphicsBank(12, 17, 0);
        LoadGraphicsBank(13, 18, 1); // decoded only: its texture is not ready
        for (Drawable& r : records) {
            r.drawA = &LogA;
            r.drawB = &LogB;
            r.bankSlot = 12;
        }
    }
    Drawable records[8];
};

TEST_F(PassTest, BlendedRecordsAreDrawnByAscendingDepthKeepingTies)
{
    records[0].depth = 5000;
    records[1].depth = 4097;
    records[2].depth = 5000;
    records[3].bankSlot = 13; // not ready: skipped
    // The lowest depth of all, so this record would come first if its bank were not skipped.
    records[3].depth = 1;
    AddToDrawLists(records[0], true);
    AddToDrawLists(records[3], true);
    AddToDrawLists(records[1], true);
    AddToDrawLists(records[2], true);
    DrawBlended();
    ASSERT_EQ(g_drawn.size(), 3u);
    EXPECT_EQ(g_drawn[0], &records[1]);
    EXPECT_EQ(g_drawn[1], &records[0]);
    EXPECT_EQ(g_drawn[2], &records[2]);
    EXPECT_EQ(g_kind, (std::vector<char>{'A', 'A', 'A'}));
    EXPECT_EQ(CurrentBank, nullptr);
}

TEST_F(PassTest, CoreAndSpritePassesDrawInListOrderAndSkipBanksNotReady)
{
    AddToDrawLists(records[0], false);
    AddToDrawLists(records[1], false);
    records[2].bankSlot = 13;
    AddToDrawLists(records[2], false);
    DrawCores(CoreDrawLists[12]);
    DrawCores(CoreDrawLists[13]);
    DrawSprites(SpriteDrawLists[12]);
    DrawSprites(SpriteDrawLists[13]);
    // Opaque records sit in two lists and are drawn twice: the core pass calls drawB, then the
    // sprite pass calls drawA. Slot 13's record appears in neither.
    EXPECT_EQ(g_drawn, (std::vector<const Drawable*>{&records[0], &records[1], &records[0], &records[1]}));
    EXPECT_EQ(g_kind, (std::vector<char>{'B', 'B', 'A', 'A'}));
    // One above the capacity of 544; the pass must refuse the count before reading past the array.
    CoreDrawLists[12].count = 545;
    EXPECT_FATAL(DrawCores(CoreDrawLists[12]), 14, 545);
    CoreDrawLists[12].count = 2;
    CurrentBank = nullptr;
}

TEST_F(PassTest, TooManyBlendedRecordsAreFatal21)
{
    static Drawable many[2600];
    for (int i = 0; i < 2592; ++i) {
        many[i].bankSlot = uint8_t(i % 5);
        many[i].drawA = &LogA;
        // Appends directly, spreading the records over five lists of at most 519 entries. No
        // single list is over its limit, so only the total can cause the fatal error.
        BlendDrawLists[i % 5].records[BlendDrawLists[i % 5].count++] = &many[i];
    }
    EXPECT_FATAL(DrawBlended(), 21, 0);
    // The total is checked before the first record is drawn.
    EXPECT_TRUE(g_drawn.empty());
    ClearDrawLists();
}

TEST_F(PassTest, CheckedBankSelectionThrows)
{
    EXPECT_EXCEPTION(UseBankBlended(nullptr));
    EXPECT_EXCEPTION(UseBankBlended(&SpriteBanks[13])); // not ready
    UseBankBlended(&SpriteBanks[12]);
    EXPECT_EQ(CurrentBank, &SpriteBanks[12]);
    UseBankBlended(&SpriteBanks[12]); // the same bank again is allowed
    // Forces the ready flag so that the bank already current is the only reason left to throw.
    SpriteBanks[13].textureReady = 1;
    EXPECT_EXCEPTION(UseBankOpaqueChecked(&SpriteBanks[13])); // another bank current
    SpriteBanks[13].textureReady = 0;
    UseBankOpaque(&SpriteBanks[13]); // no checks
    EXPECT_EQ(CurrentBank, &SpriteBanks[13]);
    CurrentBank = nullptr;
}

} // namespace
