/*
 * Keeps a table of five scores, best first, and converts it to and from a checked record.
 * HighscoreRank decides every placement, for the qualifying test and the insertion alike, and
 * relies on the descending order that insertion preserves. The sum covers the raw record bytes, so
 * decoding can clamp values without disturbing the check.
 */
#include "score/highscores.h"

#include <cstring>

HighscoreTable Highscores;

namespace {

// Copies up to three characters or to the first NUL into a 4-byte field and
// zeroes the rest, so that the field's bytes (and the file) are deterministic.
void CopyShortText(char (&field)[4], const char* text) {
    std::memset(field, 0, sizeof field);
    if (!text) return;
    for (int i = 0; i < 3 && text[i] != '\0'; ++i) field[i] = text[i];
}

char DecodeTextByte(uint8_t raw) {
    if (raw == 0) return 0;
    const int8_t value = static_cast<int8_t>(raw);
    return static_cast<char>(value < 32 ? 32 : value);
}

// Runs to the end of the record, so a changed byte in the unused tail also counts as damage.
uint32_t SumOfEntryBytes(const uint8_t* record) {
    uint32_t sum = 0;
    for (size_t i = kHighscoreEntriesOffset; i < kHighscoreRecordSize; ++i) sum += record[i];
    return sum;
}

}  // namespace

void HighscoresReset(HighscoreTable& table) {
    for (int i = 0; i < kHighscoreEntries; ++i) {
        SetScoreDigitsValue(table.score[i], 0);
        CopyShortText(table.name[i], "---");
        CopyShortText(table.stage[i], "---");
    }
}

// Climbs from the bottom until an entry is higher. Against 500, 400, 300, 200, 100 a score of 300
// passes the equal entry and gets rank 2, so a newer equal score stands above the older one. In a
// freshly reset table even 0 gets rank 0.
int HighscoreRank(const ScoreDigits& score, const HighscoreTable& table) {
    int r = kHighscoreEntries;
    while (r > 0 && CompareScoreDigits(score, table.score[r - 1]) >= 0) --r;
    return r;
}

bool HighscoreQualifies(const ScoreDigits& score, const HighscoreTable& table) {
    return HighscoreRank(score, table) < kHighscoreEntries;
}

void HighscoreInsert(const char* name, const char* stage, const ScoreDigits& score,
                     HighscoreTable& table) {
    const ScoreDigits newScore = score;  // score may be an entry of the table
    const int r = HighscoreRank(newScore, table);
    if (r >= kHighscoreEntries) return;
    char newName[4];
    char newStage[4];
    // Both texts are copied before the shift, since the pointers may lead into the table, whose
    // rows are about to move.
    CopyShortText(newName, name);
    CopyShortText(newStage, stage);
    // Goes from the last row upwards so that each row is read before it is overwritten.
    for (int i = kHighscoreEntries - 1; i > r; --i) {
        table.score[i] = table.score[i - 1];
        std::memcpy(table.name[i], table.name[i - 1], 4);
        std::memcpy(table.stage[i], table.stage[i - 1], 4);
    }
    table.score[r] = newScore;
    std::memcpy(table.name[r], newName, 4);
    std::memcpy(table.stage[r], newStage, 4);
}

int CountHighscoreEntries(const HighscoreTable& table) {
    int n = 0;
    for (int i = 0; i < kHighscoreEntries; ++i) {
        if (GetScoreDigitsValue(table.score[i]) >= 1) ++n;
    }
    return n;
}

void HighscoresEncode(uint8_t* record, const HighscoreTable& table) {
    std::memset(record, 0, kHighscoreRecordSize);
    for (int i = 0; i < kHighscoreEntries; ++i) {
        // Entries are packed without the NULs; the last one starts at 4 + 15 * 4 = 64 and ends at
        // byte 78.
        uint8_t* entry = record + kHighscoreEntriesOffset + kHighscoreEntrySize * i;
        for (int k = 0; k < 3; ++k) entry[k] = static_cast<uint8_t>(table.name[i][k]);
        for (int k = 0; k < 3; ++k) entry[3 + k] = static_cast<uint8_t>(table.stage[i][k]);
        for (int k = 0; k < kScoreDigitCount; ++k) entry[6 + k] = static_cast<uint8_t>(table.score[i].digit[k]);
    }
    // Taken once all entries are written; the four sum bytes themselves are left out.
    const uint32_t sum = SumOfEntryBytes(record);
    record[0] = static_cast<uint8_t>(sum);
    record[1] = static_cast<uint8_t>(sum >> 8);
    record[2] = static_cast<uint8_t>(sum >> 16);
    record[3] = static_cast<uint8_t>(sum >> 24);
}

bool HighscoresDecode(const uint8_t* record, HighscoreTable& table) {
    // The table is filled before the sum is checked, so its former contents are lost even when the
    // record turns out damaged.
    for (int i = 0; i < kHighscoreEntries; ++i) {
        const uint8_t* entry = record + kHighscoreEntriesOffset + kHighscoreEntrySize * i;
        for (int k = 0; k < 3; ++k) table.name[i][k] = DecodeTextByte(entry[k]);
        table.name[i][3] = 0;
        for (int k = 0; k < 3; ++k) table.stage[i][k] = DecodeTextByte(entry[3 + k]);
        table.stage[i][3] = 0;
        for (int k = 0; k < kScoreDigitCount; ++k) {
            const uint8_t d = entry[6 + k];
            table.score[i].digit[k] = static_cast<int8_t>(d > 9 ? 9 : d);
        }
    }
    // Built byte by byte, so the host's byte order does not matter: 2C 01 00 00 reads as 300.
    const uint32_t stored = static_cast<uint32_t>(record[0]) | static_cast<uint32_t>(record[1]) << 8 |
                            static_cast<uint32_t>(record[2]) << 16 | static_cast<uint32_t>(record[3]) << 24;
    if (stored != SumOfEntryBytes(record)) {
        HighscoresReset(table);
        return false;
    }
    return true;
}
