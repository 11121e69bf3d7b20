// The table of the five best scores, with the players' initials and the
// stage they reached, and its 128-byte record in the save file.
//
// Record layout (little-endian): bytes 0..3 the u32 sum of bytes 4..127 taken
// as unsigned; entry i (0 best) at byte 4 + 15i as name (3 bytes), stage
// (3 bytes), score (9 digit bytes); bytes 79..127 zero.
#pragma once

#include <cstddef>
#include <cstdint>

#include "score/score_digits.h"

constexpr int kHighscoreEntries = 5;
constexpr size_t kHighscoreRecordSize = 128;
constexpr size_t kHighscoreEntrySize = 15;  // name 3, stage 3, score 9
constexpr size_t kHighscoreEntriesOffset = 4;

// In memory: 5 scores, 5 names, 5 stage texts; names and stages are three
// characters and a NUL. Entry 0 is the best. A stage text is "L-N": the
// digit of the loop + 1, a hyphen and the digit of the level + 1, or the
// letter E after the ending.
struct HighscoreTable {
    ScoreDigits score[kHighscoreEntries];
    char name[kHighscoreEntries][4];
    char stage[kHighscoreEntries][4];
};

extern HighscoreTable Highscores;

// Every entry: score 0, name "---", stage "---".
void HighscoresReset(HighscoreTable& table = Highscores);

// Puts the score in at its rank, above every entry that is lower or equal;
// entries below move down one place and the last is lost. A score lower than
// all five changes nothing. Name and stage are copied up to 3 characters or
// their first NUL; the rest of each 4-byte field is zeroed.
void HighscoreInsert(const char* name, const char* stage, const ScoreDigits& score,
                     HighscoreTable& table = Highscores);

// The rank HighscoreInsert would give the score: 0..4, or 5 for none.
int HighscoreRank(const ScoreDigits& score, const HighscoreTable& table = Highscores);

// True when the score enters the table: greater than or equal to the fifth
// entry's score.
bool HighscoreQualifies(const ScoreDigits& score, const HighscoreTable& table = Highscores);

// The number of entries whose score is 1 or more.
int CountHighscoreEntries(const HighscoreTable& table = Highscores);

// Writes the 128-byte record.
void HighscoresEncode(uint8_t* record, const HighscoreTable& table = Highscores);

// Reads the 128-byte record into the table: a name or stage byte stays 0
// when 0 and is otherwise clamped to 32..127 (taken as signed, so 128..255
// give 32); a digit byte is clamped to 0..9 (taken as unsigned). When the sum
// of the raw bytes 4..127 differs from the stored u32, the table is reset.
// Returns false when the record was damaged and the table reset.
bool HighscoresDecode(const uint8_t* record, HighscoreTable& table = Highscores);
