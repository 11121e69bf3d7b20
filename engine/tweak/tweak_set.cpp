/*
 * Loads tweak files into the variables that the registry's root lists describe, and writes those
 * variables back as text and as raw dumps. The variables are the shared state: each file load
 * first resets its own to their defaults, and a save formats whatever they hold at that moment.
 * Loading a set records per file whether reading broke off, and the exit save consults that record
 * before it replaces any text. One hook runs after a set is loaded, the other before SaveTweakSets
 * writes.
 */
#include "tweak/tweak_set.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Exception.h"
#include "Parser.h"
#include "objects/object_types.h"
#include "tweak/tweak_format.h"

namespace {

std::filesystem::path gWorkFolder;
TweakHook gPrepareObjectTypes = PrepareObjectTypes;
TweakHook gFileUnits = nullptr;
// Per file of the set: whether its last load ended on a structural fault.
bool gLastLoadFailed[TweakFileCount] = {};

// Indexed by TweakFileId. The shared pattern has no %d, so the loop number passed for it is simply
// ignored.
constexpr const char* kPatterns[TweakFileCount] = {
    "../tweak/tweak.txt",
    "../tweak/%d/tweak_level1.txt",
    "../tweak/%d/tweak_level2.txt",
    "../tweak/%d/tweak_level3.txt",
    "../tweak/%d/tweak_level4.txt",
    "../tweak/%d/tweak_level5.txt",
    "../tweak/%d/tweak_level6.txt",
};

std::filesystem::path Resolve(const char* fileName) {
    return gWorkFolder.empty() ? std::filesystem::path(fileName) : gWorkFolder / fileName;
}

// Writes bytes to a temporary file beside the target and renames it over the
// target; creates the folder when it is missing. Plain system calls: one
// open, one write (for a regular file), one close and one rename per file.
bool WriteFileReplacing(const char* fileName, const void* data, size_t size, const char* what) {
    std::filesystem::path target = Resolve(fileName);
    std::filesystem::path temp = target;
    // Appends to the name itself, "tweak1" becoming "tweak1.tmp", so both files lie in the same
    // folder and the rename need not cross file systems.
    temp += ".tmp";
    constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    int fd = ::open(temp.c_str(), kFlags, 0666);
    if (fd < 0 && target.has_parent_path()) {
        // The folder may be missing: create it, then try once more.
        const int openErrno = errno;
        std::error_code ec;
        const bool created = std::filesystem::create_directories(target.parent_path(), ec);
        if (ec) {
            std::printf("Cannot create the folder of %s %s: %s\n", what, fileName, ec.message().c_str());
            return false;
        }
        // No error and nothing created means the folder was already there, so the open failed for
        // another reason; its errno is put back for the message below.
        if (created) {
            fd = ::open(temp.c_str(), kFlags, 0666);
        } else {
            errno = openErrno;
        }
    }
    if (fd < 0) {
        std::printf("Cannot write %s %s: %s\n", what, fileName, std::strerror(errno));
        return false;
    }
    bool ok = true;
    int writeErrno = 0;
    const char* bytes = static_cast<const char*>(data);
    size_t left = size;
    // A write may take fewer bytes than asked, so the rest is offered again. With size 0 the loop
    // is skipped and the result is an empty file.
    while (left > 0) {
        const ssize_t n = ::write(fd, bytes, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = false;
            // A return of 0 with bytes left sets no errno, so EIO stands in for it; retrying could
            // loop forever.
            writeErrno = n < 0 ? errno : EIO;
            break;
        }
        bytes += n;
        left -= static_cast<size_t>(n);
    }
    // Some write errors surface only at close, so a failed close also keeps the old target. An
    // earlier write error takes precedence in the message.
    if (::close(fd) != 0 && ok) {
        ok = false;
        writeErrno = errno;
    }
    if (ok) {
        if (::rename(temp.c_str(), target.c_str()) != 0) {
            const int renameErrno = errno;
            std::printf("Cannot write %s %s: %s\n", what, fileName, std::strerror(renameErrno));
            ::unlink(temp.c_str());
            return false;
        }
        return true;
    }
    std::printf("Cannot write %s %s: %s\n", what, fileName, std::strerror(writeErrno));
    ::unlink(temp.c_str());
    return false;
}

// A value that the conversion turns into 0 is reported and dumped as 0; the
// dumps are informational, so this does not fail the exit.
void ReportRateFailures(const std::vector<TweakRateFailure>& failures) {
    for (const TweakRateFailure& f : failures) {
        std::printf("Tweak value %s = %d becomes 0 at 50 frames per second; dumped as 0.\n", f.key.c_str(),
                    f.value);
    }
}

void RunHook(TweakHook hook) {
    if (hook != nullptr) {
        hook();
    }
}

} // namespace

void SetTweakWorkFolder(const std::filesystem::path& folder) { gWorkFolder = folder; }
const std::filesystem::path& TweakWorkFolder() { return gWorkFolder; }
void SetTweakPrepareHook(TweakHook hook) { gPrepareObjectTypes = hook; }
void SetTweakFileUnitsHook(TweakHook hook) { gFileUnits = hook; }

const char* TweakFilePattern(int file) {
    return file >= 0 && file < TweakFileCount ? kPatterns[file] : "";
}

// File 1 of loop 0 gives "../tweak/1/tweak_level1.txt". An index out of range gives an empty name.
std::string TweakFileName(int file, int loop) {
    char name[64];
    std::snprintf(name, sizeof name, TweakFilePattern(file), loop + 1);
    return name;
}

