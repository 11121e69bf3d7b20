#include "tweak/tweak_set.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdio_ext.h>
#include <system_error>
#include <vector>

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
// target; creates the folder when it is missing.
bool WriteFileReplacing(const char* fileName, const void* data, size_t size, const char* what) {
    std::filesystem::path target = Resolve(fileName);
    std::error_code ec;
    if (target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path(), ec);
        if (ec) {
            std::printf("Cannot create the folder of %s %s: %s\n", what, fileName, ec.message().c_str());
            return false;
        }
    }
    std::filesystem::path temp = target;
    temp += ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) {
        std::printf("Cannot write %s %s: %s\n", what, fileName, std::strerror(errno));
        return false;
    }
    std::setvbuf(f, nullptr, _IONBF, 0); // one write of the whole text
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    int writeErrno = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        writeErrno = errno;
    }
    if (ok) {
        std::filesystem::rename(temp, target, ec);
        if (ec) {
            std::printf("Cannot write %s %s: %s\n", what, fileName, ec.message().c_str());
            std::filesystem::remove(temp, ec);
            return false;
        }
        return true;
    }
    std::printf("Cannot write %s %s: %s\n", what, fileName, std::strerror(writeErrno));
    std::filesystem::remove(temp, ec);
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

std::string TweakFileName(int file, int loop) {
    char name[64];
    std::snprintf(name, sizeof name, TweakFilePattern(file), loop + 1);
    return name;
}

TweakLoadResult LoadTweakFile(const char* fileName, TweakList root) {
    std::printf("Loading %s...\n", fileName);
    SetTweakDefaults(root);
    FILE* f = std::fopen(Resolve(fileName).c_str(), "rb");
    if (f == nullptr) {
        return TweakLoadResult::Missing;
    }
    // The tokenizer reads byte by byte and seeks back after every token; it
    // runs over a copy of the file in memory so that this costs no system
    // calls.
    std::vector<char> bytes;
    char chunk[16384];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    const bool readFailed = std::ferror(f) != 0;
    std::fclose(f);
    if (readFailed) {
        std::printf("Tweak file %s could not be read: %s\n", fileName, std::strerror(errno));
        return TweakLoadResult::Failed;
    }
    if (bytes.empty()) {
        return TweakLoadResult::Loaded;
    }
    FILE* text = fmemopen(bytes.data(), bytes.size(), "rb");
    if (text == nullptr) {
        std::printf("Tweak file %s could not be read: %s\n", fileName, std::strerror(errno));
        return TweakLoadResult::Failed;
    }
    // A small buffer (every seek refills it), and no locking: the stream is
    // this function's own.
    char streamBuffer[16];
    std::setvbuf(text, streamBuffer, _IOFBF, sizeof streamBuffer);
    __fsetlocking(text, FSETLOCKING_BYCALLER);
    TweakLoadResult result = TweakLoadResult::Loaded;
    Parser parser;
    try {
        parser.Open(text, fileName);
        SetupTweakTokenizer(parser);
        ReadTweakBlock(parser, true, root);
    } catch (const Exception& e) {
        char message[kExceptionMessageSize + 64];
        FormatException(e, message, sizeof message);
        std::printf("Tweak file not read to the end: %s\n", message);
        result = TweakLoadResult::Failed;
    }
    parser.Close();
    std::fclose(text);
    return result;
}

bool LoadTweakSet(int loop) {
    bool ok = true;
    for (int file = 0; file < TweakFileCount; ++file) {
        std::string name = TweakFileName(file, loop);
        TweakLoadResult r = LoadTweakFile(name.c_str(), TweakFileRoot(file));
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
    RunHook(gFileUnits);
    const std::string shared = TweakFileName(TweakFileShared, 0);
    if (gLastLoadFailed[TweakFileShared]) {
        std::printf("%s is not rewritten: it could not be read to the end.\n", shared.c_str());
        ok = false;
    } else {
        ok = SaveTweakFile(shared.c_str(), TweakFileRoot(TweakFileShared)) && ok;
    }
    for (int n = 1; n <= 3; ++n) {
        ok = LoadTweakSet(n - 1) && ok;
        RunHook(gFileUnits);
        for (int file = TweakFileLevel1; file < TweakFileCount; ++file) {
            std::string name = TweakFileName(file, n - 1);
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
