// Image files: PNG read and write through libpng, BMP through DevIL, ILBM
// through our reader library, and the errors of damaged and unknown files.
// Every fixture is made here: PNGs by libpng, BMPs and ILBMs by hand.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <jpeglib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Exception.h"
#include "core/support.h"
#include "image/image_io.h"
#include "libilbm.h"
#include "surface/pixel_formats.h"
#include "surface/surface_internal.h"
#include "surface_helpers.h"
#include "test_support.h"
#include "vantrel_qvd.h"

using testing_support::TempDir;
using testing_support::WriteFile;
using namespace surface_tests;

namespace {

// Only the prefix's length is compared, so the path and detail at the end of a message don't
// matter. A text shorter than the prefix gives false, because the comparison stops at its
// terminator.
bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The decoding libraries are looked up in the program folder first, where
// the build puts libilbm.so.
class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override { qvd::SetModulePathForTesting(QVD_TEST_PROGRAM_DIR); }
    void TearDown() override
    {
        // Null puts the default library names back. TearDown also runs after a failed ASSERT has
        // left a test early, so replaced names can't leak into the next test.
        qvd::image::SetLibraryFileNames(nullptr, nullptr, nullptr);
        qvd::SetModulePathForTesting(nullptr);
    }
    // Returns a string by value, so `Path(...).c_str()` is valid only until the end of the full
    // expression it stands in. Keep the string in a variable if the pointer is needed for longer.
    std::string Path(const char* name) const { return (dir / name).string(); }
    TempDir dir;
};

// ---- PNG fixtures through libpng ----

struct PngSpec {
    // The fixtures fill this struct by position. A field added or moved in the middle shifts the
    // values of every initialiser that goes past it.
    uint32_t width, height;
    int bitDepth, colourType;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<uint8_t> trns;           // palette alphas, or for gray/RGB the 16-bit key values
    // libpng orders these members index, red, green, blue, gray. So {0, 0, 0, 0, 0x40} is the gray
    // key 0x40, and {0, 0, 0xFF, 0, 0} is the RGB key pure green.
    png_color_16 trnsColour{};
    // A separate flag is needed because a key of all zeros is valid too: it makes black
    // transparent.
    bool hasTrnsColour = false;
    // Gets an empty vector and must size it to one packed row. Samples under 8 bits share bytes,
    // high bits first, and 16-bit samples go high byte first.
    std::function<void(uint32_t y, std::vector<uint8_t>& row)> row;
};

// Returns void because ASSERT and FAIL need that. They leave only this function, so a caller
// carries on after a failed write and then fails at its own load.
void WritePngFile(const std::string& path, const PngSpec& spec)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so the structs and the file are
    // released here before the failure is recorded.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        FAIL() << "libpng refused the fixture";
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette goes in before the alphas, since a tRNS chunk in a palette image refers to
    // palette entries and must follow PLTE.
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    if (!spec.trns.empty())
        png_set_tRNS(png, info, spec.trns.data(), int(spec.trns.size()), nullptr);
    // The colour key form of tRNS: no alpha array, a count of 0, and one colour that is to be
    // fully transparent.
    if (spec.hasTrnsColour)
        png_set_tRNS(png, info, nullptr, 0, &spec.trnsColour);
    // Writes the chunks that stand before the image data, so the setters above have to come first.
    png_write_info(png, info);
    // For Adam7 this returns 7. The full set of rows is then handed over once per pass, and libpng
    // picks out the pixels that belong to that pass.
    const int passes = spec.interlaced ? png_set_interlace_handling(png) : 1;
    // The rows are built once and kept, because an interlaced image needs them again in later
    // passes. The outer vector never grows after this, so the pointers into its rows stay valid.
    std::vector<std::vector<uint8_t>> rows(spec.height);
    std::vector<png_bytep> pointers(spec.height);
    for (uint32_t y = 0; y < spec.height; ++y) {
        spec.row(y, rows[y]);
        pointers[y] = rows[y].data();
    }
    for (int p = 0; p < passes; ++p)
        for (uint32_t y = 0; y < spec.height; ++y)
            png_write_row(png, pointers[y]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

} // namespace

