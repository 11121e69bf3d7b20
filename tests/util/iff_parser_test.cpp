/*
 * Drives the chunk parser over byte streams held in memory and over small files on disk. IffWriter
 * lays out the chunks, the parser reads them back, and the tests follow its position, size and end
 * flag after each step. ThrownMessage runs a failing read with the expected exception kind and
 * hands back the text to compare. The nested cases show the order a reader must keep: read a
 * header, check that the chunk fits, then read or skip its body.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "IFFParser.h"
#include "iff_writer.h"
#include "test_support.h"
#include "util_test_helpers.h"

namespace {

using util_test::IffWriter;
using util_test::MemoryStream;
using util_test::ThrownMessage;

TEST(IFFParser, ReadsChunksWithPadBytes) {
    const IffWriter w = IffWriter().Chunk("ODD1", {1, 2, 3}).Chunk("NEXT", {9, 8});
    MemoryStream stream(w.text());
    IFFParser p;
    p.Open(stream.get());
    // The 22 bytes are a header of 8, a body of 3, one pad byte, a header of 8 and a body of 2.
    EXPECT_EQ(p.size, 8u + 3 + 1 + 8 + 2);
    IFFChunkHeader h = p.ReadChunkHeader();
    EXPECT_EQ(std::memcmp(h.id, "ODD1", 4), 0);
    EXPECT_EQ(h.size, 3u);
    uint8_t body[3];
    p.ReadNextBytes(3, body);
    EXPECT_EQ(body[2], 3);
    EXPECT_EQ(p.position, 11u);
    h = p.ReadChunkHeader();  // one byte further on: the pad
    EXPECT_EQ(std::memcmp(h.id, "NEXT", 4), 0);
    EXPECT_EQ(h.size, 2u);
    // The body ended at the odd position 11, so the header read skips to 12 and ends at 20. The
    // stored size of 3 does not count the pad.
    EXPECT_EQ(p.position, 20u);
    EXPECT_EQ(p.atEnd, 0);
    p.ReadNextBytes(2, body);
    EXPECT_EQ(p.atEnd, 1);
    // The expected text is empty for a parser opened without a file name; the table of malformed
    // files passes a name and expects a full message for the same call at the end of data.
    EXPECT_EQ(ThrownMessage([&] { p.ReadChunkHeader(); }, kExceptionParse), "");
}

TEST(IFFParser, OpenStartsWhereTheStreamStands) {
    MemoryStream stream(std::string(500, 'x'));
    std::fseek(stream.get(), 100, SEEK_SET);
    IFFParser p;
    p.Open(stream.get());
    EXPECT_EQ(p.position, 100u);
    // The size covers the whole stream, not the 400 bytes still ahead, because position is also
    // counted from the start of the stream.
    EXPECT_EQ(p.size, 500u);
    EXPECT_EQ(p.atEnd, 0);
    EXPECT_EQ(std::ftell(stream.get()), 100);
    EXPECT_EQ(p.byteOrder, 0u);
}

TEST(IFFParser, ByteOrderOfSizes) {
    // The same four size bytes read as 0x00000100, or 256, with the high byte first and as
    // 0x00010000, or 65536, with the low byte first. The second is what a freshly opened parser
    // uses.
    const std::vector<uint8_t> bytes = {'S', 'I', 'Z', 'E', 0x00, 0x00, 0x01, 0x00};
    const std::string text(bytes.begin(), bytes.end());
    {
        MemoryStream stream(text);
        IFFParser p;
        p.Open(stream.get());
        p.byteOrder = 1;
        EXPECT_EQ(p.ReadChunkHeader().size, 256u);
    }
    {
        MemoryStream stream(text);
        IFFParser p;
        p.Open(stream.get());
        EXPECT_EQ(p.ReadChunkHeader().size, 65536u);
    }
}

TEST(IFFParser, MatchBlockStart) {
    const IffWriter w = IffWriter().Chunk("ZQVK", {}).Chunk("HEAD", {1, 0, 0, 0, 0, 0, 0, 0});
    MemoryStream stream(w.text());
    IFFParser p;
    p.Open(stream.get());
    p.MatchBlockStart("ZQVK");
    // The identifier is compared after the header has been read, so a mismatch leaves the parser
    // behind the 8 bytes of HEAD, at 16, and the caller cannot simply try another name.
    EXPECT_EQ(ThrownMessage([&] { p.MatchBlockStart("LAYR"); }, kExceptionParse),
              "IFFParser::MatchBlockStart(): Failed");
    EXPECT_EQ(p.position, 16u);  // the header was consumed
}

TEST(IFFParser, ShortReadThrowsAndKeepsThePosition) {
    MemoryStream stream(std::string(10, 'a'));
    IFFParser p;
    p.Open(stream.get());
    uint8_t buffer[16];
    p.ReadNextBytes(4, buffer);
    // Four bytes are used and six remain, so asking for eight fails. The position stays at 4, and
    // the stream must be put back there too, or the next read of six would fall short.
    EXPECT_EQ(ThrownMessage([&] { p.ReadNextBytes(8, buffer); }, kExceptionFileIO),
              "IFFParser::ReadNextBytes(): Failed");
    EXPECT_EQ(p.position, 4u);
    p.ReadNextBytes(6, buffer);  // the stream stands where the position says
    EXPECT_EQ(p.position, 10u);
    EXPECT_EQ(p.atEnd, 1);
}

TEST(IFFParser, NullStreamIsEmpty) {
    IFFParser p;
    p.Open(nullptr);
    EXPECT_EQ(p.size, 0u);
    EXPECT_EQ(p.atEnd, 1);
    uint8_t b;
    EXPECT_EQ(ThrownMessage([&] { p.ReadNextBytes(1, &b); }, kExceptionFileIO), "IFFParser::ReadNextBytes(): Failed");
    // A header read at the end of data is a parse error, whereas a plain byte read there is a file
    // error. Callers that catch by class depend on the difference.
    EXPECT_EQ(ThrownMessage([&] { p.ReadChunkHeader(); }, kExceptionParse), "");
}

// Malformed chunk files, read the way a level reader reads them: each gets
// its exception with a message that names the fault and the file.
TEST(IFFParser, MalformedFilesTable) {
    testing_support::TempDir dir;
    using Read = std::function<void(IFFParser&)>;
    const Read readHeaderAndBody = [](IFFParser& p) {
        p.MatchBlockStart("HEAD");
        uint8_t body[8];
        p.ReadNextBytes(8, body);
    };
    // The outer chunk is checked against the file and the inner one against the end of the outer.
    // That end can only be computed once the outer header is read, since position then stands at
    // the first body byte.
    const Read readChecked = [](IFFParser& p) {
        const IFFChunkHeader outer = p.ReadChunkHeader();
        p.CheckChunkFits(outer, p.size);
        const uint32_t outerEnd = p.position + outer.size;
        const IFFChunkHeader inner = p.ReadChunkHeader();
        p.CheckChunkFits(inner, outerEnd);
        p.SkipBytes(inner.size);
    };
    // The offsets show where the parser stood: a short body reports 8, just after the header. In
    // the container case the outer chunk ends at 8 + 12 = 20 and the inner at 16 + 8 = 24, which
    // is within the file but not the container. The 0x7FFFFFF0 length breaks both limits, and the
    // file limit must be the one reported.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        Read read;
        uint8_t kind;
        const char* message;
    } cases[] = {
        {"zero-length file", {}, readHeaderAndBody, kExceptionParse,
         "IFFParser::ReadChunkHeader(): End of data (file \"bad.lvl\", offset 0)"},
        {"header cut short", {'H', 'E', 'A', 'D', 8, 0}, readHeaderAndBody, kExceptionFileIO,
         "IFFParser::ReadNextBytes(): Failed (file \"bad.lvl\", offset 0)"},
        {"body cut short", IffWriter().Chunk("HEAD", {1, 2, 3}, 8).bytes(), readHeaderAndBody, kExceptionFileIO,
         "IFFParser::ReadNextBytes(): Failed (file \"bad.lvl\", offset 8)"},
        {"wrong identifier", IffWriter().Chunk("HAED", std::vector<uint8_t>(8)).bytes(), readHeaderAndBody,
         kExceptionParse, "IFFParser::MatchBlockStart(): Failed (file \"bad.lvl\", offset 8)"},
        {"length past the end", IffWriter().Chunk("ZQVK", {}, 0).Chunk("LAYR", {1, 2}, 0x7FFFFFF0).bytes(),
         readChecked, kExceptionParse, "IFFParser: Chunk runs past the end of the file (file \"bad.lvl\", offset 16)"},
        {"chunk larger than its container",
         IffWriter().Chunk("ZQVK", {}, 12).Chunk("LAYR", {1, 2, 3, 4, 5, 6, 7, 8}).bytes(), readChecked,
         kExceptionParse, "IFFParser: Chunk larger than its container (file \"bad.lvl\", offset 16)"},
        {"container past the end", IffWriter().Chunk("ZQVK", {}, 100).bytes(), readChecked, kExceptionParse,
         "IFFParser: Chunk runs past the end of the file (file \"bad.lvl\", offset 8)"},
    };
    for (const auto& c : cases) {
        const auto path = dir / "bad.lvl";
        // The cases reuse one path, so each file is closed before the next round rewrites it.
        testing_support::WriteFile(path, c.bytes);
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        IFFParser p;
        p.Open(f, "bad.lvl");
        EXPECT_EQ(ThrownMessage([&] { c.read(p); }, c.kind), c.message) << c.name;
        std::fclose(f);
    }
}

TEST(IFFParser, WellFormedNestedChunksPassTheChecks) {
    // The container's size includes the pad between its children: 8 + 3 + 1 + 8 + 2 = 22. It
    // therefore ends at 8 + 22 = 30, exactly the end of the file, and BBBB fits with nothing to
    // spare.
    const IffWriter w = IffWriter().Chunk("ZQVK", {}, 8 + 3 + 1 + 8 + 2).Chunk("AAAA", {1, 2, 3}).Chunk("BBBB", {4, 5});
    MemoryStream stream(w.text());
    IFFParser p;
    p.Open(stream.get());
    const IFFChunkHeader outer = p.ReadChunkHeader();
    p.CheckChunkFits(outer, p.size);
    const uint32_t outerEnd = p.position + outer.size;
    for (const char* id : {"AAAA", "BBBB"}) {
        const IFFChunkHeader h = p.ReadChunkHeader();
        EXPECT_EQ(std::memcmp(h.id, id, 4), 0);
        p.CheckChunkFits(h, outerEnd);
        // Skipping AAAA stops at the odd position 19; the next header read steps over the pad to
        // 20.
        p.SkipBytes(h.size);
    }
    EXPECT_EQ(p.atEnd, 1);
    EXPECT_EQ(p.BytesLeft(), 0u);
}

}  // namespace
