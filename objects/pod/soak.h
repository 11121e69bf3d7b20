// Soaking: the switch that the ship's control step runs and the per-step
// parts of the ship's update (power and meter, the look that enemy bullets
// read, the HUD's warning blink). Each works on `Ship` and reads the pod.
#pragma once

#include <cstdint>

// In ControlPlayer: `pressed` is a new press of F, D or joystick button 4
// this step. Switches soaking on when it is off, the pod exists and is on
// screen, and the meter is above 0. Nothing switches it off here.
void SoakSwitch(bool pressed);
// In UpdatePlayer, every step: soak power, meter and level; the pull flag
// and the soak point (the pod's centre).
void SoakStep();
// In UpdatePlayer after SoakStep: the soak look by soak level (bullet
// colours, trail strengths) and the fixed full-strength trail set.
void SoakLook();
// In UpdatePlayer: the HUD's soak warning blink.
void SoakBlink();
// Soaking off (a hit, the pod's loss, a lost life).
void StopSoaking();