// Writes one small PNG per case, loads it and compares the format and the first two pixels. Red
// and blue differ in the colour cases, so a loader that swaps the channels fails.
TEST_F(ImageFiles, PngKindsLoadIntoTheirFormats)
{
    struct Case {
        const char* what;
        PngSpec spec;
        QVD_FORMAT format;
        uint32_t pixel00;  // as FindColor of pixel (0, 0)
        uint32_t pixel10;  // of pixel (1, 0)
    };
    // The expected colours follow from the row bytes. In the gray case the key is 0x40, so the
    // first pixel keeps its colour but gets alpha 0 (0x00404040), while 0x90 stays opaque. In the
    // 4-bit case the byte 0xF0 holds the pixels 15 and 0, which widen to 0xFF and 0x00.
    const std::vector<Case> cases = {
        {"16-bit RGB to R8G8B8",
         {2, 2, 16, PNG_COLOR_TYPE_RGB, false, {}, {}, {}, false,
          [](uint32_t, std::vector<uint8_t>& r) { r = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF}; }},
         QVD_FORMAT_R8G8B8, 0xFFFF0000, 0xFF0000FF},
        {"gray with transparency to A8R8G8B8",
         {2, 1, 8, PNG_COLOR_TYPE_GRAY, false, {}, {}, {0, 0, 0, 0, 0x40}, true,
          [](uint32_t, std::vector<uint8_t>& r) { r = {0x40, 0x90}; }},
         QVD_FORMAT_A8R8G8B8, 0x00404040, 0xFF909090},
        {"RGBA keeps red red",
         {2, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, false, {}, {}, {}, false,
          [](uint32_t, std::vector<uint8_t>& r) { r = {0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0x80}; }},
         QVD_FORMAT_A8R8G8B8, 0xFFFF0000, 0x800000FF},
        {"RGB with transparency keeps red red",
         {2, 1, 8, PNG_COLOR_TYPE_RGB, false, {}, {}, {0, 0, 0xFF, 0, 0}, true,
          [](uint32_t, std::vector<uint8_t>& r) { r = {0xFF, 0, 0, 0, 0xFF, 0}; }},
         QVD_FORMAT_A8R8G8B8, 0xFFFF0000, 0x0000FF00},
        {"palette with transparency keeps red red",
         {2, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {{0xFF, 0, 0}, {0, 0xFF, 0}}, {0x80, 0xFF}, {}, false,
          [](uint32_t, std::vector<uint8_t>& r) { r = {0, 1}; }},
         QVD_FORMAT_A8R8G8B8, 0x80FF0000, 0xFF00FF00},
        {"gray 4-bit expanded to RGB",
         {2, 1, 4, PNG_COLOR_TYPE_GRAY, false, {}, {}, {}, false,
          [](uint32_t, std::vector<uint8_t>& r) { r = {0xF0}; }},
         QVD_FORMAT_R8G8B8, 0xFFFFFFFF, 0xFF000000},
        {"interlaced RGB",
         {9, 9, 8, PNG_COLOR_TYPE_RGB, true, {}, {}, {}, false,
          [](uint32_t y, std::vector<uint8_t>& r) {
              // 9 pixels of 3 bytes. At 9 by 9 the image reaches past a single 8 by 8 Adam7 block.
              r.assign(27, 0);
              // Red of pixel 0 depends on the row: 0 in row 0, up to 160 in row 8. The expected
              // black at (0, 0) therefore also shows that row 0 came out first.
              r[0] = uint8_t(y * 20);
              r[3] = 0x77;
          }},
         QVD_FORMAT_R8G8B8, 0xFF000000, 0xFF770000},
    };
    for (const auto& c : cases) {
        const std::string path = Path("kind.png");
        WritePngFile(path, c.spec);
        SurfaceHolder s{QVD_CreateSurface(path.c_str(), 0)};
        // ASSERT rather than EXPECT, since the pixel checks below mean nothing in a wrong format.
        ASSERT_EQ(s->format, c.format) << c.what;
        EXPECT_EQ(s->width, c.spec.width) << c.what;
        EXPECT_EQ(s->FindColor(PixelAt(s.s, 0, 0)), c.pixel00) << c.what;
        EXPECT_EQ(s->FindColor(PixelAt(s.s, 1, 0)), c.pixel10) << c.what;
    }
}

TEST_F(ImageFiles, PalettePngGivesP8With256EntriesUndefinedOnesBlack)
{
    // Two 4-bit indices share a byte, the left pixel in the high half, so 0x0F and 0x35 are the
    // pixels 0, 15, 3 and 5.
    PngSpec spec{4, 1, 4, PNG_COLOR_TYPE_PALETTE, false, {}, {}, {}, false,
                 [](uint32_t, std::vector<uint8_t>& r) { r = {0x0F, 0x35}; }};
    // Entry 15 becomes red 240, green 15 and blue 240, which is the 0xFFF00FF0 expected below.
    for (int i = 0; i < 16; ++i)
        spec.palette.push_back(png_color{uint8_t(i * 16), uint8_t(i), uint8_t(255 - i)});
    const std::string path = Path("pal.png");
    WritePngFile(path, spec);
    SurfaceHolder s{QVD_CreateSurface(path.c_str(), 0)};
    ASSERT_EQ(s->format, QVD_FORMAT_P8);
    EXPECT_EQ(s->palette->count, 256u);
    EXPECT_EQ(s->palette->colors[15], 0xFFF00FF0u);
    // The file defines entries 0 to 15 only. Entries 16 and 255 are the first and last that the
    // loader has to fill with opaque black.
    EXPECT_EQ(s->palette->colors[16], 0xFF000000u);
    EXPECT_EQ(s->palette->colors[255], 0xFF000000u);
    EXPECT_EQ(PixelAt(s.s, 0, 0), 0u);
    EXPECT_EQ(PixelAt(s.s, 1, 0), 15u);
    EXPECT_EQ(PixelAt(s.s, 2, 0), 3u);
    EXPECT_EQ(PixelAt(s.s, 3, 0), 5u);
}

// Damages a good PNG in four ways and checks the start of the message, the file name in it and
// that no surface stays behind in the pool.
TEST_F(ImageFiles, DamagedPngsGiveClearExceptions)
{
    PngSpec spec{16, 16, 8, PNG_COLOR_TYPE_RGB, false, {}, {}, {}, false,
                 [](uint32_t y, std::vector<uint8_t>& r) {
                     r.assign(48, 0);
                     for (size_t i = 0; i < r.size(); ++i)
                         r[i] = uint8_t(i * 7 + y * 13);
                 }};
    const std::string good = Path("good.png");
    WritePngFile(good, spec);
    const auto bytes = testing_support::ReadFile(good);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* prefix;
    };
    std::vector<Case> cases;
    // 20 bytes are the 8-byte signature, the length and type of IHDR, and the first 4 of its 13
    // data bytes.
    cases.push_back({"cut inside the header", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20),
                     "SurfaceLoader: File IO error"});
    // The last 40 bytes include the 12-byte IEND chunk, the 4-byte CRC before it and the end of
    // the compressed data. The shorter prefix accepts both "File error" and "File IO error".
    cases.push_back({"cut inside the image data", std::vector<uint8_t>(bytes.begin(), bytes.end() - 40),
                     "SurfaceLoader: File"});
    // IHDR's CRC starts at 8 bytes of signature + 8 of length and type + 13 of data = 29. The XOR
    // is sure to change the byte, whatever its value was.
    auto badCrc = bytes;
    badCrc[29] ^= 0xFF;  // the IHDR CRC
    cases.push_back({"bad header CRC", badCrc, "SurfaceLoader: File error"});
    auto badSize = bytes;
    // Byte 16 is the high byte of the big-endian width, so 16 (0x00000010) turns into 0x7F000010.
    badSize[16] = 0x7F;  // width 2^31 - ...: out of range
    cases.push_back({"huge width", badSize, "SurfaceLoader: File error"});
    for (const auto& c : cases) {
        const std::string path = Path("bad.png");
        WriteFile(path, c.bytes);
        // Counted again for each case, so a surface left over from one case isn't blamed on the
        // next.
        const uint32_t before = qvd::surface::SurfacesInPool();
        const Exception e = CaughtException([&] { QVD_CreateSurface(path.c_str(), 0); });
        EXPECT_TRUE(StartsWith(e.message, c.prefix)) << c.what << ": " << e.message;
        EXPECT_NE(std::strstr(e.message, "bad.png"), nullptr) << c.what << ": " << e.message;
        EXPECT_EQ(qvd::surface::SurfacesInPool(), before) << c.what;
    }
}

