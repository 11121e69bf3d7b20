/*
 * Turns enemy placement texts into sorted binary lists and loads those lists into a level. For
 * conversion, EnemyListReader parses the text into records, which are sorted by trigger x, encoded
 * behind a 16-bit count and written over the output file. For loading, the whole file is read and
 * its count, length and object types are checked while level.placements is filled. EncodeEnemyList
 * and DecodeEnemyList share one byte layout and have to change together.
 */
#include "level/enemy_list.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Exception.h"
#include "Tokenizer.h"
#include "fatal.h"
#include "level/level.h"
#include "objects/object_types.h"
#include "save/replace_file.h"

namespace {

// Reads the placement grammar token by token. Errors go through the
// tokenizer, so that every message names the file and the line.
class EnemyListReader {
public:
    // Clears the tokenizer's tables before marking the grammar's own symbols, so no other specials
    // or comment signs apply. Line ends are delivered as tokens because the grammar ends each
    // statement with one. As '-' is a special, a sign reaches the parser as a token of its own.
    EnemyListReader(FILE* stream, const char* name)
    {
        tok_.Open(stream, name);
        std::memset(tok_.specials, 0, sizeof tok_.specials);
        for (const char c : {'{', '}', '[', ']', '<', '>', ',', '+', '-'}) {
            tok_.specials[static_cast<unsigned char>(c)] = 1;
        }
        std::memset(tok_.commentStarters, 0, sizeof tok_.commentStarters);
        tok_.commentStarters[static_cast<unsigned char>(';')] = 1;
        tok_.lineEndTokens = 1;
    }

    // At the top level a line is either "globaloffset x,y" or "name {", which opens a block of
    // placements. Moving records_ out at the end means that a reader serves for one Read.
    std::vector<EnemyPlacement> Read()
    {
        for (;;) {
            Next();
            if (t_.type == TokenType::LineEnd) {
                continue;
            }
            if (t_.type == TokenType::EndOfFile) {
                break;
            }
            if (t_.type != TokenType::Name) {
                tok_.Fail("ParseName(): Failed");
            }
            if (t_.text.Equals("globaloffset")) {
                // Replaces any earlier global offset and applies to the blocks that follow.
                // ExpectNumber takes no sign, so a negative offset is refused.
                gx_ = ExpectNumber();
                ExpectSpecial(',');
                gy_ = ExpectNumber();
                ExpectLineEnd();
                continue;
            }
            // Copied now, because the next Expect call overwrites t_.
            const std::string name(t_.text.Text(), t_.text.Length());
            ExpectSpecial('{');
            ExpectLineEnd();
            const int type = ObjectTypeByName(name.c_str());
            // Type 0 is the answer for an unknown name. This error does not go through tok_.Fail,
            // so AppendWhere adds the file and line.
            if (type == 0) {
                std::string message = "Enemy list: unknown object type \"" + name + "\"";
                AppendWhere(message);
                throw Exception(message.c_str());
            }
            ReadBlock(static_cast<uint8_t>(type));
        }
        return std::move(records_);
    }

private:
    void Next() { tok_.GetNextToken(t_); }

    void AppendWhere(std::string& message) const
    {
        if (tok_.fileName.Length() != 0) {
            message += " (file \"";
            message.append(tok_.fileName.Text(), tok_.fileName.Length());
            message += "\", line " + std::to_string(tok_.line) + ")";
        }
    }

    int64_t ExpectNumber()
    {
        Next();
        return CurrentNumber();
    }
    int64_t CurrentNumber()
    {
        if (t_.type != TokenType::Integer) {
            tok_.Fail("ParseNumber(): Failed");
        }
        return t_.number.integer;
    }
    // An integer with an optional leading '-', starting at the current token.
    int64_t CurrentSignedNumber()
    {
        if (t_.type == TokenType::Special && t_.special == '-') {
            return -ExpectNumber();
        }
        return CurrentNumber();
    }
    void ExpectSpecial(char c)
    {
        Next();
        CheckSpecial(c);
    }
    void CheckSpecial(char c)
    {
        if (t_.type != TokenType::Special) {
            tok_.Fail("ParseSpecial(): Failed");
        }
        if (t_.special != static_cast<uint8_t>(c)) {
            tok_.Fail("MatchSpecial(): Failed");
        }
    }
    void ExpectLineEnd()
    {
        Next();
        if (t_.type != TokenType::LineEnd) {
            tok_.Fail("MatchLineEnd(): Failed");
        }
    }
    // Checks the 64-bit sum before narrowing it, so a value out of range is reported and does not
    // wrap.
    int16_t Coordinate(int64_t v, const char* what)
    {
        if (v < -32768 || v > 32767) {
            tok_.Fail((std::string("Enemy list: ") + what + " outside -32768..32767").c_str());
        }
        return static_cast<int16_t>(v);
    }

