/*
 * Turns the soak switch into power, colours and a warning blink, all kept in the ship's record.
 * SoakSwitch only starts soaking; SoakStep drains the meter, moves power and level, and ends
 * soaking when the meter is empty. SoakLook and SoakBlink then read the level and meter it leaves.
 */
#include "soak.h"

#include <algorithm>
#include <cstring>

#include "collision/collision.h"
#include "levelrun/player_tweak.h"
#include "objects/player_records.h"

namespace {

constexpr uint32_t kBulletColourB[6] = {0x000000, 0x303030, 0x606060, 0x808080, 0xA0A0A0, 0xC0C0C0};
// Trail strengths by soak level: trails of 2, 3, 4 and 5 one after another.
constexpr uint8_t kTrail[6][14] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 32, 0, 0, 32, 0, 0, 16, 32, 0, 0, 16, 24, 32},
    {16, 48, 0, 16, 48, 0, 16, 32, 48, 0, 16, 24, 32, 48},
    {40, 96, 16, 48, 96, 16, 40, 64, 96, 16, 32, 56, 80, 96},
    {64, 144, 32, 80, 144, 32, 72, 104, 144, 32, 64, 96, 128, 152},
    {88, 192, 64, 128, 192, 64, 104, 144, 192, 48, 96, 136, 168, 208},
};

} // namespace

void SoakSwitch(bool pressed)
{
    Player& p = Ship;
    // Needs a pod on the screen and something left in the meter.
    if (pressed && !p.soaking && PodRecord.state != PodNone && IsOnScreen(PodRecord) && p.soakMeter > 0) {
        p.soaking = 1;
    }
}

void SoakStep()
{
    Player& p = Ship;
    const PlayerTweakVars& t = PlayerTweak;
    if (p.soaking) {
        p.soakPower = std::min(p.soakPower + t.soak_power_accel, t.soak_power_max);
        p.soakMeter = std::max(p.soakMeter - t.soak_degrade, 0);
        // One level per step, so the look takes five steps to build up fully and five to fade.
        p.soakLevel = static_cast<uint8_t>(std::min(p.soakLevel + 1, 5));
        if (p.soakMeter == 0) {
            p.soaking = 0;
        }
    } else {
        p.soakLevel = static_cast<uint8_t>(std::max(p.soakLevel - 1, 0));
        p.soakPower = std::max(p.soakPower - t.soak_power_brems, 0);
    }
    // Follows the power, not the switch: the pull lasts after soaking ends until the power has run
    // down to 0.
    p.pullActive = p.soakPower != 0 ? 1 : 0;
    const Pod& pod = PodRecord;
    p.soakPointX = (pod.x >> 9) + pod.width / 2;
    p.soakPointY = (pod.y >> 9) + pod.height / 2;
}

void SoakLook()
{
    Player& p = Ship;
    const int level = std::min<int>(p.soakLevel, 5);
    p.soakColourA = 0xFFFFFFFFu;
    p.soakColourB = kBulletColourB[level];
    // The level picks the row, 0 being all zero; the full trail below is always row 5.
    std::memcpy(p.soakTrail, kTrail[level], sizeof p.soakTrail);
    std::memcpy(p.soakTrailFull, kTrail[5], sizeof p.soakTrailFull);
}

void SoakBlink()
{
    Player& p = Ship;
    const PlayerTweakVars& t = PlayerTweak;
    if (p.soaking && p.soakMeter <= t.soak_blink_limit) {
        // The phase wraps at 256: 250 plus a speed of 10 gives 4.
        p.soakBlinkPhase = static_cast<uint8_t>(p.soakBlinkPhase + t.soak_blink_speed);
        p.soakBlinkStrength = static_cast<uint8_t>(std::clamp(p.soakBlinkStrength + t.soak_blink_strength_accel, 0,
                                                              std::clamp(t.soak_blink_strength, 0, 255)));
        return;
    }
    if (!p.soaking) {
        p.soakBlinkStrength = 0;
    }
    // While soaking with enough in the meter, the blink fades out step by step, and its phase
    // restarts only at strength 0.
    p.soakBlinkStrength = static_cast<uint8_t>(std::clamp(p.soakBlinkStrength - t.soak_blink_strength_accel, 0, 255));
    if (p.soakBlinkStrength == 0) {
        p.soakBlinkPhase = 0;
    }
}

void StopSoaking() { Ship.soaking = 0; }
