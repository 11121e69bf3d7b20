// The parts of font creation that are tested on their own: the glyph
// packer and the texture-size search, the picture-font description reader,
// the font-file lookup, and the font pool and FreeType library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vantrel_qvd.h"

class Parser;
typedef struct FT_LibraryRec_* FT_Library;

namespace qvd::font {

inline constexpr int kFirstCharacter = 32;
inline constexpr int kGlyphCount = 96;
inline constexpr int kMaxTextureWidth = 1024;

// Failure codes of Exception "QVD: Create font" (value 1). 16 and 17 are
// ours: a metric that does not fit its field, a glyph outside its picture.
enum CreateFontCode : uint32_t {
    kCodeDescriptionOpen = 1,
    kCodeCharId = 2,
    kCodeCharsRange = 3,
    kCodeNoFontsFolder = 4,
    kCodeOpenFace = 5,
    kCodePixelSize = 6,
    kCodeMeasureLoad = 7,
    kCodeMeasureCopy = 8,
    kCodeMeasureEmbolden = 9,
    kCodeMeasureRender = 10,
    kCodeTooLarge = 11,
    kCodeDrawLoad = 12,
    kCodeDrawCopy = 13,
    kCodeDrawEmbolden = 14,
    kCodeDrawRender = 15,
    kCodeFieldOverflow = 16,
    kCodeOutsidePicture = 17,
};

[[noreturn]] void ThrowCreateFont(uint32_t code);

struct GlyphSize {
    int32_t width = 0;
    int32_t height = 0;
};

struct GlyphPlace {
    int32_t x = 0;
    int32_t y = 0;
};

// Packs the glyphs row by row in order with no spacing. True when all fit
// into width x height; places (when given) receive the positions and
// used_height the height the rows take.
bool PackGlyphs(const std::vector<GlyphSize>& sizes, int32_t width, int32_t height,
                std::vector<GlyphPlace>* places = nullptr, int32_t* used_height = nullptr);

// The first texture size that holds the glyphs: 64 x 64, then width and
// height doubled alternately (width first). False when the width would pass
// 1,024.
bool ChooseTextureSize(const std::vector<GlyphSize>& sizes, int32_t& width, int32_t& height);

// A picture-font description as read from its file.
struct FontDescription {
    std::string picture;
    int32_t height = 0;
    int32_t ascend = 0;
    int32_t descend = 0;
    int32_t gap = 0;
    QVD_Glyph glyphs[kGlyphCount];
    bool described[kGlyphCount] = {};
};

// Reads a description from an opened parser (OpenDescription done). Throws
// the parser's ParseException for syntax errors and Exception "QVD: Create
// font" with codes 2, 3 and 16 for bad values. Glyphs not described keep
// size 0 and advance 1.
void ReadFontDescription(Parser& parser, FontDescription& out);

// Where a font file is found: the name as it stands (relative to the working
// folder), else a file of the same name in the system fonts folders and
// their subfolders. Throws code 4 when no fonts folder exists; returns the
// empty string when the file is nowhere.
std::string FindFontFile(const char* name);

// Replaces the system fonts folders (/usr/share/fonts, /usr/local/share/fonts);
// an empty list restores them.
void SetFontFoldersForTesting(const std::vector<std::string>& folders);

// The FreeType library of the process, made at QVD_Init (or on first use).
// Throws Exception "QVD: Load FreeType library" when it cannot be made.
FT_Library FreeTypeLibrary();

// Fonts handed out by the pool (heap fallbacks not counted).
uint32_t FontsInPool();

}  // namespace qvd::font