namespace {

// Fills a surface with a pattern its format holds exactly.
void FillPattern(QVD_Surface* s)
{
    // The pixels are written straight into memory, so the surface is locked for as long as
    // `pixels` and `pitch` are in use.
    s->Lock(QVD_LOCK_WRITE);
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) {
            // For (1, 2) this gives alpha 0x80 + 0x3F, red 37, green 106 and blue 22, so
            // 0xBF256A16. In the 7 x 5 surface blue reaches 264 at (6, 4) and carries 1 into
            // green, which has room at 212. A much larger surface would carry further, into red
            // and alpha.
            const uint32_t colour = 0x80000000u * uint32_t((x + y) & 1) + 0x3F000000u * uint32_t(x % 3) +
                                    (uint32_t(x * 37) << 16) + (uint32_t(y * 53) << 8) + uint32_t(x * y * 11);
            const int bpp = qvd::surface::BytesPerPixel(s->format);
            // Rows are stepped by `pitch`, which can be larger than width times bytes per pixel.
            // FindPixel turns the colour into what the format can store, so a later comparison
            // must read the pixel back and not recompute the colour.
            qvd::surface::StorePixel(static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * bpp, bpp,
                                     s->FindPixel(colour));
        }
    s->Unlock();
}

} // namespace

// Saves a patterned surface in six formats and loads it back. The expected colours are read from
// the saved surface, so what narrow formats lose in FillPattern doesn't count as an error.
TEST_F(ImageFiles, SavedPngsLoadBackWithEqualPixels)
{
    struct Case {
        QVD_FORMAT saved;
        QVD_FORMAT loaded;
    };
    // The loaded format can differ from the saved one: X8R8G8B8 and R5G6B5 come back as R8G8B8,
    // and A4R4G4B4 as A8R8G8B8.
    const Case cases[] = {{QVD_FORMAT_P8, QVD_FORMAT_P8},           {QVD_FORMAT_R8G8B8, QVD_FORMAT_R8G8B8},
                          {QVD_FORMAT_A8R8G8B8, QVD_FORMAT_A8R8G8B8}, {QVD_FORMAT_X8R8G8B8, QVD_FORMAT_R8G8B8},
                          {QVD_FORMAT_R5G6B5, QVD_FORMAT_R8G8B8},     {QVD_FORMAT_A4R4G4B4, QVD_FORMAT_A8R8G8B8}};
    for (const auto& c : cases) {
        SurfaceHolder s{QVD_CreateSurface(7, 5, c.saved, QVD_SURFACE_D3D)};
        // The palette has to be there before FillPattern, which turns colours into indices. The
        // factor is odd, so the low 24 bits differ for all 256 entries.
        if (c.saved == QVD_FORMAT_P8)
            for (int i = 0; i < 256; ++i)
                s->palette->AddColor(0xFF000000u | uint32_t(i * 0x010203));
        FillPattern(s.s);
        const std::string path = Path("round.png");
        s->Save(path.c_str());
        SurfaceHolder back{QVD_CreateSurface(path.c_str(), 0)};
        ASSERT_EQ(back->format, c.loaded) << "saved format " << c.saved;
        // The source was made with QVD_SURFACE_D3D and is read under a lock. The loaded surface
        // was made with flags 0 and is read without one, as in the other tests.
        s->Lock(QVD_LOCK_READ);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                uint32_t want = s->FindColor(PixelAt(s.s, x, y));
                // R8G8B8 keeps no alpha and reads back as opaque, so the alpha of the source is
                // forced to 0xFF before the comparison.
                if (c.loaded == QVD_FORMAT_R8G8B8)
                    want |= 0xFF000000u;
                ASSERT_EQ(back->FindColor(PixelAt(back.s, x, y)), want)
                    << "saved format " << c.saved << " at " << x << "," << y;
            }
        s->Unlock();
        // Zero only if Save has also given back any lock it took.
        EXPECT_EQ(s->lockCount, 0);
    }
}

TEST_F(ImageFiles, SavingA1R5G5B5IsNotSupportedAndAnUnwritableFileThrows)
{
    SurfaceHolder s{QVD_CreateSurface(2, 2, QVD_FORMAT_A1R5G5B5, 0)};
    const Exception e = CaughtException([&] { s->Save(Path("a1.png").c_str()); });
    EXPECT_STREQ(e.message, "SurfaceSaver: Feature not supported");
    EXPECT_EQ(e.kind, kExceptionInternal);
    SurfaceHolder ok{QVD_CreateSurface(2, 2, QVD_FORMAT_A8R8G8B8, 0)};
    // The folder doesn't exist, so the file can't be opened for writing. The format is one that
    // Save supports, which leaves the path as the only cause of failure.
    EXPECT_EQ(CaughtException([&] { ok->Save(Path("no/such/folder.png").c_str()); }).kind, kExceptionGeneral);
}

