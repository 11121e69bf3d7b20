// Tuning of the enemy bullets: the model bullet per loop, the walkers'
// bullet keys, the knob shots of bosses 3, 4 and 6 and the four big
// knob-shot families.
#pragma once

#include <cstdint>

#include "tweak/tweak_registry.h"

#include "kit/param_block.h"

struct BulletTweakVars {
    int32_t speed;
    int32_t soak_force;
    int32_t soak_add;
    int32_t soak_score;
    int32_t zoom_start;
    int32_t zoom_speed;
    uint8_t soak_len;
    uint8_t go_through_walls;
};
extern BulletTweakVars BulletTweak[3]; // bullet, bullet_lp2, bullet_lp3

// The bullet keys of the walkers' groups (the walkers add their own keys).
struct WalkerBulletTweakVars {
    int32_t bullet_speed;
    int32_t bullet_anim_speed;
    int32_t bullet_soak_force;
    int32_t bullet_soak_add;
    int32_t bullet_soak_score;
    int32_t bullet_zoom_start;
    int32_t bullet_zoom_speed;
    uint8_t bullet_soak_len;
    uint8_t bullet_go_through_walls;
};
extern WalkerBulletTweakVars WalkerTweak;  // enemies_l1.walker (registered with the walker's own keys)
extern WalkerBulletTweakVars Walker3Tweak; // enemies_l4.walker3

// The bullet keys as they follow a walker group's own keys.
#define WALKER_BULLET_ENTRIES(v)                                                                               \
    TwSpeed("bullet_speed", v.bullet_speed, 1024), TwSpeed("bullet_anim_speed", v.bullet_anim_speed, 512),     \
        TwInt("bullet_soak_force", v.bullet_soak_force, 512), TwInt("bullet_soak_add", v.bullet_soak_add, 5),  \
        TwInt("bullet_soak_score", v.bullet_soak_score, 5), TwInt("bullet_zoom_start", v.bullet_zoom_start, 64), \
        TwInt("bullet_zoom_speed", v.bullet_zoom_speed, 64),                                                  \
        TwRangedByte("bullet_soak_len", v.bullet_soak_len, 3, 2, 5, "Zwischen 2 und 5"),                      \
        TwBool("bullet_go_through_walls", v.bullet_go_through_walls, false)

struct KnubbshotTweakVars {
    int32_t speed;
    int32_t anim_speed;
    int32_t soak_force;
    int32_t soak_add;
    int32_t soak_score;
    uint8_t soak_len;
    int32_t zoom_start;
    int32_t zoom_speed;
};
extern KnubbshotTweakVars Boss3KnubbshotTweak;
extern KnubbshotTweakVars Boss4KnubbshotTweak;
extern KnubbshotTweakVars Boss6KnubbshotTweak;

// boss1_knubbelshot, knubbelshot_rotatecannon, knubbelshot_korallus,
// knubbelshot_biggor, selected by p3 0..3.
extern KnobParams KnubbelshotTweak[4];

void RegisterBulletTweaks();
