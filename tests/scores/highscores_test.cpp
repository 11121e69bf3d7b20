// The five-entry score table: ranks, insertion at every place, and its
// 128-byte record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "score/highscores.h"

namespace {

// Checks the table as a sorted list and as raw bytes. The insertion tests mostly start from
// FilledTable, insert one entry and compare the columns that Scores and Names pull out. The record
// tests encode or hand-build 128 bytes: a four-byte checksum, lowest byte first, then 15 bytes per
// entry from byte 4, then zeros. Tables and buffers are often filled with junk first, so that a
// byte left unwritten shows up.
ScoreDigits D(uint32_t v) { return MakeScoreDigits(v); }

// A table holding 50000, 40000, 30000, 20000, 10000 with names AAA..EEE.
HighscoreTable FilledTable() {
    HighscoreTable t;
    HighscoresReset(t);
    const char* names[] = {"EEE", "DDD", "CCC", "BBB", "AAA"};
    // Lowest score first, so each insert lands at rank 0 and pushes the others down: EEE with
    // 10000 goes in first and ends last.
    for (int i = 0; i < 5; ++i) HighscoreInsert(names[i], "1-1", D(10000 * (i + 1)), t);
    return t;
}

std::vector<int64_t> Scores(const HighscoreTable& t) {
    std::vector<int64_t> v;
    for (const ScoreDigits& s : t.score) v.push_back(GetScoreDigitsValue(s));
    return v;
}

std::vector<std::string> Names(const HighscoreTable& t) {
    std::vector<std::string> v;
    // Reads up to the NUL, so this relies on the terminator after the three characters.
    for (const auto& n : t.name) v.emplace_back(n);
    return v;
}

TEST(Highscores, ResetGivesDashesAndZeros) {
    HighscoreTable t;
    std::memset(&t, 0x55, sizeof t);
    HighscoresReset(t);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(GetScoreDigitsValue(t.score[i]), 0);
        // Four bytes, so the terminator is compared too.
        EXPECT_EQ(std::memcmp(t.name[i], "---", 4), 0);
        EXPECT_EQ(std::memcmp(t.stage[i], "---", 4), 0);
    }
    EXPECT_EQ(CountHighscoreEntries(t), 0);
}

TEST(Highscores, FilledTableIsSortedBestFirst) {
    const HighscoreTable t = FilledTable();
    EXPECT_EQ(Scores(t), (std::vector<int64_t>{50000, 40000, 30000, 20000, 10000}));
    EXPECT_EQ(Names(t), (std::vector<std::string>{"AAA", "BBB", "CCC", "DDD", "EEE"}));
    EXPECT_EQ(CountHighscoreEntries(t), 5);
}

TEST(Highscores, InsertAtEveryRank) {
    struct Case {
        uint32_t score;
        int rank;
        std::vector<int64_t> scores;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {60000, 0, {60000, 50000, 40000, 30000, 20000}, {"NEW", "AAA", "BBB", "CCC", "DDD"}},
        {45000, 1, {50000, 45000, 40000, 30000, 20000}, {"AAA", "NEW", "BBB", "CCC", "DDD"}},
        {35000, 2, {50000, 40000, 35000, 30000, 20000}, {"AAA", "BBB", "NEW", "CCC", "DDD"}},
        {25000, 3, {50000, 40000, 30000, 25000, 20000}, {"AAA", "BBB", "CCC", "NEW", "DDD"}},
        {15000, 4, {50000, 40000, 30000, 20000, 15000}, {"AAA", "BBB", "CCC", "DDD", "NEW"}},
        // An equal score goes above the old entry.
        {30000, 2, {50000, 40000, 30000, 30000, 20000}, {"AAA", "BBB", "NEW", "CCC", "DDD"}},
        {10000, 4, {50000, 40000, 30000, 20000, 10000}, {"AAA", "BBB", "CCC", "DDD", "NEW"}},
        {50000, 0, {50000, 50000, 40000, 30000, 20000}, {"NEW", "AAA", "BBB", "CCC", "DDD"}},
        // Lower than all five: nothing changes.
        {9999, 5, {50000, 40000, 30000, 20000, 10000}, {"AAA", "BBB", "CCC", "DDD", "EEE"}},
    };
    for (const Case& c : cases) {
        HighscoreTable t = FilledTable();
        EXPECT_EQ(HighscoreRank(D(c.score), t), c.rank) << c.score;
        // Rank 5 means below all five entries, which is the one rank that does not qualify.
        EXPECT_EQ(HighscoreQualifies(D(c.score), t), c.rank < 5) << c.score;
        HighscoreInsert("NEW", "2-E", D(c.score), t);
        EXPECT_EQ(Scores(t), c.scores) << c.score;
        EXPECT_EQ(Names(t), c.names) << c.score;
        // At rank 5 nothing was inserted and stage[5] would be past the end.
        if (c.rank < 5) {
            EXPECT_STREQ(t.stage[c.rank], "2-E") << c.score;
        }
    }
}

