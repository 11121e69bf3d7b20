/*
 * Checks two small mappings: system error codes to the code and name kept in LastFileError, and
 * priority modes to a priority class and its nice value. The file error tests share LastFileError,
 * so each sets it before reading it. The priority tests call the pure mapping functions for valid
 * modes and the real setter only for modes that must have no effect.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/resource.h>

#include "FileError.h"
#include "ProcessPriority.h"

namespace {

// Code 2 gives the same result as the unlisted 9999, while the next test expects ENOENT, also 2 on
// Linux, to become DirectoryNotFound. The two entry points therefore need separate translations
// and cannot share one table of numbers.
TEST(FileError, SystemCodesMapToCodesAndNames) {
    const struct {
        uint32_t system;
        FileError code;
        const char* name;
    } cases[] = {
        {0, FileError::None, "None"},
        {2, FileError::Unknown, "Unknown"},
        {3, FileError::DirectoryNotFound, "Directory not found"},
        {267, FileError::DirectoryNameInvalid, "Directory name is invalid"},
        {148, FileError::DirectoryBusy, "Directory is busy"},
        {161, FileError::BadDirectoryName, "Bad directory name"},
        {5, FileError::AccessDenied, "Access denied"},
        {20, FileError::DeviceNotFound, "Device not found"},
        {21, FileError::DeviceNotReady, "Device not ready"},
        {9999, FileError::Unknown, "Unknown"},
    };
    for (const auto& c : cases) {
        SetFileError(c.system);
        EXPECT_EQ(LastFileError.code, c.code) << c.system;
        EXPECT_STREQ(LastFileError.name, c.name) << c.system;
    }
}

TEST(FileError, LastErrorOfThisThread) {
    const struct {
        int error;
        FileError code;
    } cases[] = {
        {0, FileError::None},
        {ENOENT, FileError::DirectoryNotFound},  // a missing file reads as a missing folder
        {ENOTDIR, FileError::DirectoryNameInvalid},
        {EBUSY, FileError::DirectoryBusy},
        {ENAMETOOLONG, FileError::BadDirectoryName},
        {EACCES, FileError::AccessDenied},
        {EPERM, FileError::AccessDenied},
        {ENODEV, FileError::DeviceNotFound},
        {ENOMEDIUM, FileError::DeviceNotReady},
        {ENOSPC, FileError::Unknown},
    };
    for (const auto& c : cases) {
        // Nothing may run between this assignment and the call, because a library call in between
        // could change errno.
        errno = c.error;
        SetFileErrorFromLastError();
        EXPECT_EQ(LastFileError.code, c.code) << std::strerror(c.error);
        EXPECT_STREQ(LastFileError.name, FileErrorName(c.code));
    }
}

TEST(FileError, LaterMappingReplacesTheEarlier) {
    SetFileError(5);
    SetFileError(0);
    EXPECT_EQ(LastFileError.code, FileError::None);
    EXPECT_STREQ(LastFileError.name, "None");
}

TEST(ProcessPriority, ModesMapToClasses) {
    // The variable starts as High, so the Normal expected for mode 0 can only come from a write by
    // the function.
    PriorityClass c = PriorityClass::High;
    ASSERT_TRUE(PriorityClassForMode(0, c));
    EXPECT_EQ(c, PriorityClass::Normal);
    ASSERT_TRUE(PriorityClassForMode(1, c));
    EXPECT_EQ(c, PriorityClass::Normal);
    ASSERT_TRUE(PriorityClassForMode(2, c));
    EXPECT_EQ(c, PriorityClass::High);
    ASSERT_TRUE(PriorityClassForMode(3, c));
    EXPECT_EQ(c, PriorityClass::High);
    // Mode 3 left High behind; starting again from Normal lets a stray write of High by a rejected
    // mode show up.
    c = PriorityClass::Normal;
    EXPECT_FALSE(PriorityClassForMode(4, c));
    EXPECT_FALSE(PriorityClassForMode(0xFFFFFFFFu, c));
    EXPECT_EQ(c, PriorityClass::Normal);  // untouched
    // A lower nice value means a higher priority, hence the less-than.
    EXPECT_LT(NiceValueFor(PriorityClass::High), NiceValueFor(PriorityClass::Normal));
    EXPECT_EQ(NiceValueFor(PriorityClass::Normal), 0);
}

// Only modes 0 to 3 exist; any other mode leaves the priority alone. (The
// valid modes are not run here: they would renice the test runner.)
TEST(ProcessPriority, UnknownModesChangeNothing) {
    // getpriority may return -1 as a real nice value, so only errno, cleared beforehand, tells a
    // failure from a result.
    errno = 0;
    const int before = getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    SetProcessPriority(4);
    SetProcessPriority(0xFFFFFFFFu);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);
}

}  // namespace
