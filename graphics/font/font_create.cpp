// QVD_Font::Create: a picture font from its description, or an outline font
// rasterised with FreeType and packed into one texture.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Exception.h"
#include "Parser.h"
#include "String.h"
#include "font/font_internal.h"
#include "vantrel_qvd.h"

namespace qvd::font {

namespace {

struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceCloser>;

struct GlyphCloser {
    void operator()(FT_Glyph glyph) const { FT_Done_Glyph(glyph); }
};
using GlyphPtr = std::unique_ptr<FT_GlyphRec_, GlyphCloser>;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// A surface freed unless handed on.
struct SurfaceHolder {
    QVD_Surface* surface = nullptr;
    ~SurfaceHolder() { QVD_FreeSurface(surface); }
    QVD_Surface* Release()
    {
        // The pointer is cleared so that the destructor no longer frees the surface; the caller
        // must take over its ownership.
        QVD_Surface* s = surface;
        surface = nullptr;
        return s;
    }
};

// Codes of one pass: load, copy, embolden, render.
struct PassCodes {
    // Measuring and drawing run the same four steps, so each pass has its own set of codes and the
    // exception number tells both the pass and the step that failed.
    uint32_t load, copy, embolden, render;
};
constexpr PassCodes kMeasureCodes{kCodeMeasureLoad, kCodeMeasureCopy, kCodeMeasureEmbolden,
                                  kCodeMeasureRender};
constexpr PassCodes kDrawCodes{kCodeDrawLoad, kCodeDrawCopy, kCodeDrawEmbolden, kCodeDrawRender};

// Loads, copies, emboldens and renders the glyph of a character; the copy
// holds an 8-bit coverage bitmap afterwards.
GlyphPtr RenderGlyph(FT_Face face, int character, FT_Pos strength, const PassCodes& codes)
{
    // FreeType returns index 0 for a character the face lacks, so the face's missing-character
    // glyph is used and no error is raised.
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(character));
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) {
        ThrowCreateFont(codes.load);
    }
    FT_Glyph raw = nullptr;
    if (FT_Get_Glyph(face->glyph, &raw) != 0) {
        ThrowCreateFont(codes.copy);
    }
    GlyphPtr glyph(raw);
    // Only outlines can be emboldened; a glyph that the face supplies as a bitmap passes through
    // unchanged.
    if (glyph->format == FT_GLYPH_FORMAT_OUTLINE && strength != 0) {
        FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph.get())->outline;
        if (FT_Outline_Embolden(outline, strength) != 0) {
            ThrowCreateFont(codes.embolden);
        }
    }
    // The last argument of 1 makes FT_Glyph_To_Bitmap destroy the old glyph and replace it, so the
    // holder must let go first or it would free it twice. On failure the old glyph is still alive
    // and is freed by hand.
    raw = glyph.release();
    if (FT_Glyph_To_Bitmap(&raw, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(raw);
        ThrowCreateFont(codes.render);
    }
    glyph.reset(raw);
    return glyph;
}

const FT_Bitmap& BitmapOf(const GlyphPtr& glyph)
{
    // The cast is valid only for a glyph that RenderGlyph has returned, because its conversion is
    // what makes it a bitmap glyph. The reference lasts as long as the glyph holder.
    return reinterpret_cast<FT_BitmapGlyph>(glyph.get())->bitmap;
}

int TopOf(const GlyphPtr& glyph) { return reinterpret_cast<FT_BitmapGlyph>(glyph.get())->top; }

void FitField(int64_t value, int64_t low, int64_t high)
{
    // Called before values are narrowed to glyph and metric fields, so that an oversized font
    // fails with a code instead of wrapping to wrong numbers.
    if (value < low || value > high) {
        ThrowCreateFont(kCodeFieldOverflow);
    }
}

uint32_t StoreFlags(uint32_t store_mode)
{
    return store_mode == QVD_FONT_STORE_SURFACE ? 0u : uint32_t(QVD_SURFACE_D3D);
}

