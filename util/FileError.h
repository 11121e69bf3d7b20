// Short codes and English names for the outcome of directory and file
// operations, kept in one process-wide record that every mapping overwrites.
#pragma once

#include <cstdint>

enum class FileError : uint32_t {
    None = 0,
    Unknown = 1,
    DirectoryNotFound = 2,
    DirectoryNameInvalid = 3,
    DirectoryBusy = 4,
    BadDirectoryName = 5,
    AccessDenied = 6,
    DeviceNotFound = 7,
    DeviceNotReady = 8,
};

struct FileErrorRecord {
    FileError code;
    const char* name;
};

// The last mapping's code and name ("None" before any).
extern FileErrorRecord LastFileError;

// Maps a numeric system error code in the table's numbering
// (0 success, 3 path not found, 267 directory name invalid, 148 path busy,
// 161 bad path name, 5 access denied, 20 bad unit, 21 not ready; anything
// else "Unknown") into LastFileError.
void SetFileError(uint32_t systemCode);

// Maps this thread's last error (errno) the same way; a missing file or
// folder reads "Directory not found".
void SetFileErrorFromLastError();

// The errno translation behind SetFileErrorFromLastError: the system code of
// the table above that an errno value stands for (0 for 0).
uint32_t SystemCodeFromErrno(int error);

// The name stored for a code.
const char* FileErrorName(FileError code);
