// PNG files through libpng, loaded by name on first use: the loader and the
// saver.
//
// libpng reports errors through a callback that must not return; ours throws
// a private exception, which unwinds through libpng (built with unwind
// tables) to the loader or saver, which turns it into the library's own
// exception. Warnings are ignored.
#include <png.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Exception.h"
#include "core/support.h"
#include "image/image_io.h"
#include "surface/surface_internal.h"
#include "vantrel_qvd.h"

namespace qvd::image {

namespace {

// The functions of libpng we use, in the order of the name table.
struct PngApi {
    decltype(&png_create_read_struct) create_read_struct;
    decltype(&png_destroy_write_struct) destroy_write_struct;
    decltype(&png_create_info_struct) create_info_struct;
    decltype(&png_destroy_read_struct) destroy_read_struct;
    decltype(&png_set_sig_bytes) set_sig_bytes;
    decltype(&png_read_info) read_info;
    decltype(&png_read_image) read_image;
    decltype(&png_read_end) read_end;
    decltype(&png_set_read_fn) set_read_fn;
    decltype(&png_get_rowbytes) get_rowbytes;
    decltype(&png_set_strip_16) set_strip_16;
    decltype(&png_set_expand_gray_1_2_4_to_8) set_expand_gray_1_2_4_to_8;
    decltype(&png_set_packing) set_packing;
    decltype(&png_set_tRNS_to_alpha) set_tRNS_to_alpha;
    decltype(&png_set_gray_to_rgb) set_gray_to_rgb;
    decltype(&png_set_swap) set_swap;
    decltype(&png_set_packswap) set_packswap;
    decltype(&png_set_bgr) set_bgr;
    decltype(&png_get_valid) get_valid;
    decltype(&png_read_update_info) read_update_info;
    decltype(&png_get_error_ptr) get_error_ptr;
    decltype(&png_set_error_fn) set_error_fn;
    decltype(&png_create_write_struct) create_write_struct;
    decltype(&png_set_write_fn) set_write_fn;
    decltype(&png_set_compression_level) set_compression_level;
    decltype(&png_set_IHDR) set_IHDR;
    decltype(&png_set_PLTE) set_PLTE;
    decltype(&png_write_info) write_info;
    decltype(&png_set_filler) set_filler;
    decltype(&png_write_image) write_image;
    decltype(&png_write_end) write_end;
    decltype(&png_get_image_width) get_image_width;
    decltype(&png_get_image_height) get_image_height;
    decltype(&png_get_bit_depth) get_bit_depth;
    decltype(&png_get_color_type) get_color_type;
    decltype(&png_get_PLTE) get_PLTE;
    decltype(&png_get_io_ptr) get_io_ptr;
    decltype(&png_set_interlace_handling) set_interlace_handling;
};

const char* const kPngNames[] = {
    "png_create_read_struct", "png_destroy_write_struct", "png_create_info_struct", "png_destroy_read_struct",
    "png_set_sig_bytes", "png_read_info", "png_read_image", "png_read_end", "png_set_read_fn", "png_get_rowbytes",
    "png_set_strip_16", "png_set_expand_gray_1_2_4_to_8", "png_set_packing", "png_set_tRNS_to_alpha",
    "png_set_gray_to_rgb", "png_set_swap", "png_set_packswap", "png_set_bgr", "png_get_valid",
    "png_read_update_info", "png_get_error_ptr", "png_set_error_fn", "png_create_write_struct",
    "png_set_write_fn", "png_set_compression_level", "png_set_IHDR", "png_set_PLTE", "png_write_info",
    "png_set_filler", "png_write_image", "png_write_end", "png_get_image_width", "png_get_image_height",
    "png_get_bit_depth", "png_get_color_type", "png_get_PLTE", "png_get_io_ptr", "png_set_interlace_handling",
    nullptr};
// The closing null of the name table is not counted. The check covers only the number of entries;
// their order must be kept in step by hand, since Png() stores the functions by position.
static_assert(sizeof(kPngNames) / sizeof(kPngNames[0]) - 1 == sizeof(PngApi) / sizeof(void*),
              "one name per function");

qvd::DynamicLibrary gPng;
PngApi gApi;

// Also used by the file callbacks and the guards' destructors, which run while a load or save is
// in progress and so find the table filled.
const PngApi& Png()
{
    if (!gPng.IsLoaded()) {
        qvd::LoadLibraryFunctions(gPng, PngLibraryName(), kPngNames);
        void** slots = reinterpret_cast<void**>(&gApi);
        for (size_t i = 0; i < sizeof(PngApi) / sizeof(void*); ++i)
            slots[i] = gPng.Function(i);
    }
    return gApi;
}

// Thrown by the error callback; never leaves this file.
struct PngFailure {};

void OnError(png_structp, png_const_charp) { throw PngFailure{}; }
// Does nothing, but has to be passed: without a warning function libpng prints its warnings to
// stderr.
void OnWarning(png_structp, png_const_charp) {}

// The open file of a load or save and its name for messages.
struct FileContext {
    // Lives on the stack of ReadPng or SavePng and is declared before the libpng structures, so it
    // outlasts every callback that can reach it.
    std::FILE* file;
    const char* name;
};

// libpng expects exactly the length it asks for, so a short read ends the load. The
// FileIOException is not a PngFailure and therefore reaches the caller with its own type and
// message.
void ReadData(png_structp png, png_bytep data, size_t length)
{
    auto* ctx = static_cast<FileContext*>(Png().get_io_ptr(png));
    if (std::fread(data, 1, length, ctx->file) != length) {
        char text[kExceptionMessageSize];
        throw FileIOException(Describe(text, sizeof text, "SurfaceLoader: File IO error", ctx->name, "file cut short"));
    }
}

// As with reading, the FileIOException passes SavePng's handler unchanged, so a full disk is
// reported as an IO error and not as an internal one.
void WriteData(png_structp png, png_bytep data, size_t length)
{
    auto* ctx = static_cast<FileContext*>(Png().get_io_ptr(png));
    if (std::fwrite(data, 1, length, ctx->file) != length) {
        char text[kExceptionMessageSize];
        throw FileIOException(Describe(text, sizeof text, "SurfaceSaver: File IO error", ctx->name, "write failed"));
    }
}

// A flush function is needed along with our own write function: libpng's default one would treat
// the io pointer, here a FileContext, as a FILE.
void FlushData(png_structp png)
{
    auto* ctx = static_cast<FileContext*>(Png().get_io_ptr(png));
    std::fflush(ctx->file);
}

// Releases the read structures however the load ends.
struct ReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // The info structure may be missing when its creation failed, so it is passed only when it
    // exists.
    ~ReadStructs()
    {
        if (png)
            Png().destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// The saver's counterpart of ReadStructs; libpng has separate destroy functions for reading and
// writing.
struct WriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStructs()
    {
        if (png)
            Png().destroy_write_struct(&png, info ? &info : nullptr);
    }
};

using qvd::surface::ScopedLock;

// Builds the table of row starts that read_image and write_image take. The surface must be locked
// before the call and stay locked while the table is used, since the entries point straight into
// its pixels. A failed allocation becomes an OutOfMemoryException if a message is given, else a
// plain Exception.
std::vector<png_bytep> RowPointers(QVD_SurfaceOrTexture& s, const char* message)
{
    try {
        std::vector<png_bytep> rows(s.height);
        for (uint32_t y = 0; y < s.height; ++y)
            rows[y] = static_cast<png_bytep>(s.pixels) + ptrdiff_t(y) * s.pitch;
        return rows;
    } catch (const std::bad_alloc&) {
        if (message[0])
            throw OutOfMemoryException(message);
        throw Exception("");
    }
}

// Expects the file just after the eight signature bytes. It reads the header, asks libpng to turn
// the picture into one of three surface formats, creates the surface, decodes straight into its
// locked pixels and last copies the palette. Any failure inside the try block frees the surface,
// even if it comes before Create.
void ReadPng(QVD_Surface& surface, std::FILE* f, const char* name, uint32_t flags)
{
    const PngApi& api = Png();
    char text[kExceptionMessageSize];
    FileContext ctx{f, name};
    ReadStructs rs;
    // libpng compares this version string with its own and gives null when the loaded library does
    // not suit the headers used here.
    rs.png = api.create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, OnError, OnWarning);
    if (!rs.png)
        throw InternalException("SurfaceLoader: Internal error");
    rs.info = api.create_info_struct(rs.png);
    if (!rs.info)
        throw InternalException("SurfaceLoader: Internal error");
    try {
        api.set_error_fn(rs.png, &ctx, OnError, OnWarning);
        api.set_read_fn(rs.png, &ctx, ReadData);
        // LoadPng has already consumed the signature; without this libpng would look for it in the
        // bytes that follow and reject the file.
        api.set_sig_bytes(rs.png, 8);
        // Reads all chunks ahead of the pixels, so the depth, colour type and tRNS queries below
        // have their answers.
        api.read_info(rs.png, rs.info);
        const int depth = api.get_bit_depth(rs.png, rs.info);
        const int type = api.get_color_type(rs.png, rs.info);
        const bool transparency = api.get_valid(rs.png, rs.info, PNG_INFO_tRNS) != 0;
        // Keeps only the high byte of each sample: 0x1234 becomes 0x12.
        if (depth == 16)
            api.set_strip_16(rs.png);
        // Grey samples are scaled to the full range, so a 1-bit 1 becomes 255.
        if ((type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) && depth < 8)
            api.set_expand_gray_1_2_4_to_8(rs.png);
        // Spreads small samples out to one byte each without scaling, which is what palette
        // indices need: a 4-bit pair 0x12 becomes the bytes 1 and 2.
        if (depth < 8)
            api.set_packing(rs.png);
        // This also expands palette pictures, so an indexed file with transparency ends as
        // A8R8G8B8 and not as P8.
        if (transparency)
            api.set_tRNS_to_alpha(rs.png);
        // No surface format chosen below holds grey, so grey is repeated into red, green and blue.
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
            api.set_gray_to_rgb(rs.png);
        if (depth == 16)
            api.set_swap(rs.png);
        // pictures with alpha become 0xAARRGGBB words: bytes blue, green, red, alpha
        if ((type & PNG_COLOR_MASK_ALPHA) || transparency)
            api.set_bgr(rs.png);
        // An interlaced file needs several passes over the same rows; read_image then runs them
        // all, which is why it gets the rows of the whole picture.
        api.set_interlace_handling(rs.png);
        // Must follow all the requests above: from here on the colour type and row size describe
        // the converted picture and not the one in the file.
        api.read_update_info(rs.png, rs.info);

        QVD_FORMAT format;
        switch (api.get_color_type(rs.png, rs.info)) {
        case PNG_COLOR_TYPE_RGB: format = QVD_FORMAT_R8G8B8; break;
        case PNG_COLOR_TYPE_PALETTE: format = QVD_FORMAT_P8; break;
        case PNG_COLOR_TYPE_RGB_ALPHA: format = QVD_FORMAT_A8R8G8B8; break;
        default:
            throw Exception(Describe(text, sizeof text, "SurfaceLoader: File error", name, "unexpected colour type"));
        }
        const png_uint_32 width = api.get_image_width(rs.png, rs.info);
        const png_uint_32 height = api.get_image_height(rs.png, rs.info);
        // Counts four bytes per pixel for every format, in 64 bits. 16384 x 4096 is exactly the
        // limit and passes; one more row is refused.
        if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF ||
            uint64_t(width) * height * 4 > kMaxPictureBytes)
            throw Exception(Describe(text, sizeof text, "SurfaceLoader: File error", name, "picture size out of range"));
        surface.Create(width, height, format, flags);
        {
            // The inner block releases the lock before the rest of the file is read, and during an
            // exception before the handlers below free the surface.
            ScopedLock lock(&surface, QVD_LOCK_WRITE);
            // libpng writes this many bytes through each row pointer, so a smaller pitch would let
            // one row run into the next.
            if (api.get_rowbytes(rs.png, rs.info) > size_t(surface.pitch))
                throw Exception(Describe(text, sizeof text, "SurfaceLoader: File error", name, "row size mismatch"));
            std::vector<png_bytep> rows = RowPointers(surface, "SurfaceLoader: Out of memory");
            api.read_image(rs.png, rows.data());
        }
        // Reads on to the end chunk, so damage after the pixels also fails the load.
        api.read_end(rs.png, nullptr);
        if (format == QVD_FORMAT_P8) {
            png_colorp entries = nullptr;
            int count = 0;
            if (!api.get_PLTE(rs.png, rs.info, &entries, &count))
                count = 0;
            // All 256 entries are set, those beyond the file's palette to opaque black, so that a
            // pixel with too high an index still has a defined colour. A missing palette gives
            // count 0 and thus black throughout.
            for (int i = 0; i < 256; ++i) {
                const bool defined = i < count && entries;
                surface.palette->colors[i] =
                    0xFF000000u | (defined ? (uint32_t(entries[i].red) << 16) | (uint32_t(entries[i].green) << 8) |
                                                 entries[i].blue
                                           : 0u);
            }
            surface.palette->count = 256;
        }
    } catch (const PngFailure&) {
        surface.Free();
        throw Exception(Describe(text, sizeof text, "SurfaceLoader: File error", name, "damaged PNG data"));
    } catch (...) {
        // Our own exceptions, such as IO, size and memory errors, keep their type; only the
        // private PngFailure is translated.
        surface.Free();
        throw;
    }
}

} // namespace

