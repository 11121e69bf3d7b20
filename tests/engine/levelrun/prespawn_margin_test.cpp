// The restart's pre-spawn margins: how far left of the screen's edge an
// object of each type may have been placed and still be created when the
// level starts again there. Every type and every Dimant variant, against
// the table of the game's values.
#include <gtest/gtest.h>

#include <map>

#include "level/scroll.h"

namespace {

TEST(PreSpawnMargins, EveryTypeAndDimantVariant)
{
    const std::map<int, int> margins = {
        {5, 60},    {121, 66},  {2, 100},   {12, 100},  {87, 110},  {22, 115},  {138, 115}, {103, 122},
        {23, 140},  {116, 170}, {104, 175}, {28, 191},  {58, 200},  {37, 242},  {137, 256}, {24, 280},
        {90, 288},  {33, 320},  {35, 408},  {101, 529}, {117, 640}, {141, 640}, {153, 640}, {164, 640},
        {172, 640}, {174, 640}, {184, 640}, {193, 640}, {102, 673}, {34, 704},  {82, 924},  {36, 1126},
    };
    for (int type = 0; type < 256; ++type) {
        if (type == 95) {
            continue; // the Dimant: below
        }
        const auto it = margins.find(type);
        for (int p1 : {0, 7, 255}) { // only the Dimant reads p1
            EXPECT_EQ(PreSpawnMargin(uint8_t(type), uint8_t(p1)), it == margins.end() ? -1 : it->second)
                << "type " << type << ", p1 " << p1;
        }
    }
    // Dimant variants 0..42 by size class: large 229, wide 407, small 130;
    // p1 43 and above have no row.
    const char* kClasses = "LLLLLLLLLLWWLLLLLWWWWSSSSSWWWWWWLLLWSSSSWSL";
    for (int p1 = 0; p1 < 256; ++p1) {
        int want = -1;
        if (p1 < 43) {
            want = kClasses[p1] == 'L' ? 229 : kClasses[p1] == 'W' ? 407 : 130;
        }
        EXPECT_EQ(PreSpawnMargin(95, uint8_t(p1)), want) << "Dimant p1 " << p1;
    }
}

} // namespace
