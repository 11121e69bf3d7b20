// Fixtures of the effects tests: a fresh program state with fatal errors
// thrown, the banks the effects read ("standard" in slot 0, "explosions" in
// slot 2, a background with its stars in slot 6), the sound system on its
// offline output with a short tone per effect, and (for drawing) the
// library on the headless window system.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "Exception.h"
#include "banks/sprite_bank.h"
#include "effects/effects.h"
#include "fatal.h"
#include "library_fixture.h"
#include "spb_writer.h"
#include "test_support.h"

namespace effects_test {

// Expects `statement` to stop with fatal error `code` (and `sub` unless -1).
#define EXPECT_FATAL(statement, code_, sub_)                                                                           \
    do {                                                                                                               \
        bool stopped_ = false;                                                                                         \
        try {                                                                                                          \
            statement;                                                                                                 \
        } catch (const FatalError& f_) {                                                                               \
            stopped_ = true;                                                                                           \
            EXPECT_EQ(f_.code, (code_)) << #statement;                                                                 \
            if ((sub_) != -1) {                                                                                        \
                EXPECT_EQ(f_.sub, (sub_)) << #statement;                                                               \
            }                                                                                                          \
        }                                                                                                              \
        EXPECT_TRUE(stopped_) << "no fatal error from " #statement;                                                    \
    } while (0)

// The explosions bank: "explo" frames 0..19 (76 x 76), "explo_mid" 20..39
// (128 x 128), "hit" 40..45 (32 x 32); each size's frames show one opaque
// square of its own colour (BlastColour).
zarn_writers::SpbBank ExplosionsBank(bool withHit = true);
// "standard": frames 0..7 spare, then "particles" from frame 8 (16 frames of
// 8 x 8, frame 8 + i at texture x 8 i), all one opaque colour.
zarn_writers::SpbBank StandardBank();
// A background bank: frames 0..4 spare, "stars" from frame 5; the frame of
// star layer L is 2 + 2 (L % 3) px wide and 4 + 2 (L % 2) px high, at
// texture x 8 L, all white.
zarn_writers::SpbBank StarBank();
// A bank whose frame 0 is w x h with the given row and column spans (pairs
// of first and length, one per row and one per column).
zarn_writers::SpbBank SpanBank(int16_t w, int16_t h, const std::vector<uint16_t>& rows,
                               const std::vector<uint16_t>& columns);

// The colours of the fixture banks' frames (0xAARRGGBB).
uint32_t BlastColour(int size);
constexpr uint32_t kParticleColour = 0xFF44AAFFu;
constexpr uint32_t kStarColour = 0xFFFFFFFFu;

void LoadBank(int slot, int32_t bankId, const zarn_writers::SpbBank& bank, bool texture);

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Loads the three banks (with textures when `texture`).
    void LoadEffectBanks(bool texture = false);

    FatalHandler previousFatal_ = nullptr;
};

// EffectsTest with the sound system on its offline output.
class EffectsSoundTest : public EffectsTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The effect id playing on a channel, -1 when none.
    int SoundOn(int channel);

    testing_support::TempDir root_;
    std::filesystem::path previousDir_;
};

// EffectsTest with the library open at 640 x 480 (headless) and frame
// capture on.
class EffectsRenderTest : public EffectsTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::vector<uint32_t> Present() { return testing_support::PresentScreen(); }

    testing_support::FakeClock clock_;
};

} // namespace effects_test