    // Starts at the global offset and reads lines up to a '}', which has to be followed by a line
    // end. Blank lines are skipped.
    void ReadBlock(uint8_t type)
    {
        int64_t bx = gx_;
        int64_t by = gy_;
        for (;;) {
            Next();
            if (t_.type == TokenType::LineEnd) {
                continue;
            }
            if (t_.type == TokenType::EndOfFile) {
                tok_.Fail("Enemy list: end of file inside a block");
            }
            if (t_.type == TokenType::Special && t_.special == '}') {
                ExpectLineEnd();
                return;
            }
            if (t_.type == TokenType::Name && t_.text.Equals("offset")) {
                // Counts from the global offset, not from the block's previous offset: with gx_ =
                // 100, "offset 20,0" gives bx = 120 and a later "offset 50,0" gives 150.
                bx = gx_ + ExpectNumber();
                ExpectSpecial(',');
                by = gy_ + ExpectNumber();
                ExpectLineEnd();
                continue;
            }
            ReadPlacement(type, bx, by);
        }
    }

    // Expects the first token of the line to be in t_ already. The x part has four forms: "500"
    // triggers and creates at 500; "500+40" triggers at 500 and creates at 540; "500-420" triggers
    // at 420 and creates at 500; "500--80" triggers 80 before 500, so also at 420. The block's
    // offset is added to the trigger in each form, and xOffset is the distance from the trigger to
    // the place of creation.
    void ReadPlacement(uint8_t type, int64_t bx, int64_t by)
    {
        const int64_t x = CurrentSignedNumber();
        int64_t trigger = bx + x;
        int64_t offset = 0;
        Next();
        if (t_.type == TokenType::Special && t_.special == '+') {
            offset = ExpectNumber();
            ExpectSpecial(',');
        } else if (t_.type == TokenType::Special && t_.special == '-') {
            Next();
            if (t_.type == TokenType::Special && t_.special == '-') {
                const int64_t n = ExpectNumber();
                trigger = bx + x - n;
                offset = n;
            } else {
                const int64_t n = CurrentNumber();
                trigger = bx + n;
                // The base cancels out, leaving x - n: "500-420" gives an offset of 80.
                offset = (bx + x) - (bx + n);
            }
            ExpectSpecial(',');
        } else {
            CheckSpecial(',');
        }
        Next();
        const int64_t y = by + CurrentSignedNumber();
        // The parameter list is optional, and values left out stay 0.
        int64_t p[4] = {0, 0, 0, 0};
        Next();
        if (t_.type == TokenType::Special && t_.special == '<') {
            int n = 0;
            for (;;) {
                const int64_t v = ExpectNumber();
                if (v > 255) {
                    tok_.Fail("Enemy list: parameter above 255");
                }
                p[n++] = v;
                Next();
                if (t_.type == TokenType::Special && t_.special == '>') {
                    break;
                }
                // A '>' has already left the loop, so after a fourth value this check always
                // fails. That keeps n from running past the end of p.
                if (n == 4) {
                    CheckSpecial('>');
                }
                CheckSpecial(',');
            }
            ExpectLineEnd();
        } else if (t_.type != TokenType::LineEnd) {
            tok_.Fail("MatchLineEnd(): Failed");
        }
        // Tested before the record is added, so exactly kMaxPlacements records are accepted and
        // the next one fails.
        if (records_.size() >= static_cast<size_t>(kMaxPlacements)) {
            tok_.Fail("Enemy list: more than 512 placements");
        }
        EnemyPlacement r;
        r.triggerX = Coordinate(trigger, "trigger x");
        r.xOffset = Coordinate(offset, "x offset");
        r.y = Coordinate(y, "y");
        // The object is created at trigger x + x offset, which must fit too.
        Coordinate(int64_t(r.triggerX) + r.xOffset, "x");
        r.p1 = static_cast<uint8_t>(p[0]);
        r.p2 = static_cast<uint8_t>(p[1]);
        r.p3 = static_cast<uint8_t>(p[2]);
        r.p4 = static_cast<uint8_t>(p[3]);
        r.type = type;
        records_.push_back(r);
    }

    Tokenizer tok_;
    Token t_;
    int64_t gx_ = 0;
    int64_t gy_ = 0;
    std::vector<EnemyPlacement> records_;
};

// Low byte first: 300 (0x012C) is written as 2C 01.
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Reads the low byte first and brings the sign back: FF FF gives -1.
int16_t Get16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

[[noreturn]] void FailEnl(const char* fileName, const char* fault)
{
    std::string message = std::string("Enemy list file \"") + (fileName ? fileName : "") + "\": " + fault;
    throw ParseException(message.c_str());
}

} // namespace

std::vector<EnemyPlacement> ParseEnemyList(FILE* stream, const char* textName)
{
    EnemyListReader reader(stream, textName);
    return reader.Read();
}

// The sort is stable, so placements with the same trigger x keep their order from the text.
void SortPlacements(std::vector<EnemyPlacement>& records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const EnemyPlacement& a, const EnemyPlacement& b) { return a.triggerX < b.triggerX; });
}

