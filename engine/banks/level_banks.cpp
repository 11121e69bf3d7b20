/*
 * Decides which graphics banks the six levels use and when their textures are made and freed. Each
 * level has a list of banks, a second list whose masks tell which sections use a bank, and the
 * scroll positions where its sections start. SectionOfScroll turns a scroll position into a
 * section number. On a change of section, SectionBanksLeave and SectionBanksEnter skip the leading
 * banks that both sections share, so those textures stay. Leave should run before Enter: banks
 * shared further down are freed and made again, and the other order would end with the free.
 */
#include "banks/level_banks.h"

#include "Exception.h"
#include "banks/sprite_bank.h"

namespace {

constexpr int32_t E = -1; // end / dynamic slot

// An entry is bank, section mask, slot: {28, 0, 5} puts bank 28 into slot 5, while E as the slot
// loads the bank by its id alone. The mask 0 matches no section, so the section functions pass
// over these entries.
constexpr BankListEntry kLevel1[] = {{28, 0, 5}, {35, 0, 6}, {41, 0, E}, {145, 0, E}, {63, 0, E}, {E, 0, E}};
constexpr BankListEntry kLevel2[] = {{36, 0, 6}, {42, 0, E}, {83, 0, E}, {44, 0, E}, {84, 0, E}, {E, 0, E}};
constexpr BankListEntry kLevel3[] = {{30, 0, 5},  {34, 0, E},  {37, 0, 6},  {117, 0, E}, {45, 0, E},  {91, 0, E},
                                     {92, 0, E},  {93, 0, E},  {111, 0, E}, {164, 0, E}, {160, 0, E}, {E, 0, E}};
constexpr BankListEntry kLevel4[] = {{31, 0, 5},  {38, 0, 6},  {123, 0, E}, {116, 0, E}, {104, 0, E},
                                     {162, 0, E}, {46, 0, E},  {120, 0, E}, {E, 0, E}};
constexpr BankListEntry kLevel5[] = {{39, 0, 6}, {43, 0, E}, {108, 0, E}, {99, 0, E}, {E, 0, E}};
constexpr BankListEntry kLevel6[] = {{40, 0, 6}, {151, 0, E}, {47, 0, E}, {E, 0, E}};

// Bit s of the mask stands for section s, so 0b0110 means sections 1 and 2. The order matters: a
// bank keeps its texture across a change only if no entry above it is used by just one of the two
// sections.
constexpr BankListEntry kSection1[] = {
    {66, 0b0111, E},  {65, 0b0111, E},  {142, 0b0111, E}, {167, 0b0011, E}, {64, 0b1110, E},
    {144, 0b0110, E}, {157, 0b0110, E}, {73, 0b0001, E},  {143, 0b0001, E}, {67, 0b0001, E},
    {152, 0b0001, E}, {165, 0b0001, E}, {168, 0b0100, E}, {69, 0b1000, E},  {70, 0b1000, E},
    {169, 0b1000, E}, {71, 0b1000, E},  {72, 0b1000, E},  {68, 0b0100, E},  {E, 0, E}};
constexpr BankListEntry kSection2[] = {
    {29, 0b011, 5}, {79, 0b011, E}, {80, 0b011, E}, {81, 0b011, E}, {85, 0b011, E},  {86, 0b011, E},
    {87, 0b011, E}, {88, 0b011, E}, {94, 0b001, E}, {82, 0b001, E}, {95, 0b001, E},  {90, 0b001, E},
    {89, 0b001, E}, {136, 0b100, E}, {78, 0b010, E}, {77, 0b100, E}, {75, 0b100, E}, {74, 0b100, E},
    {76, 0b100, E}, {E, 0, E}};
constexpr BankListEntry kSection3[] = {{101, 0b100, E}, {102, 0b100, E}, {103, 0b100, E}, {104, 0b100, E},
                                       {110, 0b011, E}, {155, 0b011, E}, {161, 0b011, E}, {112, 0b010, E},
                                       {113, 0b001, E}, {114, 0b001, E}, {115, 0b001, E}, {E, 0, E}};
constexpr BankListEntry kSection4[] = {{121, 0b001, E}, {122, 0b010, E}, {124, 0b010, E}, {125, 0b100, E},
                                       {126, 0b100, E}, {127, 0b100, E}, {128, 0b100, E}, {154, 0b001, E},
                                       {159, 0b010, E}, {166, 0b001, E}, {118, 0b011, E}, {119, 0b011, E},
                                       {129, 0b010, E}, {93, 0b010, E},  {158, 0b010, E}, {E, 0, E}};
constexpr BankListEntry kSection5[] = {
    {96, 0b0111, E},  {32, 0b0111, 5},  {107, 0b0111, E}, {106, 0b0111, E}, {100, 0b0111, E}, {98, 0b0111, E},
    {105, 0b0101, E}, {130, 0b1000, E}, {131, 0b1000, E}, {132, 0b1000, E}, {133, 0b1000, E}, {134, 0b1000, E},
    {135, 0b1000, E}, {97, 0b1000, E},  {156, 0b0010, E}, {E, 0, E}};
constexpr BankListEntry kSection6[] = {
    {33, 0b011, 5},  {147, 0b011, E}, {109, 0b011, E}, {137, 0b100, E}, {138, 0b100, E}, {139, 0b100, E},
    {140, 0b100, E}, {141, 0b100, E}, {149, 0b001, E}, {150, 0b001, E}, {153, 0b010, E}, {146, 0b011, E},
    {148, 0b011, E}, {157, 0b010, E}, {88, 0b011, E},  {163, 0b100, E}, {E, 0, E}};

constexpr const BankListEntry* kLevelLists[6] = {kLevel1, kLevel2, kLevel3, kLevel4, kLevel5, kLevel6};
constexpr const BankListEntry* kSectionLists[6] = {kSection1, kSection2, kSection3,
                                                   kSection4, kSection5, kSection6};

// Ascending scroll positions, one per section, ended by -1. Their number matches the mask bits
// used in the level's section list.
constexpr int32_t kStarts1[] = {0, 4800, 5840, 15940, -1};
constexpr int32_t kStarts2[] = {0, 12800, 15110, -1};
constexpr int32_t kStarts3[] = {0, 7640, 11740, -1};
constexpr int32_t kStarts4[] = {0, 11940, 21440, -1};
constexpr int32_t kStarts5[] = {0, 6210, 8090, 15250, -1};
constexpr int32_t kStarts6[] = {0, 10500, 13130, -1};
constexpr const int32_t* kStarts[6] = {kStarts1, kStarts2, kStarts3, kStarts4, kStarts5, kStarts6};

int Length(const BankListEntry* list)
{
    int n = 0;
    while (list[n].bankId != -1) {
        ++n;
    }
    return n;
}

// A number outside 0 to 30, such as -1 for "no section", gives an empty mask that matches nothing.
// Bit 31 is left out as it is the sign bit.
int32_t Bit(int32_t section) { return (section >= 0 && section < 31) ? (1 << section) : 0; }

// Entries from the top that both sections use, up to the first that only one uses.
int SharedPrefix(const BankListEntry* list, int32_t a, int32_t b)
{
    const int32_t A = Bit(a), B = Bit(b);
    // Without a second section nothing is shared, so Enter makes, and Leave frees, every bank of
    // its section.
    if (B == 0) {
        return 0;
    }
    int k = 0;
    for (int i = 0; list[i].bankId != -1; ++i) {
        const bool hasA = (list[i].sectionMask & A) != 0, hasB = (list[i].sectionMask & B) != 0;
        // Level 1, sections 0 and 1: banks 66, 65, 142 and 167 serve both, then 64 serves only
        // section 1, so the result is 4.
        if (hasA != hasB) {
            break;
        }
        // Entries that neither section uses are passed over without counting, so k is a number of
        // shared banks and not a list index.
        if (hasA) {
            ++k;
        }
    }
    return k;
}

} // namespace

