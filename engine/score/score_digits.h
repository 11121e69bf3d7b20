// Scores as nine decimal digits, one per byte, most significant first.
//
// The value is the sum of digit[i] x 10^(8 - i), 0..999,999,999. Every
// operation works modulo 10^9: a carry out of the first digit is dropped, a
// borrow below zero wraps.
#pragma once

#include <cstdint>

constexpr int kScoreDigitCount = 9;

struct ScoreDigits {
    int8_t digit[kScoreDigitCount];
};

// a += b (modulo 10^9). b may be the same object as a.
void AddScoreDigits(ScoreDigits& a, const ScoreDigits& b);

// a -= b (a result below 0 wraps modulo 10^9). b may be a.
void SubtractScoreDigits(ScoreDigits& a, const ScoreDigits& b);

// a = a x b, keeping the last nine digits. b may be the same object as a.
void MultiplyScoreDigits(ScoreDigits& a, const ScoreDigits& b);

// The value in 64 bits, digits taken as signed.
int64_t GetScoreDigitsValue(const ScoreDigits& a);

// a = the last nine decimal digits of value.
void SetScoreDigitsValue(ScoreDigits& a, uint32_t value);

// Compares digit by digit from the most significant: -1 when a < b, 0 when
// all nine are equal, 1 when a > b.
int CompareScoreDigits(const ScoreDigits& a, const ScoreDigits& b);

// A value as a ScoreDigits (the last nine digits).
ScoreDigits MakeScoreDigits(uint32_t value);
