/*
 * Implements exceptions that carry a fixed-size message, a kind and up to three numbers, and
 * reports those nobody catches. The constructors all end in the one taking a kind, which copies
 * the text. FormatException turns the stored fields into a line of text, which the terminate
 * handler prints before aborting. That handler takes effect only after
 * InstallExceptionTerminateHandler has run.
 */
#include "Exception.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

// The destination must hold kExceptionMessageSize bytes. Longer text is cut, null becomes an empty
// string, and the result is always terminated.
void CopyExceptionMessage(char* destination, const char* source) {
    size_t n = 0;
    if (source != nullptr) {
        while (n < kExceptionMessageSize - 1 && source[n] != '\0') {
            destination[n] = source[n];
            ++n;
        }
    }
    destination[n] = '\0';
}

Exception::Exception() : Exception(nullptr, kExceptionGeneral) {}

Exception::Exception(const char* text) : Exception(text, kExceptionGeneral) {}

Exception::Exception(const char* text, uint32_t v1) : Exception(text, kExceptionGeneral) {
    value1 = v1;
    // The flag tells a given 0 from no value at all. It is set after delegation, since the target
    // constructor clears it.
    hasValue1 = 1;
}

Exception::Exception(const char* text, uint32_t v1, uint32_t v2, uint32_t v3) : Exception(text, kExceptionGeneral) {
    value1 = v1;
    value2 = v2;
    value3 = v3;
    hasValue1 = hasValue2 = hasValue3 = 1;
}

Exception::Exception(const char* text, ExceptionKind k)
    : value1(0), value2(0), value3(0), kind(k), hasValue1(0), hasValue2(0), hasValue3(0) {
    CopyExceptionMessage(message, text);
}

// The derived types differ here only in the stored kind, so a handler that catches the base can
// still print the right name.
ParseException::ParseException() : Exception(nullptr, kExceptionParse) {}
ParseException::ParseException(const char* text) : Exception(text, kExceptionParse) {}
FileIOException::FileIOException(const char* text) : Exception(text, kExceptionFileIO) {}
OutOfMemoryException::OutOfMemoryException(const char* text) : Exception(text, kExceptionOutOfMemory) {}
InternalException::InternalException(const char* text) : Exception(text, kExceptionInternal) {}
LibraryLoadException::LibraryLoadException(const char* text) : Exception(text, kExceptionLibraryLoad) {}

const char* ExceptionKindName(uint8_t kind) {
    switch (kind) {
    case kExceptionGeneral: return "Exception";
    case kExceptionParse: return "ParseException";
    case kExceptionFileIO: return "FileIOException";
    case kExceptionOutOfMemory: return "OutOfMemoryException";
    case kExceptionInternal: return "InternalException";
    case kExceptionLibraryLoad: return "LibraryLoadException";
    default: return "Unknown";
    }
}

void FormatException(const Exception& e, char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    int n = std::snprintf(out, size, "%s: \"%s\"", ExceptionKindName(e.kind), e.message);
    const uint32_t values[3] = {e.value1, e.value2, e.value3};
    const uint8_t given[3] = {e.hasValue1, e.hasValue2, e.hasValue3};
    for (int i = 0; i < 3; ++i) {
        // snprintf returns the length it wanted, not what fitted. Once n reaches size, out + n
        // would lie outside the buffer and size - n would wrap, so the remaining values are
        // skipped.
        if (!given[i] || n < 0 || static_cast<size_t>(n) >= size) continue;
        n += std::snprintf(out + n, size - n, " value%d=%u (0x%X)", i + 1, values[i], values[i]);
    }
}

void ExceptionTerminateHandler() {
    static bool entered = false;  // a throw inside the handler must not loop
    if (!entered) {
        entered = true;
        if (std::exception_ptr current = std::current_exception()) {
            try {
                // Rethrowing is how the handler learns the type of the exception in flight.
                std::rethrow_exception(current);
            } catch (const Exception& e) {
                // The extra 128 bytes cover the longest case: a 20-character kind name, 4
                // characters of punctuation and three values of up to 31 characters, 117 in all.
                char line[kExceptionMessageSize + 128];
                FormatException(e, line, sizeof line);
                std::fprintf(stderr, "Uncaught %s\n", line);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "Uncaught exception: %s\n", e.what());
            } catch (...) {
                std::fprintf(stderr, "Uncaught exception of unknown type\n");
            }
        } else {
            std::fprintf(stderr, "Terminated without an active exception\n");
        }
        std::fflush(stderr);
    }
    // A terminate handler must not return, so this also ends a nested entry that skipped the
    // report.
    std::abort();
}

void InstallExceptionTerminateHandler() { std::set_terminate(ExceptionTerminateHandler); }
