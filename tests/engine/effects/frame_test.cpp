#include "effects_fixture.h"

#include <cstdio>

#include "draw/draw_lists.h"
#include "level/level.h"
#include "levelrun/level_state.h"
#include "png_snapshot.h"

namespace effects_test {
namespace {

// The reviewed picture, or empty when it cannot be read.
std::vector<uint32_t> ReadPng(const std::filesystem::path& file)
{
    std::vector<uint32_t> out;
    if (!std::filesystem::exists(file)) {
        return out;
    }
    QVD_Surface* s = QVD_CreateSurface(file.c_str(), 0);
    if (!s) {
        return out;
    }
    if (s->width != 640 || s->height != 480) {
        QVD_FreeSurface(s);
        return out;
    }
    if (s->format != QVD_FORMAT_A8R8G8B8 && s->format != QVD_FORMAT_X8R8G8B8) {
        s->Convert(QVD_FORMAT_A8R8G8B8, 0, 0);
    }
    out.resize(640 * 480);
    s->Lock(QVD_LOCK_READ);
    for (int y = 0; y < 480; ++y) {
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch);
        for (int x = 0; x < 640; ++x) {
            out[size_t(y) * 640 + x] = row[x] | 0xFF000000u;
        }
    }
    s->Unlock();
    QVD_FreeSurface(s);
    return out;
}

class WaterFrameTest : public EffectsRenderTest { };

// Level 2's effects in one frame, drawn in the passes' order: the blasts'
// cores, the blasts, the blended records (a splashing object's particles),
// then the water bands at Z 80,000.
TEST_F(WaterFrameTest, BlastsSplashesAndWaterMatchTheReviewedPicture)
{
    LoadEffectBanks(true);
    InitBlastSizes();
    AdjustParticleFrames();
    ClearDrawLists();
    ParticlesReset();
    LevelIndex = 1;
    ActiveLevel.scrollX = 2000;
    ActiveLevel.cameraY = 0;
    InitWaterLevel(true); // the default table: a line at 360 px
    ASSERT_EQ(WaterLevel(), 360);

    SpawnBlast(2100, 250, 5, BlastLarge); // sits on the water
    SpawnBlast(2300, 100, 5, BlastMid);
    SpawnBlast(2500, 340, 6, BlastHit);
    UpdateBlasts();
    Drawable swimmer;
    swimmer.x = 2380 * 512;
    swimmer.y = 330 * 512;
    swimmer.width = 60;
    swimmer.height = 40;
    swimmer.depth = 0x6100;
    LevelFrameCounter = 0;
    EmitWaterLineParticles(swimmer, 60);
    ParticlesUpdateAll();

    QVD_ClearBuffers(QVD_CLEAR_COLOR | QVD_CLEAR_DEPTH, 0xFF203040u, 0.0f);
    DrawBlastCores();
    DrawBlasts();
    DrawBlended();
    QVD_SetZ(80000);
    DrawWater();
    const std::vector<uint32_t> frame = Present();

    const std::filesystem::path golden = std::filesystem::path(ZARN_EFFECTS_GOLDEN_DIR) / "level2_water_frame.png";
    const std::vector<uint32_t> reviewed = ReadPng(golden);
    if (reviewed.empty()) {
        testing_support::SaveRgbPng(std::filesystem::current_path() / "level2_water_frame.png", frame, 640, 480);
        FAIL() << "no reviewed picture at " << golden << "; this run's frame is in the working folder";
    }
    int differing = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        differing += (frame[i] | 0xFF000000u) != reviewed[i];
    }
    if (differing != 0) {
        testing_support::SaveRgbPng(std::filesystem::current_path() / "level2_water_frame.png", frame, 640, 480);
    }
    EXPECT_EQ(differing, 0) << "pixels that differ from " << golden;
    // A few pixels by what they show: the water's first band under the line,
    // a blast above it, the dark background between.
    const uint32_t water = frame[size_t(362) * 640 + 20] | 0xFF000000u;
    EXPECT_NE(water, 0xFF203040u);
    EXPECT_EQ(frame[size_t(140) * 640 + 350] | 0xFF000000u,
              0xFFFDFD00u); // the mid-size blast: yellow, modulated by halved white
    EXPECT_EQ(frame[size_t(20) * 640 + 20] | 0xFF000000u, 0xFF203040u);
}

} // namespace
} // namespace effects_test
