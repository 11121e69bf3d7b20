// Picture fonts: descriptions good and bad, and fonts made from them with
// their picture.
#include <cstdio>
#include <cstring>
#include <string>

#include "Parser.h"
#include "font/font_internal.h"
#include "font_fixture.h"

namespace {

using font_test::CreateFontCode;
using font_test::FontPtr;
using font_test::MakeFont;
using qvd::font::FontDescription;

// Reads a description from text; returns the failure: 0 none, a "QVD: Create
// font" code, or -1 for a ParseException.
int Read(const std::string& text, FontDescription& out)
{
    // The stream reads straight from the string's memory, so the text must live until fclose. It
    // is opened for reading only, which is why casting the const away does no harm.
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    EXPECT_NE(f, nullptr);
    Parser parser;
    parser.OpenDescription(f, "test.font");
    int result = 0;
    try {
        qvd::font::ReadFontDescription(parser, out);
    } catch (const ParseException&) {
        // A parse error carries none of the numbered codes, and -1 keeps it apart from them.
        result = -1;
    } catch (const Exception& e) {
        EXPECT_STREQ(e.message, "QVD: Create font");
        // value1 means something only when this flag is set, so the flag is checked before the
        // code is taken from it.
        EXPECT_EQ(e.hasValue1, 1);
        result = static_cast<int>(e.value1);
    }
    // The parser works on the stream opened above, so it is closed before the stream is.
    parser.Close();
    std::fclose(f);
    return result;
}

// The head is valid and leaves the font element open. Cases built on it can therefore fail only
// through what they add, and each must supply the closing tag itself.
const char* kHead = "<font picture=\"glyphs.png\" height=\"10\" ascend=\"2\" descend=\"3\" gap=\"1\">\n";

TEST(PictureFontDescription, CharCharsPlaceAndDefaults)
{
    FontDescription d;
    const std::string text = std::string(kHead) +
                             "<!-- digits in one row -->\n"
                             "  <chars ids=\"48,57\" rect=\"0,0,8,12\"/>\n"
                             "  <char id=\"65\" rect=\"3,20,9,11\" place=\"1,2,12\"/>\n"
                             "  <char id=\"66\" rect=\"13,20,7,11\"/>\n"
                             "  <chars ids=\"97,99\" rect=\"100,40,6,9\" place=\"0,3,7\"/>\n"
                             "</font>\n";
    ASSERT_EQ(Read(text, d), 0);
    EXPECT_EQ(d.picture, "glyphs.png");
    EXPECT_EQ(d.height, 10);
    EXPECT_EQ(d.ascend, 2);
    EXPECT_EQ(d.descend, 3);
    EXPECT_EQ(d.gap, 1);
    // A range places its characters side by side, each one rectangle width further right. '9' is
    // the tenth from '0', so its x is 0 + 9 * 8 = 72.
    const QVD_Glyph& nine = d.glyphs['9' - 32];
    EXPECT_EQ(nine.texX, 72);
    EXPECT_EQ(nine.texY, 0);
    EXPECT_EQ(nine.width, 8);
    EXPECT_EQ(nine.advance, 9);  // no place: width + 1
    const QVD_Glyph& a = d.glyphs['A' - 32];
    EXPECT_EQ(a.texX, 3);
    EXPECT_EQ(a.texY, 20);
    EXPECT_EQ(a.xOffset, 1);
    EXPECT_EQ(a.yOffset, 2);
    EXPECT_EQ(a.advance, 12);
    const QVD_Glyph& b = d.glyphs['B' - 32];
    EXPECT_EQ(b.xOffset, 0);
    EXPECT_EQ(b.yOffset, 0);
    // 'B' has no place either, so its advance is 7 + 1 = 8 and its offsets are 0.
    EXPECT_EQ(b.advance, 8);
    const QVD_Glyph& c = d.glyphs['c' - 32];
    // 'c' is the third of its range: 100 + 2 * 6 = 112. The place given for the range applies to
    // each character in it.
    EXPECT_EQ(c.texX, 112);
    EXPECT_EQ(c.yOffset, 3);
    EXPECT_EQ(c.advance, 7);
    // Characters not described: nothing to draw, advance 1.
    const QVD_Glyph& z = d.glyphs['z' - 32];
    EXPECT_EQ(z.width, 0);
    EXPECT_EQ(z.height, 0);
    EXPECT_EQ(z.advance, 1);
    // The flag tells a character that was left out from one that was described as empty.
    EXPECT_FALSE(d.described['z' - 32]);
    EXPECT_TRUE(d.described['0' - 32]);
}

TEST(PictureFontDescription, BadDescriptions)
{
    // A bad single id gives 2, a bad range 3 and a value too large for its field 16. Limits are
    // tried one step beyond: width 256, offset 128 and advance 256. For the line step, 100 + 100 +
    // 50 still fits a byte, but the gap of 10 carries it past 255. In the range that starts at x
    // 65000, the fourth character would lie at 65000 + 3 * 200 = 65600.
    const struct {
        const char* name;
        std::string text;
        int result;
    } cases[] = {
        {"empty font", std::string(kHead) + "</font>", 0},
        {"id below 32", std::string(kHead) + "<char id=\"31\" rect=\"0,0,1,1\"/></font>", 2},
        {"id above 127", std::string(kHead) + "<char id=\"128\" rect=\"0,0,1,1\"/></font>", 2},
        {"id 32 and 127", std::string(kHead) + "<char id=\"32\" rect=\"0,0,1,1\"/>"
                                               "<char id=\"127\" rect=\"0,0,1,1\"/></font>", 0},
        {"reversed range", std::string(kHead) + "<chars ids=\"60,50\" rect=\"0,0,1,1\"/></font>", 3},
        {"range past 127", std::string(kHead) + "<chars ids=\"120,130\" rect=\"0,0,1,1\"/></font>", 3},
        {"range below 32", std::string(kHead) + "<chars ids=\"0,40\" rect=\"0,0,1,1\"/></font>", 3},
        {"height too big", "<font picture=\"p\" height=\"300\" ascend=\"0\" descend=\"0\" gap=\"0\"></font>", 16},
        {"line step too big", "<font picture=\"p\" height=\"100\" ascend=\"100\" descend=\"50\" gap=\"10\"></font>", 16},
        {"glyph too wide", std::string(kHead) + "<char id=\"65\" rect=\"0,0,256,1\"/></font>", 16},
        {"offset too big", std::string(kHead) + "<char id=\"65\" rect=\"0,0,1,1\" place=\"128,0,1\"/></font>", 16},
        {"advance too big", std::string(kHead) + "<char id=\"65\" rect=\"0,0,1,1\" place=\"0,0,256\"/></font>", 16},
        {"range past x 65535", std::string(kHead) + "<chars ids=\"32,127\" rect=\"65000,0,200,1\"/></font>", 16},
        {"attributes out of order",
         "<font height=\"10\" picture=\"p\" ascend=\"2\" descend=\"3\" gap=\"1\"></font>", -1},
        {"missing attribute", "<font picture=\"p\" height=\"10\" ascend=\"2\" gap=\"1\"></font>", -1},
        {"number without quotes", "<font picture=\"p\" height=10 ascend=\"2\" descend=\"3\" gap=\"1\"></font>", -1},
        {"negative number", "<font picture=\"p\" height=\"-1\" ascend=\"2\" descend=\"3\" gap=\"1\"></font>", -1},
        {"rect of three", std::string(kHead) + "<char id=\"65\" rect=\"0,0,1\"/></font>", -1},
        {"element not closed", std::string(kHead) + "<char id=\"65\" rect=\"0,0,1,1\"></font>", -1},
        {"no closing tag", std::string(kHead) + "<char id=\"65\" rect=\"0,0,1,1\"/>", -1},
        {"unknown element", std::string(kHead) + "<glyph id=\"65\"/></font>", -1},
        {"not a description", "hello world", -1},
    };
    for (const auto& c : cases) {
        // A fresh description for each case keeps glyphs read by an earlier one out of the result.
        FontDescription d;
        EXPECT_EQ(Read(c.text, d), c.result) << c.name;
    }
}

// Each test gets its own folder with the picture in it. Descriptions are written next to the
// picture and name it by its full path, so the working folder plays no part.
class PictureFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A 128 x 16 picture: magenta background, glyph cells of colour.
        QVD_Surface* s = QVD_CreateSurface(128, 16, QVD_FORMAT_A8R8G8B8, 0);
        // The pixels may be written only between Lock and Unlock, and the surface is unlocked
        // again before it is saved.
        s->Lock(QVD_LOCK_WRITE);
        for (int y = 0; y < 16; ++y) {
            // The pitch counts bytes, so the row is found with a byte pointer first and only then
            // treated as 32-bit pixels.
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < 128; ++x) {
                // Each 8-wide cell is green in columns 0 to 5 of the upper 12 rows. Columns 6 and
                // 7 and the last 4 rows are magenta, so pixel 7 of the first row is background.
                row[x] = (x % 8 < 6 && y < 12) ? 0xFF00FF00u : 0xFFFF00FFu;
            }
        }
        s->Unlock();
        picture_ = (dir_.path() / "glyphs.png").string();
        s->Save(picture_.c_str());
        // The surface goes back at once, so the pool counts taken in the tests do not include it.
        QVD_FreeSurface(s);
    }

    std::string Write(const std::string& body, const char* name = "test.font")
    {
        const std::string text = "<font picture=\"" + picture_ +
                                 "\" height=\"10\" ascend=\"2\" descend=\"3\" gap=\"1\">\n" + body +
                                 "</font>\n";
        testing_support::WriteFile(dir_.path() / name, text);
        return (dir_.path() / name).string();
    }

    testing_support::TempDir dir_;
    std::string picture_;
};

