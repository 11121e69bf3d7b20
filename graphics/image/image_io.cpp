// Choosing the loader for an image file, and the shared helpers.
#include "image/image_io.h"

#include <cstring>
#include <string>

#include "Exception.h"
#include "vantrel_qvd.h"

namespace qvd::image {

namespace {

const char* const kDefaultPng = "libpng16.so.16";
const char* const kDefaultDevil = "libIL.so.1";
const char* const kDefaultIlbm = "libilbm.so";

// The names are kept as copies, so a caller's strings may go away after SetLibraryFileNames.
std::string gPngName = kDefaultPng;
std::string gDevilName = kDefaultDevil;
std::string gIlbmName = kDefaultIlbm;

// Closes the file when the load ends, however it ends.
struct FileCloser {
    std::FILE* f;
    ~FileCloser()
    {
        if (f)
            std::fclose(f);
    }
};

} // namespace

// A new name counts only when a library is next loaded; one already loaded stays in use until it
// is unloaded. Pointers returned earlier by the name functions must not be kept across this call.
void SetLibraryFileNames(const char* png, const char* devil, const char* ilbm)
{
    gPngName = png ? png : kDefaultPng;
    gDevilName = devil ? devil : kDefaultDevil;
    gIlbmName = ilbm ? ilbm : kDefaultIlbm;
}
const char* PngLibraryName() { return gPngName.c_str(); }
const char* DevilLibraryName() { return gDevilName.c_str(); }
const char* IlbmLibraryName() { return gIlbmName.c_str(); }

// Leaves the file just after the bytes read; callers rewind it themselves where they need to.
void ReadHeader(std::FILE* f, uint8_t* buffer, size_t n)
{
    std::memset(buffer, 0, n);
    const size_t got = std::fread(buffer, 1, n, f);
    (void)got;  // a short header simply does not match
}

// Cuts the text to fit the buffer and returns that buffer, so the call can stand inside a throw
// expression.
const char* Describe(char* out, size_t size, const char* message, const char* file, const char* fault)
{
    std::snprintf(out, size, "%s: %s: %s", message, file ? file : "(no name)", fault);
    return out;
}

// Each loader that declines rewinds the file, so the next one starts at byte 0.
bool LoadSurface(QVD_Surface& surface, const char* file, uint32_t flags)
{
    if (!file)
        return false;
    FileCloser closer{std::fopen(file, "rb")};
    if (!closer.f)
        return false;
    if (LoadIlbm(surface, closer.f, file, flags))
        return true;
    if (LoadPng(surface, closer.f, file, flags))
        return true;
    return LoadDevil(surface, closer.f, file, flags);
}

void SaveSurface(QVD_Surface& surface, const char* file) { SavePng(surface, file); }

void UnloadImageLibraries()
{
    UnloadPng();
    UnloadDevil();
    UnloadIlbm();
}

// LoadSurface gives the same false for both cases, so the file is opened once more to tell them
// apart. A null name counts as one that cannot be opened.
void ThrowNotRecognised(const char* file)
{
    char text[kExceptionMessageSize];
    if (std::FILE* f = file ? std::fopen(file, "rb") : nullptr) {
        std::fclose(f);
        throw Exception(Describe(text, sizeof text, "SurfaceLoader: File error", file,
                                 "not a picture any loader recognises"));
    }
    throw FileIOException(Describe(text, sizeof text, "SurfaceLoader: File IO error", file, "cannot be opened"));
}

} // namespace qvd::image
