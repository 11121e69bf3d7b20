/*
 * Moves one water height toward a table of heights keyed by scroll position, and draws the
 * coloured bands around it. InitWaterLevel picks the pair for the current scroll and jumps
 * straight to its height; UpdateWaterLevel then eases level through speed and derives levelPx,
 * which DrawWater and WaterLevel read. While disabled, nothing moves or draws, but the height set
 * at the start can still be read.
 */
#include "effects/water.h"

#include <array>

#include "level/level.h"
#include "levelrun/level2_tweak.h"
#include "levelrun/level5_tweak.h"
#include "levelrun/level_state.h"
#include "math/angles.h"
#include "vantrel_qvd.h"

WaterState Water;

namespace {

constexpr int32_t kScreenHalf = 320;

// Level 2 has its own table; every other level reads level 5's.
const std::array<int32_t, 2 * kWaterWaypoints>& Waypoints()
{
    return LevelIndex == 1 ? Level2Tweak.water_table : Level5Tweak.water_table;
}

int32_t PairX(uint32_t i) { return Waypoints()[2 * i]; }
int32_t PairY(uint32_t i) { return Waypoints()[2 * i + 1]; }

// Whether the scroll has reached the next pair. The last pair stays current
// once the scroll has passed it.
bool NextPairReached(uint32_t i)
{
    // The count is tested first, which keeps PairX inside the table. The comparison point is the
    // middle of the screen: scroll 1000 reaches a pair at 1320.
    return i + 1 < kWaterWaypoints && ActiveLevel.scrollX + kScreenHalf >= PairX(i + 1);
}

struct WaterColours {
    int32_t ofs1, ofs2, ofsO1, ofsO2;
    uint32_t under[4];
    uint32_t above[3];
};

template <typename Vars>
WaterColours ColoursOf(const Vars& t)
{
    return WaterColours{t.water_color_ofs1,
                        t.water_color_ofs2,
                        t.water_color_ofs_o1,
                        t.water_color_ofs_o2,
                        {t.water_color1, t.water_color2, t.water_color3, t.water_color4},
                        {t.water_color_o1, t.water_color_o2, t.water_color_o3}};
}

// A full-width band, top colour on both top corners; a band of no height
// (band 3 when the two upper bands fill 150 rows or more) is left out.
void Band(int32_t top, int32_t height, uint32_t topColour, uint32_t bottomColour)
{
    if (height <= 0) {
        return;
    }
    QVD_DrawRect4(QVGR::Rect{0, top, 640, height}, topColour, topColour, bottomColour, bottomColour);
}

} // namespace

void ResetWaterLine()
{
    Water = WaterState{};
    Water.disabled = 1;
}

void InitWaterLevel(bool enabled)
{
    Water.disabled = enabled ? 0 : 1;
    uint32_t i = 0;
    while (NextPairReached(i)) {
        ++i;
    }
    Water.waypoint = i;
    Water.level = PairY(i) * 512;
    Water.speed = 0;
    Water.levelPx = PairY(i);
}

void UpdateWaterLevel()
{
    if (Water.disabled) {
        return;
    }
    // Advances one pair per step at most; InitWaterLevel loops because a restart may begin many
    // pairs in.
    if (NextPairReached(Water.waypoint)) {
        ++Water.waypoint;
    }
    // The angle goes up by 2 per count and wraps at 512, so the wave repeats every 256 counts.
    const int32_t target = PairY(Water.waypoint) * 512 + 16 * Sine((2 * int32_t(StepCounter)) & 511);
    // A gap of 64 px is 32768 units and asks for a speed of 128, a quarter pixel per step. The
    // speed changes by only 4 a step, so the line starts and stops gently.
    const int32_t desired = (target - Water.level) / 256;
    if (Water.speed < desired) {
        Water.speed += 4;
    } else if (Water.speed > desired) {
        Water.speed -= 4;
    }
    Water.level += Water.speed;
    Water.levelPx = Water.level >> 9;
}

void DrawWater()
{
    if (Water.disabled) {
        return;
    }
    QVD_RenderState state{};
    state.alphaBlend = 1;
    state.depthFunc = QVD_CMP_GREATER;
    state.filter = QVD_FILTER_POINT;
    QVD_SetRenderState(state);
    const WaterColours c = LevelIndex == 4 ? ColoursOf(Level5Tweak) : ColoursOf(Level2Tweak);
    const int32_t y = Water.levelPx;
    // Neighbouring bands share an edge colour, so the gradient runs on across them. With y = 300,
    // ofs1 = 20 and ofs2 = 40 they cover 300 to 320, 320 to 360 and 360 to 450.
    Band(y, c.ofs1, c.under[0], c.under[1]);
    Band(y + c.ofs1, c.ofs2, c.under[1], c.under[2]);
    Band(y + c.ofs1 + c.ofs2, 150 - c.ofs1 - c.ofs2, c.under[2], c.under[3]);
    Band(y - c.ofsO1 - c.ofsO2, c.ofsO1, c.above[0], c.above[1]);
    Band(y - c.ofsO2, c.ofsO2, c.above[1], c.above[2]);
}

int32_t WaterLevel() { return Water.levelPx; }

int32_t WaterLevelFine() { return Water.level; }