// The index counts from 0 and wraps, so 6 gives the first level again. It must not be negative,
// because % keeps the sign.
const BankListEntry* LevelBankList(int levelIndex) { return kLevelLists[levelIndex % 6]; }
const BankListEntry* SectionBankList(int levelIndex) { return kSectionLists[levelIndex % 6]; }
const int32_t* SectionStarts(int levelIndex) { return kStarts[levelIndex % 6]; }

int32_t SectionOfScroll(const int32_t* starts, int32_t scrollX)
{
    // Counts the starts at or before scrollX. In level 1, 5000 lies past 0 and 4800, which gives 2
    // - 1 = section 1; exactly 5840 is already section 2. A position before the first start gives
    // -1.
    int32_t n = 0;
    for (int i = 0; starts[i] != -1; ++i) {
        if (starts[i] <= scrollX) {
            ++n;
        }
    }
    return n - 1;
}

void LevelBanksLoad(const BankListEntry* list, int target)
{
    for (int i = 0; list[i].bankId != -1; ++i) {
        if (list[i].slot == -1) {
            LoadBankById(list[i].bankId, target);
        } else {
            LoadGraphicsBank(list[i].slot, list[i].bankId, target);
        }
    }
}

void LevelBanksFree(const BankListEntry* list)
{
    // Frees in the reverse of the loading order, with the same slot test, so that each bank is
    // released the way it was loaded.
    for (int i = Length(list) - 1; i >= 0; --i) {
        if (list[i].slot == -1) {
            UnloadBankById(list[i].bankId);
        } else {
            ReleaseBankSlot(list[i].slot);
        }
    }
}

