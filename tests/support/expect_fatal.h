// Expects `statement` to stop with fatal error `code` and sub-code `sub`
// (any sub-code when `sub` is -1). The test must have installed
// FatalThrowHandler, which turns the stop into a thrown FatalError.
#pragma once

#include <gtest/gtest.h>

#include "fatal.h"

// A statement that finishes normally leaves stopped_ false and fails the last check, which prints
// its text. Exceptions of other types are not caught and reach the test itself. The checks are
// EXPECTs, so the test goes on after a mismatch. The do/while (0) makes the macro a single
// statement that fits an if without braces. sub_ may be evaluated twice, so pass it without side
// effects. A statement with a comma outside parentheses would be split into several macro
// arguments.
#define EXPECT_FATAL(statement, code_, sub_)                                                                           \
    do {                                                                                                               \
        bool stopped_ = false;                                                                                         \
        try {                                                                                                          \
            statement;                                                                                                 \
        } catch (const FatalError& f_) {                                                                               \
            stopped_ = true;                                                                                           \
            EXPECT_EQ(f_.code, (code_)) << #statement;                                                                 \
            if ((sub_) != -1) {                                                                                        \
                EXPECT_EQ(f_.sub, (sub_)) << #statement;                                                               \
            }                                                                                                          \
        }                                                                                                              \
        EXPECT_TRUE(stopped_) << "no fatal error from " #statement;                                                    \
    } while (0)
