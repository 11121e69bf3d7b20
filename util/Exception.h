// The exception family that both binaries throw by value.
//
// Every class is the same plain, copyable record (no virtual functions,
// nothing owned); the kind byte tells the classes apart, so a copy sliced to
// `Exception` still says what it was. The classes keep default visibility so
// that a throw inside the shared library is caught by type in the program.
#pragma once

#include <cstddef>
#include <cstdint>

#define ZARN_VISIBLE __attribute__((visibility("default")))

// Kind byte of each class. Kind 1 is not used.
enum ExceptionKind : uint8_t {
    kExceptionGeneral = 0,
    kExceptionParse = 2,
    kExceptionFileIO = 3,
    kExceptionOutOfMemory = 4,
    kExceptionInternal = 5,
    kExceptionLibraryLoad = 6,
};

constexpr size_t kExceptionMessageSize = 512;

// Copies up to the terminator or at most 511 characters, then terminates.
// A null source gives the empty message.
void CopyExceptionMessage(char* destination, const char* source);

class ZARN_VISIBLE Exception {
public:
    Exception();
    explicit Exception(const char* message);
    Exception(const char* message, uint32_t value1);
    Exception(const char* message, uint32_t value1, uint32_t value2, uint32_t value3);

    char message[kExceptionMessageSize];
    uint32_t value1;
    uint32_t value2;
    uint32_t value3;
    uint8_t kind;
    uint8_t hasValue1;
    uint8_t hasValue2;
    uint8_t hasValue3;

protected:
    Exception(const char* message, ExceptionKind kind);
};

class ZARN_VISIBLE ParseException : public Exception {
public:
    ParseException();
    explicit ParseException(const char* message);
};

class ZARN_VISIBLE FileIOException : public Exception {
public:
    explicit FileIOException(const char* message);
};

class ZARN_VISIBLE OutOfMemoryException : public Exception {
public:
    explicit OutOfMemoryException(const char* message);
};

class ZARN_VISIBLE InternalException : public Exception {
public:
    explicit InternalException(const char* message);
};

class ZARN_VISIBLE LibraryLoadException : public Exception {
public:
    explicit LibraryLoadException(const char* message);
};

// "Exception", "ParseException", ... for a kind byte; "Unknown" otherwise.
const char* ExceptionKindName(uint8_t kind);

// One line describing the record: class name, message and attached values.
// Always terminated; cut to `size`.
void FormatException(const Exception& e, char* out, size_t size);

// Terminate handler for the program: when the process ends because of an
// uncaught exception of this family, prints FormatException's line to
// stderr before aborting (other exceptions get their what() or a plain note).
[[noreturn]] void ExceptionTerminateHandler();

// Installs ExceptionTerminateHandler with std::set_terminate.
void InstallExceptionTerminateHandler();