// Copies the coverage bitmap into the surface at (x, y): white with the
// coverage as alpha.
void CopyCoverage(const FT_Bitmap& bitmap, QVD_Surface& surface, int32_t x, int32_t y,
                  QVD_FORMAT format)
{
    uint8_t* base = static_cast<uint8_t*>(surface.pixels);
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const uint8_t* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        uint8_t* dst = base + static_cast<ptrdiff_t>(y + static_cast<int32_t>(row)) * surface.pitch;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            uint8_t coverage = src[col];
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                // One bit stands for a pixel, the leftmost in the highest bit: column 10 is read
                // from byte 1 with mask 0x20.
                coverage = (src[col >> 3] & (0x80 >> (col & 7))) != 0 ? 0xFF : 0;
            }
            if (format == QVD_FORMAT_A8R8G8B8) {
                const uint32_t p = (uint32_t(coverage) << 24) | 0xFFFFFFu;
                std::memcpy(dst + (x + static_cast<int32_t>(col)) * 4, &p, 4);
            } else {
                // Four bits of alpha keep the upper half of the coverage: 0x9C becomes 0x9FFF,
                // where the 32-bit format would hold 0x9CFFFFFF.
                const uint16_t p = static_cast<uint16_t>(((coverage >> 4) << 12) | 0x0FFF);
                std::memcpy(dst + (x + static_cast<int32_t>(col)) * 2, &p, 2);
            }
        }
    }
}

}  // namespace

