// IFF ILBM files through our ILBM reader library, loaded by name on first use.
#include <cstring>

#include "Exception.h"
#include "core/support.h"
#include "image/image_io.h"
#include "../../ilbm/libilbm.h"
#include "vantrel_qvd.h"

namespace qvd::image {

namespace {

// The order must match kIlbmNames, because Ilbm() stores the functions by position. Change both
// together.
struct IlbmApi {
    decltype(&libilbm_Create) Create;
    decltype(&libilbm_Free) Free;
    decltype(&libilbm_Load) Load;
    decltype(&libilbm_Unload) Unload;
};

const char* const kIlbmNames[] = {"libilbm_Create", "libilbm_Free", "libilbm_Load", "libilbm_Unload", nullptr};

qvd::DynamicLibrary gIlbm;
IlbmApi gApi;

const IlbmApi& Ilbm()
{
    if (!gIlbm.IsLoaded()) {
        qvd::LoadLibraryFunctions(gIlbm, IlbmLibraryName(), kIlbmNames);
        void** slots = reinterpret_cast<void**>(&gApi);
        for (size_t i = 0; i < sizeof(IlbmApi) / sizeof(void*); ++i)
            slots[i] = gIlbm.Function(i);
    }
    return gApi;
}

// The context is the FILE pointer that LoadIlbm passes to Load. A short read is not an error here;
// the reader gets the smaller count and decides.
int32_t ReadFile(void* context, void* buffer, uint32_t count)
{
    return int32_t(std::fread(buffer, 1, count, static_cast<std::FILE*>(context)));
}

// The origin goes to fseek unchanged, so it has to use the SEEK_ values. Any failure is reported
// as -1.
int32_t SeekFile(void* context, int32_t offset, int32_t origin)
{
    return std::fseek(static_cast<std::FILE*>(context), offset, origin) == 0 ? 0 : -1;
}

// Frees the reader's handle when LoadIlbm ends. The decoded picture is reached through that
// handle, so it has to stay alive until pixels and palette are copied.
struct HandleHolder {
    void* handle = nullptr;
    ~HandleHolder()
    {
        if (handle)
            Ilbm().Free(handle);
    }
};

} // namespace

bool LoadIlbm(QVD_Surface& surface, std::FILE* f, const char* name, uint32_t flags)
{
    // An IFF file starts with FORM, a four-byte length and the form type, so the type is at offset
    // 8 and twelve bytes are enough.
    uint8_t header[12];
    ReadHeader(f, header, sizeof header);
    std::rewind(f);
    if (std::memcmp(header, "FORM", 4) != 0 || std::memcmp(header + 8, "ILBM", 4) != 0)
        return false;

    char text[kExceptionMessageSize];
    const IlbmApi& api = Ilbm();
    HandleHolder holder;
    holder.handle = api.Create(ReadFile, SeekFile);
    if (!holder.handle)
        throw OutOfMemoryException("SurfaceLoader: Out of memory");

    uint32_t bytesToEnd = 0;
    // The size is capped at 0x7FFFFFFF; a failed seek or ftell passes 0.
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        bytesToEnd = size > 0 ? uint32_t(size > 0x7FFFFFFF ? 0x7FFFFFFF : size) : 0;
    }
    std::rewind(f);

    // Only LIBILBM_NOT_HANDLED lets the next loader try the file. Every other failure throws, and
    // unknown result codes count as a damaged picture.
    switch (api.Load(holder.handle, f, bytesToEnd)) {
    case LIBILBM_OK:
        break;
    case LIBILBM_FILE_ERROR:
        throw FileIOException(Describe(text, sizeof text, "SurfaceLoader: File IO error", name, "read failed"));
    case LIBILBM_NOT_HANDLED:
        std::rewind(f);
        return false;
    case LIBILBM_OUT_OF_MEMORY:
        throw OutOfMemoryException("SurfaceLoader: Out of memory");
    case LIBILBM_NOT_SUPPORTED:
        throw InternalException(Describe(text, sizeof text, "SurfaceLoader: Feature not supported", name,
                                         "ILBM variant not supported"));
    case LIBILBM_PARSE_ERROR:
    default:
        throw ParseException(Describe(text, sizeof text, "SurfaceLoader: Parse error", name, "damaged ILBM picture"));
    }

    // The handle points at a record that starts with the image description, hence the plain cast.
    const libilbm_Image& image = *static_cast<const libilbm_Image*>(holder.handle);
    int bytes = 0;
    switch (image.format) {
    case LIBILBM_FORMAT_P8: bytes = 1; break;
    case LIBILBM_FORMAT_R8G8B8: bytes = 3; break;
    case LIBILBM_FORMAT_A8R8G8B8: bytes = 4; break;
    default: break;
    }
    // The size limits come before the pitch test, so width * bytes is at most 65535 * 4 and cannot
    // overflow. A 10 pixel wide R8G8B8 picture needs a pitch of at least 30.
    if (bytes == 0 || image.width <= 0 || image.height <= 0 || image.width > 0xFFFF || image.height > 0xFFFF ||
        !image.pixels || image.pitch < image.width * bytes)
        throw ParseException(Describe(text, sizeof text, "SurfaceLoader: Parse error", name, "inconsistent picture record"));

    // The format number is cast as it stands, so the LIBILBM_FORMAT values must equal their
    // QVD_FORMAT counterparts.
    surface.Create(uint32_t(image.width), uint32_t(image.height), QVD_FORMAT(image.format), flags);
    surface.Lock(QVD_LOCK_WRITE);
    // Rows are copied one at a time because the two pitches may differ. They are already top row
    // first, so nothing is flipped.
    for (int32_t y = 0; y < image.height; ++y)
        std::memcpy(static_cast<uint8_t*>(surface.pixels) + ptrdiff_t(y) * surface.pitch,
                    image.pixels + ptrdiff_t(y) * image.pitch, size_t(image.width) * bytes);
    surface.Unlock();
    if (surface.palette) {
        const uint32_t count = image.paletteCount > 256 ? 256u : image.paletteCount;
        for (uint32_t i = 0; i < count; ++i)
            surface.palette->AddColor(0xFF000000u | (uint32_t(image.palette[i][0]) << 16) |
                                      (uint32_t(image.palette[i][1]) << 8) | image.palette[i][2]);
    }
    return true;
}

void UnloadIlbm() { qvd::FreeLoadedLibrary(gIlbm); }

} // namespace qvd::image
