// One rendered frame of the pod docked at the ship, both orbs beside it and
// a soak in progress (the pod flashing from a bullet it has just absorbed,
// bullets of a stream still on their way, one touching the lower orb),
// drawn by the real draw lists on the headless library and compared pixel
// for pixel with a reviewed picture.
#include <filesystem>

#include "pod_fixture.h"
#include "../player/render_fixture.h"

namespace {

using player_test::kBackground;

const std::filesystem::path kGolden = std::filesystem::path(POD_TEST_DIR) / "golden" / "pod_orbs_soak.png";

std::vector<uint32_t> DrawFrame()
{
    // Depths as the level run gives them: the objects, then the ship, the
    // pod and the orbs in front.
    uint16_t v = 10;
    for (GameObject* o = Objects.head; o; o = o->next) {
        o->depth = v++;
    }
    Ship.depth = 100;
    PodRecord.depth = 101;
    Pads[0].depth = 102;
    Pads[1].depth = 103;
    return player_test::DrawListsFrame();
}

uint32_t At(const std::vector<uint32_t>& f, int x, int y) { return f[size_t(y) * 640 + x]; }

} // namespace

TEST_F(PodTest, ThePodDockedWithBothOrbsAndASoakMatchesTheReviewedPicture)
{
    StartAt(0, 120, 200, 1, true);
    AddToDrawLists(Ship, false);
    Ship.soakMeter = 8000;
    Step(0, 0, 0, true); // soaking on
    // A bullet inside the pod's field: absorbed in the next step (the flash).
    Bullet((PodRecord.x >> 9) + 30, (PodRecord.y >> 9) + 40);
    // A stream still on its way, and one just reaching the lower orb (it is
    // absorbed by the orb in the step after this picture).
    for (int i = 0; i < 4; ++i) {
        Bullet(330 + 40 * i, 190 + 12 * i);
    }
    Step();
    ASSERT_EQ(Ship.soaking, 1);
    ASSERT_EQ(PodRecord.absorbBlink, 4);
    ASSERT_EQ(PodRecord.colourB, 0xFFFFFFu);
    Bullet((Pads[1].x >> 9) + 20, (Pads[1].y >> 9) + 4);
    const std::vector<uint32_t> frame = DrawFrame();
    ASSERT_NO_FATAL_FAILURE(player_test::ExpectReviewedPicture(frame, kGolden, "pod_orbs_soak.png"));
    // Landmarks: the ship, the flashing pod (its yellow, 0x44 blue,
    // brightened by the full grey of the flash), the upper orb and the
    // background.
    EXPECT_NE(At(frame, 120 + 30, 200 + 16), kBackground);
    EXPECT_GT(At(frame, 120 + 65 + 27, 200 - 7 + 32) & 0xFF, 0x50u);
    EXPECT_NE(At(frame, 120 + 27 + 12, 200 - 13 + 12), kBackground);
    EXPECT_EQ(At(frame, 630, 470), kBackground);
}

namespace {

// The trail tests' spawn, with each shot on the draw lists.
PlayerShot* SpawnTrailShotForPicture(PlayerShot* after, int32_t x, int32_t y, const ShotSpawn& spawn)
{
    PlayerShot* s = pod_test::SpawnTrailShot(after, x, y, spawn);
    if (s) {
        AddToDrawLists(*s, false);
    }
    return s;
}

} // namespace

TEST_F(PodTest, ABounceSalvoWithItsCornerSparklesMatchesTheReviewedPicture)
{
    StartAt(0, 100, 200, 1);
    DestroyPod();
    Modules.spawnPlayerShot.fn = SpawnTrailShotForPicture;
    // A ceiling 60 px above the nose and a floor 80 px below.
    ColMapSetRect(ActiveLevel, 0, 200 + 16 - 60 - 8, 640, 8);
    ColMapSetRect(ActiveLevel, 0, 200 + 16 + 80, 640, 8);
    FireTrailWeapon(0);
    for (int i = 0; i < 9; ++i) {
        for (PlayerShot* s = Shots.head; s;) {
            PlayerShot* next = s->next;
            if (s->update) {
                s->update(*s);
            }
            s = next;
        }
    }
    uint16_t v = 10;
    for (PlayerShot* s = Shots.head; s; s = s->next) {
        s->depth = v++;
    }
    ASSERT_EQ(Shots.count, 22u);
    const std::vector<uint32_t> frame = DrawFrame();
    ASSERT_NO_FATAL_FAILURE(player_test::ExpectReviewedPicture(
        frame, std::filesystem::path(POD_TEST_DIR) / "golden" / "bounce_salvo.png", "bounce_salvo.png"));
}
