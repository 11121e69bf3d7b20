/*
 * Turns one key array into live masks, and those into the step masks that drive the game logic.
 * UpdateLiveInput has to run before StepInput, which takes the live mask as it stands and trades
 * it with the recording module. That module moves on one record per call, so a playback stays in
 * step only if SyncInput and StepInput are called in the same sequence as during the recording.
 */
#include "input/input.h"

#include "input/input_recording.h"
#include "input/key_source.h"

InputState Input;

namespace {
const uint8_t* gLastKeys = nullptr;
}

const uint8_t* LastReadKeyStates() { return gLastKeys; }

void ReadInputKeys(InputState& state) {
    KeyStateSource* source = GetKeyStateSource();
    // Without a source or a key array everything reads as released: the mask and both triggers
    // become 0.
    const uint8_t* keys = source ? source->KeyStates() : nullptr;
    gLastKeys = keys;
    state.liveMask = ButtonMaskFromKeys(keys);
    state.triggerA = keys && keys[KeyCode::Q] ? 0xFF : 0;
    state.triggerB = keys && keys[KeyCode::W] ? 0xFF : 0;
}

void UpdateLiveInput(InputState& state) {
    state.previousLiveMask = state.liveMask;
    ReadInputKeys(state);
    state.livePressed = state.liveMask & ~state.previousLiveMask;
}

void SyncInput(InputState& state) {
    ReadInputKeys(state);
    state.stepMask = state.liveMask;
    state.previousStepMask = state.liveMask;
    state.previousLiveMask = state.liveMask;
    state.stepPressed = 0;
    state.livePressed = 0;
    TriggerLatchA = 1;
    TriggerLatchB = 1;
    // Outside a level run no record is exchanged, so syncs made there do not shift the recording.
    if (!InputInLevelRun()) return;
    uint32_t record = 0;
    if (ExchangeInputRecord(state.stepMask, &record)) {
        // The played-back start of a screen carries no fast or slow key.
        state.stepMask = record & kButtonMaskDefined & ~kButtonLiveDuringPlayback;
        state.previousStepMask = state.stepMask;
    }
    FlushInputRecording();
}

void StepInput(InputState& state) {
    uint32_t m = state.liveMask;
    uint32_t record = 0;
    // True only in playback; while recording, the call stores m and leaves it in use.
    if (ExchangeInputRecord(m, &record)) {
        m = (record & kButtonMaskDefined & ~kButtonLiveDuringPlayback) | (state.liveMask & kButtonLiveDuringPlayback);
    }
    state.previousStepMask = state.stepMask;
    state.stepMask = m;
    state.stepPressed = m & ~state.previousStepMask;

    // Trigger edges: one press per hold of Q or W; they are not recorded.
    if (state.triggerA >= 0xC0 && TriggerLatchA) {
        state.stepPressed |= ButtonJoy3;
        TriggerLatchA = 0;
    }
    if (state.triggerB >= 0xC0 && TriggerLatchB) {
        state.stepPressed |= ButtonJoy4;
        TriggerLatchB = 0;
    }
    if (state.triggerA <= 0x80) TriggerLatchA = 1;
    if (state.triggerB <= 0x80) TriggerLatchB = 1;
}

uint32_t TurnDirectionsForControls(uint32_t mask, uint8_t controls) {
    if (controls != 1) return mask;
    // The turned bits are built from the untouched mask, so none is turned twice: left and up
    // together become up and right.
    uint32_t turned = mask & ~kButtonDirections;
    if (mask & ButtonLeft) turned |= ButtonUp;
    if (mask & ButtonRight) turned |= ButtonDown;
    if (mask & ButtonUp) turned |= ButtonRight;
    if (mask & ButtonDown) turned |= ButtonLeft;
    return turned;
}

void ApplyControlsOption(InputState& state, uint8_t controls) {
    state.stepMask = TurnDirectionsForControls(state.stepMask, controls);
}
