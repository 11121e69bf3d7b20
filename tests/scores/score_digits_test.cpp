// Nine-digit score arithmetic: carries, borrows, the nine-digit limit and
// comparison.
#include <gtest/gtest.h>

#include <cstdint>

#include "score/score_digits.h"

namespace {

// Checks decimal arithmetic on scores held as nine signed digits, most significant first. The
// table-driven tests build both operands with D, let the operation change the left one in place
// and read the result through V. They also call AllDigitsInRange, because V sums weighted digits
// and can give the right number for an array whose carries or borrows were not settled.
ScoreDigits D(uint32_t v) { return MakeScoreDigits(v); }

int64_t V(const ScoreDigits& s) { return GetScoreDigitsValue(s); }

bool AllDigitsInRange(const ScoreDigits& s) {
    for (int8_t d : s.digit) {
        if (d < 0 || d > 9) return false;
    }
    return true;
}

struct BinaryCase {
    uint32_t a;
    uint32_t b;
    int64_t expected;
};

TEST(ScoreDigits, SetKeepsLastNineDigitsMostSignificantFirst) {
    const ScoreDigits s = D(123456789);
    const int8_t expected[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(s.digit[i], expected[i]) << i;
    // Higher digits are dropped, not clamped: 4294967295 loses its leading 4, and 1000000000
    // becomes 0.
    EXPECT_EQ(V(D(4294967295u)), 294967295);
    EXPECT_EQ(V(D(1000000000u)), 0);
    EXPECT_EQ(V(D(0)), 0);
}

// Index 8 has weight 1 and index 7 weight 10, so the digits read as 10 - 3 = 7.
TEST(ScoreDigits, GetTakesDigitsAsSigned) {
    ScoreDigits s{};
    s.digit[8] = -3;
    s.digit[7] = 1;
    EXPECT_EQ(V(s), 7);
}

TEST(ScoreDigits, AddCarriesAndWrapsAtNineDigits) {
    const BinaryCase cases[] = {
        {0, 0, 0},
        {5, 7, 12},
        {999, 1, 1000},
        {99999999, 1, 100000000},
        {999999999, 1, 0},             // the carry out of the first digit is lost
        {999999999, 999999999, 999999998},
        {123456789, 876543211, 0},
        {500000000, 600000000, 100000000},
        {19, 81, 100},
        {989898989, 10101011, 0},
    };
    for (const BinaryCase& c : cases) {
        ScoreDigits a = D(c.a);
        AddScoreDigits(a, D(c.b));
        EXPECT_EQ(V(a), c.expected) << c.a << " + " << c.b;
        EXPECT_TRUE(AllDigitsInRange(a)) << c.a << " + " << c.b;
    }
}

// Both arguments are the same object, so the sum must not depend on the right operand keeping its
// digits while the left is written. 1111111110 loses its first digit.
TEST(ScoreDigits, AddToItselfDoubles) {
    ScoreDigits a = D(555555555);
    AddScoreDigits(a, a);
    EXPECT_EQ(V(a), 111111110);
}

// A borrow out of the first digit is lost, so results wrap modulo 10^9: 5 - 7 = -2 reads as
// 999999998.
TEST(ScoreDigits, SubtractBorrowsAndWraps) {
    const BinaryCase cases[] = {
        {7, 5, 2},
        {5, 7, 999999998},
        {1000, 1, 999},
        {100000000, 1, 99999999},
        {0, 1, 999999999},
        {0, 999999999, 1},
        {123456789, 123456789, 0},
    };
    for (const BinaryCase& c : cases) {
        ScoreDigits a = D(c.a);
        SubtractScoreDigits(a, D(c.b));
        EXPECT_EQ(V(a), c.expected) << c.a << " - " << c.b;
        EXPECT_TRUE(AllDigitsInRange(a)) << c.a << " - " << c.b;
    }
}

TEST(ScoreDigits, MultiplyKeepsLastNineDigits) {
    const BinaryCase cases[] = {
        {123, 1000, 123000},
        {50000, 30000, 500000000},
        {0, 999999999, 0},
        {999999999, 0, 0},
        {1, 987654321, 987654321},
        {987654321, 1, 987654321},
        {12345, 6789, 83810205},
        {999999999, 999999999, 1},        // (10^9 - 1)^2 = 1 modulo 10^9
        {123456789, 987654321, 112635269},  // the last nine digits of 121932631112635269
    };
    for (const BinaryCase& c : cases) {
        ScoreDigits a = D(c.a);
        MultiplyScoreDigits(a, D(c.b));
        EXPECT_EQ(V(a), c.expected) << c.a << " x " << c.b;
        EXPECT_TRUE(AllDigitsInRange(a)) << c.a << " x " << c.b;
    }
}

// 30000 squared still fits nine digits, so a wrong result here points to the shared operand, not
// to the wrap.
TEST(ScoreDigits, MultiplyBySelfSquares) {
    ScoreDigits a = D(30000);
    MultiplyScoreDigits(a, a);
    EXPECT_EQ(V(a), 900000000);
}

TEST(ScoreDigits, CompareWalksFromTheMostSignificantDigit) {
    EXPECT_EQ(CompareScoreDigits(D(0), D(0)), 0);
    EXPECT_EQ(CompareScoreDigits(D(123456789), D(123456789)), 0);
    // The first digit decides, 1 against 0, although the later digits of the right operand are all
    // larger.
    EXPECT_EQ(CompareScoreDigits(D(100000000), D(99999999)), 1);
    EXPECT_EQ(CompareScoreDigits(D(99999999), D(100000000)), -1);
    EXPECT_EQ(CompareScoreDigits(D(1), D(0)), 1);
    EXPECT_EQ(CompareScoreDigits(D(123456788), D(123456789)), -1);
}

}  // namespace
