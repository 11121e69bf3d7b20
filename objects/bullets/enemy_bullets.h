// The enemy projectiles the pod and the orbs can soak: the model bullet, the
// walkers' bullets, the knob shots of bosses 3, 4 and 6, and the swaying
// three-piece big knob shot.
#pragma once

#include <cstdint>

#include "objects/objects.h"

struct GameModules;

struct BulletWork {
    int16_t vx;
    int16_t vy;
    uint8_t group; // 0 bullet, 1 bullet_lp2, 2 bullet_lp3
    uint8_t spare;
};

struct WalkerBulletWork {
    int16_t vx;
    int16_t vy;
    uint16_t animSpeed;
    uint16_t animAccumulator;
    uint16_t soakForce;
    uint8_t walls;
    uint8_t zoomSpeed;
};

struct KnubbschussWork {
    int16_t vx;
    int16_t vy;
    uint16_t animAccumulator;
    uint16_t travelled; // 1/512 px, at most 32768
    uint8_t group;      // 0 boss 3, 1 boss 4, 2 boss 6
    uint8_t spare;
};

// The head and the two pieces of the big knob shot (work area B); the sway
// phase is work area C bytes 0..1 and the steps since the last period byte 3.
struct KnubbelshotWork {
    int16_t heading;   // 1/32 of a 512-step unit: 16384 per turn
    int16_t turnRate;
    int8_t homingClock;
    uint8_t aimClock;  // also the stage of the vanish
    uint8_t toAttach;
    uint8_t nonHoming;
    uint8_t bossFlag;
    int8_t swaySign;
    uint8_t attached;  // pieces
    uint8_t spare;
    uint16_t travelled; // head, at most 12288
};
// Its work area C: the sway phase and the steps since the last period.
struct KnubbelshotWorkC {
    int16_t phase;
    uint8_t spare;
    uint8_t stepsSincePeriod;
};

void Bullet_Init(GameObject& o);
void Bullet_Update(GameObject& o);
void WalkerBullet_Init(GameObject& o);
void WalkerBullet_Update(GameObject& o);
void Boss3_Knubbschuss_Init(GameObject& o);
void Boss4_Knubbschuss_Init(GameObject& o);
void Boss6_Knubbshot_Init(GameObject& o);
void Knubbschuss_Update(GameObject& o);
void Knubbelshot_Big_Init(GameObject& o);
void Knubbelshot_Big_Update(GameObject& o);
void Knubbelshot_Big_UpdateVanish(GameObject& o);
bool Knubbelshot_Big_Soak(GameObject& o);
void Knubbelshot_Piece_Init(GameObject& o);
void Knubbelshot_Piece_Update(GameObject& o);

// The head's two pieces (small, tiny); nullptr when missing or gone.
GameObject* KnubbelshotPiece(GameObject& head, int i);

void InstallEnemyBullets(GameModules& modules);
