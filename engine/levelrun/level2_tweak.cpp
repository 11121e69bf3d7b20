/*
 * Describes the "level2" tweak group and hands it to the tweak registry. The level run reads
 * brocken_color_x1 and brocken_color_x2 each frame while LevelIndex is 1.
 */
#include "levelrun/level2_tweak.h"

#include "tweak/tweak_registry.h"

Level2TweakVars Level2Tweak;

namespace {

// The two brocken_color values bound the palette blend: 0 up to x1, 255 from x2 on. With the
// defaults 700 and 1300, scroll x 850 gives 150 * 256 / 600 = 64.
constexpr TweakEntry kEntries[] = {
    TwInt("brocken_color_x1", Level2Tweak.brocken_color_x1, 700),
    TwInt("brocken_color_x2", Level2Tweak.brocken_color_x2, 1300),
    TwIntList("water_table", Level2Tweak.water_table, 360),
    TwInt("water_color_ofs1", Level2Tweak.water_color_ofs1, 6),
    TwInt("water_color_ofs2", Level2Tweak.water_color_ofs2, 24),
    TwInt("water_color_ofs_o1", Level2Tweak.water_color_ofs_o1, 10),
    TwInt("water_color_ofs_o2", Level2Tweak.water_color_ofs_o2, 4),
    TwHex("water_color1", Level2Tweak.water_color1, 0xC0A0D8FFu),
    TwHex("water_color2", Level2Tweak.water_color2, 0x9050A0E0u),
    TwHex("water_color3", Level2Tweak.water_color3, 0x80306090u),
    TwHex("water_color4", Level2Tweak.water_color4, 0xA0102040u),
    TwHex("water_color_o1", Level2Tweak.water_color_o1, 0x0080C0FFu),
    TwHex("water_color_o2", Level2Tweak.water_color_o2, 0x4080C0FFu),
    TwHex("water_color_o3", Level2Tweak.water_color_o3, 0xA0C0E8FFu),
};

const TweakGroupDef kGroup{"level2", kEntries};

} // namespace

void RegisterLevel2Tweak() { RegisterTweakGroup(kGroup); }