// Rasterises the outline font into a new surface of the glyph format and
// fills the glyph records and metrics. Returns the surface.
QVD_Surface* CreateOutlineGlyphs(QVD_Font& font, const char* file, uint32_t pixel_height,
                                 FT_Pos strength, QVD_FORMAT format, uint32_t store_mode)
{
    const std::string path = FindFontFile(file);
    FT_Face raw_face = nullptr;
    // A name that was not found and a file that FreeType cannot read end in the same code; a
    // missing fonts folder has already thrown its own inside FindFontFile.
    if (path.empty() || FT_New_Face(FreeTypeLibrary(), path.c_str(), 0, &raw_face) != 0) {
        ThrowCreateFont(kCodeOpenFace);
    }
    FacePtr face(raw_face);
    // A width of 0 tells FreeType to use the height for both. The bound is tested first because
    // FreeType stores pixel sizes in 16 bits.
    if (pixel_height == 0 || pixel_height > 0xFFFF ||
        FT_Set_Pixel_Sizes(face.get(), 0, pixel_height) != 0) {
        ThrowCreateFont(kCodePixelSize);
    }

    // Measuring pass.
    std::vector<GlyphSize> sizes(kGlyphCount);
    int tops[kGlyphCount] = {};
    int ascend = 0;
    int height = 0;
    bool any_lower = false;
    // The texture size and glyph places depend on all the sizes together, so this pass keeps just
    // sizes and tops and frees each bitmap. The glyphs are rendered again once their places are
    // known.
    for (int i = 0; i < kGlyphCount; ++i) {
        const int c = kFirstCharacter + i;
        GlyphPtr glyph = RenderGlyph(face.get(), c, strength, kMeasureCodes);
        const FT_Bitmap& bitmap = BitmapOf(glyph);
        sizes[i] = GlyphSize{static_cast<int32_t>(bitmap.width), static_cast<int32_t>(bitmap.rows)};
        tops[i] = TopOf(glyph);
        // The first glyph seeds the maximum instead of 0, so tops below the baseline are handled
        // too. The height on the next lines is seeded the same way by the first lower-case letter.
        ascend = (i == 0 || tops[i] > ascend) ? tops[i] : ascend;
        if (c >= 'a' && c <= 'z') {
            height = (!any_lower || tops[i] > height) ? tops[i] : height;
            any_lower = true;
        }
    }
    // Until here ascend is the highest top of all glyphs; now it is only the part above the
    // lower-case letters. A highest top of 15 and a lower-case top of 12 give height 12 and ascend
    // 3.
    ascend -= height;
    int descend = 0;
    for (int i = 0; i < kGlyphCount; ++i) {
        // Offsets run downwards from the lower-case top line. With height 12, a glyph with top 9
        // and 13 rows gets offset 3 and reaches 13 + 3 - 12 = 4 rows below the baseline. Since
        // descend starts at 0, glyphs that end above the baseline do not make it negative.
        const int y_offset = height - tops[i];
        FitField(y_offset, -128, 127);
        FitField(sizes[i].width, 0, 255);
        FitField(sizes[i].height, 0, 255);
        const int below = sizes[i].height + y_offset - height;
        descend = below > descend ? below : descend;
    }
    FitField(height, 0, 255);
    FitField(ascend, 0, 255);
    const int cell = height + ascend + descend;
    // The line step is the cell plus a gap of 1 above and below, so it is the largest metric and
    // must fit one byte as well.
    FitField(cell + 2, 0, 255);

    int32_t width = 0;
    int32_t tex_height = 0;
    if (!ChooseTextureSize(sizes, width, tex_height)) {
        ThrowCreateFont(kCodeTooLarge);
    }
    std::vector<GlyphPlace> places;
    int32_t used_height = 0;
    // Must get the same sizes, width and height that ChooseTextureSize settled on. The used height
    // is kept in the font as storeHeight, while the surface has the full chosen height.
    PackGlyphs(sizes, width, tex_height, &places, &used_height);

    // Drawing pass.
    SurfaceHolder holder;
    holder.surface = QVD_CreateSurface(static_cast<uint32_t>(width), static_cast<uint32_t>(tex_height),
                                       format, StoreFlags(store_mode));
    QVD_Surface& surface = *holder.surface;
    if (surface.Lock(QVD_LOCK_WRITE) == nullptr) {
        throw InternalException("QVD: Create font: glyph surface cannot be locked");
    }
    // Zero is fully transparent in both formats, so the space between glyphs draws nothing. Rows
    // are cleared one by one because the pitch may exceed the bytes of a row.
    for (int row = 0; row < tex_height; ++row) {
        std::memset(static_cast<uint8_t*>(surface.pixels) + static_cast<ptrdiff_t>(row) * surface.pitch, 0,
                    static_cast<size_t>(width) * (format == QVD_FORMAT_A8R8G8B8 ? 4 : 2));
    }
    try {
        for (int i = 0; i < kGlyphCount; ++i) {
            GlyphPtr glyph = RenderGlyph(face.get(), kFirstCharacter + i, strength, kDrawCodes);
            const FT_Bitmap& bitmap = BitmapOf(glyph);
            // These come from the face's glyph slot, which RenderGlyph has just loaded with this
            // character, so they must be read before the next load. Emboldening changed only the
            // copy, so offset and advance are those of the plain glyph.
            const FT_Glyph_Metrics& metrics = face->glyph->metrics;
            const FT_Pos x_offset = metrics.horiBearingX / 64;
            // FreeType metrics are in 64ths of a pixel, and the division drops the fraction: 650 /
            // 64 gives 10.
            const FT_Pos advance = metrics.horiAdvance / 64;
            FitField(x_offset, -128, 127);
            FitField(advance, 0, 255);
            // The place was reserved from the measured size, so a larger bitmap would write over
            // its neighbours or past the surface.
            if (static_cast<int32_t>(bitmap.width) != sizes[i].width ||
                static_cast<int32_t>(bitmap.rows) != sizes[i].height) {
                throw InternalException("QVD: Create font: glyph changed between passes");
            }
            QVD_Glyph& g = font.glyphs[i];
            g.texX = static_cast<uint16_t>(places[i].x);
            g.texY = static_cast<uint16_t>(places[i].y);
            g.width = static_cast<uint8_t>(sizes[i].width);
            g.height = static_cast<uint8_t>(sizes[i].height);
            g.xOffset = static_cast<int8_t>(x_offset);
            // Already range-checked in the measuring loop, as were the width and height, so no
            // second check is needed before narrowing.
            g.yOffset = static_cast<int8_t>(height - tops[i]);
            g.advance = static_cast<uint8_t>(advance);
            CopyCoverage(bitmap, surface, places[i].x, places[i].y, format);
        }
    } catch (...) {
        // The surface must be unlocked before the holder frees it while the exception unwinds.
        surface.Unlock();
        throw;
    }
    surface.Unlock();

    font.height = static_cast<uint8_t>(height);
    font.ascend = static_cast<uint8_t>(ascend);
    font.descend = static_cast<uint8_t>(descend);
    font.cellHeight = static_cast<uint8_t>(cell);
    font.gap = 1;
    font.lineStep = static_cast<uint8_t>(cell + 2);
    font.storeHeight = used_height;
    return holder.Release();
}

