/*
 * Checks the text block built for a fatal stop, and that a throwing handler turns the stop into a
 * FatalError carrying both codes while the text still reaches standard output. Handler swaps are
 * undone, since the installed handler is shared state.
 */
#include "fatal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ThrowingFatal {
    FatalHandler previous;
    ThrowingFatal() : previous(SetFatalHandler(FatalThrowHandler)) {}
    ~ThrowingFatal() { SetFatalHandler(previous); }
};

TEST(Fatal, BlockShowsCodeAndSubCodeInDecimalAndHex)
{
    char block[160];
    FormatFatalBlock(block, sizeof block, 29, -1);
    EXPECT_EQ(std::string(block),
              "\nFatal Error\n-----------\nCode    : 29 ($0000001D)\nSub Code: -1 ($FFFFFFFF)\n");
}

TEST(Fatal, TestHandlerTurnsTheStopIntoAnException)
{
    // Restores the old handler even if an assertion leaves the test early.
    ThrowingFatal guard;
    testing::internal::CaptureStdout();
    try {
        Fatal(21, 7);
        FAIL() << "Fatal returned";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.code, 21);
        EXPECT_EQ(e.sub, 7);
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Code    : 21 ($00000015)"), std::string::npos);
}

TEST(Fatal, SetHandlerReturnsThePreviousOne)
{
    FatalHandler first = SetFatalHandler(FatalThrowHandler);
    // This swap checks the first one and undoes it.
    EXPECT_EQ(SetFatalHandler(first), FatalThrowHandler);
}

} // namespace
