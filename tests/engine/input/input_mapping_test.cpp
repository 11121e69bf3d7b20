// From key states to ButtonMasks: the mapping table, triggers, live and
// step edges, and the controls option.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "input/button_mask.h"
#include "input/input.h"
#include "input/input_recording.h"
#include "input/key_source.h"

namespace {

// Feeds scripted key states through the input functions. The key source and the record mode are
// global, so both are saved before a test and put back after it.
class InputMapping : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SetKeyStateSource(&keys_);
        savedMode_ = InputRecordMode;
        // With recording or playback on, StepInput would also use files; these tests want the keys
        // alone to decide the masks.
        InputRecordMode = InputModeOff;
        while (InputInLevelRun()) EndInputLevelRun();
        state_ = InputState{};
    }
    void TearDown() override {
        SetKeyStateSource(previous_);
        InputRecordMode = savedMode_;
    }
    // HoldOnly replaces the whole held set, so calls don't build on each other. The trigger bytes
    // are refreshed in state_ too, which is why some callers ignore the returned mask.
    uint32_t MaskOf(std::initializer_list<uint16_t> codes) {
        keys_.HoldOnly(codes);
        ReadInputKeys(state_);
        return state_.liveMask;
    }
    ScriptedKeyStateSource keys_;
    KeyStateSource* previous_ = nullptr;
    uint8_t savedMode_ = 0;
    InputState state_{};
};

// Every key that sets a bit, one at a time.
TEST_F(InputMapping, EachKeyAloneSetsItsBit) {
    struct Case {
        uint16_t code;
        uint32_t bit;
    };
    // Codes from 256 up are the joystick and mostly share bits with the keyboard: 203 and 256 both
    // give 0x1. In this table 0x80 and 0x100 come from the joystick alone.
    const Case cases[] = {
        {203, 0x1},       {205, 0x2},       {200, 0x4},       {208, 0x8},       {31, 0x10},
        {33, 0x20},       {30, 0x40},       {28, 0x200},      {41, 0x400},      {42, 0x800},
        {15, 0x1000},     {201, 0x2000},    {209, 0x4000},    {59, 0x8000},     {60, 0x10000},
        {61, 0x20000},    {62, 0x40000},    {63, 0x80000},    {64, 0x100000},   {65, 0x200000},
        {32, 0x400000},   {1, 0x800000},    {66, 0x1000000},  {67, 0x2000000},  {68, 0x4000000},
        // joystick 1
        {256, 0x1},       {257, 0x2},       {258, 0x4},       {259, 0x8},       {260, 0x10},
        {261, 0x20},      {262, 0x80},      {263, 0x100},     {264, 0x200},
    };
    for (const Case& c : cases) EXPECT_EQ(MaskOf({c.code}), c.bit) << "key " << c.code;
}

TEST_F(InputMapping, UnmappedKeysGiveNothing) {
    // Q and W are triggers, not buttons; right shift, space, the digits, the
    // joystick's button 6 and up, and every key of joystick 2 map to nothing.
    for (uint16_t code : {0, 16, 17, 54, 57, 2, 11, 29, 56, 69, 87, 156, 265, 266, 275, 288, 289, 292, 511}) {
        EXPECT_EQ(MaskOf({code}), 0u) << "key " << code;
    }
}

TEST_F(InputMapping, CombinationsFold) {
    EXPECT_EQ(MaskOf({203, 205}), 0x3u);
    // Both codes carry 0x10, and the result is still 0x10 because bits are ORed; adding them would
    // give 0x20.
    EXPECT_EQ(MaskOf({31, 260}), 0x10u);
    EXPECT_EQ(MaskOf({66}), 0x1000000u);
    EXPECT_EQ(MaskOf({59}), 0x8000u);
    EXPECT_EQ(MaskOf({200, 258, 33, 262}), 0x4u | 0x20u | 0x80u);
}

TEST_F(InputMapping, AllKeysHeldSetNoBitAboveF10) {
    // Covers the unmapped codes as well, so a stray bit from one of them would show above
    // 0x7FFFFFF, which is bits 0 to 26.
    for (int code = 0; code < kKeyStateCount; ++code) keys_.SetKey(static_cast<uint16_t>(code), true);
    ReadInputKeys(state_);
    EXPECT_EQ(state_.liveMask, 0x7FFFFFFu);
    EXPECT_EQ(state_.triggerA, 0xFF);
    EXPECT_EQ(state_.triggerB, 0xFF);
}