// Reads the description and loads its picture. Returns the picture.
QVD_Surface* CreatePictureGlyphs(QVD_Font& font, const char* file)
{
    // The description is opened by the given path alone; the fonts folders are searched just for
    // outline fonts.
    std::unique_ptr<FILE, FileCloser> stream(std::fopen(file, "rb"));
    if (stream == nullptr) {
        ThrowCreateFont(kCodeDescriptionOpen);
    }
    FontDescription d;
    {
        Parser parser;
        parser.OpenDescription(stream.get(), file);
        try {
            ReadFontDescription(parser, d);
        } catch (...) {
            // The parser reads from the stream, so it is closed on both paths before the stream
            // is.
            parser.Close();
            throw;
        }
        parser.Close();
    }
    stream.reset();

    SurfaceHolder holder;
    holder.surface = QVD_CreateSurface(d.picture.c_str(), 0);
    const QVD_Surface& picture = *holder.surface;
    for (int i = 0; i < kGlyphCount; ++i) {
        const QVD_Glyph& g = d.glyphs[i];
        // Empty glyphs have nothing to draw and may lie anywhere. Others must end inside the
        // picture: x 250 with width 8 ends at 258 and fails in a picture 256 wide.
        if (g.width != 0 && g.height != 0 &&
            (g.texX + g.width > picture.width || g.texY + g.height > picture.height)) {
            ThrowCreateFont(kCodeOutsidePicture);
        }
    }
    // The font is written only after all glyphs have passed the check. The casts below cannot lose
    // bits, since ReadFontDescription has limited the metrics and both sums to 0..255.
    std::memcpy(font.glyphs, d.glyphs, sizeof(font.glyphs));
    font.height = static_cast<uint8_t>(d.height);
    font.ascend = static_cast<uint8_t>(d.ascend);
    font.descend = static_cast<uint8_t>(d.descend);
    font.cellHeight = static_cast<uint8_t>(d.height + d.ascend + d.descend);
    font.gap = static_cast<uint8_t>(d.gap);
    font.lineStep = static_cast<uint8_t>(font.cellHeight + 2 * d.gap);
    font.storeHeight = picture.height;
    return holder.Release();
}

}  // namespace qvd::font

bool QVD_Font::Create(const String& file, uint32_t pixel_height, uint32_t embolden,
                      QVD_FONT_LOAD_MODE mode)
{
    using namespace qvd::font;
    const uint32_t store_mode = static_cast<uint32_t>(mode) & QVD_FONT_STORE_MASK;
    QVD_FORMAT format = QVD_FORMAT_NONE;
    // The mode packs two choices: the store in one mask, the glyph format in another that starts
    // at bit 2. It is decoded before Free, so an unknown format leaves the font's present contents
    // untouched.
    switch ((static_cast<uint32_t>(mode) & QVD_FONT_FORMAT_MASK) >> 2) {
    case 1:
        format = QVD_FORMAT_A4R4G4B4;
        break;
    case 2:
        format = QVD_FORMAT_A8R8G8B8;
        break;
    default:
        throw InternalException("QVD: Create font");
    }
    // Converts hundredths of a pixel to FreeType's 64ths: 50 gives 32. The 64-bit product keeps
    // large values from overflowing.
    const FT_Pos strength = static_cast<FT_Pos>(int64_t(embolden) * 64 / 100);

    // From here the old contents are gone, so a later failure leaves the font without a store.
    Free();
    ClearTexCoords();
    String extension;
    extension.AssignExtension(file);
    const bool picture = extension.Equals("font");

    SurfaceHolder holder;
    holder.surface = picture ? CreatePictureGlyphs(*this, file.Text())
                             : CreateOutlineGlyphs(*this, file.Text(), pixel_height, strength,
                                                   format, store_mode);
    QVD_Surface* surface = holder.surface;
    // Outline surfaces were requested in the glyph format, whereas a picture comes in whatever
    // format its file yields. The D3D surface store is converted even when the format already
    // matches.
    if (surface->format != format || store_mode == QVD_FONT_STORE_SURFACE_D3D) {
        surface->Convert(format,
                         store_mode == QVD_FONT_STORE_SURFACE_D3D ? uint32_t(QVD_SURFACE_D3D) : 0u,
                         0xFFFF00FFu);
    }
    if (store_mode == QVD_FONT_STORE_TEXTURE || store_mode == QVD_FONT_STORE_TEXTURE_SYSTEMMEM) {
        QVD_Texture* texture = QVD_CreateTexture(
            surface->width, surface->height, format,
            store_mode == QVD_FONT_STORE_TEXTURE_SYSTEMMEM ? uint32_t(QVD_TEXTURE_SYSTEMMEM) : 0u);
        // The font does not own the texture yet, so a failed copy must free it here. After a good
        // copy the holder frees the surface on return.
        try {
            surface->CopyToTexture(texture);
        } catch (...) {
            QVD_FreeTexture(texture);
            throw;
        }
        store = texture;
        storeIsSurface = 0;
    } else {
        // Here the surface itself becomes the store, so the holder must give it up or it would be
        // freed on return.
        store = holder.Release();
        storeIsSurface = 1;
    }
    // Ownership is claimed last, once store and storeIsSurface agree, because Free acts on all
    // three. The widths are worked out from glyph advances, so they must follow the filling of the
    // records.
    storeOwned = 1;
    CalculateWidestCharacters();
    return true;
}
