// The ILBM reader: FORM ILBM with BMHD, CMAP, CAMG and BODY chunks,
// uncompressed or ByteRun1 bodies, 1-8 planes (palette), 24 planes (RGB)
// and 32 planes (RGB with alpha). Everything read from the file is checked
// against the bytes that are really there.
#include "libilbm.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

struct Handle {
    libilbm_Image image;  // first, so that the handle addresses the record
    libilbm_ReadFn read;
    libilbm_SeekFn seek;
};

constexpr uint32_t kMaxFileBytes = 256u << 20;
constexpr uint64_t kMaxPixelBytes = 256ull << 20;
constexpr uint32_t kCamgHam = 0x800;
constexpr uint32_t kCamgEhb = 0x80;

uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
bool Is(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

struct Header {
    uint16_t width = 0, height = 0;
    uint8_t planes = 0, masking = 0, compression = 0;
};

// Reads the body stream: plain bytes, or ByteRun1 runs. Runs may cross row
// and plane boundaries.
class BodyReader {
public:
    BodyReader(const uint8_t* data, size_t size, bool packed) : p_(data), end_(data + size), packed_(packed) {}

    // Fills n bytes; false when the body runs out or holds a bad run.
    bool Read(uint8_t* out, size_t n)
    {
        while (n > 0) {
            if (literal_ > 0 || repeat_ > 0 || !packed_) {
                if (!packed_) {
                    if (size_t(end_ - p_) < n)
                        return false;
                    std::memcpy(out, p_, n);
                    p_ += n;
                    return true;
                }
                if (literal_ > 0) {
                    if (p_ >= end_)
                        return false;
                    *out++ = *p_++;
                    --literal_;
                } else {
                    *out++ = value_;
                    --repeat_;
                }
                --n;
                continue;
            }
            if (p_ >= end_)
                return false;
            const int8_t c = int8_t(*p_++);
            if (c >= 0) {
                literal_ = size_t(c) + 1;
            } else if (c != -128) {
                if (p_ >= end_)
                    return false;
                value_ = *p_++;
                repeat_ = size_t(-int(c)) + 1;
            }
        }
        return true;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    bool packed_;
    size_t literal_ = 0;
    size_t repeat_ = 0;
    uint8_t value_ = 0;
};

int32_t Decode(Handle& h, const std::vector<uint8_t>& file)
{
    if (file.size() < 12 || !Is(&file[0], "FORM"))
        return LIBILBM_NOT_HANDLED;
    if (!Is(&file[8], "ILBM"))
        return LIBILBM_NOT_HANDLED;
    const uint64_t formEnd = uint64_t(Be32(&file[4])) + 8;
    if (formEnd > file.size() || formEnd < 12)
        return LIBILBM_PARSE_ERROR;

    Header bmhd;
    bool haveHeader = false;
    const uint8_t* cmap = nullptr;
    uint32_t cmapEntries = 0;
    uint32_t camg = 0;
    const uint8_t* body = nullptr;
    size_t bodySize = 0;

    size_t pos = 12;
    while (pos + 8 <= formEnd) {
        const uint8_t* chunk = &file[pos];
        const uint32_t size = Be32(chunk + 4);
        if (uint64_t(pos) + 8 + size > formEnd)
            return LIBILBM_PARSE_ERROR;
        const uint8_t* data = chunk + 8;
        if (Is(chunk, "BMHD")) {
            if (size < 20)
                return LIBILBM_PARSE_ERROR;
            bmhd.width = Be16(data);
            bmhd.height = Be16(data + 2);
            bmhd.planes = data[8];
            bmhd.masking = data[9];
            bmhd.compression = data[10];
            haveHeader = true;
        } else if (Is(chunk, "CMAP")) {
            cmap = data;
            cmapEntries = size / 3;
        } else if (Is(chunk, "CAMG")) {
            if (size >= 4)
                camg = Be32(data);
        } else if (Is(chunk, "BODY")) {
            body = data;
            bodySize = size;
        }
        pos += 8 + size + (size & 1);
    }
    if (!haveHeader || !body)
        return LIBILBM_PARSE_ERROR;
    if (bmhd.width == 0 || bmhd.height == 0)
        return LIBILBM_PARSE_ERROR;
    if (camg & kCamgHam)
        return LIBILBM_NOT_SUPPORTED;
    if (bmhd.compression > 1)
        return LIBILBM_NOT_SUPPORTED;
    const int planes = bmhd.planes;
    int format;
    int bpp;
    if (planes >= 1 && planes <= 8) {
        format = LIBILBM_FORMAT_P8;
        bpp = 1;
    } else if (planes == 24) {
        format = LIBILBM_FORMAT_R8G8B8;
        bpp = 3;
    } else if (planes == 32) {
        format = LIBILBM_FORMAT_A8R8G8B8;
        bpp = 4;
    } else {
        return LIBILBM_NOT_SUPPORTED;
    }
    const bool maskPlane = bmhd.masking == 1;

    const uint32_t w = bmhd.width, ht = bmhd.height;
    const size_t rowBytes = ((size_t(w) + 15) >> 4) * 2;
    const size_t pitch = size_t(w) * bpp;
    if (uint64_t(pitch) * ht > kMaxPixelBytes)
        return LIBILBM_OUT_OF_MEMORY;
    uint8_t* pixels = static_cast<uint8_t*>(std::calloc(pitch * ht, 1));
    if (!pixels)
        return LIBILBM_OUT_OF_MEMORY;
    std::vector<uint8_t> planeRows;
    try {
        planeRows.resize(rowBytes * size_t(planes + (maskPlane ? 1 : 0)));
    } catch (const std::bad_alloc&) {
        std::free(pixels);
        return LIBILBM_OUT_OF_MEMORY;
    }

    BodyReader reader(body, bodySize, bmhd.compression == 1);
    for (uint32_t y = 0; y < ht; ++y) {
        if (!reader.Read(planeRows.data(), planeRows.size())) {
            std::free(pixels);
            return LIBILBM_PARSE_ERROR;
        }
        uint8_t* out = pixels + size_t(y) * pitch;
        for (uint32_t x = 0; x < w; ++x) {
            const size_t byte = x >> 3;
            const int bit = 7 - int(x & 7);
            uint32_t v = 0;
            for (int p = 0; p < planes; ++p)
                v |= uint32_t((planeRows[size_t(p) * rowBytes + byte] >> bit) & 1) << p;
            switch (format) {
            case LIBILBM_FORMAT_P8:
                out[x] = uint8_t(v);
                break;
            case LIBILBM_FORMAT_R8G8B8:  // planes 0-7 red, 8-15 green, 16-23 blue
                out[x * 3 + 0] = uint8_t(v);
                out[x * 3 + 1] = uint8_t(v >> 8);
                out[x * 3 + 2] = uint8_t(v >> 16);
                break;
            default:  // and 24-31 alpha; stored as 0xAARRGGBB
                out[x * 4 + 0] = uint8_t(v >> 16);
                out[x * 4 + 1] = uint8_t(v >> 8);
                out[x * 4 + 2] = uint8_t(v);
                out[x * 4 + 3] = uint8_t(v >> 24);
                break;
            }
        }
    }

    libilbm_Image& img = h.image;
    img.width = int32_t(w);
    img.height = int32_t(ht);
    img.pixels = pixels;
    img.pitch = int32_t(pitch);
    img.format = format;
    img.paletteCount = 0;
    if (format == LIBILBM_FORMAT_P8) {
        const uint32_t colours = 1u << planes;
        if (camg & kCamgEhb) {
            // extra half-brite: 32 colours and their halves
            for (uint32_t i = 0; i < 32; ++i)
                for (int c = 0; c < 3; ++c) {
                    const uint8_t v = i < cmapEntries ? cmap[i * 3 + c] : 0;
                    img.palette[i][c] = v;
                    img.palette[i + 32][c] = uint8_t(v >> 1);
                }
            img.paletteCount = 64;
        } else if (cmap) {
            const uint32_t n = cmapEntries < colours ? cmapEntries : colours;
            for (uint32_t i = 0; i < n && i < 256; ++i)
                for (int c = 0; c < 3; ++c)
                    img.palette[i][c] = cmap[i * 3 + c];
            img.paletteCount = uint16_t(n);
        } else {
            // no colour map: a grey ramp over the index range
            for (uint32_t i = 0; i < colours; ++i)
                img.palette[i][0] = img.palette[i][1] = img.palette[i][2] =
                    uint8_t(colours > 1 ? i * 255 / (colours - 1) : 0);
            img.paletteCount = uint16_t(colours);
        }
    }
    return LIBILBM_OK;
}

} // namespace

extern "C" {

void* libilbm_Create(libilbm_ReadFn read, libilbm_SeekFn seek)
{
    Handle* h = static_cast<Handle*>(std::calloc(1, sizeof(Handle)));
    if (!h)
        return nullptr;
    h->read = read;
    h->seek = seek;
    return h;
}

int32_t libilbm_Load(void* handle, void* context, uint32_t bytesToEnd)
{
    if (!handle)
        return LIBILBM_FILE_ERROR;
    Handle& h = *static_cast<Handle*>(handle);
    libilbm_Unload(handle);
    if (!h.read)
        return LIBILBM_FILE_ERROR;
    if (bytesToEnd > kMaxFileBytes)
        return LIBILBM_OUT_OF_MEMORY;
    std::vector<uint8_t> file;
    try {
        file.resize(bytesToEnd);
    } catch (const std::bad_alloc&) {
        return LIBILBM_OUT_OF_MEMORY;
    }
    if (bytesToEnd > 0 && h.read(context, file.data(), bytesToEnd) != int32_t(bytesToEnd))
        return LIBILBM_FILE_ERROR;
    try {
        return Decode(h, file);
    } catch (const std::bad_alloc&) {
        return LIBILBM_OUT_OF_MEMORY;
    }
}

void libilbm_Unload(void* handle)
{
    if (!handle)
        return;
    Handle& h = *static_cast<Handle*>(handle);
    std::free(h.image.pixels);
    std::memset(&h.image, 0, sizeof h.image);
}

void libilbm_Free(void* handle)
{
    if (!handle)
        return;
    libilbm_Unload(handle);
    std::free(handle);
}

} // extern "C"