// ---- BMP through DevIL, written by hand ----

namespace {

void Put16(std::vector<uint8_t>& b, uint16_t v)
{
    // Low byte first, as BMP stores its numbers. The PSD and ILBM fixtures need the opposite order
    // and use the PutBe functions.
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, uint16_t(v));
    Put16(b, uint16_t(v >> 16));
}

// A bottom-up BMP: rows are given top first and stored bottom first.
std::vector<uint8_t> Bmp(int w, int h, int bits, const std::vector<uint32_t>& palette,
                         const std::vector<std::vector<uint8_t>>& topDownRows)
{
    const uint32_t paletteBytes = uint32_t(palette.size() * 4);
    // Rows are padded to a multiple of 4 bytes: 2 pixels of 24 bits take 6 bytes and are stored as
    // 8.
    const uint32_t rowBytes = (uint32_t(w * bits / 8) + 3) & ~3u;
    // Where the pixels start: after the 14-byte file header, the 40-byte info header and the
    // palette. With 4 palette entries that is 70.
    const uint32_t offset = 14 + 40 + paletteBytes;
    std::vector<uint8_t> b = {'B', 'M'};
    Put32(b, offset + rowBytes * h);
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, uint32_t(w));
    // A positive height is what marks the rows as stored bottom-up.
    Put32(b, uint32_t(h));
    Put16(b, 1);
    Put16(b, uint16_t(bits));
    Put32(b, 0);
    Put32(b, rowBytes * h);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, uint32_t(palette.size()));
    Put32(b, 0);
    for (uint32_t c : palette)
        Put32(b, c & 0x00FFFFFF);  // blue, green, red, 0
    for (int y = h - 1; y >= 0; --y) {
        std::vector<uint8_t> row = topDownRows[size_t(y)];
        // Zero bytes fill the row up to its padded length. Callers pass only the real pixels, as
        // blue, green, red for 24 bits.
        row.resize(rowBytes, 0);
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

} // namespace

TEST_F(ImageFiles, Bmp24LoadsTopRowFirst)
{
    // top row red, bottom row blue (BMP stores blue, green, red)
    const auto bytes = Bmp(2, 2, 24, {}, {{0, 0, 0xFF, 0, 0, 0xFF}, {0xFF, 0, 0, 0xFF, 0, 0}});
    WriteFile(Path("rows.bmp"), bytes);
    SurfaceHolder s{QVD_CreateSurface(Path("rows.bmp").c_str(), 0)};
    ASSERT_EQ(s->format, QVD_FORMAT_R8G8B8);
    // Pixels from opposite corners, so an image loaded upside down swaps red and blue and fails.
    EXPECT_EQ(s->FindColor(PixelAt(s.s, 0, 0)), 0xFFFF0000u);
    EXPECT_EQ(s->FindColor(PixelAt(s.s, 1, 1)), 0xFF0000FFu);
}

TEST_F(ImageFiles, Bmp8LoadsAsP8WithItsPalette)
{
    const auto bytes = Bmp(3, 2, 8, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, {{1, 2, 3}, {3, 3, 0}});
    WriteFile(Path("pal.bmp"), bytes);
    SurfaceHolder s{QVD_CreateSurface(Path("pal.bmp").c_str(), 0)};
    ASSERT_EQ(s->format, QVD_FORMAT_P8);
    // The file holds 4 entries. The loader may report these 4 or a padded palette, so any count
    // from 4 to 256 passes.
    ASSERT_GE(s->palette->count, 4u);
    EXPECT_LE(s->palette->count, 256u);
    EXPECT_EQ(PixelAt(s.s, 0, 0), 1u);
    EXPECT_EQ(PixelAt(s.s, 2, 1), 0u);
    EXPECT_EQ(s->palette->colors[1], 0xFFFF0000u);
    EXPECT_EQ(s->palette->colors[3], 0xFF0000FFu);
}

