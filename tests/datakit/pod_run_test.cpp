// The pod and the orbs in the whole program on the generated data set: the
// first level with no keys held, a weapon power-up that brings the pod in
// and the orbs' power-up, both seen in a captured frame, and a stream of
// enemy bullets aimed at the docked pod that its soak field absorbs and
// scores. SDL's dummy drivers, a steady frame clock, frame capture.
#include <gtest/gtest.h>

#if ZARN_HAS_OBJECTS
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "core/test_hooks.h"
#include "datakit_fixture.h"
#include "tuning_edit.h"
#include "debug/debug_tweak.h"
#include "input/key_source.h"
#include "level/level.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_state.h"
#include "levelrun/player_tweak.h"
#include "levelrun/pod_tweak.h"
#include "bullets/bullet_tweak.h"
#include "objects/object_type_ids.h"
#include "objects/objects.h"
#include "objects/player_records.h"
#include "player/player_score.h"
#include "png_snapshot.h"
#include "program_run.h"
#include "test_support.h"
#include "tweak/engine_tweak_groups.h"
#include "tweak/tweak_set.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBringInStep = 120;
constexpr int kOrbsStep = 130;
constexpr int kStreamFrom = 320, kStreamTo = 500, kStreamEvery = 15;
constexpr int kPictureStep = 300;
constexpr int kEndStep = 600;

struct Picture {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    int32_t podSx = 0, podSy = 0, padSx[2] = {}, padSy[2] = {};
};

struct Soaked {
    ObjectRef ref = kNoObject;
    int spawned = 0;
    int gone = -1;
    bool byAbsorber = false;
    int32_t meterDelta = 0; // in the step it went
    int64_t scoreDelta = 0;
};

struct RunLog {
    int step = 0;
    int levelSteps = 0;
    int dockedAt = -1;
    uint8_t podStateAtDock = 0;
    bool orbsPlaced = false;
    Picture before, after;
    std::vector<Soaked> bullets;
    int32_t meterBeforeStream = 0, meterAfterStream = 0;
    int64_t scoreBeforeStream = 0, scoreAfterStream = 0;
    int absorbSteps = 0; // steps in which the pod's or an orb's flash started
    int32_t lastMeter = 0;
    int64_t lastScore = 0;
    bool done = false;
};
RunLog Log;

void Capture(Picture& p)
{
    qvd::core::CopyLastShownFrame(p.px, p.w, p.h);
    p.podSx = (PodRecord.x >> 9) - ActiveLevel.scrollX;
    p.podSy = (PodRecord.y >> 9) - ActiveLevel.cameraY;
    for (int i = 0; i < 2; ++i) {
        p.padSx[i] = (Pads[i].x >> 9) - ActiveLevel.scrollX;
        p.padSy[i] = (Pads[i].y >> 9) - ActiveLevel.cameraY;
    }
}

bool FlashStarted(uint8_t blink, int32_t time) { return time > 0 && blink == time - 1; }

void Observe()
{
    if (LevelIndex != 0 || Log.done) {
        return;
    }
    const int s = Log.step++;
    if (s == 0) {
        DebugTweak.invincible = 1;       // the level's own enemies must not end the run early
        PlayerTweak.soak_regenerate = 0; // the meter moves only by what is soaked
        BulletTweak[0].soak_score = 6;   // above 5: scored at once, not into the soak chain
    }
    if (s == kBringInStep - 1) {
        Capture(Log.before);
    }
    if (s == kBringInStep) {
        CollectPowerUp(1);
    }
    if (s == kOrbsStep) {
        CollectPowerUp(4);
        Log.orbsPlaced = Pads[0].active && Pads[1].active;
    }
    if (Log.dockedAt < 0 && (PodRecord.state == PodAttachedFront || PodRecord.state == PodAttachedBack)) {
        Log.dockedAt = s;
        Log.podStateAtDock = PodRecord.state;
    }
    if (s == kPictureStep) {
        Capture(Log.after);
    }
    if (s == kStreamFrom) {
        Log.meterBeforeStream = Ship.soakMeter;
        Log.scoreBeforeStream = GetScoreDigitsValue(Ship.score);
    }
    if (s > kStreamFrom && (FlashStarted(PodRecord.absorbBlink, PodTweak.absorb_blink_time) ||
                            FlashStarted(Pads[0].absorbBlink, PlayerTweak.pad_absorb_blink_time) ||
                            FlashStarted(Pads[1].absorbBlink, PlayerTweak.pad_absorb_blink_time))) {
        ++Log.absorbSteps;
    }
    for (Soaked& b : Log.bullets) {
        if (b.gone < 0 && !Resolve(b.ref)) {
            b.gone = s;
            b.byAbsorber = FlashStarted(PodRecord.absorbBlink, PodTweak.absorb_blink_time);
            b.meterDelta = Ship.soakMeter - Log.lastMeter;
            b.scoreDelta = GetScoreDigitsValue(Ship.score) - Log.lastScore;
        }
    }
    Log.lastMeter = Ship.soakMeter;
    Log.lastScore = GetScoreDigitsValue(Ship.score);
    if (s >= kStreamFrom && s <= kStreamTo && (s - kStreamFrom) % kStreamEvery == 0) {
        // The standard bullet, flying left (angle 256 of 512) at the pod's
        // centre height from the view's right edge.
        SpawnRecord r;
        r.type = ObjType::Bullet;
        r.p1 = 0;
        r.p2 = 1;
        const int32_t y = (PodRecord.y >> 9) + PodRecord.height / 2 - 8;
        if (GameObject* o = SpawnObject(Objects.tail, ActiveLevel.scrollX + 630, y, r)) {
            Log.bullets.push_back({RefOf(*o), s});
        }
    }
    if (s == kEndStep) {
        Log.meterAfterStream = Ship.soakMeter;
        Log.scoreAfterStream = GetScoreDigitsValue(Ship.score);
        Log.levelSteps = s;
        Log.done = true;
    }
}