std::vector<uint8_t> EncodeEnemyList(const std::vector<EnemyPlacement>& records)
{
    std::vector<uint8_t> out;
    out.reserve(2 + records.size() * kPlacementBytes);
    // The count has only 16 bits; ParseEnemyList's limit on records keeps it in range.
    Put16(out, static_cast<uint16_t>(records.size()));
    for (const EnemyPlacement& r : records) {
        Put16(out, static_cast<uint16_t>(r.triggerX));
        Put16(out, static_cast<uint16_t>(r.xOffset));
        Put16(out, static_cast<uint16_t>(r.y));
        out.push_back(r.p1);
        out.push_back(r.p2);
        out.push_back(r.p3);
        out.push_back(r.p4);
        out.push_back(r.type);
        // Fills the record up to 12 bytes; DecodeEnemyList does not read it.
        out.push_back(0);
    }
    return out;
}

// A missing text is not an error: a message is printed and the existing output stays in use. Parse
// and write failures are thrown to the caller.
void ConvertEnemyList(const char* outputName, const char* textName)
{
    FILE* f = std::fopen(textName, "rb");
    if (f == nullptr) {
        std::printf("Gegnerliste \"%s\" fehlt, \"%s\" bleibt unveraendert.\n", textName, outputName);
        return;
    }
    std::vector<EnemyPlacement> records;
    try {
        records = ParseEnemyList(f, textName);
    } catch (...) {
        std::fclose(f);
        throw;
    }
    std::fclose(f);
    SortPlacements(records);
    const std::vector<uint8_t> bytes = EncodeEnemyList(records);
    // Reached only after the whole text has been parsed and encoded, so a faulty text leaves the
    // existing list untouched.
    if (!WriteFileReplacing(outputName, bytes.data(), bytes.size())) {
        throw FileIOException((std::string("ConvertEnemyList(): cannot write \"") + outputName + "\"").c_str());
    }
}

// Paths are relative to the working folder: lists are written there and texts are read from the
// folder above. An exception from one list ends the loop, and the levels after it are not
// converted.
void LoadEnemyLists()
{
    std::printf("Lade Gegnerlisten...\n");
    char out[32];
    char text[32];
    for (int i = 1; i <= 6; ++i) {
        std::snprintf(out, sizeof out, "level%d.enl", i);
        std::snprintf(text, sizeof text, "../level%d.txt", i);
        ConvertEnemyList(out, text);
    }
}

void DecodeEnemyList(Level& level, const uint8_t* data, size_t size, const char* fileName)
{
    // Resets every slot, so entries past the new count do not keep placements from a list loaded
    // before.
    for (EnemyPlacement& p : level.placements) {
        p = EnemyPlacement{};
    }
    level.spawnIndex = 0;
    if (size < 2) {
        FailEnl(fileName, "cut short before its count");
    }
    // Get16 is signed, so the cast is needed to keep a count such as 40000 from turning negative
    // before the limit test.
    const uint32_t count = static_cast<uint16_t>(Get16(data));
    if (count > static_cast<uint32_t>(kMaxPlacements)) {
        FailEnl(fileName, "more than 512 placements");
    }
    // The length has to match exactly: with 12-byte records, a count of 3 needs 2 + 36 = 38 bytes.
    // This is what lets the loop below read without further checks.
    if (size != 2 + size_t(count) * kPlacementBytes) {
        FailEnl(fileName, size < 2 + size_t(count) * kPlacementBytes ? "cut short" : "length does not match its count");
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = data + 2 + i * kPlacementBytes;
        EnemyPlacement p;
        p.triggerX = Get16(r);
        p.xOffset = Get16(r + 2);
        p.y = Get16(r + 4);
        p.p1 = r[6];
        p.p2 = r[7];
        p.p3 = r[8];
        p.p4 = r[9];
        p.type = r[10];
        // Checked before the record is stored, so no type above kMaxObjectType gets into the
        // level.
        if (p.type > kMaxObjectType) {
            Fatal(9, p.type);
        }
        level.placements[i] = p;
    }
}

void LevelReadEnemyList(Level& level, const char* baseName)
{
    const std::string name = std::string(baseName) + ".enl";
    FILE* f = std::fopen(name.c_str(), "rb");
    // Unlike a missing text during conversion, a missing list stops the program.
    if (f == nullptr) {
        Fatal(29, 0x100 | level.levelIndex);
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[4096];
    size_t n;
    // Stops once more bytes are held than the largest valid list has. An overlong file is then not
    // read whole, yet enough of it is kept for DecodeEnemyList to reject its length.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && bytes.size() <= 2 + kMaxPlacements * kPlacementBytes) {
        bytes.insert(bytes.end(), buf, buf + n);
    }
    std::fclose(f);
    DecodeEnemyList(level, bytes.data(), bytes.size(), name.c_str());
}