TEST_F(PictureFont, MetricsGlyphsAndStore)
{
    // The zeros stand in the places of size and emboldening; a picture font takes its measures
    // from the description. Mode 8 asks for a texture with 32-bit pixels.
    FontPtr f = MakeFont(Write("<chars ids=\"48,57\" rect=\"0,0,8,12\" place=\"0,1,9\"/>\n"), 0, 0, 8);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->height, 10);
    EXPECT_EQ(f->ascend, 2);
    EXPECT_EQ(f->descend, 3);
    // The sum is 10 + 2 + 3 = 15, and with a gap of 1 the line step becomes 17.
    EXPECT_EQ(f->cellHeight, 15);
    EXPECT_EQ(f->gap, 1);
    EXPECT_EQ(f->lineStep, 17);
    // The store height is that of the picture, 16, although the glyphs use only 12 rows of it.
    EXPECT_EQ(f->storeHeight, 16);
    EXPECT_EQ(f->glyphs['9' - 32].texX, 72);
    EXPECT_EQ(f->widestDigit, 9);
    // Eleven characters count here: ten digits with advance 9, which make 90, and one that is not
    // described and so has advance 1. Adding 5 rounds the division, and 96 / 11 gives 8.
    EXPECT_EQ(f->averageDigit, (1 + 90 + 5) / 11);
    ASSERT_NE(f->store, nullptr);
    EXPECT_EQ(f->storeIsSurface, 0);
    EXPECT_EQ(f->store->width, 128);
    EXPECT_EQ(f->store->format, QVD_FORMAT_A8R8G8B8);

    // In A4R4G4B4 the picture is converted, magenta becoming transparent.
    FontPtr g = MakeFont(Write("<chars ids=\"48,57\" rect=\"0,0,8,12\"/>\n", "b.font"), 0, 0, 2 | 4);
    // The cast below needs a surface store, which the 2 in the mode asks for.
    ASSERT_EQ(g->storeIsSurface, 1);
    QVD_Surface* s = static_cast<QVD_Surface*>(g->store);
    EXPECT_EQ(s->format, QVD_FORMAT_A4R4G4B4);
    s->Lock(QVD_LOCK_READ);
    uint16_t green = 0;
    uint16_t magenta = 0;
    std::memcpy(&green, static_cast<uint8_t*>(s->pixels), 2);
    // Two bytes per pixel lead to pixel 7 of the first row, which is magenta in the picture.
    std::memcpy(&magenta, static_cast<uint8_t*>(s->pixels) + 7 * 2, 2);
    s->Unlock();
    // Opaque green 0xFF00FF00 keeps the upper four bits of each channel: F, 0, F, 0.
    EXPECT_EQ(green, 0xF0F0);
    // Only the alpha is checked, since the colour of a transparent pixel does not show.
    EXPECT_EQ(magenta >> 12, 0);
}