// No keys until the observer is done, then Escape pressed and released in
// turns.
class EscapeWhenDone final : public KeyStateSource {
public:
    const uint8_t* KeyStates() override
    {
        if (++calls_ > 20000) {
            throw std::runtime_error("the program did not end after Escape");
        }
        keys_.ReleaseAll();
        if (Log.done && (calls_ / 8) % 2 == 0) {
            keys_.SetKey(KeyCode::Escape, true);
        }
        return keys_.KeyStates();
    }

private:
    ScriptedKeyStateSource keys_;
    int calls_ = 0;
};

// Pixels of one colour (within 8 per channel) in a w x h box of a picture.
int CountColour(const Picture& p, int x0, int y0, int w, int h, uint32_t rgb)
{
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y0 + h, p.h); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x0 + w, p.w); ++x) {
            const uint32_t c = p.px[size_t(y) * p.w + x];
            bool near = true;
            for (int sh : {16, 8, 0}) {
                near &= std::abs(int((c >> sh) & 0xFF) - int((rgb >> sh) & 0xFF)) <= 8;
            }
            n += near ? 1 : 0;
        }
    }
    return n;
}

} // namespace

TEST(PodOnTheDataKit, ThePodAndTheOrbsFlyWithTheShipAndSoakAStreamOfBullets)
{
    testing_support::TempDir dir;
    datakit_test::CopyTree(dir.path());
    const fs::path program = dir.path() / "bin";
    // Straight into the first level (the title off in the test's own copy).
    datakit_test::EditSharedTuning(program, [&] {
        GameTweak.show_title = 0;
    });

    Log = RunLog{};
    EscapeWhenDone keys;
    const datakit_test::ProgramRun run = datakit_test::RunProgram(program, keys, Observe);
    ASSERT_EQ(run.escaped, "") << run.Tail();
    EXPECT_EQ(run.status, 0) << run.Tail();
    ASSERT_TRUE(Log.done) << run.Tail();

    // The power-up brought the pod in from the left; it docked at the ship.
    EXPECT_GT(Log.dockedAt, kBringInStep);
    EXPECT_LT(Log.dockedAt, kPictureStep);
    EXPECT_EQ(Log.podStateAtDock, PodAttachedFront);
    EXPECT_TRUE(Log.orbsPlaced);

    // In the picture: before the power-ups nothing of the pod's orange body
    // or the orbs' blue and teal where they fly later; after them, the pod
    // docked in front of the ship and both orbs beside it.
    const uint32_t kPodBody = 0xFF8811, kUpperOrb = 0x55AAFF, kLowerOrb = 0x22CCAA;
    ASSERT_EQ(Log.after.w, 640);
    ASSERT_EQ(Log.before.w, 640);
    const Picture& a = Log.after;
    EXPECT_GT(CountColour(a, a.podSx, a.podSy, 42, 62, kPodBody), 200);
    EXPECT_GT(CountColour(a, a.padSx[0], a.padSy[0], 32, 32, kUpperOrb), 150);
    EXPECT_GT(CountColour(a, a.padSx[1], a.padSy[1], 32, 32, kLowerOrb), 150);
    EXPECT_EQ(CountColour(Log.before, a.podSx, a.podSy, 42, 62, kPodBody), 0);
    EXPECT_EQ(CountColour(Log.before, a.padSx[0], a.padSy[0], 32, 32, kUpperOrb), 0);
    EXPECT_EQ(CountColour(Log.before, a.padSx[1], a.padSy[1], 32, 32, kLowerOrb), 0);
    testing_support::SaveRgbPng("datakit_pod_orbs.png", a.px, a.w, a.h); // for a look, beside the test executable

    // Every bullet of the stream ended in the pod's soak field (its flash
    // started in the step the bullet went), put its hit points (the
    // group's soak_add) into the meter and scored its 6 points.
    ASSERT_EQ(Log.bullets.size(), size_t((kStreamTo - kStreamFrom) / kStreamEvery + 1));
    const int32_t add = BulletTweak[0].soak_add;
    ASSERT_GT(add, 0);
    for (const Soaked& b : Log.bullets) {
        EXPECT_GT(b.gone, b.spawned) << "spawned at " << b.spawned;
        EXPECT_TRUE(b.byAbsorber) << "spawned at " << b.spawned << ", gone at " << b.gone;
        EXPECT_GT(b.meterDelta, 0) << b.spawned;
        EXPECT_EQ(b.meterDelta % add, 0) << b.spawned << ": " << b.meterDelta;
        EXPECT_GT(b.scoreDelta, 0) << b.spawned;
        EXPECT_EQ(b.scoreDelta % 6, 0) << b.spawned << ": " << b.scoreDelta;
    }
    EXPECT_GE(Log.absorbSteps, int(Log.bullets.size()));
    EXPECT_GT(Log.scoreAfterStream, Log.scoreBeforeStream);
    EXPECT_GT(Log.meterAfterStream, Log.meterBeforeStream);
}
#endif