namespace {

void PutBe(std::vector<uint8_t>& b, uint32_t v, int bytes)
{
    // Writes the lowest `bytes` bytes of v, highest first: the value 3 in 2 bytes becomes 00 03.
    for (int s = (bytes - 1) * 8; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}

// An uncompressed RGB PSD; rows are stored top first, channel after channel.
std::vector<uint8_t> Psd(int w, int h, const std::function<uint32_t(int, int)>& rgb)
{
    std::vector<uint8_t> b = {'8', 'B', 'P', 'S'};
    PutBe(b, 1, 2);
    b.insert(b.end(), 6, 0);
    PutBe(b, 3, 2);  // channels
    // Height comes before width here, the other way round from BMP.
    PutBe(b, uint32_t(h), 4);
    PutBe(b, uint32_t(w), 4);
    PutBe(b, 8, 2);  // depth
    PutBe(b, 3, 2);  // RGB
    PutBe(b, 0, 4);  // colour mode data
    PutBe(b, 0, 4);  // image resources
    PutBe(b, 0, 4);  // layers and masks
    PutBe(b, 0, 2);  // raw
    // The channel loop is outermost because the file holds the whole red plane, then green, then
    // blue. The shifts are 16, 8 and 0.
    for (int ch = 0; ch < 3; ++ch)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                b.push_back(uint8_t(rgb(x, y) >> (16 - 8 * ch)));
    return b;
}

} // namespace

TEST_F(ImageFiles, PsdLoadsTopRowFirstToo)
{
    // stored top-down, unlike BMP: the loader's row flip must suit both
    WriteFile(Path("rows.psd"), Psd(3, 2, [](int, int y) { return y == 0 ? 0xFF0000u : 0x0000FFu; }));
    SurfaceHolder s{QVD_CreateSurface(Path("rows.psd").c_str(), 0)};
    ASSERT_EQ(s->format, QVD_FORMAT_R8G8B8);
    EXPECT_EQ(s->FindColor(PixelAt(s.s, 0, 0)), 0xFFFF0000u);
    EXPECT_EQ(s->FindColor(PixelAt(s.s, 2, 1)), 0xFF0000FFu);
}

namespace {

// A 2 x 2 GIF with a 4-colour table. Its LZW stream: clear, the four indices
// and end; the decoder's table grows by one entry per index after the first,
// so the code width goes from 3 to 4 bits after the fourth code.
std::vector<uint8_t> Gif2x2(const uint8_t indices[4], const std::vector<uint32_t>& colours)
{
    // The four bytes after the signature are the width and height, low byte first. In 0x81 the top
    // bit announces a global colour table, and the low bits give its size as 2^(1 + 1) = 4, so
    // `colours` must have exactly 4 entries.
    std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x81, 0, 0};
    for (uint32_t c : colours)
        b.insert(b.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    b.insert(b.end(), {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0});
    // With a minimum code size of 2 the values 0 to 3 are colours, 4 is clear and 5 is end, and
    // codes start out 3 bits wide.
    const int codes[6] = {4, indices[0], indices[1], indices[2], indices[3], 5};
    const int widths[6] = {3, 3, 3, 3, 4, 4};
    std::vector<uint8_t> data;
    uint32_t acc = 0;
    int bits = 0;
    // Codes are packed from the low bit up. The indices 1, 1, 2, 3 give 20 bits with the value
    // 0x5344C, stored as 4C 34 05.
    for (int i = 0; i < 6; ++i) {
        acc |= uint32_t(codes[i]) << bits;
        bits += widths[i];
        while (bits >= 8) {
            data.push_back(uint8_t(acc));
            acc >>= 8;
            bits -= 8;
        }
    }
    // The last 4 of the 20 bits don't fill a byte and would be lost without this step.
    if (bits > 0)
        data.push_back(uint8_t(acc));
    b.push_back(2);  // LZW minimum code size
    // A data block states its length in one byte. Three bytes of codes fit easily, and the 0 that
    // follows ends the list of blocks.
    b.push_back(uint8_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    b.push_back(0);
    b.push_back(0x3B);
    return b;
}

void WriteJpeg(const std::string& path, int w, int h, const std::function<uint32_t(int, int)>& rgb)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error handler is set before the compressor is created, since that call can already
    // report errors. The standard handler prints the message and ends the process, so nothing here
    // has to recover.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults are chosen from in_color_space, so that is set first. The quality comes after,
    // or the defaults would overwrite it.
    jpeg_set_defaults(&cinfo);
    // Even at quality 100 JPEG is lossy, which is why the test compares with Near and not for
    // equality.
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = rgb(x, y);
            row[size_t(x) * 3] = uint8_t(c >> 16);
            row[size_t(x) * 3 + 1] = uint8_t(c >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(c);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
}

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    // Compares alpha, red, green and blue separately, so a small difference in a high byte doesn't
    // count as a large one. A difference equal to the tolerance still passes.
    for (int s = 0; s < 32; s += 8) {
        const int d = int((a >> s) & 0xFF) - int((b >> s) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

} // namespace

TEST_F(ImageFiles, GifLoadsAsP8TopRowFirst)
{
    const uint8_t indices[4] = {1, 1, 2, 3};
    WriteFile(Path("rows.gif"), Gif2x2(indices, {0x000000, 0xFF0000, 0x0000FF, 0x00FF00}));
    SurfaceHolder s;
    // Without the catch the test would fail without showing the loader's own message.
    try {
        s.s = QVD_CreateSurface(Path("rows.gif").c_str(), 0);
    } catch (const Exception& e) {
        FAIL() << e.message;
    }
    ASSERT_EQ(s->format, QVD_FORMAT_P8);
    EXPECT_EQ(PixelAt(s.s, 0, 0), 1u);
    EXPECT_EQ(PixelAt(s.s, 0, 1), 2u);
    EXPECT_EQ(PixelAt(s.s, 1, 1), 3u);
    EXPECT_EQ(s->palette->colors[1], 0xFFFF0000u);
    EXPECT_EQ(s->palette->colors[2], 0xFF0000FFu);
}

TEST_F(ImageFiles, JpegLoadsTopRowFirst)
{
    // The colour changes at row 8. The checks read rows 1 and 14, well away from the edge, where
    // lossy coding blurs the two colours into each other.
    WriteJpeg(Path("rows.jpg"), 16, 16, [](int, int y) { return y < 8 ? 0xFF0000u : 0x0000FFu; });
    SurfaceHolder s{QVD_CreateSurface(Path("rows.jpg").c_str(), 0)};
    ASSERT_EQ(s->format, QVD_FORMAT_R8G8B8);
    EXPECT_TRUE(Near(s->FindColor(PixelAt(s.s, 3, 1)), 0xFFFF0000u, 24)) << std::hex << s->FindColor(PixelAt(s.s, 3, 1));
    EXPECT_TRUE(Near(s->FindColor(PixelAt(s.s, 3, 14)), 0xFF0000FFu, 24)) << std::hex << s->FindColor(PixelAt(s.s, 3, 14));
}

TEST_F(ImageFiles, DamagedBmpIsAFileError)
{
    auto bytes = Bmp(4, 4, 24, {}, std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(12, 7)));
    // 30 bytes are the 14-byte file header and the first 16 bytes of the info header, so the file
    // ends right after the bit depth.
    bytes.resize(30);
    WriteFile(Path("cut.bmp"), bytes);
    const Exception e = CaughtException([&] { QVD_CreateSurface(Path("cut.bmp").c_str(), 0); });
    EXPECT_TRUE(StartsWith(e.message, "SurfaceLoader: File error")) << e.message;
}

// ---- ILBM, written by hand ----

namespace {

void PutBe32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}
void PutBe16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
// The stored size counts only the data. Odd data gets a pad byte that isn't counted: a colour map
// of 7 entries has the size 21 but takes 22 bytes. The id must have at least 4 characters.
void Chunk(std::vector<uint8_t>& b, const char* id, const std::vector<uint8_t>& data)
{
    b.insert(b.end(), id, id + 4);
    PutBe32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1)
        b.push_back(0);
}

// ByteRun1 of a byte stream: repeats of 3 or more as runs, the rest literal.
std::vector<uint8_t> ByteRun1(const std::vector<uint8_t>& in)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < in.size()) {
        size_t run = 1;
        // 128 is the longest run that one control byte can express.
        while (i + run < in.size() && in[i + run] == in[i] && run < 128)
            ++run;
        if (run >= 3) {
            // A run of 3 is written as -2 (0xFE) and one of 128 as -127 (0x81). The value -128,
            // which ByteRun1 treats as no operation, therefore never appears.
            out.push_back(uint8_t(int8_t(1 - int(run))));
            out.push_back(in[i]);
            i += run;
        } else {
            size_t n = 0;
            const size_t start = i;
            // Collects literals until a run of 3 begins or 128 are gathered. The outer test has
            // already found fewer than 3 equal bytes here, so at least one is taken and the outer
            // loop always moves on.
            while (i < in.size() && n < 128) {
                size_t r = 1;
                while (i + r < in.size() && in[i + r] == in[i] && r < 3)
                    ++r;
                if (r >= 3)
                    break;
                ++i;
                ++n;
            }
            // The control byte is the count less one, 0 to 127. For example 5, 5, 5, 9 becomes FE
            // 05 00 09.
            out.push_back(uint8_t(n - 1));
            out.insert(out.end(), in.begin() + long(start), in.begin() + long(start + n));
        }
    }
    return out;
}

