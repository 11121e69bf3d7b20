// Live and per-step input: the InputState record and the functions every
// frame loop and the level run call.
//
// Live masks (this frame's keys) drive the screens, the cards and whatever
// must never come from a recording: Escape, Tab and the debug menu, the fast
// and slow keys, the card and continue presses. Step masks (one per logic
// step, recorded and played back) drive the game itself.
#pragma once

#include <cstdint>

#include "input/button_mask.h"

struct InputState {
    ButtonMask liveMask;          // this frame
    ButtonMask previousLiveMask;  // the frame before
    ButtonMask livePressed;       // set this frame and not in the frame before
    ButtonMask stepMask;          // the current logic step (recorded or played back)
    ButtonMask previousStepMask;
    ButtonMask stepPressed;
    uint8_t triggerA;           // 0xFF while Q is held, else 0
    uint8_t triggerB;           // 0xFF while W is held, else 0
};

extern InputState Input;

// Live mask and the two trigger values from the installed key-state source.
void ReadInputKeys(InputState& state = Input);
// The key array ReadInputKeys read last (null when none was available), for
// the keys no button stands for (the developer keys), read in the same frame.
const uint8_t* LastReadKeyStates();

// The per-frame update of every frame loop: previous live mask = live mask;
// ReadInputKeys; live pressed = live & ~previous.
void UpdateLiveInput(InputState& state = Input);

// At the start of a screen, card or level start: reads the keys, sets the
// step and previous masks to the live mask, clears both pressed masks, arms
// the trigger latches. Inside a level run it then records the step mask, or
// in playback replaces it by the next record (fast and slow bits cleared).
void SyncInput(InputState& state = Input);

// Once per logic step of a level run (and per frame of the pause dialog):
// the live mask is recorded, or in playback replaced by the next record with
// the fast and slow bits taken live; then the step masks move on and the
// trigger edges (not recorded) are added to step pressed.
void StepInput(InputState& state = Input);

// The controls option applied to a mask: with controls 1 the directions are
// turned (left becomes up, right down, up right, down left); other bits and
// controls 0 leave the mask as it is.
uint32_t TurnDirectionsForControls(uint32_t mask, uint8_t controls);

// The level run's use of the controls option after StepInput: turns the
// directions of the step's held mask (the pressed mask is left as it is).
void ApplyControlsOption(InputState& state, uint8_t controls);