bool LoadPng(QVD_Surface& surface, std::FILE* f, const char* name, uint32_t flags)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    uint8_t header[8];
    ReadHeader(f, header, sizeof header);
    if (std::memcmp(header, kSignature, 8) != 0) {
        std::rewind(f);
        return false;
    }
    // The file is not rewound here, because ReadPng counts on standing at byte 8.
    ReadPng(surface, f, name, flags);
    return true;
}

void SavePng(QVD_Surface& surface, const char* file)
{
    // The library is fetched before the file is opened, since opening with "wb" empties an
    // existing file.
    const PngApi& api = Png();
    std::FILE* f = file ? std::fopen(file, "wb") : nullptr;
    if (!f)
        throw Exception("");
    // Declared first so that it runs last: the write structures and the temporary surface are gone
    // before the file is closed.
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};

    // formats PNG cannot hold directly go through a temporary surface
    QVD_Surface* temporary = nullptr;
    // Holds a reference because the temporary surface is assigned only after this guard exists.
    struct TempFree {
        QVD_Surface*& s;
        ~TempFree() { QVD_FreeSurface(s); }
    } tempFree{temporary};
    QVD_Surface* source = &surface;
    // Formats without alpha widen to R8G8B8; A4R4G4B4 goes to A8R8G8B8 so that its alpha survives.
    if (surface.format == QVD_FORMAT_R5G6B5 || surface.format == QVD_FORMAT_X8R8G8B8)
        source = temporary = QVD_CreateSurface(&surface, QVD_FORMAT_R8G8B8, 0, 0);
    else if (surface.format == QVD_FORMAT_A4R4G4B4)
        source = temporary = QVD_CreateSurface(&surface, QVD_FORMAT_A8R8G8B8, 0, 0);

    int colourType;
    switch (source->format) {
    case QVD_FORMAT_P8: colourType = PNG_COLOR_TYPE_PALETTE; break;
    case QVD_FORMAT_R8G8B8: colourType = PNG_COLOR_TYPE_RGB; break;
    case QVD_FORMAT_A8R8G8B8: colourType = PNG_COLOR_TYPE_RGB_ALPHA; break;
    default: throw InternalException("SurfaceSaver: Feature not supported");
    }

    FileContext ctx{f, file};
    WriteStructs ws;
    ws.png = api.create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, OnError, OnWarning);
    if (!ws.png)
        throw InternalException("SurfaceSaver: Internal error");
    ws.info = api.create_info_struct(ws.png);
    if (!ws.info)
        throw InternalException("SurfaceSaver: Internal error");
    try {
        api.set_error_fn(ws.png, &ctx, OnError, OnWarning);
        api.set_write_fn(ws.png, &ctx, WriteData, FlushData);
        // 9 is zlib's strongest and slowest level; the pixels stay the same at any level.
        api.set_compression_level(ws.png, 9);
        api.set_IHDR(ws.png, ws.info, source->width, source->height, 8, colourType, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (colourType == PNG_COLOR_TYPE_PALETTE) {
            png_color entries[256];
            // PNG palette entries have no alpha, so it is dropped: 0xFF0A141E is written as 10,
            // 20, 30. Without a palette all entries are black.
            for (int i = 0; i < 256; ++i) {
                const uint32_t c = source->palette ? source->palette->colors[i] : 0;
                entries[i].red = png_byte(c >> 16);
                entries[i].green = png_byte(c >> 8);
                entries[i].blue = png_byte(c);
            }
            api.set_PLTE(ws.png, ws.info, entries, 256);
        }
        api.write_info(ws.png, ws.info);
        // Alpha surfaces hold blue first, as the loader stores them, so libpng swaps red and blue
        // while writing. R8G8B8 rows are already in PNG order.
        if (colourType == PNG_COLOR_TYPE_RGB_ALPHA)
            api.set_bgr(ws.png);
        // The pixels and the row pointers made from them are used only under this lock, which
        // lasts until the end chunk is written.
        ScopedLock lock(source, QVD_LOCK_READ);
        if (!source->pixels)
            throw InternalException("SurfaceSaver: Internal error");
        std::vector<png_bytep> rows = RowPointers(*source, "");
        api.write_image(ws.png, rows.data());
        api.write_end(ws.png, nullptr);
    } catch (const PngFailure&) {
        throw InternalException("SurfaceSaver: Internal error");
    }
}

// No load or save may be running at this point, as their guards still call into the library when
// they end.
void UnloadPng() { qvd::FreeLoadedLibrary(gPng); }

} // namespace qvd::image