namespace {

// Reads a whole file into `bytes`; false with errno set when a read fails.
bool ReadWholeFile(int fd, std::vector<char>& bytes) {
    struct stat st;
    // The extra byte lets a file of the reported size fit without filling the buffer: 1000 bytes
    // go into 1001, and the next read returns 0 with no regrowth. A size of 0 or a failed fstat
    // starts with 16384.
    size_t capacity = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 16384;
    bytes.resize(capacity);
    size_t got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<size_t>(n);
        // The buffer must not be full at the next read: a request for 0 bytes returns 0, which
        // would pass for the end of the file.
        if (got == bytes.size()) {
            bytes.resize(bytes.size() * 2);
        }
    }
    bytes.resize(got);
    return true;
}

} // namespace

TweakLoadResult LoadTweakFile(const char* fileName, TweakList root) {
    std::printf("Loading %s...\n", fileName);
    // Comes before the open, so a missing file, or one that breaks off, leaves defaults in the
    // variables it did not reach.
    SetTweakDefaults(root);
    const int fd = ::open(Resolve(fileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return TweakLoadResult::Missing;
    }
    std::vector<char> bytes;
    const bool read = ReadWholeFile(fd, bytes);
    // Saved at once, because close may change errno before the message is printed.
    const int readErrno = errno;
    ::close(fd);
    if (!read) {
        std::printf("Tweak file %s could not be read: %s\n", fileName, std::strerror(readErrno));
        return TweakLoadResult::Failed;
    }
    if (bytes.empty()) {
        return TweakLoadResult::Loaded;
    }
    // The tokenizer's sizes are 32 bits; it reads no further than that.
    const uint32_t length = bytes.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes.size());
    TweakLoadResult result = TweakLoadResult::Loaded;
    Parser parser;
    try {
        parser.OpenMemory(bytes.data(), length, fileName);
        SetupTweakTokenizer(parser);
        ReadTweakBlock(parser, true, root);
    } catch (const Exception& e) {
        char message[kExceptionMessageSize + 64];
        FormatException(e, message, sizeof message);
        std::printf("Tweak file not read to the end: %s\n", message);
        result = TweakLoadResult::Failed;
    }
    parser.Close();
    return result;
}

bool LoadTweakSet(int loop) {
    bool ok = true;
    for (int file = 0; file < TweakFileCount; ++file) {
        std::string name = TweakFileName(file, loop);
        TweakLoadResult r = LoadTweakFile(name.c_str(), TweakFileRoot(file));
        // Kept for SaveTweakSets. For a level file it describes only the loop loaded last.
        gLastLoadFailed[file] = r == TweakLoadResult::Failed;
        ok = ok && r != TweakLoadResult::Failed;
    }
    RunHook(gPrepareObjectTypes);
    return ok;
}

bool SaveTweakFile(const char* fileName, TweakList root) {
    std::string text = FormatTweakFile(root);
    return WriteFileReplacing(fileName, text.data(), text.size(), "tweak file");
}

bool DumpTweakVariables(const char* fileName) {
    std::vector<uint8_t> bytes;
    for (int file = 0; file < TweakFileCount; ++file) {
        AppendTweakVariableBytes(TweakFileRoot(file), bytes);
    }
    return WriteFileReplacing(fileName, bytes.data(), bytes.size(), "tweak dump");
}

bool SaveTweakSets() {
    bool ok = true;
    // Must precede the first save, as the prepare step may have left variables in other units.
    RunHook(gFileUnits);
    // The shared file is written before the loop below, because each LoadTweakSet resets its
    // variables and reads them again from disk.
    const std::string shared = TweakFileName(TweakFileShared, 0);
    if (gLastLoadFailed[TweakFileShared]) {
        std::printf("%s is not rewritten: it could not be read to the end.\n", shared.c_str());
        ok = false;
    } else {
        ok = SaveTweakFile(shared.c_str(), TweakFileRoot(TweakFileShared)) && ok;
    }
    for (int n = 1; n <= 3; ++n) {
        // The call stands left of && so that it runs even after an earlier failure. Reloading also
        // undoes the in-place rate conversion of the previous round.
        ok = LoadTweakSet(n - 1) && ok;
        // Needed again in each round, since the load has just run the prepare step.
        RunHook(gFileUnits);
        for (int file = TweakFileLevel1; file < TweakFileCount; ++file) {
            std::string name = TweakFileName(file, n - 1);
            // No need to clear ok here: LoadTweakSet has already returned false for this fault.
            if (gLastLoadFailed[file]) {
                std::printf("%s is not rewritten: it could not be read to the end.\n", name.c_str());
                continue;
            }
            if (TweakFileRoot(file).empty()) {
                continue; // no group of this file is registered: leave the file as it is
            }
            ok = SaveTweakFile(name.c_str(), TweakFileRoot(file)) && ok;
        }
        char dump[16];
        std::snprintf(dump, sizeof dump, "tweak%d", n);
        ok = DumpTweakVariables(dump) && ok;
        // The conversion changes the variables themselves, so it has to follow the text files and
        // the plain dump. After the last round memory holds the converted values of loop 3.
        std::vector<TweakRateFailure> failures;
        for (int file = 0; file < TweakFileCount; ++file) {
            ConvertTweakRates(TweakFileRoot(file), "", failures);
        }
        ReportRateFailures(failures);
        std::snprintf(dump, sizeof dump, "tweak%dp", n);
        ok = DumpTweakVariables(dump) && ok;
    }
    return ok;
}
