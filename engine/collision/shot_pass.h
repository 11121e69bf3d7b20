// The shot-versus-object pass: once per logic step the player's shots and
// the pod are tested against every hittable object on screen, the object
// types' hit handlers are called with the hitter's damage, and each weapon
// reacts (stops, passes through, explodes).
#pragma once

void CollideShotsWithEnemies();
