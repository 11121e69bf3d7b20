/*
 * Keeps a fixed array of stars that drift left and are reused when they leave the screen.
 * InitStars draws positions from random generator A, reads the layer frames' sizes and sets
 * placed; until then MoveStars and DrawStars return at once. MoveStars takes another value from
 * the same generator for each star that restarts.
 */
#include "effects/stars.h"

#include <cstdlib>

#include "banks/sprite_bank.h"
#include "draw/sprite_draw.h"
#include "level/level.h"
#include "levelrun/level_state.h"
#include "levelrun/level_tweak.h"
#include "math/random.h"
#include "vantrel_qvd.h"

StarField Stars;

namespace {

constexpr int kBackgroundSlot = 6;
constexpr int32_t kLeftLimit = -2560; // 10 px left of the screen, 1/256 px
constexpr int32_t kRestartX = 184320; // 720 px
constexpr int32_t kRows = 474;
constexpr int32_t kLevel1NarrowFrom = 5700; // scroll x from which level 1 shows only a strip

// Gives rows 3 to 476.
int32_t RandomRow() { return static_cast<int32_t>(StepRandomA() % uint32_t(kRows)) + 3; }

} // namespace

void ResetStars() { Stars = StarField{}; }

void InitStars()
{
    const SpriteBank& bank = SpriteBanks[kBackgroundSlot];
    Stars.firstFrame = FindAnimation(bank, "stars")->firstFrame;
    for (int l = 0; l < kStarLayers; ++l) {
        const int f = Stars.firstFrame + l;
        const BankFrame& frame = bank.frames[f < kMaxFrames ? f : 0];
        Stars.halfWidth[l] = std::abs(frame.w) << 7; // half the width in 1/256 px
        Stars.halfHeight[l] = std::abs(frame.h) / 2;
    }
    for (int i = 0; i < kStarCount; ++i) {
        Star& s = Stars.stars[i];
        // Two generator steps per star, column first and then row; swapping them would change the
        // whole field.
        s.x = static_cast<int32_t>(StepRandomA() % 640u) << 8;
        s.y = RandomRow();
        s.layer = i % kStarLayers;
        // Halved, then negated: a table value of 5 moves the star 2 units left per step.
        s.speed = -(LevelTweak.star_speeds[s.layer] >> 1);
        // Moves from the centre to the top left corner, so stars of different sizes are centred on
        // their random position.
        s.x -= Stars.halfWidth[s.layer];
        s.y -= Stars.halfHeight[s.layer];
    }
    Stars.placed = 1;
}

void MoveStars()
{
    if (!Stars.placed) {
        return;
    }
    for (Star& s : Stars.stars) {
        s.x += s.speed;
        if (s.x < kLeftLimit) {
            s.x = kRestartX;
            s.y = RandomRow() - Stars.halfHeight[s.layer];
        }
    }
}

void DrawStars()
{
    if (!Stars.placed) {
        return;
    }
    const bool level1 = LevelIndex == 0;
    const int32_t z = level1 ? 8192 : 16384;
    int32_t top = 0;
    int32_t bottom = 479;
    if (level1 && ActiveLevel.scrollX >= kLevel1NarrowFrom) {
        top = 185;
        bottom = 289;
    }
    for (const Star& s : Stars.stars) {
        if (s.y < top || s.y > bottom) {
            continue;
        }
        QVD_SetZ(z + s.layer);
        BlitFrame(Stars.firstFrame + s.layer, s.x >> 8, s.y, BackgroundGrey, 0);
    }
}
