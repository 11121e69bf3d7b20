// One rendered frame of the ship charging while every direct weapon flies
// ahead of it, drawn by the real draw lists on the headless library and
// compared pixel for pixel with a reviewed picture.
#include "player_fixture.h"

#include <png.h>

#include <filesystem>

#include "draw/draw_lists.h"
#include "render/render_passes.h"
#include "png_snapshot.h"

namespace {

const std::filesystem::path kGolden = std::filesystem::path(PLAYER_TEST_DIR) / "golden" / "ship_weapons.png";

// The picture as 0xFFRRGGBB pixels; empty when it cannot be read.
std::vector<uint32_t> ReadRgbPng(const std::filesystem::path& file, int& width, int& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        return {};
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        return {};
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    for (uint32_t& p : pixels) {
        p |= 0xFF000000u;
    }
    return pixels;
}

std::vector<uint32_t> DrawFrame()
{
    ResetStreamedFrameCopies();
    CopyStreamedFrames(); // the ship's frame into its texture
    QVD_ClearBuffers(QVD_CLEAR_COLOR | QVD_CLEAR_DEPTH, 0xFF102030u, 0.0f);
    const int32_t v = AssignShotDepths(40);
    AssignPlayerDepths(v);
    for (DrawList& list : CoreDrawLists) {
        DrawCores(list);
    }
    for (DrawList& list : SpriteDrawLists) {
        DrawSprites(list);
    }
    DrawBlended();
    EXPECT_EQ(CurrentBank, nullptr);
    int w = 0, h = 0;
    std::vector<uint32_t> f = testing_support::PresentAndCapture(w, h);
    f.resize(640 * 480);
    for (uint32_t& p : f) {
        p |= 0xFF000000u;
    }
    return f;
}

} // namespace

TEST_F(PlayerTest, TheShipChargingAmongItsWeaponsMatchesTheReviewedPicture)
{
    StartAt(0);
    Ship.x = 40 * 512;
    Ship.y = 200 * 512;
    // The ship charging: 40 steps of the ship alone, so that its particles
    // gather in front of it while nothing else moves.
    for (int i = 0; i < 41; ++i) {
        Input.previousStepMask = Input.stepMask;
        Input.stepMask = ButtonA;
        Input.stepPressed = Input.stepMask & ~Input.previousStepMask;
        UpdatePlayer();
    }
    Modules.resetShotPool();
    // Every direct weapon in a row of its own: a beam with its three fading
    // segments, a normal shot, a hypershot, a hyperbeam, a pair of rockets,
    // a pair of bombs and an explosion.
    FireShot(kRowBeam, 130, 250);
    FireShot(kRowSchuss, 150, 40);
    FireShot(kRowHypershot, 150, 70, 2);
    FireShot(kRowHyperbeam, 300, 20, 1);
    FireShot(kRowRocketUpper, 150, 120, 0, 0);
    FireShot(kRowRocketLower, 210, 120, 0, 0);
    FireShot(kRowBombUpper, 160, 320, 0, 0);
    FireShot(kRowBombLower, 200, 320, 0, 0);
    FireShot(kRowExploUpper, 420, 380, 20);
    for (int i = 0; i < 3; ++i) {
        UpdatePlayerShots();
    }
    const std::vector<uint32_t> frame = DrawFrame();
    testing_support::SaveRgbPng("player_ship_weapons.png", frame, 640, 480);
    int w = 0, h = 0;
    const std::vector<uint32_t> golden = ReadRgbPng(kGolden, w, h);
    ASSERT_EQ(w, 640) << "no reviewed picture at " << kGolden << "; this run's is player_ship_weapons.png";
    ASSERT_EQ(h, 480);
    int differing = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        if (frame[i] != golden[i]) {
            ++differing;
        }
    }
    EXPECT_EQ(differing, 0) << "this run's picture: player_ship_weapons.png";
    // A few landmarks: the ship, the beam head and the background.
    EXPECT_NE(frame[size_t(216) * 640 + 70], 0xFF102030u);
    EXPECT_EQ(frame[size_t(470) * 640 + 630], 0xFF102030u);
}
