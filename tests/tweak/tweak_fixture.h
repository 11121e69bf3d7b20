// A tweak group with one entry of every type, for the format tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "String.h"
#include "tweak/tweak_entry.h"

struct FixtureVars {
    uint8_t b;
    int32_t i;
    int32_t t;
    int32_t s;
    int32_t a;
    int32_t si;
    std::array<int32_t, 3> il;
    std::array<int32_t, 3> tl;
    std::array<int32_t, 3> sl;
    std::array<int32_t, 3> al;
    uint8_t by;
    std::array<uint8_t, 3> bl;
    uint8_t rb;
    uint8_t mb;
    uint32_t col;
    uint32_t hex;
    TweakSize size;
    String str;
    uint8_t ch;
    uint8_t mode;
    int32_t tupInt;
    uint8_t tupBool;
    int32_t inner;
    int32_t sentinel;
};

extern FixtureVars Fix;

// The root list of a file that holds the group "fix" (with its nested group
// "inner").
TweakList FixtureRoot();
// The group's own list.
TweakList FixtureGroup();

// Sets every fixture variable to a value that no default and no test line
// produces, so that a test sees which variables a read has touched.
void ScrambleFixture();

// Writes one entry's value as the writer does (the observation of the tests).
std::string FixtureValueText(const char* key);
