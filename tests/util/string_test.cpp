/*
 * Checks string storage from the bottom up: SmallBlockPool by itself, then AllocMemory() and
 * FreeMemory() over the process-wide pools, then the String class. The first group sets up local
 * pools with Init() and ends them with Destroy(). The allocator tests work on pools that other
 * code may be using, so they compare counts before and after and give back what they took. The
 * String tests look at text, length, capacity and hash together, since an operation that changes
 * one has to keep the others in step.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Exception.h"
#include "SmallBlockPool.h"
#include "String.h"
#include "util_test_helpers.h"

namespace {

using util_test::ThrownMessage;

// ---------------------------------------------------------------------------
// SmallBlockPool on its own.

TEST(SmallBlockPool, FreedBlockOfFullGroupIsHandedOutNext) {
    // A group is 32 blocks tracked by one word of used, where a set bit means taken. freeGroupMask
    // has one bit per group, set while that group still has a free block. Init(8, 32) therefore
    // makes 32 groups of 8-byte blocks.
    SmallBlockPool pool;
    pool.Init(8, 32);
    EXPECT_EQ(pool.freeGroupMask, 0xFFFFFFFFu);
    std::vector<void*> blocks;
    for (int i = 0; i < 32; ++i) blocks.push_back(pool.Alloc());
    // Blocks are handed out from the lowest address up, so block i lies at byte i * 8.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(blocks[i], pool.storage + i * 8);
    EXPECT_EQ(pool.used[0], 0xFFFFFFFFu);
    // Taking the last block of a group must clear its bit, or Alloc() would keep looking in a full
    // group.
    EXPECT_EQ(pool.freeGroupMask & 1u, 0u);
    // The next block comes from group 1.
    void* next = pool.Alloc();
    EXPECT_EQ(next, pool.storage + 32 * 8);

    // Freeing block 5 leaves used[0] at 0xFFFFFFDF and sets the group's bit again. Group 1 also
    // has room, but the lower group is served first, so block 5 comes back at once.
    pool.Free(blocks[5]);
    EXPECT_EQ(pool.freeGroupMask & 1u, 1u);
    EXPECT_EQ(pool.used[0], ~(1u << 5));
    EXPECT_EQ(pool.Alloc(), blocks[5]);
    pool.Destroy();
    EXPECT_EQ(pool.storage, nullptr);
}

// The mask has one low bit per group: 1 group gives 0x1, 3 groups give 0x7. A bit for a group that
// does not exist would send Alloc() beyond the storage.
TEST(SmallBlockPool, InitMarksOnlyExistingGroups) {
    SmallBlockPool one, three;
    one.Init(24, 1);
    three.Init(16, 3);
    EXPECT_EQ(one.freeGroupMask, 0x1u);
    EXPECT_EQ(three.freeGroupMask, 0x7u);
    one.Destroy();
    three.Destroy();
}

// The group count must be 1 to 32, as freeGroupMask has 32 bits; 0 and 33 are the values just
// outside. A block size of 0 is refused too.
TEST(SmallBlockPool, InitRejectsImpossibleShapes) {
    SmallBlockPool pool;
    EXPECT_EQ(ThrownMessage([&] { pool.Init(8, 0); }, kExceptionInternal), "SmallBlockPool::Init(): Bad size");
    EXPECT_EQ(ThrownMessage([&] { pool.Init(8, 33); }, kExceptionInternal), "SmallBlockPool::Init(): Bad size");
    EXPECT_EQ(ThrownMessage([&] { pool.Init(0, 1); }, kExceptionInternal), "SmallBlockPool::Init(): Bad size");
}

// A full pool hands out heap blocks; giving one back must go to the heap and
// leave the pool's bitmaps alone (the sanitizer build checks the free).
TEST(SmallBlockPool, OverflowBlockGoesBackToTheHeap) {
    SmallBlockPool pool;
    // One group only, so the 33rd Alloc() is the first that the pool cannot serve itself.
    pool.Init(32, 1);
    std::vector<void*> blocks;
    for (int i = 0; i < 32; ++i) blocks.push_back(pool.Alloc());
    void* overflow = pool.Alloc();
    ASSERT_NE(overflow, nullptr);
    EXPECT_FALSE(pool.Contains(overflow));
    std::memset(overflow, 0xAB, 32);  // really 32 usable bytes
    // All 32 words are copied, so a bit flipped in an unused group would show as well.
    uint32_t usedBefore[32];
    std::memcpy(usedBefore, pool.used, sizeof usedBefore);
    pool.Free(overflow);
    EXPECT_EQ(std::memcmp(usedBefore, pool.used, sizeof usedBefore), 0);
    // Still 0: a returned heap block must not make the full pool look as if it had room.
    EXPECT_EQ(pool.freeGroupMask, 0u);
    EXPECT_EQ(pool.UsedCount(), 32u);
    for (void* b : blocks) pool.Free(b);
    EXPECT_EQ(pool.UsedCount(), 0u);
    pool.Destroy();
}

TEST(SmallBlockPool, StrayPointersLeaveTheBitmapsAlone) {
    SmallBlockPool pool;
    pool.Init(16, 2);
    void* a = pool.Alloc();
    void* b = pool.Alloc();
    // The offsets below rely on the two blocks being neighbours, so the test stops here if they
    // are not.
    ASSERT_EQ(static_cast<uint8_t*>(b), static_cast<uint8_t*>(a) + 16);
    // This is 16 + 3 = 19 bytes into the storage, not a multiple of 16, so both blocks stay marked
    // as taken (0x3).
    pool.Free(static_cast<uint8_t*>(b) + 3);  // not the start of a block
    EXPECT_EQ(pool.used[0], 0x3u);
    pool.Free(b);
    // The bit is already clear and must stay clear; flipping it instead would mark the block as
    // taken again.
    pool.Free(b);  // given back twice
    EXPECT_EQ(pool.used[0], 0x1u);
    EXPECT_EQ(pool.freeGroupMask, 0x3u);
    // The block is handed out once, not twice.
    EXPECT_EQ(pool.Alloc(), b);
    // Block b is in use again, so a second Alloc() has to find another one.
    EXPECT_NE(pool.Alloc(), b);
    pool.Destroy();
}

// ---------------------------------------------------------------------------
// The allocator over the four string pools. The pools are process-wide, so
// these tests drain them through their own records and put everything back.

class DrainedPools {
public:
    // Takes every free block of pools 0..count-1.
    explicit DrainedPools(int count) {
        // The mask reaches 0 exactly when the pool is full. One more Alloc() would return a heap
        // block, which does not belong in the records.
        for (int i = 0; i < count; ++i) {
            SmallBlockPool& pool = StringPool(i);
            while (pool.freeGroupMask != 0) taken_.push_back({i, pool.Alloc()});
        }
    }
    // Each block goes back to the pool it was taken from. As a destructor this also runs when a
    // test leaves early.
    ~DrainedPools() {
        for (auto& [i, p] : taken_) StringPool(i).Free(p);
    }

private:
    // Pool index and block, in the order taken.
    std::vector<std::pair<int, void*>> taken_;
};

// The rows fit pool = (size - 1) / 8: 8 bytes give pool 0, 9 give pool 1 and 32 give pool 3. With
// 33 bytes the request is above the largest class and no pool holds it.
TEST(AllocMemory, PoolsServeTheirSizeClasses) {
    const struct {
        size_t size;
        int pool;
    } cases[] = {{1, 0}, {8, 0}, {9, 1}, {16, 1}, {17, 2}, {24, 2}, {25, 3}, {32, 3}};
    for (const auto& c : cases) {
        void* p = AllocMemory(c.size);
        EXPECT_TRUE(StringPool(c.pool).Contains(p)) << "size " << c.size;
        FreeMemory(p, c.size);
    }
    void* big = AllocMemory(33);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(StringPool(i).Contains(big));
    FreeMemory(big, 33);
}

// With pool 0 full, 8 bytes are served by a 16-byte block of pool 1. The size passed to
// FreeMemory() would point at pool 0, so the owner has to be found from the address.
TEST(AllocMemory, FullPoolSpillsIntoTheNextAndIsGivenBackThere) {
    DrainedPools drained(1);
    // Other strings may hold blocks of this pool, so only the change in the count is compared.
    const uint32_t usedBefore = StringPool(1).UsedCount();
    void* p = AllocMemory(8);
    EXPECT_TRUE(StringPool(1).Contains(p));
    EXPECT_EQ(StringPool(1).UsedCount(), usedBefore + 1);
    FreeMemory(p, 8);
    EXPECT_EQ(StringPool(1).UsedCount(), usedBefore);
}

TEST(AllocMemory, ZeroBytesWithAllPoolsFullPrintsQuestionMark) {
    DrainedPools drained(4);
    testing::internal::CaptureStdout();
    void* p = AllocMemory(0);
    // Pushes buffered output through before the captured text is compared.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "?");
    EXPECT_EQ(p, nullptr);
    // Other small sizes come from the heap then, and go back there.
    void* q = AllocMemory(5);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(StringPool(i).Contains(q));
    // Writes all five bytes, so a block that is too small would be caught by a memory checker.
    std::memset(q, 1, 5);
    FreeMemory(q, 5);
}

TEST(FreeMemory, PoolBlockWithWrongCapacityStillGoesBackToItsPool) {
    void* p = AllocMemory(8);
    ASSERT_TRUE(StringPool(0).Contains(p));
    const uint32_t used = StringPool(0).UsedCount();
    // 100 is above the largest size class, so a choice by capacity would pick the heap. The
    // address decides instead, and pool 0 loses one used block.
    FreeMemory(p, 100);  // handing this to the heap would be an invalid free
    EXPECT_EQ(StringPool(0).UsedCount(), used - 1);
}

// The shared empty text is not an allocated block. It has to be recognised even when a capacity of
// 8 comes with it, as in the third call.
TEST(FreeMemory, NullSharedEmptyAndZeroCapacityAreIgnored) {
    String empty;
    FreeMemory(nullptr, 8);
    FreeMemory(const_cast<char*>(empty.Text()), 0);
    FreeMemory(const_cast<char*>(empty.Text()), 8);
    EXPECT_STREQ(empty.Text(), "");
    EXPECT_EQ(empty.Capacity(), 0);
}

// ---------------------------------------------------------------------------
// String.

TEST(String, StartsAsTheSharedEmptyText) {
    String a, b;
    // Equal pointers show that empty Strings share one text; a capacity of 0 marks a String
    // without a buffer of its own.
    EXPECT_EQ(a.Text(), b.Text());
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_EQ(a.Length(), 0);
    EXPECT_EQ(a.Hash(), 0);
    EXPECT_STREQ(a.Text(), "");
}

// Assign() that does not fit allocates the length plus the terminator: 3 + 1 = 4, then 4 + 1 = 5.
// An append that does not fit adds 32 spare bytes: 5 + 1 + 32 = 38. Text that fits keeps the
// buffer, so pointers from Text() survive only in that case.
TEST(String, CapacityFollowsTheGrowthRules) {
    String s;
    s.Assign("abc");
    EXPECT_EQ(s.Capacity(), 4);
    const char* buffer = s.Text();
    s.Assign("ab");
    EXPECT_EQ(s.Capacity(), 4);
    EXPECT_EQ(s.Text(), buffer);
    EXPECT_STREQ(s.Text(), "ab");
    s.Assign("abcd");
    EXPECT_EQ(s.Capacity(), 5);
    EXPECT_EQ(s.Length(), 4);
    s.AppendChar('e');
    EXPECT_EQ(s.Capacity(), 38);
    EXPECT_STREQ(s.Text(), "abcde");
    s.Append("fgh");  // fits: no new buffer
    EXPECT_EQ(s.Capacity(), 38);
    s.Assign("x");  // assigning never shrinks
    EXPECT_EQ(s.Capacity(), 38);
    EXPECT_EQ(s.Length(), 1);
}

// The sum ignores order: "ab" and "ba" both give 97 + 98 = 195 and have the same length. Only a
// comparison of the bytes can tell them apart.
TEST(String, HashIsTheByteSumAndEqualsChecksBytes) {
    String ab("ab"), ba("ba");
    EXPECT_EQ(ab.Hash(), 'a' + 'b');
    EXPECT_EQ(ab.Hash(), ba.Hash());
    EXPECT_EQ(ab.Length(), ba.Length());
    EXPECT_FALSE(ab.Equals(ba));
    EXPECT_TRUE(ab.Equals(String("ab")));
    EXPECT_TRUE(ab.Equals("ab"));
    EXPECT_FALSE(ab.Equals("abc"));
    // Bytes count as unsigned values.
    String high("\xFF\xFF");
    // Summed as signed characters the two bytes would give -2 instead of 510.
    EXPECT_EQ(high.Hash(), 2 * 255);
}

TEST(String, HashWrapsAtSixteenBits) {
    std::string text(300, '\xFF');  // 300 * 255 = 76,500
    String s(text.c_str());
    // 76,500 - 65,536 = 10,964 is what remains in 16 bits.
    EXPECT_EQ(s.Hash(), 76500 % 65536);
}

TEST(String, AssignStringCopiesTheStoredHash) {
    String a("abc");
    String b;
    b.Assign(a);
    EXPECT_EQ(b.Hash(), a.Hash());
    EXPECT_TRUE(b.Equals(a));
    // The text is copied into a buffer of its own; only empty Strings share.
    EXPECT_NE(b.Text(), a.Text());
}

TEST(String, AssignNStopsAtNOrTheTerminator) {
    String s;
    s.AssignN("abcdef", 3);
    EXPECT_STREQ(s.Text(), "abc");
    EXPECT_EQ(s.Capacity(), 4);
    // The count is an upper limit: with 10 allowed, copying still stops at the terminator after
    // two characters.
    s.AssignN("xy", 10);
    EXPECT_STREQ(s.Text(), "xy");
    EXPECT_EQ(s.Length(), 2);
    EXPECT_EQ(s.Hash(), 'x' + 'y');
}

// Only the last decimal digit is used, so 42 and 2 give the same text, and the sign of -5 is lost.
TEST(String, AppendNumberAppendsTheLastCharacterOnly) {
    const struct {
        int value;
        const char* expected;
    } cases[] = {{7, "inputrec7"}, {42, "inputrec2"}, {-5, "inputrec5"}, {0, "inputrec0"}};
    for (const auto& c : cases) {
        String s("inputrec");
        s.AppendNumber(c.value);
        EXPECT_STREQ(s.Text(), c.expected) << c.value;
    }
}

// TruncateToDirectory() keeps the final separator and AssignDirectory() drops it. The last
// separator of either kind counts, as in "a/b\c". A drive colon ends the path for the first
// operation only: "C:zarn.exe" gives "C:" and an empty text.
TEST(String, PathOperations) {
    const struct {
        const char* path;
        const char* truncated;  // TruncateToDirectory
        const char* directory;  // AssignDirectory
    } cases[] = {
        {"C:\\games\\zarn\\zarn.exe", "C:\\games\\zarn\\", "C:\\games\\zarn"},
        {"/opt/zarn/zarn", "/opt/zarn/", "/opt/zarn"},
        {"C:zarn.exe", "C:", ""},
        {"zarn.exe", "", ""},
        {"a/b\\c", "a/b\\", "a/b"},
        {"/", "/", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Starts non-empty, so the rows that expect an empty text prove that the old one was
        // replaced.
        String t("previous");
        t.TruncateToDirectory(c.path);
        EXPECT_STREQ(t.Text(), c.truncated) << c.path;
        EXPECT_EQ(t.Length(), std::strlen(c.truncated));
        // Cutting the text must also renew the stored hash, so it is compared with one computed
        // afresh from the expected text.
        EXPECT_EQ(t.Hash(), String::ComputeHash(c.truncated, std::strlen(c.truncated)));
        String d("previous");
        d.AssignDirectory(String(c.path));
        EXPECT_STREQ(d.Text(), c.directory) << c.path;
        EXPECT_EQ(d.Hash(), String::ComputeHash(c.directory, std::strlen(c.directory)));
    }
}

// The extension is what follows the last dot, and may be empty. A name without a dot leaves the
// target alone, but an empty name empties it, so callers must set the target beforehand if they
// need to tell these apart.
TEST(String, AssignExtension) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"font.ttf", "ttf"},
        {"picture.font.font", "font"},
        {"name.", ""},
        {"noextension", "previous"},  // unchanged
        {"", ""},
    };
    for (const auto& c : cases) {
        String e("previous");
        e.AssignExtension(String(c.name));
        EXPECT_STREQ(e.Text(), c.expected) << c.name;
    }
}

TEST(String, OperationsOnItsOwnText) {
    String s("dir/sub/file.txt");
    // Source and target are one object, so the cut must be found before the text is overwritten.
    s.AssignDirectory(s);
    EXPECT_STREQ(s.Text(), "dir/sub");
    // The length to copy must be fixed before copying starts, because the first byte written may
    // replace the terminator that ends the source: 7 + 7 = 14 characters.
    s.Append(s.Text());  // grows while reading from the old buffer
    EXPECT_STREQ(s.Text(), "dir/subdir/sub");
    // The source starts 3 bytes into the target, so the ranges overlap and the copy has to allow
    // for it. 11 characters remain.
    s.Assign(s.Text() + 3);
    EXPECT_STREQ(s.Text(), "/subdir/sub");
    s.Assign(s);
    EXPECT_STREQ(s.Text(), "/subdir/sub");
    String f("a.b.c");
    f.AssignExtension(f);
    EXPECT_STREQ(f.Text(), "c");
    s.TruncateToDirectory(s.Text());
    EXPECT_STREQ(s.Text(), "/subdir/");
}

TEST(String, CopyAndMove) {
    String a("pooled text");
    String b(a);
    EXPECT_STREQ(b.Text(), "pooled text");
    EXPECT_NE(a.Text(), b.Text());
    String c(std::move(a));
    EXPECT_STREQ(c.Text(), "pooled text");
    // The moved-from String must fall back to the shared empty text; if it kept the pointer, two
    // destructors would give back one buffer.
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_STREQ(a.Text(), "");
    String d("other");
    d = std::move(c);
    EXPECT_STREQ(d.Text(), "pooled text");
    d = d;  // self-assignment keeps the text
    EXPECT_STREQ(d.Text(), "pooled text");
    b = "x";
    EXPECT_STREQ(b.Text(), "x");
    std::vector<String> many(100, String("copied"));
    // The vector was built with 100 elements, so this can make it grow and relocate them; the text
    // of element 50 must survive that.
    many.emplace_back("last");
    EXPECT_STREQ(many[50].Text(), "copied");
}

TEST(String, ClearKeepsTheBufferAndEmptiesTheText) {
    String s("abc");
    s.Clear();
    EXPECT_STREQ(s.Text(), "");
    EXPECT_EQ(s.Length(), 0);
    EXPECT_EQ(s.Hash(), 0);
    EXPECT_EQ(s.Capacity(), 4);
    // Clearing a String without a buffer must neither allocate one nor write to the shared text.
    String e;
    e.Clear();
    EXPECT_EQ(e.Capacity(), 0);
}

TEST(String, NullTextCountsAsEmpty) {
    // Starting from "abc" shows that a null pointer replaces the old text and is not simply
    // ignored.
    String s("abc");
    s.Assign(static_cast<const char*>(nullptr));
    EXPECT_STREQ(s.Text(), "");
    EXPECT_TRUE(s.Equals(static_cast<const char*>(nullptr)));
}

// The length field is 16 bits: a result of 65,503 characters or more is
// refused and the String stays as it was.
TEST(String, TooLongTextIsRefusedAndTheStringKept) {
    const std::string longest(kStringMaxLength, 'a');
    String s(longest.c_str());
    EXPECT_EQ(s.Length(), kStringMaxLength);
    // Assigning allocates just the terminator on top, 65,502 + 1, with no spare bytes.
    EXPECT_EQ(s.Capacity(), kStringMaxLength + 1);

    const std::string tooLong(kStringMaxLength + 1, 'b');
    String t("keep");
    EXPECT_EQ(ThrownMessage([&] { t.Assign(tooLong.c_str()); }, kExceptionInternal),
              "String: Text longer than 65502 characters");
    // The length is checked before the buffer is touched, so the old text is whole after the
    // exception.
    EXPECT_STREQ(t.Text(), "keep");
    EXPECT_EQ(ThrownMessage([&] { t.AssignN(tooLong.c_str(), tooLong.size()); }, kExceptionInternal),
              "String: Text longer than 65502 characters");

    // One below the limit, with a buffer that is exactly full, so the append has to grow it.
    String grown(std::string(kStringMaxLength - 1, 'c').c_str());
    grown.AppendChar('d');  // exactly the longest
    EXPECT_EQ(grown.Length(), kStringMaxLength);
    // 65,502 + 1 + 32 = 65,535, the largest 16-bit value. This is where the length limit comes
    // from: one more character would overflow the grown capacity.
    EXPECT_EQ(grown.Capacity(), 65535);
    // The buffer still has spare bytes here, so the limit must be checked on the length and not
    // only when growing.
    EXPECT_EQ(ThrownMessage([&] { grown.AppendChar('e'); }, kExceptionInternal),
              "String: Text longer than 65502 characters");
    EXPECT_EQ(grown.Length(), kStringMaxLength);
    EXPECT_EQ(grown.Text()[kStringMaxLength - 1], 'd');
    EXPECT_EQ(grown.Text()[kStringMaxLength], '\0');
    EXPECT_EQ(ThrownMessage([&] { grown.Append("more"); }, kExceptionInternal),
              "String: Text longer than 65502 characters");
}

}  // namespace
