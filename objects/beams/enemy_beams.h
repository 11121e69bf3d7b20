// The straight beams the charge-ups release and the rotating brick beams of
// bosses 3 and 6. Beams are neither shot nor soaked; they test boxes along
// their length against the ship and draw as rotated quads.
#pragma once

#include <cstdint>

#include "objects/objects.h"

struct GameModules;

struct LaserBeamWork {
    int32_t progress; // 1/512 px
    uint16_t frameWidth;
    uint16_t breadth;
    uint16_t margin;
    uint8_t row; // the type's row of the beam table
    uint8_t spare;
};

struct BrickbeamWork {
    uint16_t angle; // 64 units per 256-step unit
    uint16_t timer;
    uint16_t countdown;
    uint8_t state;
    uint8_t spare;
};

struct BrickbeamSlaveWork {
    int32_t distance; // 1/512 px
    uint16_t beamAngle; // 4096 per turn
    uint16_t texX;
    uint16_t texY;
    uint16_t spare;
};

void LaserBeam_Init(GameObject& o);
void LaserBeam_Update(GameObject& o);
void LaserBeam_DrawA(Drawable& r);

// The emitter's common set-up that the bosses' inits do: invisible, angle =
// angle_start[p1] x 64, state 0, timer = start_delay[p1], countdown 0.
void Brickbeam_SetUp(GameObject& o);
void Brickbeam_Update(GameObject& o);
void SetUpBrickbeamSlave(GameObject& segment);
void BrickbeamSlave_Update(GameObject& o);
void BrickbeamSlave_DrawA(Drawable& r);
void BrickbeamSlave_DrawA2(Drawable& r);
// Clears the owner's part slot that holds the segment, if any.
void BrickbeamSlave_LeaveOwner(GameObject* owner, GameObject& segment);

void InstallEnemyBeams(GameModules& modules);
