// The banks of each level: a list whose textures live for the whole level,
// a list of section banks whose textures follow the scroll position, and
// the section starts.
#pragma once

#include <cstdint>

struct BankListEntry {
    int32_t bankId;       // -1 ends the list
    int32_t sectionMask;  // bit s: used in section s (0 in level lists)
    int32_t slot;         // -1: any free dynamic slot
};

// Lists of level index 0..5.
const BankListEntry* LevelBankList(int levelIndex);
const BankListEntry* SectionBankList(int levelIndex);
// Section start scroll x values (px), ended by -1.
const int32_t* SectionStarts(int levelIndex);

// The section of a scroll x: the number of starts at or below it, minus 1.
int32_t SectionOfScroll(const int32_t* starts, int32_t scrollX);

void LevelBanksLoad(const BankListEntry* list, int target);
void LevelBanksFree(const BankListEntry* list);
void SectionBanksEnter(const BankListEntry* list, int32_t newSection, int32_t oldSection);
void SectionBanksLeave(const BankListEntry* list, int32_t oldSection, int32_t newSection);
// Frees the textures of every bank of the section, newest first (end of a
// run, the pause).
void SectionBanksFreeAll(const BankListEntry* list, int32_t section);
