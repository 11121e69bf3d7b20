/*
 * Reduces system error codes to a small enum and its English name, and stores both in one shared
 * record. Errno values take two steps: first into the system numbering, then through the same
 * switch that direct callers of SetFileError use.
 */
#include "FileError.h"

#include <cerrno>

namespace {

// Indexed by the numeric value of FileError, so the order must follow the enum.
const char* const kNames[] = {
    "None",
    "Unknown",
    "Directory not found",
    "Directory name is invalid",
    "Directory is busy",
    "Bad directory name",
    "Access denied",
    "Device not found",
    "Device not ready",
};

FileError CodeFor(uint32_t systemCode) {
    switch (systemCode) {
    case 0: return FileError::None;
    case 3: return FileError::DirectoryNotFound;
    case 267: return FileError::DirectoryNameInvalid;
    case 148: return FileError::DirectoryBusy;
    case 161: return FileError::BadDirectoryName;
    case 5: return FileError::AccessDenied;
    case 20: return FileError::DeviceNotFound;
    case 21: return FileError::DeviceNotReady;
    default: return FileError::Unknown;
    }
}

}  // namespace

FileErrorRecord LastFileError = {FileError::None, "None"};

const char* FileErrorName(FileError code) {
    const uint32_t i = static_cast<uint32_t>(code);
    // A value beyond the table, such as 9, yields "Unknown" instead of reading past the array.
    return i < sizeof kNames / sizeof kNames[0] ? kNames[i] : kNames[1];
}

void SetFileError(uint32_t systemCode) {
    const FileError code = CodeFor(systemCode);
    LastFileError.code = code;
    LastFileError.name = FileErrorName(code);
}

uint32_t SystemCodeFromErrno(int error) {
    switch (error) {
    case 0: return 0;
    case ENOENT: return 3;  // a missing file reads as a missing folder
    case ENOTDIR: return 267;
    case EBUSY: return 148;
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP: return 161;
    case EACCES:
    case EPERM:
    case EROFS: return 5;
    case ENODEV:
    case ENXIO: return 20;
#ifdef ENOMEDIUM
    case ENOMEDIUM: return 21;
#endif
    // CodeFor has no case for this value, so it falls to its default.
    default: return 0xFFFFFFFFu;  // "Unknown"
    }
}

// Call this straight after the failing operation, since later library calls may overwrite errno.
void SetFileErrorFromLastError() { SetFileError(SystemCodeFromErrno(errno)); }
