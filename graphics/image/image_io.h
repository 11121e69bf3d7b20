// Image files of surfaces: the loaders (ILBM through our reader library,
// PNG through libpng, BMP, GIF, JPEG and PSD through DevIL) and the PNG
// saver. The decoding libraries are loaded by name on first use.
#pragma once

#include <cstdint>
#include <cstdio>

class QVD_Surface;

namespace qvd::image {

// Fills the surface from the file (created with the given flags). False when
// the file cannot be opened or no loader recognises it; errors of a
// recognised file throw.
bool LoadSurface(QVD_Surface& surface, const char* file, uint32_t flags);
// Writes the surface as a PNG file.
void SaveSurface(QVD_Surface& surface, const char* file);
// The error of a file that LoadSurface gave up on: FileIOException when it
// cannot be opened, else Exception "SurfaceLoader: File error".
[[noreturn]] void ThrowNotRecognised(const char* file);

// The loaders, each from the file's current position (its start). Each
// returns false, with the file rewound, when the file is not its kind.
bool LoadIlbm(QVD_Surface& surface, std::FILE* f, const char* name, uint32_t flags);
bool LoadPng(QVD_Surface& surface, std::FILE* f, const char* name, uint32_t flags);
bool LoadDevil(QVD_Surface& surface, std::FILE* f, const char* name, uint32_t flags);
void SavePng(QVD_Surface& surface, const char* file);
void UnloadPng();
void UnloadDevil();
void UnloadIlbm();

// The largest picture a file may describe: 256 MiB of pixels (a damaged or
// hostile header would otherwise ask for gigabytes).
constexpr uint64_t kMaxPictureBytes = 256ull << 20;

// Reads up to n bytes of a header; bytes not in the file read as 0.
void ReadHeader(std::FILE* f, uint8_t* buffer, size_t n);
// The Part's message followed by the file and the fault, for exceptions.
const char* Describe(char* out, size_t size, const char* message, const char* file, const char* fault);

// Library file names, replaceable by tests (null restores the default).
void SetLibraryFileNames(const char* png, const char* devil, const char* ilbm);
const char* PngLibraryName();
const char* DevilLibraryName();
const char* IlbmLibraryName();
// Unloads the decoding libraries (at library unload, and for tests).
void UnloadImageLibraries();

} // namespace qvd::image
