// Font files: the lookup in the working folder and the system fonts folders,
// and the picture-font description.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Parser.h"
#include "font/font_internal.h"

namespace qvd::font {

namespace {

std::vector<std::string> g_test_folders;

std::vector<std::string> FontFolders()
{
    // A non-empty test list replaces the system folders entirely; setting an empty list brings
    // them back.
    if (!g_test_folders.empty()) {
        return g_test_folders;
    }
    return {"/usr/share/fonts", "/usr/local/share/fonts"};
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts matter since tolower is undefined for negative char values.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool CanOpen(const char* path)
{
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        return false;
    }
    std::fclose(f);
    return true;
}

// Checks that a value fits the field it goes to.
void Fit(int32_t value, int32_t low, int32_t high)
{
    if (value < low || value > high) {
        ThrowCreateFont(kCodeFieldOverflow);
    }
}

}  // namespace

void SetFontFoldersForTesting(const std::vector<std::string>& folders) { g_test_folders = folders; }

std::string FindFontFile(const char* name)
{
    // An empty result means not found, and the caller turns it into its own error; a null or empty
    // name is treated the same way.
    if (name == nullptr || *name == 0) {
        return std::string();
    }
    if (CanOpen(name)) {
        return name;
    }
    namespace fs = std::filesystem;
    // Only the last part of the name is looked for, so "data/sample.ttf" can be found as
    // "sample.ttf" in any subfolder.
    const std::string wanted = fs::path(name).filename().string();
    bool any_folder = false;
    std::string exact;
    std::string folded;
    for (const std::string& folder : FontFolders()) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            continue;
        }
        any_folder = true;
        fs::recursive_directory_iterator it(
            folder, fs::directory_options::skip_permission_denied, ec);
        // Errors go to ec instead of being thrown. One from increment ends the walk of this folder
        // and keeps the matches so far; an entry that cannot be examined is just skipped.
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) {
                continue;
            }
            const std::string file = it->path().filename().string();
            const std::string path = it->path().string();
            // The first in path order, so that the choice does not depend on
            // the order the folder lists its entries in.
            if (file == wanted) {
                if (exact.empty() || path < exact) {
                    exact = path;
                }
            } else if (SameNameIgnoringCase(file, wanted)) {
                if (folded.empty() || path < folded) {
                    folded = path;
                }
            }
        }
        // An exact name ends the search at this folder. A match that differs in case waits until
        // all folders are done, so an exact name in a later folder still wins over it.
        if (!exact.empty()) {
            return exact;
        }
    }
    // Having no folder to search is an error of its own, unlike a search that finds nothing.
    if (!any_folder) {
        ThrowCreateFont(kCodeNoFontsFolder);
    }
    return folded;
}

void ReadFontDescription(Parser& parser, FontDescription& out)
{
    // Characters that the description leaves out keep this blank record, and their described flag
    // stays false.
    for (QVD_Glyph& g : out.glyphs) {
        g = QVD_Glyph{0, 0, 0, 0, 0, 0, 1};
    }
    std::fill(std::begin(out.described), std::end(out.described), false);

    String picture;
    parser.MatchTagStart("font");
    parser.ParseStringAttribute("picture", picture);
    parser.ParseNumberAttribute("height", out.height);
    parser.ParseNumberAttribute("ascend", out.ascend);
    parser.ParseNumberAttribute("descend", out.descend);
    parser.ParseNumberAttribute("gap", out.gap);
    parser.MatchTagEnd();
    out.picture = picture.Text();
    // Each value is limited before the sums are formed, so the sums cannot overflow. They become
    // the cell height and line step, one byte each: 200 + 30 + 20 = 250 fits, but a gap of 3 makes
    // 256 and fails.
    for (int32_t v : {out.height, out.ascend, out.descend, out.gap}) {
        Fit(v, 0, 255);
    }
    Fit(out.height + out.ascend + out.descend, 0, 255);
    Fit(out.height + out.ascend + out.descend + 2 * out.gap, 0, 255);

    for (;;) {
        const bool single = parser.TryMatchTagStart("char");
        // Tried only when "char" did not match. The first tag that is neither ends the loop and
        // must then be the closing "font" tag.
        const bool range = !single && parser.TryMatchTagStart("chars");
        if (!single && !range) {
            break;
        }
        int32_t first = 0;
        int32_t last = 0;
        if (single) {
            parser.ParseNumberAttribute("id", first);
            last = first;
        } else {
            int32_t ids[2] = {};
            parser.ParseListAttribute("ids", 2, ids);
            first = ids[0];
            last = ids[1];
        }
        int32_t rect[4] = {};
        parser.ParseListAttribute("rect", 4, rect);
        // "place" is optional: without it the offsets are 0 and the advance is the width plus one,
        // so width 8 gives 9.
        int32_t place[3] = {0, 0, rect[2] + 1};
        parser.TryParseListAttribute("place", 3, place);
        parser.MatchEmptyTagEnd();

        if (single && (first < 32 || first > 127)) {
            ThrowCreateFont(kCodeCharId);
        }
        if (range && (first < 32 || last > 127 || first > last)) {
            ThrowCreateFont(kCodeCharsRange);
        }
        Fit(rect[2], 0, 255);
        Fit(rect[3], 0, 255);
        Fit(rect[1], 0, 0xFFFF);
        Fit(place[0], -128, 127);
        Fit(place[1], -128, 127);
        Fit(place[2], 0, 255);
        for (int32_t c = first; c <= last; ++c) {
            // A range is a row of equal cells side by side. With ids 48 to 57 and rect 10, 20, 8,
            // 12, character 50 starts at x = 10 + 2 * 8 = 26. The check below covers each cell's
            // x, so rect[0] needs none of its own.
            const int64_t x = int64_t(rect[0]) + int64_t(c - first) * rect[2];
            if (x < 0 || x > 0xFFFF) {
                ThrowCreateFont(kCodeFieldOverflow);
            }
            // A character described twice takes the later record, as each one simply overwrites
            // the last.
            QVD_Glyph& g = out.glyphs[c - kFirstCharacter];
            g.texX = static_cast<uint16_t>(x);
            g.texY = static_cast<uint16_t>(rect[1]);
            g.width = static_cast<uint8_t>(rect[2]);
            g.height = static_cast<uint8_t>(rect[3]);
            g.xOffset = static_cast<int8_t>(place[0]);
            g.yOffset = static_cast<int8_t>(place[1]);
            g.advance = static_cast<uint8_t>(place[2]);
            out.described[c - kFirstCharacter] = true;
        }
    }
    parser.MatchClosingTag("font");
}

}  // namespace qvd::font
