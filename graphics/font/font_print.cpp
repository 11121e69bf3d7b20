// Printing and measuring text. Characters 32-127 have glyphs; a line feed
// returns the pen to the starting x one line step down; every other
// character is skipped.
#include <cstdint>
#include <cstring>

#include "Exception.h"
#include "font/font_internal.h"
#include "surface/surface_internal.h"
#include "vantrel_qvd.h"

namespace {

// Textures are drawn modulated and doubled: the colour's red, green and
// blue are halved, its alpha kept.
uint32_t HalveColour(uint32_t colour) { return ((colour >> 1) & 0x7F7F7Fu) | (colour & 0xFF000000u); }

bool HasGlyph(unsigned char c) { return c >= 32 && c <= 127; }

const QVD_Glyph& GlyphOf(const QVD_Font& font, unsigned char c) { return font.glyphs[c - 32]; }

QVGR::Rect RectOf(const QVD_Glyph& g) { return QVGR::Rect{g.texX, g.texY, g.width, g.height}; }

// The texture to print from; null for a surface store, which cannot be
// drawn on the screen (PrintSrfc copies from it instead).
QVD_Texture* DrawableStore(const QVD_Font& font)
{
    if (font.store == nullptr || font.storeIsSurface != 0) {
        return nullptr;
    }
    return static_cast<QVD_Texture*>(font.store);
}

// Walks the text forwards from (x, y): a line feed returns the pen to x one
// line step down, a character without a glyph is skipped, and every glyph
// goes to place(character, glyph, pen, y) before the pen moves on by its
// advance.
template <class Place>
void WalkText(const QVD_Font& font, int x, int y, const char* text, Place place)
{
    int pen = x;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        if (*p == '\n') {
            pen = x;
            y += font.lineStep;
            continue;
        }
        if (!HasGlyph(*p)) {
            continue;
        }
        const QVD_Glyph& g = GlyphOf(font, *p);
        place(*p, g, pen, y);
        pen += g.advance;
    }
}

// The width of the widest line among the first `count` characters of p.
int WidestLine(const QVD_Font& font, const unsigned char* p, size_t count)
{
    int widest = 0;
    int line = 0;
    for (size_t n = 0; n < count && *p != 0; ++n, ++p) {
        if (*p == '\n') {
            line = 0;
            continue;
        }
        if (HasGlyph(*p)) {
            line += GlyphOf(font, *p).advance;
            widest = line > widest ? line : widest;
        }
    }
    return widest;
}

}  // namespace

void QVD_Font::Print(int x, int y, const char* text, uint32_t colour)
{
    QVD_Texture* texture = DrawableStore(*this);
    if (texture == nullptr || text == nullptr) {
        return;
    }
    const uint32_t c = HalveColour(colour);
    WalkText(*this, x, y, text, [&](unsigned char ch, const QVD_Glyph& g, int pen, int penY) {
        if (ch != ' ') {
            texture->BlitPart(RectOf(g), pen + g.xOffset, penY + g.yOffset, c);
        }
    });
}

// Prints the text leftwards, ending at x: the last character first. The
// text is an ordinary zero-terminated string (no byte before it is read).
void QVD_Font::PrintBW(int x, int y, const char* text, uint32_t colour)
{
    QVD_Texture* texture = DrawableStore(*this);
    if (texture == nullptr || text == nullptr) {
        return;
    }
    const uint32_t c = HalveColour(colour);
    int pen = x;
    const unsigned char* start = reinterpret_cast<const unsigned char*>(text);
    for (const unsigned char* p = start + std::strlen(text); p != start;) {
        --p;
        if (*p == '\n') {
            pen = x;
            y += lineStep;
            continue;
        }
        if (!HasGlyph(*p)) {
            continue;
        }
        const QVD_Glyph& g = GlyphOf(*this, *p);
        pen -= g.advance;
        if (*p != ' ') {
            texture->BlitPart(RectOf(g), pen + g.xOffset, y + g.yOffset, c);
        }
    }
}

void QVD_Font::PrintLine(int x, int y, const char** cursor, uint32_t colour)
{
    if (cursor == nullptr || *cursor == nullptr) {
        return;
    }
    QVD_Texture* texture = DrawableStore(*this);
    const uint32_t c = HalveColour(colour);
    int pen = x;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
    for (; *p != 0 && *p != '\n'; ++p) {
        if (!HasGlyph(*p)) {
            continue;
        }
        const QVD_Glyph& g = GlyphOf(*this, *p);
        if (*p != ' ' && texture != nullptr) {
            texture->BlitPart(RectOf(g), pen + g.xOffset, y + g.yOffset, c);
        }
        pen += g.advance;
    }
    *cursor = *p == '\n' ? reinterpret_cast<const char*>(p + 1) : nullptr;
}

void QVD_Font::PrintMW(int x, int y, int maximumWidth, const char* text, uint32_t colour)
{
    QVD_Texture* texture = DrawableStore(*this);
    if (texture == nullptr || text == nullptr) {
        return;
    }
    const uint32_t c = HalveColour(colour);
    WalkText(*this, x, y, text, [&](unsigned char ch, const QVD_Glyph& g, int pen, int penY) {
        if (ch != ' ' && pen - x + g.xOffset + g.width <= maximumWidth) {
            texture->BlitPart(RectOf(g), pen + g.xOffset, penY + g.yOffset, c);
        }
    });
}

// Copies the glyphs' pixels from the font's surface store onto the surface
// (no colour, spaces too). Both are locked here; a font whose store is a
// texture copies nothing.
void QVD_Font::PrintSrfc(int x, int y, const char* text, QVD_Surface* surface)
{
    if (store == nullptr || storeIsSurface == 0 || surface == nullptr || text == nullptr) {
        return;
    }
    QVD_Surface* source = static_cast<QVD_Surface*>(store);
    const qvd::surface::ScopedLock from(source, QVD_LOCK_READ);
    const qvd::surface::ScopedLock to(surface, QVD_LOCK_READWRITE);
    WalkText(*this, x, y, text, [&](unsigned char, const QVD_Glyph& g, int pen, int penY) {
        if (g.width != 0 && g.height != 0) {
            source->CopyRect(RectOf(g), pen + g.xOffset, penY + g.yOffset, surface);
        }
    });
}

int QVD_Font::TextWidth(const char* text) const
{
    if (text == nullptr) {
        return 0;
    }
    return WidestLine(*this, reinterpret_cast<const unsigned char*>(text), SIZE_MAX);
}

int QVD_Font::TextLineWidth(const char** cursor) const
{
    if (cursor == nullptr || *cursor == nullptr) {
        return 0;
    }
    int width = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
    for (; *p != 0 && *p != '\n'; ++p) {
        if (HasGlyph(*p)) {
            width += GlyphOf(*this, *p).advance;
        }
    }
    *cursor = *p == '\n' ? reinterpret_cast<const char*>(p + 1) : nullptr;
    return width;
}

int QVD_Font::TextPartWidth(const char* text, int start, int count) const
{
    if (text == nullptr || count <= 0) {
        return 0;
    }
    const size_t length = std::strlen(text);
    const size_t from = start < 0 ? 0 : (static_cast<size_t>(start) > length ? length : size_t(start));
    return WidestLine(*this, reinterpret_cast<const unsigned char*>(text) + from,
                     count > 0 ? static_cast<size_t>(count) : 0);
}

int QVD_Font::CharacterWidth(char c) const
{
    const unsigned char u = static_cast<unsigned char>(c);
    return HasGlyph(u) ? GlyphOf(*this, u).advance : 0;
}
