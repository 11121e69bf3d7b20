#include "score/score_digits.h"

void AddScoreDigits(ScoreDigits& a, const ScoreDigits& b) {
    // Ripple carry from the least significant digit. b is copied first so
    // that a carry into a never changes the digits still to be added.
    const ScoreDigits add = b;
    for (int i = kScoreDigitCount - 1; i >= 0; --i) {
        a.digit[i] = static_cast<int8_t>(a.digit[i] + add.digit[i]);
        int j = i;
        while (a.digit[j] > 9) {
            a.digit[j] = static_cast<int8_t>(a.digit[j] - 10);
            --j;
            if (j < 0) break;  // carry out of the first digit is lost
            a.digit[j] = static_cast<int8_t>(a.digit[j] + 1);
        }
    }
}

void SubtractScoreDigits(ScoreDigits& a, const ScoreDigits& b) {
    const ScoreDigits sub = b;
    for (int i = kScoreDigitCount - 1; i >= 0; --i) {
        a.digit[i] = static_cast<int8_t>(a.digit[i] - sub.digit[i]);
        int j = i;
        while (a.digit[j] < 0) {
            a.digit[j] = static_cast<int8_t>(a.digit[j] + 10);
            --j;
            if (j < 0) break;  // borrow below zero is lost: the value wraps
            a.digit[j] = static_cast<int8_t>(a.digit[j] - 1);
        }
    }
}

void MultiplyScoreDigits(ScoreDigits& a, const ScoreDigits& b) {
    const ScoreDigits t = a;
    const ScoreDigits factor = b;  // b may be a itself
    a = ScoreDigits{};
    for (int p = kScoreDigitCount - 1; p >= 0; --p) {
        ScoreDigits partial{};
        for (int n = 0; n < factor.digit[p]; ++n) AddScoreDigits(partial, t);
        // Shift toward index 0 by 8 - p places; digits leaving index 0 are lost.
        const int shift = kScoreDigitCount - 1 - p;
        ScoreDigits shifted{};
        for (int i = 0; i + shift < kScoreDigitCount; ++i) shifted.digit[i] = partial.digit[i + shift];
        AddScoreDigits(a, shifted);
    }
}

int64_t GetScoreDigitsValue(const ScoreDigits& a) {
    int64_t value = 0;
    for (int i = 0; i < kScoreDigitCount; ++i) value = value * 10 + a.digit[i];
    return value;
}

void SetScoreDigitsValue(ScoreDigits& a, uint32_t value) {
    for (int i = kScoreDigitCount - 1; i >= 0; --i) {
        a.digit[i] = static_cast<int8_t>(value % 10u);
        value /= 10u;
    }
}

int CompareScoreDigits(const ScoreDigits& a, const ScoreDigits& b) {
    for (int i = 0; i < kScoreDigitCount; ++i) {
        if (a.digit[i] != b.digit[i]) return a.digit[i] < b.digit[i] ? -1 : 1;
    }
    return 0;
}

ScoreDigits MakeScoreDigits(uint32_t value) {
    ScoreDigits s;
    SetScoreDigitsValue(s, value);
    return s;
}
