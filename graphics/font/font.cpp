// QVD_Font as an object: its pool of 32, the FreeType library, creation and
// release through the exports, the store, and the widest-character bytes.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

#include "Exception.h"
#include "SmallBlockPool.h"
#include "core/subsystems.h"
#include "font/font_internal.h"
#include "vantrel_qvd.h"

namespace qvd::font {

namespace {

SmallBlockPool g_pool;
FT_Library g_freetype = nullptr;

void InitPool()
{
    // Both the start hook and operator new come here, so whichever runs first prepares the pool
    // and later calls leave it alone.
    if (g_pool.storage == nullptr) {
        g_pool.Init(static_cast<uint16_t>(sizeof(QVD_Font)), 1);
    }
}

void InitHook()
{
    InitPool();
    FreeTypeLibrary();
}

void QuitHook()
{
    // Fonts keep no FreeType object once made, so the library may go.
    if (g_freetype != nullptr) {
        FT_Done_FreeType(g_freetype);
        // Reset to null so that a later FreeTypeLibrary call starts the library again instead of
        // returning a dead handle.
        g_freetype = nullptr;
    }
}

const core::SubsystemHooks kHooks = [] {
    core::SubsystemHooks h;
    h.name = "fonts";
    h.init = InitHook;
    h.quit = QuitHook;
    return h;
}();

}  // namespace

void ThrowCreateFont(uint32_t code) { throw Exception("QVD: Create font", code); }

FT_Library FreeTypeLibrary()
{
    // The library is started on first use. After a failure the handle stays null, so the next call
    // tries again.
    if (g_freetype == nullptr && FT_Init_FreeType(&g_freetype) != 0) {
        g_freetype = nullptr;
        throw Exception("QVD: Load FreeType library");
    }
    return g_freetype;
}

uint32_t FontsInPool() { return g_pool.UsedCount(); }

}  // namespace qvd::font

QVD_Font::QVD_Font()
{
    // The destructor calls Free, which reads store and storeOwned, so both must hold values before
    // anything can fail.
    ClearTexCoords();
    height = ascend = descend = cellHeight = gap = lineStep = 0;
    store = nullptr;
    widestDigit = averageDigit = widestAll = averageAll = widestHex = averageHex = 0;
    storeIsSurface = 0;
    storeOwned = 0;
    storeHeight = 0;
}

QVD_Font::~QVD_Font() { Free(); }

void* QVD_Font::operator new(std::size_t size)
{
    if (size != sizeof(QVD_Font)) {
        return ::operator new(size);
    }
    qvd::font::InitPool();
    return qvd::font::g_pool.Alloc();
}

void QVD_Font::operator delete(void* block) { qvd::font::g_pool.Free(block); }

// A copy draws from the same store but never owns it, so that the store is
// freed once.
QVD_Font& QVD_Font::operator=(const QVD_Font& other)
{
    // Without this test, self-assignment would free the font's own store and then copy the cleared
    // pointer back.
    if (this == &other) {
        return *this;
    }
    Free();
    std::memcpy(glyphs, other.glyphs, sizeof(glyphs));
    height = other.height;
    ascend = other.ascend;
    descend = other.descend;
    cellHeight = other.cellHeight;
    gap = other.gap;
    lineStep = other.lineStep;
    // Only the pointer is shared, so the copy must not be drawn once the owning font has freed the
    // store.
    store = other.store;
    widestDigit = other.widestDigit;
    averageDigit = other.averageDigit;
    widestAll = other.widestAll;
    averageAll = other.averageAll;
    widestHex = other.widestHex;
    averageHex = other.averageHex;
    storeIsSurface = other.storeIsSurface;
    storeOwned = 0;
    storeHeight = other.storeHeight;
    return *this;
}

void QVD_Font::Free()
{
    // storeIsSurface decides which type the untyped pointer is cast back to, so it must be set
    // together with store. Borrowed stores are just forgotten. Glyph records and metrics stay as
    // they were.
    if (store != nullptr && storeOwned != 0) {
        if (storeIsSurface != 0) {
            QVD_FreeSurface(static_cast<QVD_Surface*>(store));
        } else {
            QVD_FreeTexture(static_cast<QVD_Texture*>(store));
        }
    }
    store = nullptr;
    storeOwned = 0;
    storeIsSurface = 0;
}

void QVD_Font::Clear()
{
    // Unlike Free, this drops the pointer without releasing anything, so it suits a font that owns
    // no store, such as a newly built one.
    store = nullptr;
    storeOwned = 0;
    storeIsSurface = 0;
}

void QVD_Font::ClearTexCoords()
{
    for (QVD_Glyph& g : glyphs) {
        g = QVD_Glyph{0, 0, 0, 0, 0, 0, 1};
    }
}

void QVD_Font::CalculateWidestCharacters()
{
    auto advance = [this](char c) { return glyphs[static_cast<uint8_t>(c) - 32].advance; };
    // The digit figures include the space, hence 11 characters. Adding half the divisor rounds to
    // nearest: a space of 4 and ten digits of 8 sum to 84, and (84 + 5) / 11 gives 8.
    uint32_t widest = advance(' ');
    uint32_t sum = widest;
    for (char c = '0'; c <= '9'; ++c) {
        widest = advance(c) > widest ? advance(c) : widest;
        sum += advance(c);
    }
    widestDigit = static_cast<uint8_t>(widest);
    averageDigit = static_cast<uint8_t>((sum + 5) / 11);
    // widest and sum carry on from the digits, so this loop must follow them. It brings the count
    // to 17: with A to F at 10 each, the sum of 84 becomes 144 and the average (144 + 8) / 17 = 8.
    for (char c = 'A'; c <= 'F'; ++c) {
        widest = advance(c) > widest ? advance(c) : widest;
        sum += advance(c);
    }
    widestHex = static_cast<uint8_t>(widest);
    averageHex = static_cast<uint8_t>((sum + 8) / 17);
    widest = 0;
    sum = 0;
    for (const QVD_Glyph& g : glyphs) {
        widest = g.advance > widest ? g.advance : widest;
        sum += g.advance;
    }
    widestAll = static_cast<uint8_t>(widest);
    averageAll = static_cast<uint8_t>((sum + 48) / 96);
}

// Any store the font owns is freed first (a texture store too, which would
// otherwise be lost).
void QVD_Font::UseOtherTexture(QVD_Texture* texture, const QVD_Point& offset)
{
    Free();
    store = texture;
    storeOwned = 0;
    storeIsSurface = 0;
    for (QVD_Glyph& g : glyphs) {
        // The offset is added to the present coordinates, so a second call shifts them again.
        // Results are cut to 16 bits and wrap outside 0..65535.
        g.texX = static_cast<uint16_t>(g.texX + offset.x);
        g.texY = static_cast<uint16_t>(g.texY + offset.y);
    }
}

QVD_Font* QVD_CreateFont(const String& file, uint32_t height, uint32_t embolden,
                         QVD_FONT_LOAD_MODE mode)
{
    QVD_Font* font = new QVD_Font;
    font->Clear();
    try {
        font->Create(file, height, embolden, mode);
    } catch (...) {
        // Create sets store only near its end, so a font that failed part-way has no store for the
        // destructor to release.
        delete font;
        throw;
    }
    return font;
}

void QVD_FreeFont(QVD_Font* font)
{
    if (font != nullptr) {
        delete font;
    }
}

const qvd::core::SubsystemHooks& qvd::core::FontSubsystem() { return qvd::font::kHooks; }