TEST(Highscores, ZeroScoreQualifiesForAnEmptyTable) {
    HighscoreTable t;
    HighscoresReset(t);
    // The empty entries hold score 0, and an equal score goes above the old entry, so 0 takes rank
    // 0.
    EXPECT_TRUE(HighscoreQualifies(D(0), t));
    HighscoreInsert("ZZZ", "1-1", D(0), t);
    EXPECT_STREQ(t.name[0], "ZZZ");
    EXPECT_STREQ(t.name[1], "---");
}

TEST(Highscores, InsertCopiesThreeCharactersOrToNulAndZeroesTheRest) {
    HighscoreTable t;
    HighscoresReset(t);
    HighscoreInsert("LONGNAME", "1-23", D(5), t);
    EXPECT_EQ(std::memcmp(t.name[0], "LON\0", 4), 0);
    EXPECT_EQ(std::memcmp(t.stage[0], "1-2\0", 4), 0);
    // 7 beats 5, so this entry takes row 0 from "LON". The shorter texts must clear what that row
    // held: no 'O' or 'N' may remain behind the "A".
    HighscoreInsert("A", "", D(7), t);
    EXPECT_EQ(std::memcmp(t.name[0], "A\0\0\0", 4), 0);
    EXPECT_EQ(std::memcmp(t.stage[0], "\0\0\0\0", 4), 0);
}

TEST(Highscores, InsertOfAnEntrysOwnScoreUsesItsValue) {
    HighscoreTable t = FilledTable();
    // The score argument is itself part of the table being shifted. The new entry must get 50000,
    // the value from before the shift; the old 50000 moves to rank 1 and 10000 drops out.
    HighscoreInsert("TOP", "3-E", t.score[0], t);
    EXPECT_EQ(Scores(t), (std::vector<int64_t>{50000, 50000, 40000, 30000, 20000}));
}

TEST(Highscores, EncodeOfResetTable) {
    HighscoreTable t;
    HighscoresReset(t);
    uint8_t r[128];
    std::memset(r, 0xEE, sizeof r);
    HighscoresEncode(r, t);
    // 5 entries x 6 dashes x 0x2D = 1350 = 0x546.
    const uint8_t head[] = {0x46, 0x05, 0x00, 0x00, '-', '-', '-', '-', '-', '-', 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(r, head, sizeof head), 0);
    // Five entries of 15 bytes after the checksum end at 4 + 75 = 79; the rest is padding.
    for (int i = 79; i < 128; ++i) EXPECT_EQ(r[i], 0) << i;
}

