// BMP, GIF, JPEG and PSD files through DevIL, loaded by name on first use.
#include <IL/il.h>

#include <cstring>
#include <vector>

#include "Exception.h"
#include "core/support.h"
#include "image/image_io.h"
#include "vantrel_qvd.h"

namespace qvd::image {

namespace {

// Devil() fills this struct as if it were an array of pointers, so the members must stand in the
// same order as kDevilNames. The assertion below compares only the counts, so two swapped entries
// would still compile.
struct DevilApi {
    decltype(&ilLoadL) LoadL;
    decltype(&ilGenImages) GenImages;
    decltype(&ilBindImage) BindImage;
    decltype(&ilGetInteger) GetInteger;
    decltype(&ilDeleteImages) DeleteImages;
    decltype(&ilGetData) GetData;
    decltype(&ilGetPalette) GetPalette;
    decltype(&ilGetError) GetError;
    decltype(&ilInit) Init;
    decltype(&ilConvertImage) ConvertImage;
    decltype(&ilConvertPal) ConvertPal;
    decltype(&ilEnable) Enable;
    decltype(&ilOriginFunc) OriginFunc;
};

const char* const kDevilNames[] = {"ilLoadL", "ilGenImages", "ilBindImage", "ilGetInteger", "ilDeleteImages",
                                   "ilGetData", "ilGetPalette", "ilGetError", "ilInit", "ilConvertImage",
                                   "ilConvertPal", "ilEnable", "ilOriginFunc", nullptr};
static_assert(sizeof(kDevilNames) / sizeof(kDevilNames[0]) - 1 == sizeof(DevilApi) / sizeof(void*),
              "one name per function");

qvd::DynamicLibrary gDevil;
DevilApi gApi;

const DevilApi& Devil()
{
    // The table is filled and DevIL set up only when the library is not loaded yet; later calls
    // just hand the table out.
    if (!gDevil.IsLoaded()) {
        qvd::LoadLibraryFunctions(gDevil, DevilLibraryName(), kDevilNames);
        void** slots = reinterpret_cast<void**>(&gApi);
        for (size_t i = 0; i < sizeof(DevilApi) / sizeof(void*); ++i)
            slots[i] = gDevil.Function(i);
        // ilInit has to run before any other DevIL call, and once for each time the library is
        // loaded.
        gApi.Init();
        // every picture comes with its bottom row first, whatever its file
        // keeps, so that the flip below is right for every type
        gApi.Enable(IL_ORIGIN_SET);
        gApi.OriginFunc(IL_ORIGIN_LOWER_LEFT);
    }
    return gApi;
}

// Deletes the DevIL image on every way out of LoadDevil, exceptions included. An id of 0 means
// that no image was generated.
struct BoundImage {
    ILuint id = 0;
    ~BoundImage()
    {
        if (id)
            Devil().DeleteImages(1, &id);
    }
};

// Always throws, so callers need no return after it; the format switch in LoadDevil relies on that
// to leave qformat and bytes set.
[[noreturn]] void FileError(const char* name, const char* fault)
{
    char text[kExceptionMessageSize];
    throw Exception(Describe(text, sizeof text, "SurfaceLoader: File error", name, fault));
}

} // namespace

bool LoadDevil(QVD_Surface& surface, std::FILE* f, const char* name, uint32_t flags)
{
    // Ten bytes reach just far enough for the longest test, the four letters JFIF at offset 6. A
    // shorter file is padded with zeros and so fails the comparisons.
    uint8_t header[10];
    ReadHeader(f, header, sizeof header);
    ILenum type;
    if (header[0] == 'B' && header[1] == 'M')
        type = IL_BMP;
    else if (std::memcmp(header, "GIF87a", 6) == 0 || std::memcmp(header, "GIF89a", 6) == 0)
        type = IL_GIF;
    else if (std::memcmp(header + 6, "JFIF", 4) == 0)
        type = IL_JPG;
    else if (std::memcmp(header, "8BPS", 4) == 0)
        type = IL_PSD;
    else {
        std::rewind(f);
        return false;
    }
    std::rewind(f);

    // ilLoadL decodes from memory, so the whole file is read first. A failed seek, an empty file
    // or one of 1 GiB or more leaves the vector empty, which is reported below.
    std::vector<uint8_t> data;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        std::rewind(f);
        if (size > 0 && size < (1l << 30)) {
            data.resize(size_t(size));
            if (std::fread(data.data(), 1, data.size(), f) != data.size()) {
                char text[kExceptionMessageSize];
                throw FileIOException(Describe(text, sizeof text, "SurfaceLoader: File IO error", name, "read failed"));
            }
        }
    }
    if (data.empty())
        FileError(name, "empty or unreadable file");