void SectionBanksEnter(const BankListEntry* list, int32_t newSection, int32_t oldSection)
{
    // Only the new section must be valid; oldSection may be -1 when there is none.
    if (newSection < 0) {
        throw Exception();
    }
    const int k = SharedPrefix(list, newSection, oldSection);
    const int32_t A = Bit(newSection);
    int seen = 0;
    for (int i = 0; list[i].bankId != -1; ++i) {
        if (list[i].sectionMask & A) {
            // The first k banks of this section still have their textures from the old one. From
            // section 0 to 1 in level 1, k is 4 and only 64, 144 and 157 are made.
            if (++seen > k) {
                MakeBankTextureById(list[i].bankId);
            }
        }
    }
}

void SectionBanksLeave(const BankListEntry* list, int32_t oldSection, int32_t newSection)
{
    const int k = SharedPrefix(list, oldSection, newSection);
    const int32_t A = Bit(oldSection);
    // Counts the old section's banks, so that n - k is the number to free.
    int n = 0;
    for (int i = 0; list[i].bankId != -1; ++i) {
        n += (list[i].sectionMask & A) ? 1 : 0;
    }
    int freed = 0;
    // Walks up from the bottom and stops after n - k banks, which leaves exactly the shared ones
    // at the top. From section 0 to 1 in level 1 that is 9 - 4 = 5: banks 165, 152, 67, 143 and
    // 73.
    for (int i = Length(list) - 1; i >= 0 && freed < n - k; --i) {
        if (list[i].sectionMask & A) {
            FreeBankTexture(list[i].bankId);
            ++freed;
        }
    }
}

void SectionBanksFreeAll(const BankListEntry* list, int32_t section)
{
    // No shared banks are spared here, as no section follows. For a section of -1 the mask is
    // empty and nothing is freed.
    const int32_t A = Bit(section);
    for (int i = Length(list) - 1; i >= 0; --i) {
        if (list[i].sectionMask & A) {
            FreeBankTexture(list[i].bankId);
        }
    }
}