TEST_F(InputMapping, KeyBytesCountWhenNonZero) {
    keys_.ReleaseAll();
    ReadInputKeys(state_);
    EXPECT_EQ(state_.liveMask, 0u);
    // A source with hand-written bytes, to show that a key counts as held for values as different
    // as 0x80 and 0x02, and that a trigger reads 0xFF whatever the byte was.
    class RawSource : public KeyStateSource {
    public:
        uint8_t keys[kKeyStateCount] = {};
        const uint8_t* KeyStates() override { return keys; }
    } raw;
    raw.keys[203] = 0x80;
    raw.keys[16] = 0x02;
    SetKeyStateSource(&raw);
    ReadInputKeys(state_);
    EXPECT_EQ(state_.liveMask, 0x1u);
    EXPECT_EQ(state_.triggerA, 0xFF);
    // TearDown would restore the source only after raw is destroyed, so the global pointer is
    // moved off the local object here.
    SetKeyStateSource(&keys_);
}

TEST_F(InputMapping, NoSourceMeansNothingHeld) {
    SetKeyStateSource(nullptr);
    // Stale values are planted so that the test can tell cleared fields from untouched ones.
    state_.liveMask = 0x123;
    state_.triggerA = 0xFF;
    ReadInputKeys(state_);
    EXPECT_EQ(state_.liveMask, 0u);
    EXPECT_EQ(state_.triggerA, 0);
    SetKeyStateSource(&keys_);
}

TEST_F(InputMapping, TriggersFollowQAndW) {
    MaskOf({16});
    EXPECT_EQ(state_.triggerA, 0xFF);
    EXPECT_EQ(state_.triggerB, 0);
    MaskOf({17});
    EXPECT_EQ(state_.triggerA, 0);
    EXPECT_EQ(state_.triggerB, 0xFF);
}

TEST_F(InputMapping, LivePressedIsTheNewBits) {
    // Pressed bits are the new mask without the old one: in frame 1 0x11 & ~0x1 gives 0x10, and in
    // frame 2 releasing 203 gives 0. The empty frame lets 31 count as new again.
    const std::vector<std::vector<uint16_t>> frames = {{203}, {203, 31}, {31}, {}, {31}};
    const uint32_t expected[] = {0x1, 0x10, 0x0, 0x0, 0x10};
    for (size_t i = 0; i < frames.size(); ++i) {
        keys_.ReleaseAll();
        for (uint16_t c : frames[i]) keys_.SetKey(c, true);
        UpdateLiveInput(state_);
        EXPECT_EQ(state_.livePressed, expected[i]) << "frame " << i;
    }
}

