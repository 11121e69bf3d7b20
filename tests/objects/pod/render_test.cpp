// One rendered frame of the pod docked at the ship, both orbs beside it and
// a soak in progress (the pod flashing from a bullet it has just absorbed,
// bullets of a stream still on their way, one touching the lower orb),
// drawn by the real draw lists on the headless library and compared pixel
// for pixel with a reviewed picture.
#include <png.h>

#include <filesystem>

#include "pod_fixture.h"
#include "png_snapshot.h"
#include "render/render_passes.h"
#include "trails/trails.h"

namespace {

const std::filesystem::path kGolden = std::filesystem::path(POD_TEST_DIR) / "golden" / "pod_orbs_soak.png";
constexpr uint32_t kBackground = 0xFF102030u;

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
    QVD_ClearBuffers(QVD_CLEAR_COLOR | QVD_CLEAR_DEPTH, kBackground, 0.0f);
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
    for (DrawList& list : CoreDrawLists) {
        DrawCores(list);
    }
    for (DrawList& list : SpriteDrawLists) {
        DrawSprites(list);
    }
    DrawBlended();
    int w = 0, h = 0;
    std::vector<uint32_t> f = testing_support::PresentAndCapture(w, h);
    f.resize(640 * 480);
    for (uint32_t& p : f) {
        p |= 0xFF000000u;
    }
    return f;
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
    testing_support::SaveRgbPng("pod_orbs_soak.png", frame, 640, 480);
    int w = 0, h = 0;
    const std::vector<uint32_t> golden = ReadRgbPng(kGolden, w, h);
    ASSERT_EQ(w, 640) << "no reviewed picture at " << kGolden << "; this run's is pod_orbs_soak.png";
    ASSERT_EQ(h, 480);
    int differing = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        differing += frame[i] != golden[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "this run's picture: pod_orbs_soak.png";
    // Landmarks: the ship, the flashing pod (its yellow, 0x44 blue,
    // brightened by the full grey of the flash), the upper orb and the
    // background.
    EXPECT_NE(At(frame, 120 + 30, 200 + 16), kBackground);
    EXPECT_GT(At(frame, 120 + 65 + 27, 200 - 7 + 32) & 0xFF, 0x50u);
    EXPECT_NE(At(frame, 120 + 27 + 12, 200 - 13 + 12), kBackground);
    EXPECT_EQ(At(frame, 630, 470), kBackground);
}

namespace {

// The weapon table's part of a spawn for the trail rows (as in the trail
// tests): the shot's animation and its row's init and update.
PlayerShot* SpawnTrailShotForPicture(PlayerShot* after, int32_t x, int32_t y, const ShotSpawn& spawn)
{
    PlayerShot* s = DefaultGameModules().spawnPlayerShot.fn(after, x, y, spawn);
    if (!s) {
        return nullptr;
    }
    const char* name = spawn.row == 13 || spawn.row == 20 ? "bouncefunk" : spawn.row <= 12 ? "bounce" : "xray_up";
    const Animation* a = FindAnimation(SpriteBanks[0], name);
    s->bankSlot = 0;
    s->firstFrame = a->firstFrame;
    s->width = a->width;
    s->height = a->height;
    s->drawA = DefaultDrawA;
    s->drawB = DefaultDrawB;
    s->colourA = 0xFFFFFFFFu;
    TrailRowInit(spawn.row)(*s);
    s->update = TrailRowUpdate(spawn.row);
    AddToDrawLists(*s, false);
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
    testing_support::SaveRgbPng("bounce_salvo.png", frame, 640, 480);
    const std::filesystem::path golden = std::filesystem::path(POD_TEST_DIR) / "golden" / "bounce_salvo.png";
    int w = 0, h = 0;
    const std::vector<uint32_t> want = ReadRgbPng(golden, w, h);
    ASSERT_EQ(w, 640) << "no reviewed picture at " << golden << "; this run's is bounce_salvo.png";
    int differing = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        differing += frame[i] != want[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "this run's picture: bounce_salvo.png";
}
