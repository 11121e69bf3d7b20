/*
 * Checks the exception record: how its constructors fill it, how long messages are cut, how the
 * kind survives a catch by base class, and how a record becomes text. The record is plain data
 * that carries a kind number instead of virtual functions, and the compile-time checks at the top
 * hold it to that. The last test needs a child process, because the terminate handler it exercises
 * ends the process it runs in.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "Exception.h"

namespace {

static_assert(std::is_trivially_copyable_v<Exception>);
static_assert(!std::is_polymorphic_v<Exception>);
// A subclass with a field of its own would lose it when caught by value as Exception, so the sizes
// must stay equal.
static_assert(sizeof(ParseException) == sizeof(Exception));

TEST(Exception, ConstructorsSetKindValuesAndFlags) {
    const Exception plain;
    const Exception text("window");
    const Exception one("size", 7);
    const Exception three("codes", 1, 2, 3);
    // Rows refer to the objects above, which must outlive the table. The given flags are separate
    // from the values, so a value of 0 that was passed can be told from one that was left out.
    struct Row {
        const Exception& e;
        const char* message;
        uint8_t given1, given2, given3;
        uint32_t v1, v2, v3;
    } rows[] = {
        {plain, "", 0, 0, 0, 0, 0, 0},
        {text, "window", 0, 0, 0, 0, 0, 0},
        {one, "size", 1, 0, 0, 7, 0, 0},
        {three, "codes", 1, 1, 1, 1, 2, 3},
    };
    for (const Row& r : rows) {
        EXPECT_STREQ(r.e.message, r.message);
        EXPECT_EQ(r.e.kind, kExceptionGeneral);
        EXPECT_EQ(r.e.hasValue1, r.given1) << r.message;
        EXPECT_EQ(r.e.hasValue2, r.given2) << r.message;
        EXPECT_EQ(r.e.hasValue3, r.given3) << r.message;
        EXPECT_EQ(r.e.value1, r.v1);
        EXPECT_EQ(r.e.value2, r.v2);
        EXPECT_EQ(r.e.value3, r.v3);
    }
}

// The kinds are written as plain numbers on purpose of comparison: renumbering the constants fails
// here, even where code using the names would still agree.
TEST(Exception, EachClassCarriesItsKind) {
    EXPECT_EQ(ParseException("p").kind, 2);
    EXPECT_EQ(ParseException().kind, 2);
    EXPECT_EQ(FileIOException("f").kind, 3);
    EXPECT_EQ(OutOfMemoryException("o").kind, 4);
    EXPECT_EQ(InternalException("i").kind, 5);
    EXPECT_EQ(LibraryLoadException("l").kind, 6);
    EXPECT_EQ(InternalException("i").hasValue1, 0);
    EXPECT_STREQ(ParseException().message, "");
}

TEST(Exception, LongMessageIsCutTo511CharactersAndLeavesTheRestAlone) {
    const std::string text(600, 'm');
    const Exception e(text.c_str(), 1, 2, 3);
    // Of the 600 characters 511 are kept, and the terminator at index 511 brings the field to 512
    // bytes.
    EXPECT_EQ(std::strlen(e.message), 511u);
    EXPECT_EQ(std::string(e.message), text.substr(0, 511));
    EXPECT_EQ(e.value1, 1u);
    EXPECT_EQ(e.value2, 2u);
    EXPECT_EQ(e.value3, 3u);
    EXPECT_EQ(e.hasValue1 + e.hasValue2 + e.hasValue3, 3);

    char buffer[kExceptionMessageSize + 8];
    std::memset(buffer, 'x', sizeof buffer);
    CopyExceptionMessage(buffer, text.c_str());
    EXPECT_EQ(buffer[511], '\0');
    EXPECT_EQ(buffer[512], 'x');  // nothing written past the record's field
    CopyExceptionMessage(buffer, nullptr);
    EXPECT_STREQ(buffer, "");
}

TEST(Exception, CaughtAsBaseStillReportsItsKind) {
    try {
        throw ParseException("ReadNumberToken(): Failed");
    } catch (const Exception& e) {
        EXPECT_EQ(e.kind, kExceptionParse);
        EXPECT_STREQ(e.message, "ReadNumberToken(): Failed");
    }
    try {
        throw FileIOException("short");
    } catch (Exception e) {  // by value: sliced, the kind survives
        EXPECT_EQ(e.kind, kExceptionFileIO);
    }
    bool caughtAsParse = false;
    try {
        throw ParseException("x");
    } catch (const FileIOException&) {
    } catch (const ParseException&) {
        caughtAsParse = true;
    }
    EXPECT_TRUE(caughtAsParse);
}

TEST(Exception, FormatNamesClassMessageAndGivenValues) {
    char line[256];
    FormatException(Exception("QVD: Create font", 5), line, sizeof line);
    EXPECT_STREQ(line, "Exception: \"QVD: Create font\" value1=5 (0x5)");
    FormatException(ParseException("bad"), line, sizeof line);
    EXPECT_STREQ(line, "ParseException: \"bad\"");
    // The size counts the terminator, so 12 bytes hold 11 characters of the longer line.
    FormatException(Exception("m", 1, 2, 3), line, 12);
    EXPECT_EQ(std::strlen(line), 11u);
    EXPECT_STREQ(ExceptionKindName(1), "Unknown");
    EXPECT_STREQ(ExceptionKindName(6), "LibraryLoadException");
}

[[noreturn]] void ThrowUncaught() { throw Exception("Uncaught failure", 42); }

// Nothing catches the exception: a noexcept frame ends the process through
// the terminate handler.
void EndThroughTerminate() noexcept {
    // The handler has to be in place before the throw, since the exception reaches the noexcept
    // boundary straight away.
    InstallExceptionTerminateHandler();
    ThrowUncaught();
}

TEST(ExceptionDeathTest, TerminateHandlerPrintsTheUncaughtRecord) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is searched for within the child's error output, so text may follow value1=42.
    EXPECT_DEATH(EndThroughTerminate(), "Uncaught Exception: \"Uncaught failure\" value1=42");
}

}  // namespace