TEST_F(InputMapping, StepPressedAndTriggerEdges) {
    // Starts from a known point: nothing held, and both trigger latches armed.
    SyncInput(state_);
    // Q held for ten steps: one ButtonJoy3 press, in the first step only.
    keys_.HoldOnly({16});
    std::vector<uint32_t> pressed;
    for (int i = 0; i < 10; ++i) {
        UpdateLiveInput(state_);
        StepInput(state_);
        pressed.push_back(state_.stepPressed);
    }
    EXPECT_EQ(pressed, (std::vector<uint32_t>{0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Released, then pressed again: another press.
    keys_.ReleaseAll();
    UpdateLiveInput(state_);
    StepInput(state_);
    EXPECT_EQ(state_.stepPressed, 0u);
    keys_.HoldOnly({16, 17});
    UpdateLiveInput(state_);
    StepInput(state_);
    // Q adds 0x80 and W adds 0x100. Q counts again only because the step before saw it released.
    EXPECT_EQ(state_.stepPressed, 0x180u);
    EXPECT_EQ(state_.stepMask, 0u);  // the edges are not part of the held mask
}

TEST_F(InputMapping, SyncRearmsTheTriggerLatches) {
    SyncInput(state_);
    keys_.HoldOnly({16});
    UpdateLiveInput(state_);
    StepInput(state_);
    EXPECT_EQ(state_.stepPressed, 0x80u);
    // A second step on the same live state gives no press, because the first one used up the
    // latch.
    StepInput(state_);
    EXPECT_EQ(state_.stepPressed, 0u);
    SyncInput(state_);  // Q still held: the latch is armed again
    StepInput(state_);
    EXPECT_EQ(state_.stepPressed, 0x80u);
}

TEST_F(InputMapping, SyncTakesTheLiveMaskAndClearsPresses) {
    keys_.HoldOnly({203, 31});
    state_.livePressed = 0xFF;
    state_.stepPressed = 0xFF;
    // Sync reads the keys itself, with no UpdateLiveInput before it: 203 and 31 give 0x1 | 0x10 =
    // 0x11.
    SyncInput(state_);
    EXPECT_EQ(state_.liveMask, 0x11u);
    EXPECT_EQ(state_.previousLiveMask, 0x11u);
    EXPECT_EQ(state_.stepMask, 0x11u);
    // The previous masks are set to the current ones, and that is what keeps a button held across
    // the sync from counting as a press in the next step.
    EXPECT_EQ(state_.previousStepMask, 0x11u);
    EXPECT_EQ(state_.livePressed, 0u);
    EXPECT_EQ(state_.stepPressed, 0u);
    // Held across the sync: no press in the next step.
    UpdateLiveInput(state_);
    StepInput(state_);
    EXPECT_EQ(state_.stepPressed, 0u);
    EXPECT_EQ(state_.livePressed, 0u);
}

TEST_F(InputMapping, StepMasksMoveOn) {
    SyncInput(state_);
    // The steps cover a press, a second press, a release, a full release and a fresh press. Going
    // from 0x1 to 0x3 presses 0x2, and going from 0x3 to 0x2 presses nothing.
    const uint32_t masks[] = {0x1, 0x3, 0x2, 0x0, 0x10};
    uint32_t previous = 0;
    for (uint32_t m : masks) {
        keys_.HoldButtons(m);
        UpdateLiveInput(state_);
        StepInput(state_);
        EXPECT_EQ(state_.stepMask, m);
        EXPECT_EQ(state_.previousStepMask, previous);
        EXPECT_EQ(state_.stepPressed, m & ~previous);
        previous = m;
    }
}

TEST_F(InputMapping, HoldButtonsProducesTheMask) {
    // HoldButtons has to be the inverse of the mapping, since other tests use it to ask for a mask
    // instead of naming keys.
    for (const ButtonBinding& b : kButtonBindings) {
        keys_.HoldButtons(b.bit);
        ReadInputKeys(state_);
        EXPECT_EQ(state_.liveMask, b.bit);
    }
    keys_.HoldButtons(0x7FFFFFF);
    ReadInputKeys(state_);
    EXPECT_EQ(state_.liveMask, 0x7FFFFFFu);
}

TEST_F(InputMapping, ButtonScriptPlaysOneMaskPerFrame) {
    keys_.SetButtonScript({0x1, 0x200, 0x800000});
    std::vector<uint32_t> seen;
    // NextFrame comes before the read, the first time too. The call that returns false also leaves
    // no key held, so the read after the loop gives 0.
    while (keys_.NextFrame()) {
        ReadInputKeys(state_);
        seen.push_back(state_.liveMask);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{0x1, 0x200, 0x800000}));
    ReadInputKeys(state_);
    EXPECT_EQ(state_.liveMask, 0u);
}

TEST(ControlsOption, TurnsDirectionsOnlyWithControls1) {
    struct Case {
        uint32_t mask;
        uint32_t turned;
    };
    // The four direction bits turn by a quarter and the others pass through: 0x211 keeps 0x210 and
    // turns 0x1 into 0x4, giving 0x214. All four together map onto themselves.
    const Case cases[] = {
        {0x1, 0x4},  // left becomes up
        {0x2, 0x8},  // right becomes down
        {0x4, 0x2},  // up becomes right
        {0x8, 0x1},  // down becomes left
        {0x5, 0x6},  // left + up
        {0xF, 0xF},
        {0x0, 0x0},
        {0x7FFFFF0, 0x7FFFFF0},
        {0x211, 0x214},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TurnDirectionsForControls(c.mask, 1), c.turned) << std::hex << c.mask;
        EXPECT_EQ(TurnDirectionsForControls(c.mask, 0), c.mask) << std::hex << c.mask;
    }
    InputState s{};
    s.stepMask = 0x11;
    s.stepPressed = 0x11;
    // Only the held mask is turned: 0x11 becomes 0x14 while stepPressed keeps its unturned 0x11.
    ApplyControlsOption(s, 1);
    EXPECT_EQ(s.stepMask, 0x14u);
    EXPECT_EQ(s.stepPressed, 0x11u);
}

}  // namespace
