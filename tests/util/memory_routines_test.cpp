/*
 * Runs the library's copy and fill routines against simple references built on memcpy, for each
 * set of routines this processor can use. AllSets builds one function table per set, and most
 * tests loop over those tables. Guarded surrounds the tested area with known bytes, so a write
 * outside it shows up as well as a wrong byte inside. Sizes and DestinationOffsets choose the
 * lengths and alignments that steer the routines into their different paths. Further tests check
 * which set is selected for given processor features and what a fresh table holds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "MemoryRoutines.h"

namespace {

// Every set the library can pick, by name.
struct NamedSet {
    std::string name;
    MemoryRoutines table;
};

// The plain set comes first, then two sets per width. With a largest width of 32 the list is
// plain, vector16, nontemporal16, vector32, nontemporal32. The name goes into failure messages,
// which is how a failing set is identified.
std::vector<NamedSet> AllSets() {
    std::vector<NamedSet> sets;
    NamedSet plain{"plain", {}};
    SetMemoryVariant(plain.table, MemoryVariant::Plain);
    sets.push_back(plain);
    // Each register width this processor has, in both vector sets.
    for (unsigned width = 16; width <= MaxVectorBytes(); width *= 2) {
        for (MemoryVariant v : {MemoryVariant::Vector, MemoryVariant::NonTemporal}) {
            NamedSet n{(v == MemoryVariant::Vector ? "vector" : "nontemporal") + std::to_string(width), {}};
            SetMemoryVariant(n.table, v, width);
            sets.push_back(n);
        }
    }
    return sets;
}

constexpr size_t kGuard = 64;
constexpr uint8_t kCanary = 0x5A;
// This differs from kCanary so that bytes read from outside the source do not blend in with the
// untouched destination.
constexpr uint8_t kSourceGuard = 0xC3;

// A buffer with canary bytes on both sides of the area under test. at(0) is
// at the start of a 64-byte line, so at(offset) lies `offset` bytes into a
// line: the vector sets choose their stores by where the destination lies
// in its cache lines.
struct Guarded {
    // The extra room covers two guards of 64, offsets up to 63 within the area, and up to 63 bytes
    // lost to alignment. At worst start is 127, and the window ends at 127 + n + 64 + 64 = n +
    // 255, still inside the n + 256 bytes allocated.
    explicit Guarded(size_t n) : bytes(n + 2 * kGuard + 128, kCanary), size(n + 64) {
        const uintptr_t a = reinterpret_cast<uintptr_t>(bytes.data()) + kGuard;
        // If the address ends 16 bytes into a line, 48 are added. The outer mask turns 64 into 0
        // when the address is already aligned.
        start = kGuard + ((64 - (a & 63)) & 63);
    }
    uint8_t* at(size_t offset) { return bytes.data() + start + offset; }
    void Reset(uint8_t value = kCanary) { std::fill(bytes.begin(), bytes.end(), value); }
    // The area (room for any offset below 64) and its guards on both sides.
    std::vector<uint8_t> Window() const {
        // Two buffers of equal size can have different start values, because their allocations may
        // be aligned differently. Comparing windows instead of the whole vectors lines up the same
        // offsets in both.
        return {bytes.begin() + static_cast<ptrdiff_t>(start - kGuard),
                bytes.begin() + static_cast<ptrdiff_t>(start + size + kGuard)};
    }
    std::vector<uint8_t> bytes;
    size_t size;
    size_t start = 0;
};

// Small sizes are covered without gaps; larger ones include neighbours such as 511, 512 and 513,
// where a loop may gain or lose a block.
std::vector<size_t> Sizes() {
    std::vector<size_t> sizes;
    for (size_t n = 0; n <= 300; ++n) sizes.push_back(n);
    for (size_t n : {383, 511, 512, 513, 640, 1023, 1536, 2047, 4095, 4133, 24 * 341, 32767, 32768, 70000, 0x60000})
        sizes.push_back(n);
    return sizes;
}

// Destination offsets within a line: every one for the sizes up to 300
// (the small paths and the line-by-line path for 65-300 bytes depend on
// it), a spread for the large ones.
std::vector<size_t> DestinationOffsets(size_t n) {
    if (n <= 300) {
        std::vector<size_t> all;
        for (size_t o = 0; o < 64; ++o) all.push_back(o);
        return all;
    }
    if (n > 4096) return {0, 5, 37, 63};
    return {0, 1, 5, 10, 24, 37, 48, 63};
}

// Reference fill: whole elements from the start, the rest untouched.
void ReferenceFill(uint8_t* d, size_t n, uint32_t value, size_t width) {
    // With n = 7 and width 2 the elements go to 0, 2 and 4, and byte 6 is left alone. The bytes
    // are taken from the start of value in memory, so the narrow widths rely on a little-endian
    // machine.
    for (size_t i = 0; i + width <= n; i += width) std::memcpy(d + i, &value, width);
}

TEST(MemoryRoutines, CopyMatchesTheReferenceForEverySizeAndOffset) {
    for (const NamedSet& set : AllSets()) {
        for (size_t n : Sizes()) {
            Guarded src(n), dst(n), expected(n);
            const std::vector<size_t> sourceOffsets =
                n > 4096 ? std::vector<size_t>{0, 3, 40} : std::vector<size_t>{0, 1, 3, 8, 15, 24, 33, 63};
            for (size_t so : sourceOffsets) {
                // Source guards differ from the destination's canary, so a
                // copy of one byte too many shows.
                src.Reset(kSourceGuard);
                // Neighbouring bytes differ by 7, so a copy shifted by a few bytes cannot match.
                for (size_t i = 0; i < n; ++i) src.at(so)[i] = static_cast<uint8_t>(i * 7 + 3);
                for (size_t dof : DestinationOffsets(n)) {
                    dst.Reset();
                    // The source comes first here, the reverse of memcpy.
                    set.table.CopyMemory(src.at(so), dst.at(dof), n);
                    expected.Reset();
                    std::memcpy(expected.at(dof), src.at(so), n);
                    // An assertion ends the test at the first mismatch; with this many
                    // combinations a plain expectation could flood the output.
                    ASSERT_EQ(dst.Window(), expected.Window()) << set.name << " n=" << n << " so=" << so << " do=" << dof;
                }
            }
        }
    }
}

TEST(MemoryRoutines, FillsMatchTheReferenceAndLeaveTheTail) {
    // The bytes within each value all differ, so a fill that starts with the wrong byte of the
    // pattern is caught.
    const struct {
        size_t width;
        uint32_t value;
    } widths[] = {{1, 0xA1}, {2, 0xA1B2}, {4, 0xA1B2C3D4}};
    for (const NamedSet& set : AllSets()) {
        for (size_t n : Sizes()) {
            Guarded dst(n), expected(n);
            for (size_t off : DestinationOffsets(n)) {
                for (const auto& w : widths) {
                    dst.Reset();
                    expected.Reset();
                    // The length is in bytes for each of the three widths, not in elements, which
                    // is why a tail can remain.
                    if (w.width == 1) set.table.FillMemory8(dst.at(off), n, static_cast<uint8_t>(w.value));
                    if (w.width == 2) set.table.FillMemory16(dst.at(off), n, static_cast<uint16_t>(w.value));
                    if (w.width == 4) set.table.FillMemory32(dst.at(off), n, w.value);
                    ReferenceFill(expected.at(off), n, w.value, w.width);
                    ASSERT_EQ(dst.Window(), expected.Window())
                        << set.name << " width=" << w.width << " n=" << n << " off=" << off;
                }
            }
        }
    }
}

TEST(MemoryRoutines, SixteenBitFillOfSevenBytesLeavesTheSeventh) {
    for (const NamedSet& set : AllSets()) {
        uint8_t b[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        set.table.FillMemory16(b, 7, 0x1234);
        const uint8_t expected[8] = {0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 9, 9};
        EXPECT_EQ(std::memcmp(b, expected, 8), 0) << set.name;
    }
}

// Pitches are signed because a bottom-up image steps backwards through memory from its last row.
struct RectCase {
    ptrdiff_t srcPitch, dstPitch;
    size_t rowBytes, rows;
};

TEST(MemoryRoutines, RectangleCopies) {
    const RectCase cases[] = {
        {64, 64, 64, 5},    // pitches equal the row: one copy
        {100, 80, 60, 7},   // padded pitches
        {-48, 48, 48, 6},   // bottom-up source
        {40, 40, 0, 3},     // empty rows
        {24, 24, 24, 0},    // no rows
        {1280, 2560, 1280, 4},
    };
    for (const NamedSet& set : AllSets()) {
        for (const RectCase& c : cases) {
            // One row and 64 bytes more than needed are allocated, so an overrun lands in memory
            // the comparison can see.
            const size_t span = static_cast<size_t>(std::abs(c.srcPitch)) * (c.rows + 1) + 64;
            std::vector<uint8_t> src(span);
            for (size_t i = 0; i < span; ++i) src[i] = static_cast<uint8_t>(i * 13 + 1);
            const size_t dspan = static_cast<size_t>(std::abs(c.dstPitch)) * (c.rows + 1) + 64;
            std::vector<uint8_t> dst(dspan, kCanary), expected(dspan, kCanary);
            // A negative pitch starts at the last stored row: with 6 rows of 48 bytes that is
            // offset 5 * 48 = 240, and the steps run down to 0. The inner condition keeps rows - 1
            // from wrapping around when there are no rows.
            const uint8_t* s0 = c.srcPitch < 0 ? src.data() + (c.rows - (c.rows ? 1 : 0)) * -c.srcPitch : src.data();
            set.table.CopyMemoryRect(s0, dst.data(), c.srcPitch, c.dstPitch, c.rowBytes, c.rows);
            for (size_t y = 0; y < c.rows; ++y)
                std::memcpy(expected.data() + y * c.dstPitch, s0 + static_cast<ptrdiff_t>(y) * c.srcPitch, c.rowBytes);
            // The whole destination is compared, so in the case with pitch 80 and 60-byte rows the
            // 20 padding bytes must still hold the canary.
            EXPECT_EQ(dst, expected) << set.name << " rows=" << c.rows << " pitch=" << c.srcPitch;
        }
    }
}

TEST(MemoryRoutines, RectangleFillWithRowPitchEqualsPerRowFills) {
    for (const NamedSet& set : AllSets()) {
        // A row of 40 bytes divides evenly by 2 and by 4, so no row leaves a tail and one run of
        // 360 bytes must equal nine separate rows.
        const size_t row = 40, rows = 9;
        std::vector<uint8_t> whole(row * rows + 8, kCanary), perRow(row * rows + 8, kCanary);
        set.table.FillMemoryRect32(whole.data() + 4, row, row, rows, 0x01020304);
        for (size_t y = 0; y < rows; ++y) set.table.FillMemory32(perRow.data() + 4 + y * row, row, 0x01020304);
        EXPECT_EQ(whole, perRow) << set.name;

        std::fill(whole.begin(), whole.end(), kCanary);
        std::fill(perRow.begin(), perRow.end(), kCanary);
        // The start is moved to an odd offset, so the 16-bit elements are misaligned.
        set.table.FillMemoryRect16(whole.data() + 1, row, row, rows, 0xBEEF);
        for (size_t y = 0; y < rows; ++y) set.table.FillMemory16(perRow.data() + 1 + y * row, row, 0xBEEF);
        EXPECT_EQ(whole, perRow) << set.name;
    }
}

TEST(MemoryRoutines, RectangleFillsWithPaddedPitchSkipThePadding) {
    for (const NamedSet& set : AllSets()) {
        const ptrdiff_t pitch = 50;
        // A 30-byte row takes seven 32-bit elements and leaves 2 bytes, followed by 20 bytes of
        // padding. The pattern must start afresh on each row and leave all 22 bytes untouched.
        const size_t row = 30, rows = 4;
        std::vector<uint8_t> d8(pitch * rows, kCanary), d16(pitch * rows, kCanary), d32(pitch * rows, kCanary);
        set.table.FillMemoryRect8(d8.data(), pitch, row, rows, 0x11);
        set.table.FillMemoryRect16(d16.data(), pitch, row, rows, 0x2233);
        set.table.FillMemoryRect32(d32.data(), pitch, row, rows, 0x44556677);
        std::vector<uint8_t> e8(pitch * rows, kCanary), e16(e8), e32(e8);
        for (size_t y = 0; y < rows; ++y) {
            ReferenceFill(e8.data() + y * pitch, row, 0x11, 1);
            ReferenceFill(e16.data() + y * pitch, row, 0x2233, 2);
            ReferenceFill(e32.data() + y * pitch, row, 0x44556677, 4);
        }
        EXPECT_EQ(d8, e8) << set.name;
        EXPECT_EQ(d16, e16) << set.name;
        EXPECT_EQ(d32, e32) << set.name;
    }
}

// The expected words combine by OR: 0x1 for mmx, 0x6 for the extensions and 0xC for sse, giving
// 0xF together. The rows that expect NonTemporal are those with 0x4 set. Without identification
// the other flags must be ignored, so the word is 0 although they are true.
TEST(MemoryRoutines, SelectionFollowsTheFeatures) {
    const struct {
        const char* name;
        CpuFeatures features;
        MemoryVariant variant;
        uint32_t word;
    } cases[] = {
        {"no identification", {false, true, true, true}, MemoryVariant::Plain, 0},
        {"nothing", {true, false, false, false}, MemoryVariant::Plain, 0},
        {"mmx", {true, true, false, false}, MemoryVariant::Vector, 0x1},
        {"mmx extensions", {true, true, false, true}, MemoryVariant::NonTemporal, 0x7},
        {"sse", {true, true, true, false}, MemoryVariant::NonTemporal, 0xD},
        {"all", {true, true, true, true}, MemoryVariant::NonTemporal, 0xF},
        {"extensions alone", {true, false, false, true}, MemoryVariant::NonTemporal, 0x6},
    };
    for (const auto& c : cases) {
        MemoryRoutines t;
        InitMemoryRoutinesFor(t, c.features);
        EXPECT_EQ(t.features, c.word) << c.name;
        EXPECT_EQ(t.variant, c.variant) << c.name;
        if (c.variant == MemoryVariant::Plain) {
            EXPECT_EQ(t.CopyMemory, &PlainCopyMemory) << c.name;
            EXPECT_EQ(t.FillMemoryRect32, &PlainFillMemoryRect32) << c.name;
        } else {
            EXPECT_NE(t.CopyMemory, &PlainCopyMemory) << c.name;
        }
    }
}

// If two widths shared a routine, the comparison tests would run the same code twice under
// different names and leave the other width untested.
TEST(MemoryRoutines, EveryRegisterWidthHasItsOwnRoutines) {
    std::vector<CopyMemoryFn> seen;
    for (const NamedSet& set : AllSets()) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), set.table.CopyMemory), 0) << set.name;
        seen.push_back(set.table.CopyMemory);
    }
#if defined(__x86_64__)
    EXPECT_GE(seen.size(), 3u);  // plain and the two 16-byte sets at least
#endif
}

// A table must be usable before any initialisation call, so its pointers may not start out null.
TEST(MemoryRoutines, DefaultTableIsThePlainSet) {
    MemoryRoutines t;
    EXPECT_EQ(t.features, 0u);
    EXPECT_EQ(t.CopyMemory, &PlainCopyMemory);
    EXPECT_EQ(t.FillMemory8, &PlainFillMemory8);
    uint8_t a[3] = {1, 2, 3}, b[3] = {};
    t.CopyMemory(a, b, 3);
    EXPECT_EQ(b[2], 3);
}

TEST(MemoryRoutines, ThisProcessorGetsAConsistentTable) {
    MemoryRoutines t;
    InitMemoryRoutines(t);
    // Detection is run a second time on its own, and the table must agree with it whatever
    // processor runs the test.
    const CpuFeatures f = DetectCpuFeatures();
    EXPECT_EQ(t.features, CpuFeatureWord(f));
    EXPECT_EQ(t.variant, ChooseMemoryVariant(f));
#if defined(__x86_64__)
    // Every x86-64 processor has SSE.
    EXPECT_TRUE(f.hasCpuid);
    EXPECT_TRUE(f.sse);
    EXPECT_EQ(t.variant, MemoryVariant::NonTemporal);
#endif
}

// Large enough for the fast-string fills and the streaming copies.
TEST(MemoryRoutines, StreamingSizesGiveIdenticalBytes) {
    // This is 17 MiB plus 37, or 17825829 bytes. Being odd, it makes the 16-bit fill leave its
    // last byte, and the 16 spare bytes make room for the small offsets used below.
    const size_t n = (size_t{17} << 20) + 37;
    std::vector<uint8_t> src(n + 16), a(n + 16, 0), b(n + 16, 0);
    // The low byte of i alone would repeat every 256 bytes and hide a block copied from the wrong
    // place; mixing in i >> 9 changes the pattern every 512 bytes.
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i ^ (i >> 9));
    for (const NamedSet& set : AllSets()) {
        std::fill(a.begin(), a.end(), 0);
        set.table.CopyMemory(src.data() + 3, a.data() + 5, n);
        std::fill(b.begin(), b.end(), 0);
        std::memcpy(b.data() + 5, src.data() + 3, n);
        ASSERT_EQ(a, b) << set.name;
        std::fill(a.begin(), a.end(), 0);
        set.table.FillMemory16(a.data() + 1, n, 0xC0DE);
        std::fill(b.begin(), b.end(), 0);
        ReferenceFill(b.data() + 1, n, 0xC0DE, 2);
        ASSERT_EQ(a, b) << set.name;
        // The buffers are not cleared from here on. Each fill goes over the previous one in both,
        // so the bytes around it must still match what was there before. The length n - 9 =
        // 17825820 is a multiple of 4 and leaves no tail.
        set.table.FillMemory32(a.data() + 3, n - 9, 0x01234567);
        ReferenceFill(b.data() + 3, n - 9, 0x01234567, 4);
        ASSERT_EQ(a, b) << set.name;
        set.table.FillMemory8(a.data() + 2, (size_t{3} << 20) + 5, 0xEE);
        ReferenceFill(b.data() + 2, (size_t{3} << 20) + 5, 0xEE, 1);
        ASSERT_EQ(a, b) << set.name;
    }
}

}  // namespace
