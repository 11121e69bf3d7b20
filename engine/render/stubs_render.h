// Stand-ins for what the render passes need from modules not built yet.
// Each is replaced by the real function or variable of the module named in
// its comment; the passes then call that instead.
#pragma once

#include <cstdint>

// Boss energy of the level while its group (enemies_l1.boss1 .. enemies_l6.boss6)
// is not registered; the debug overlay reads the registered `energy` key.
extern int32_t BossEnergyTweak_Stub[6];

// Tuning keys of the effects that their tweak groups do not hold yet
// (groups level2, level3, level5). The values are the data kit's
// placeholders; each moves into its group's variables.
struct RenderTweak_Stub {
    uint32_t wolken_color = 0x408090A0u;     // level2 (light clouds: the bands show through)
    uint32_t wolken_color_2 = 0x40607080u;
    uint32_t bg_color = 0xFF406080u;
    uint32_t bg_color_2 = 0xFF304050u;
    uint32_t krumpel_color1 = 0xFF80A080u;
    uint32_t krumpel_color1_2 = 0xFF608060u;
    int32_t show_reflections = 1;
    int32_t bg_dunkelheit = 128;             // level3
    int32_t col_dunkelheit = 128;
    int32_t kreuze_dunkelheit = 128;
    int32_t dunkelheit_ein_speed = 32;
    int32_t dunkelheit_aus_speed = 32;
    uint32_t tileback_color1 = 0xFF808080u;
    uint32_t tileback_color2 = 0xFF404040u;
    uint32_t red_color_o[5] = {0xFFC03020u, 0xFFC03020u, 0xFFC03020u, 0xFFC03020u, 0xFFC03020u};
    uint32_t red_color_u[5] = {0xFF601010u, 0xFF601010u, 0xFF601010u, 0xFF601010u, 0xFF601010u};
    uint32_t yellow_color_o = 0xFFE0C060u;
    uint32_t yellow_color_u = 0xFF806020u;
    int32_t red_color_y = 160;
    uint32_t bubblefog_color = 0x40204060u;  // level5 (thin fog over the scene)
    int32_t bottom_color_ofs1 = 40;
    int32_t bottom_color_ofs2 = 20;
    uint32_t bottom_color1 = 0x00000000u;
    uint32_t bottom_color2 = 0x80002040u;
    uint32_t bottom_color3 = 0xFF002040u;
};
extern RenderTweak_Stub RenderTweakValues_Stub;