struct IlbmSpec {
    uint16_t width, height;
    uint8_t planes;
    bool compress = false;
    uint32_t camg = 0;
    std::vector<uint8_t> cmap;  // RGB triples
    std::function<uint32_t(int x, int y)> value;  // palette index or 0xRRGGBB (24 planes)
    size_t cutBody = 0;          // bytes dropped from the end of the body
    bool maskPlane = false;      // masking 1: a mask plane after the planes of each row
};

std::vector<uint8_t> Ilbm(const IlbmSpec& s)
{
    // The header's order and sizes matter to the tests too. In the finished file its data starts
    // at byte 20, so DamagedIlbmsGiveClearExceptions patches the width at 20, the height at 22 and
    // the planes at 28.
    std::vector<uint8_t> bmhd;
    PutBe16(bmhd, s.width);
    PutBe16(bmhd, s.height);
    PutBe16(bmhd, 0);
    PutBe16(bmhd, 0);
    bmhd.push_back(s.planes);
    bmhd.push_back(s.maskPlane ? 1 : 0);     // masking
    bmhd.push_back(s.compress ? 1 : 0);
    bmhd.push_back(0);
    PutBe16(bmhd, 0);                        // transparent colour
    bmhd.push_back(10);
    bmhd.push_back(11);
    PutBe16(bmhd, s.width);
    PutBe16(bmhd, s.height);

    // Plane rows are padded to 16-bit words: a width of 17 needs 4 bytes.
    const size_t rowBytes = ((size_t(s.width) + 15) >> 4) * 2;
    std::vector<uint8_t> raw;
    for (int y = 0; y < s.height; ++y)
        for (int p = 0; p < s.planes; ++p) {
            std::vector<uint8_t> row(rowBytes, 0);
            // Bit p of the value goes to plane p, with the leftmost pixel in the highest bit.
            // Pixel 9 is bit 0x40 of byte 1. Bits of the value beyond the last plane are dropped.
            for (int x = 0; x < s.width; ++x)
                if ((s.value(x, y) >> p) & 1)
                    row[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
            raw.insert(raw.end(), row.begin(), row.end());
            // The mask follows the last plane of the row. Its bytes aren't zero, so a reader that
            // took them for picture data would produce wrong pixels.
            if (s.maskPlane && p == s.planes - 1)
                raw.insert(raw.end(), rowBytes, 0xAA);
        }
    std::vector<uint8_t> body = s.compress ? ByteRun1(raw) : raw;  // runs may cross planes and rows
    // `cutBody` must not be larger than the body, or the subtraction wraps. The cut comes before
    // the chunk is written, so the sizes still agree and only the picture data runs short.
    body.resize(body.size() - s.cutBody);

    std::vector<uint8_t> form;
    form.insert(form.end(), {'I', 'L', 'B', 'M'});
    Chunk(form, "BMHD", bmhd);
    if (!s.cmap.empty())
        Chunk(form, "CMAP", s.cmap);
    if (s.camg) {
        std::vector<uint8_t> camg;
        PutBe32(camg, s.camg);
        Chunk(form, "CAMG", camg);
    }
    Chunk(form, "BODY", body);
    std::vector<uint8_t> file = {'F', 'O', 'R', 'M'};
    // The FORM size counts from the "ILBM" type on, so it is the file's size less 8.
    PutBe32(file, uint32_t(form.size()));
    file.insert(file.end(), form.begin(), form.end());
    return file;
}

std::vector<uint8_t> GreyMap(int n)
{
    std::vector<uint8_t> m;
    // Entry i is red i, green 2i and blue 255 - i, each cut to 8 bits. Entry 1 is thus 01 02 FE,
    // which the palette check for ILBM pictures relies on.
    for (int i = 0; i < n; ++i)
        m.insert(m.end(), {uint8_t(i), uint8_t(i * 2), uint8_t(255 - i)});
    return m;
}

} // namespace

