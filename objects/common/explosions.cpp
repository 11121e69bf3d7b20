// The harmful explosion and the cluster of blasts.
#include "common/common_objects.h"
#include "common/common_tweak.h"
#include "kit/effects_calls.h"
#include "kit/enemy_pattern.h"
#include "objects/work_area.h"
#include "math/angles.h"
#include "math/random.h"
#include "modules/game_modules.h"
#include "objects/player_records.h"

void Explosion_Update(GameObject& o)
{
    ExplosionWork& w = WorkB<ExplosionWork>(o);
    w.animAccumulator = static_cast<uint16_t>(w.animAccumulator + ExplosionTweak.anim_speed);
    // With a speed of 256 and an accumulator starting at 0, the frame advances every second update
    // and reaches 16, the end, on the 32nd.
    o.frameOffset = static_cast<uint8_t>(w.animAccumulator / 512);
    if (o.frameOffset < 16 && IsOnScreen(o)) {
        if (o.frameOffset < ExplosionTweak.hit_time && ObjectsCollide(o, Ship)) {
            Modules.hitPlayer();
        }
        return;
    }
    RemoveObject(o);
}

void Little_exploder_Init(GameObject& o)
{
    o.hittable = 0;
    o.drawA = DrawNothing;
    o.drawB = DrawNothing;
    // Centres a 76 px square on the object: a width of 100 shifts it right by 12 px.
    const int32_t bx = (o.x >> 9) + ((int32_t(o.width) - 76) >> 1);
    const int32_t by = (o.y >> 9) + ((int32_t(o.height) - 76) >> 1);
    ObjectBlast(bx, by, o.depthLayer, 0);
    // Room for 256 angles, so p2 must not exceed that. With p2 at 0 only the central blast
    // appears.
    int32_t angles[256];
    int n = 0;
    for (int i = 0; i < o.p2; ++i) {
        int32_t chosen;
        if (n == 0) {
            chosen = static_cast<int32_t>(StepRandomA() % 512);
        } else {
            // The best of five draws: the one whose largest circular distance
            // to the angles chosen so far is smallest.
            int32_t best = 0, bestScore = 1 << 30;
            for (int d = 0; d < 5; ++d) {
                const int32_t a = static_cast<int32_t>(StepRandomA() % 512);
                int32_t largest = 0;
                for (int k = 0; k < n; ++k) {
                    const int32_t dist = GetAngleDistance(a, angles[k]);
                    largest = dist > largest ? dist : largest;
                }
                // Low scores win, so the blasts bunch together: with 100 already chosen, a draw of
                // 110 scores 10 and beats 300, which scores 200.
                if (largest < bestScore) {
                    bestScore = largest;
                    best = a;
                }
            }
            chosen = best;
        }
        angles[n++] = chosen;
        ObjectBlast(bx + Cosine(chosen) * o.p1 / 512, by + Sine(chosen) * o.p1 / 512, o.depthLayer, 0);
    }
}

// Init has already released all the blasts, so the invisible object goes at its first update.
void Little_exploder_Update(GameObject& o) { RemoveObject(o); }
