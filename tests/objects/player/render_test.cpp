// One rendered frame of the ship charging while every direct weapon flies
// ahead of it, drawn by the real draw lists on the headless library and
// compared pixel for pixel with a reviewed picture.
#include "player_fixture.h"
#include "render_fixture.h"

#include <filesystem>

namespace {

const std::filesystem::path kGolden = std::filesystem::path(PLAYER_TEST_DIR) / "golden" / "ship_weapons.png";

std::vector<uint32_t> DrawFrame()
{
    ResetStreamedFrameCopies();
    CopyStreamedFrames(); // the ship's frame into its texture
    const int32_t v = AssignShotDepths(40);
    AssignPlayerDepths(v);
    std::vector<uint32_t> f = player_test::DrawListsFrame();
    EXPECT_EQ(CurrentBank, nullptr);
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
    ASSERT_NO_FATAL_FAILURE(player_test::ExpectReviewedPicture(frame, kGolden, "player_ship_weapons.png"));
    // A few landmarks: the ship, the beam head and the background.
    EXPECT_NE(frame[size_t(216) * 640 + 70], 0xFF102030u);
    EXPECT_EQ(frame[size_t(470) * 640 + 630], 0xFF102030u);
}