TEST_F(ImageFiles, IlbmPicturesOfEveryDepthLoad)
{
    struct Case {
        const char* what;
        IlbmSpec spec;
        QVD_FORMAT format;
        uint32_t paletteCount;
    };
    // In the 5-plane case the indices go up to 24 though the map has only 7 entries: the pixels
    // must keep their values and the count must stay 7. The half-brite case gives 32 colours and
    // expects 64.
    const std::vector<Case> cases = {
        {"1 plane, width 17 (row padding)", {17, 3, 1, false, 0, GreyMap(2), [](int x, int y) { return uint32_t((x + y) & 1); }},
         QVD_FORMAT_P8, 2},
        {"8 planes ByteRun1, runs across planes and rows",
         {40, 5, 8, true, 0, GreyMap(256), [](int x, int y) { return uint32_t(x < 20 ? 0 : (x * 7 + y) & 0xFF); }},
         QVD_FORMAT_P8, 256},
        {"5 planes with a short colour map", {9, 2, 5, true, 0, GreyMap(7), [](int x, int) { return uint32_t(x * 3); }},
         QVD_FORMAT_P8, 7},
        {"24 planes", {5, 4, 24, true, 0, {}, [](int x, int y) { return uint32_t(0x102030 * (x + 1) + y); }},
         QVD_FORMAT_R8G8B8, 0},
        {"extra half-brite", {6, 1, 6, false, 0x80, GreyMap(32), [](int x, int) { return uint32_t(x * 9); }},
         QVD_FORMAT_P8, 64},
        {"mask plane read past", {20, 3, 3, true, 0, GreyMap(8), [](int x, int y) { return uint32_t(x + y); }, 0, true},
         QVD_FORMAT_P8, 8},
    };
    for (const auto& c : cases) {
        const std::string path = Path("pic.iff");
        WriteFile(path, Ilbm(c.spec));
        SurfaceHolder s{QVD_CreateSurface(path.c_str(), 0)};
        ASSERT_EQ(s->format, c.format) << c.what;
        ASSERT_EQ(s->width, c.spec.width) << c.what;
        ASSERT_EQ(s->height, c.spec.height) << c.what;
        for (int y = 0; y < c.spec.height; ++y)
            for (int x = 0; x < c.spec.width; ++x) {
                // The expected value comes from the same function that made the file. For 24
                // planes 0x102030 has 0x30 in its low planes, so the colour is 0x302010.
                const uint32_t v = c.spec.value(x, y);
                // planes 0-7 are red, 8-15 green, 16-23 blue
                const uint32_t rgb = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
                // The file holds only as many bits as there are planes. With 3 planes, pixel (19,
                // 2) has the value 21 and is stored as 5.
                ASSERT_EQ(PixelAt(s.s, x, y), c.format == QVD_FORMAT_P8 ? (v & ((1u << c.spec.planes) - 1)) : rgb)
                    << c.what << " at " << x << "," << y;
            }
        if (c.format == QVD_FORMAT_P8) {
            EXPECT_EQ(s->palette->count, c.paletteCount) << c.what;
            EXPECT_EQ(s->palette->colors[1], 0xFF0102FEu) << c.what;
            if (c.spec.camg & 0x80) {
                // The half-brite entry 33 is entry 1 with each channel halved: 01, 02, FE become
                // 00, 01, 7F.
                EXPECT_EQ(s->palette->colors[33], 0xFF00017Fu) << c.what;
            }
        }
    }
}

TEST_F(ImageFiles, DamagedIlbmsGiveClearExceptions)
{
    IlbmSpec good{16, 4, 4, true, 0, GreyMap(16), [](int x, int y) { return uint32_t(x ^ y); }};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint8_t kind;
        const char* prefix;
    };
    std::vector<Case> cases;
    IlbmSpec cut = good;
    cut.cutBody = 3;
    cases.push_back({"body cut short", Ilbm(cut), kExceptionParse, "SurfaceLoader: Parse error"});
    auto lying = Ilbm(good);
    // Byte 7 is the low byte of the FORM size. The good file is small enough for the sum to stay
    // below 256, so no carry into byte 6 is needed.
    lying[7] += 40;  // FORM size beyond the file
    cases.push_back({"form size beyond the file", lying, kExceptionParse, "SurfaceLoader: Parse error"});
    auto noBody = Ilbm(good);
    noBody.resize(noBody.size() - 8);
    noBody[7] = uint8_t(noBody.size() - 8);  // keeps a consistent FORM, but the BODY chunk header is cut
    cases.push_back({"missing body", noBody, kExceptionParse, "SurfaceLoader: Parse error"});
    IlbmSpec ham = good;
    ham.camg = 0x800;
    cases.push_back({"HAM", Ilbm(ham), kExceptionInternal, "SurfaceLoader: Feature not supported"});
    IlbmSpec planes = good;
    // The picture values stay below 16, so the added planes are empty. The plane count alone makes
    // the file unsupported.
    planes.planes = 12;
    cases.push_back({"12 planes", Ilbm(planes), kExceptionInternal, "SurfaceLoader: Feature not supported"});
    auto zero = Ilbm(good);
    zero[20] = zero[21] = 0;  // width 0
    cases.push_back({"width 0", zero, kExceptionParse, "SurfaceLoader: Parse error"});
    auto huge = Ilbm(good);
    // The pixels would take 65535 x 65535 x 3 = 12,884,508,675 bytes, more than 32 bits can count.
    // The body is far too short as well, so the expected kind also fixes that memory is dealt with
    // before the missing data is noticed.
    huge[20] = huge[21] = huge[22] = huge[23] = 0xFF;  // 65535 x 65535
    huge[28] = 24;
    cases.push_back({"65535 x 65535 x 24 bits", huge, kExceptionOutOfMemory, "SurfaceLoader: Out of memory"});
    for (const auto& c : cases) {
        const std::string path = Path("bad.iff");
        WriteFile(path, c.bytes);
        const Exception e = CaughtException([&] { QVD_CreateSurface(path.c_str(), 0); });
        // The kind is checked beside the text because callers can tell parse errors, unsupported
        // features and lack of memory apart by it.
        EXPECT_EQ(e.kind, c.kind) << c.what << ": " << e.message;
        EXPECT_TRUE(StartsWith(e.message, c.prefix)) << c.what << ": " << e.message;
    }
}