TEST(Highscores, EncodeLaysOutEntriesAndChecksum) {
    HighscoreTable t;
    HighscoresReset(t);
    HighscoreInsert("ABC", "2-4", D(123456789), t);
    uint8_t r[128];
    HighscoresEncode(r, t);
    const uint8_t entry0[] = {'A', 'B', 'C', '2', '-', '4', 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Entry k starts at 4 + 15 * k: three name bytes, three stage bytes without terminators, then
    // nine digits as plain values, highest first.
    EXPECT_EQ(std::memcmp(r + 4, entry0, 15), 0);
    const uint8_t entry1[] = {'-', '-', '-', '-', '-', '-', 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(r + 19, entry1, 15), 0);
    uint32_t sum = 0;
    for (int i = 4; i < 128; ++i) sum += r[i];
    // "ABC" gives 198, "2-4" gives 147, the digits 1 to 9 give 45, and each of the four empty
    // entries gives 6 * 45 = 270: 1470 in all.
    EXPECT_EQ(sum, uint32_t{65 + 66 + 67 + 50 + 45 + 52 + 45 + 4 * 270});
    EXPECT_EQ(r[0] | r[1] << 8 | r[2] << 16 | r[3] << 24, static_cast<int>(sum));
}

TEST(Highscores, EncodeDecodeRoundTrip) {
    HighscoreTable t = FilledTable();
    // The largest value nine digits can hold. It takes rank 0 and pushes EEE out.
    HighscoreInsert("XYZ", "3-E", D(999999999), t);
    uint8_t r[128];
    HighscoresEncode(r, t);
    HighscoreTable back;
    std::memset(&back, 0x77, sizeof back);
    EXPECT_TRUE(HighscoresDecode(r, back));
    // Compares the whole struct, so decoding must also rewrite the terminators, which the record
    // does not store.
    EXPECT_EQ(std::memcmp(&back, &t, sizeof t), 0);
}

TEST(Highscores, DecodeClampsTextAndDigits) {
    uint8_t r[128] = {};
    r[4] = 0x7F;  // name: 127, 32 (0x80 taken as signed), 'A'
    r[5] = 0x80;
    r[6] = 0x41;
    r[7] = 0x00;  // stage: 0 stays 0, 0x1F becomes 32, 0xFF becomes 32
    r[8] = 0x1F;
    r[9] = 0xFF;
    r[10] = 10;  // digits: 10 and 255 become 9
    r[11] = 255;
    r[12] = 9;
    uint32_t sum = 0;
    for (int i = 4; i < 128; ++i) sum += r[i];  // the checksum is over the raw bytes
    // The sum is 880 = 0x370, so two bytes carry it; r[2] and r[3] are already zero.
    r[0] = static_cast<uint8_t>(sum);
    r[1] = static_cast<uint8_t>(sum >> 8);
    HighscoreTable t;
    ASSERT_TRUE(HighscoresDecode(r, t));
    EXPECT_EQ(static_cast<uint8_t>(t.name[0][0]), 127);
    EXPECT_EQ(t.name[0][1], ' ');
    EXPECT_EQ(t.name[0][2], 'A');
    EXPECT_EQ(t.name[0][3], 0);
    EXPECT_EQ(t.stage[0][0], 0);
    EXPECT_EQ(t.stage[0][1], ' ');
    EXPECT_EQ(t.stage[0][2], ' ');
    EXPECT_EQ(t.score[0].digit[0], 9);
    EXPECT_EQ(t.score[0].digit[1], 9);
    EXPECT_EQ(t.score[0].digit[2], 9);
    EXPECT_EQ(t.score[0].digit[3], 0);
    // Digits 9, 9, 9 and six zeros.
    EXPECT_EQ(GetScoreDigitsValue(t.score[0]), 999000000);
}

TEST(Highscores, DamagedChecksumResetsTheWholeTable) {
    HighscoreTable t = FilledTable();
    uint8_t r[128];
    HighscoresEncode(r, t);
    // The first and last byte of the checksum, of the entries and of the padding: a flipped bit in
    // any of the three regions must be noticed.
    for (int byte : {0, 3, 4, 78, 79, 127}) {
        uint8_t damaged[128];
        std::memcpy(damaged, r, sizeof damaged);
        damaged[byte] ^= 0x01;
        // Starts filled, so a decode that failed but left the table alone would not pass.
        HighscoreTable back = FilledTable();
        EXPECT_FALSE(HighscoresDecode(damaged, back)) << byte;
        HighscoreTable reset;
        HighscoresReset(reset);
        EXPECT_EQ(std::memcmp(&back, &reset, sizeof back), 0) << byte;
    }
}

}  // namespace