    const DevilApi& il = Devil();
    BoundImage image;
    il.GenImages(1, &image.id);
    il.BindImage(image.id);
    while (il.GetError() != IL_NO_ERROR) {
        // errors of earlier calls stay on DevIL's stack
    }
    const ILboolean loaded = il.LoadL(type, data.data(), ILuint(data.size()));
    if (!loaded || il.GetError() != IL_NO_ERROR)
        FileError(name, "DevIL cannot read the picture");

    const ILint width = il.GetInteger(IL_IMAGE_WIDTH);
    const ILint height = il.GetInteger(IL_IMAGE_HEIGHT);
    const ILint format = il.GetInteger(IL_IMAGE_FORMAT);
    // Four bytes per pixel are assumed whatever the format, and the product is taken in 64 bits so
    // that it cannot wrap. A picture of 8192 x 8192 gives exactly 256 MiB and still passes.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
        uint64_t(width) * uint64_t(height) * 4 > kMaxPictureBytes)
        FileError(name, "picture size out of range");

    QVD_FORMAT qformat;
    int bytes;
    // Pictures without alpha become red, green, blue bytes; those with alpha become blue, green,
    // red, alpha bytes, which read as 0xAARRGGBB words on a little-endian machine. Indexed
    // pictures keep their indices.
    switch (format) {
    case IL_COLOUR_INDEX:
        qformat = QVD_FORMAT_P8;
        bytes = 1;
        break;
    case IL_RGB:
    case IL_BGR:
        if (!il.ConvertImage(IL_RGB, IL_UNSIGNED_BYTE))
            FileError(name, "cannot convert the picture to RGB");
        qformat = QVD_FORMAT_R8G8B8;
        bytes = 3;
        break;
    case IL_RGBA:
    case IL_BGRA:
        if (!il.ConvertImage(IL_BGRA, IL_UNSIGNED_BYTE))
            FileError(name, "cannot convert the picture to BGRA");
        qformat = QVD_FORMAT_A8R8G8B8;
        bytes = 4;
        break;
    default:
        FileError(name, "unsupported pixel format");
    }
    // Indexed pictures skip ConvertImage, so their element type is still whatever the file gave;
    // the copy below counts on one byte per index.
    if (qformat == QVD_FORMAT_P8 && il.GetInteger(IL_IMAGE_TYPE) != IL_UNSIGNED_BYTE)
        FileError(name, "unsupported index type");

    // palettes of every type are read as RGB triples
    uint32_t paletteColours = 0;
    const uint8_t* paletteBytes = nullptr;
    if (qformat == QVD_FORMAT_P8) {
        ILint palType = il.GetInteger(IL_PALETTE_TYPE);
        if (palType != IL_PAL_NONE && palType != IL_PAL_RGB24) {
            if (!il.ConvertPal(IL_PAL_RGB24))
                FileError(name, "unsupported palette type");
            palType = il.GetInteger(IL_PALETTE_TYPE);
        }
        if (palType == IL_PAL_RGB24) {
            const ILint count = il.GetInteger(IL_PALETTE_NUM_COLS);
            paletteBytes = il.GetPalette();
            if (count < 0 || (count > 0 && !paletteBytes))
                FileError(name, "bad palette");
            // A one-byte index cannot reach past entry 255, so further colours are dropped.
            paletteColours = uint32_t(count > 256 ? 256 : count);
        } else if (palType != IL_PAL_NONE) {
            FileError(name, "unsupported palette type");
        }
    }

    // The pointer is fetched after the conversions because they can replace the image's pixel
    // buffer.
    const uint8_t* pixels = il.GetData();
    if (!pixels)
        FileError(name, "no pixel data");
    // The surface is created only after the picture has passed every check, so a rejected file
    // leaves it as it was.
    surface.Create(uint32_t(width), uint32_t(height), qformat, flags);
    surface.Lock(QVD_LOCK_WRITE);
    const size_t rowBytes = size_t(width) * bytes;
    // DevIL's rows are tightly packed and come bottom row first, while the surface has its own
    // pitch. With a height of 3, surface row 0 takes source row 2.
    for (ILint y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(surface.pixels) + ptrdiff_t(y) * surface.pitch,
                    pixels + size_t(height - 1 - y) * rowBytes, rowBytes);
    surface.Unlock();
    // Each triple gets full alpha: 10, 20, 30 becomes 0xFF0A141E. The count stays 0 for pictures
    // that are not indexed, so their palette is not touched.
    for (uint32_t i = 0; i < paletteColours; ++i)
        surface.palette->AddColor(0xFF000000u | (uint32_t(paletteBytes[i * 3]) << 16) |
                                  (uint32_t(paletteBytes[i * 3 + 1]) << 8) | paletteBytes[i * 3 + 2]);
    return true;
}

void UnloadDevil() { qvd::FreeLoadedLibrary(gDevil); }

} // namespace qvd::image