TEST_F(ImageFiles, OversizedColourMapIsCutTo256)
{
    // 300 entries are more than an 8-bit index can reach. The surplus 44 have to be dropped
    // without the load failing.
    IlbmSpec s{4, 1, 8, false, 0, GreyMap(300), [](int x, int) { return uint32_t(x); }};
    WriteFile(Path("big.iff"), Ilbm(s));
    SurfaceHolder surface{QVD_CreateSurface(Path("big.iff").c_str(), 0)};
    EXPECT_EQ(surface->palette->count, 256u);
}

TEST_F(ImageFiles, UnknownFilesAreRefused)
{
    // "FORM" with another form type is left to the other loaders, which do not know it either
    std::vector<uint8_t> pbm = {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'P', 'B', 'M', ' '};
    WriteFile(Path("pbm.iff"), pbm);
    WriteFile(Path("text.txt"), std::string("just some text, not a picture"));
    WriteFile(Path("empty.bin"), std::vector<uint8_t>{});
    for (const char* name : {"pbm.iff", "text.txt", "empty.bin"}) {
        QVD_Surface s;
        // The same file goes through both entry points: Create reports the failure as false, while
        // QVD_CreateSurface throws.
        EXPECT_FALSE(s.Create(Path(name).c_str(), 0)) << name;
        const Exception e = CaughtException([&] { QVD_CreateSurface(Path(name).c_str(), 0); });
        EXPECT_EQ(e.kind, kExceptionGeneral) << name;
        EXPECT_TRUE(StartsWith(e.message, "SurfaceLoader: File error")) << name << ": " << e.message;
    }
    QVD_Surface missing;
    EXPECT_FALSE(missing.Create(Path("missing.png").c_str(), 0));
    const Exception e = CaughtException([&] { QVD_CreateSurface(Path("missing.png").c_str(), 0); });
    // A file that isn't there has its own kind, unlike one that exists but isn't recognised, which
    // gives kExceptionGeneral above.
    EXPECT_EQ(e.kind, kExceptionFileIO);
    EXPECT_TRUE(StartsWith(e.message, "SurfaceLoader: File IO error")) << e.message;
}

TEST_F(ImageFiles, MissingDecodingLibraryThrowsEveryTime)
{
    // Earlier tests may have loaded the libraries already. They are dropped first, so that the
    // names set next have to be looked up.
    qvd::image::UnloadImageLibraries();
    qvd::image::SetLibraryFileNames("libzarn_no_such_png.so.0", nullptr, "libzarn_no_such_ilbm.so");
    PngSpec spec{1, 1, 8, PNG_COLOR_TYPE_RGB, false, {}, {}, {}, false,
                 [](uint32_t, std::vector<uint8_t>& r) { r = {1, 2, 3}; }};
    // The fixture is written by the libpng that this program is linked to, so the replaced name
    // affects only the loader.
    WritePngFile(Path("one.png"), spec);
    IlbmSpec ilbm{2, 1, 1, false, 0, GreyMap(2), [](int x, int) { return uint32_t(x); }};
    WriteFile(Path("one.iff"), Ilbm(ilbm));
    // The second round checks that a failed load isn't remembered as done: the same exception has
    // to come again.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(CaughtException([&] { QVD_CreateSurface(Path("one.png").c_str(), 0); }).kind, kExceptionLibraryLoad);
        EXPECT_EQ(CaughtException([&] { QVD_CreateSurface(Path("one.iff").c_str(), 0); }).kind, kExceptionLibraryLoad);
    }
    // With the default names back, the same file must load, so the earlier failures may not stick.
    qvd::image::SetLibraryFileNames(nullptr, nullptr, nullptr);
    SurfaceHolder s{QVD_CreateSurface(Path("one.png").c_str(), 0)};
    EXPECT_EQ(s->FindColor(PixelAt(s.s, 0, 0)), 0xFF010203u);
}

TEST_F(ImageFiles, TextureFromFileConvertsWithTheKey)
{
    PngSpec spec{2, 1, 8, PNG_COLOR_TYPE_RGB, false, {}, {}, {}, false,
                 [](uint32_t, std::vector<uint8_t>& r) { r = {0xFF, 0, 0xFF, 1, 2, 3}; }};
    WritePngFile(Path("keyed.png"), spec);
    // The key is 0xFFFF00FF, the exact colour of the first pixel. That pixel keeps its colour and
    // loses only its alpha, and the second one stays opaque.
    QVD_Texture* t = QVD_CreateTexture(Path("keyed.png").c_str(), QVD_FORMAT_A8R8G8B8, 0xFFFF00FF, 0);
    ASSERT_NE(t, nullptr);
    t->Lock(QVD_LOCK_READ);
    EXPECT_EQ(PixelAt(t, 0, 0), 0x00FF00FFu);
    EXPECT_EQ(PixelAt(t, 1, 0), 0xFF010203u);
    t->Unlock();
    QVD_FreeTexture(t);
    // Taken after the first texture is freed, so the count shows only whether the failed call
    // leaves a texture in the pool.
    const uint32_t before = qvd::surface::TexturesInPool();
    EXPECT_EQ(CaughtException([&] { QVD_CreateTexture(Path("none.png").c_str(), QVD_FORMAT_A8R8G8B8, 0, 0); }).kind,
              kExceptionFileIO);
    EXPECT_EQ(qvd::surface::TexturesInPool(), before);
}