TEST_F(PictureFont, BadFilesAndGlyphsOutsideThePicture)
{
    EXPECT_EQ(CreateFontCode([&] { MakeFont((dir_.path() / "none.font").string(), 0, 0); }), 1);
    // 120 + 9 = 129 is one column past the picture's width of 128. In the next case 5 + 12 = 17 is
    // one row past its height of 16.
    EXPECT_EQ(CreateFontCode([&] { MakeFont(Write("<char id=\"65\" rect=\"120,0,9,12\"/>\n"), 0, 0); }),
              17);
    EXPECT_EQ(CreateFontCode([&] { MakeFont(Write("<char id=\"65\" rect=\"0,5,8,12\"/>\n"), 0, 0); }),
              17);
    // The character itself is refused with 2; its rectangle would fit the picture.
    EXPECT_EQ(CreateFontCode([&] { MakeFont(Write("<char id=\"20\" rect=\"0,0,8,12\"/>\n"), 0, 0); }),
              2);
    // These counts cover the two failures that follow, a parse error and a missing picture.
    const uint32_t fonts = qvd::font::FontsInPool();
    const uint32_t surfaces = qvd::surface::SurfacesInPool();
    bool parse = false;
    try {
        // The parse error passes through font creation as a ParseException instead of becoming a
        // numbered code, so it is caught here by its type.
        MakeFont(Write("<char id=\"65\" rect=\"0,0,8\"/>\n"), 0, 0);
    } catch (const ParseException&) {
        parse = true;
    }
    EXPECT_TRUE(parse);
    // A description whose picture is missing: the picture loader's error.
    const std::string missing = (dir_.path() / "nopicture.font").string();
    testing_support::WriteFile(missing, std::string("<font picture=\"") +
                                            (dir_.path() / "nothing.png").string() +
                                            "\" height=\"1\" ascend=\"0\" descend=\"0\" gap=\"0\"></font>");
    bool file_error = false;
    try {
        MakeFont(missing, 0, 0);
    } catch (const Exception& e) {
        // Only the first 13 characters, the length of the prefix, are compared; what follows in
        // the message may vary.
        file_error = std::strncmp(e.message, "SurfaceLoader", 13) == 0;
    }
    EXPECT_TRUE(file_error);
    EXPECT_EQ(qvd::font::FontsInPool(), fonts);
    EXPECT_EQ(qvd::surface::SurfacesInPool(), surfaces);
}

}  // namespace
