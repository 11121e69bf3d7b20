// Common set-up of the player-side tests (the ship's and the pod's): a
// throwing fatal handler, the whole game reset with the game objects
// installed, banks for the ship, its shots, the pod and the explosions,
// explicit tuning (the built-in defaults give ten lives at the first
// thousand points), an empty 20,000 px level, and a call-order log that the
// player side writes its blasts, sounds and shots to with their values.
#pragma once

#include "expect_fatal.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bank_files.h"
#include "core/test_hooks.h"
#include "library_fixture.h"
#include "vantrel_qvd.h"
#include "banks/bank_ids.h"
#include "banks/sprite_bank.h"
#include "collision/weapons_tweak.h"
#include "debug/debug_tweak.h"
#include "draw/draw_lists.h"
#include "fatal.h"
#include "input/button_mask.h"
#include "input/input.h"
#include "level/colmap.h"
#include "level/level.h"
#include "levelrun/call_trace.h"
#include "levelrun/charge_tweak.h"
#include "levelrun/level_state.h"
#include "levelrun/level_tweak.h"
#include "levelrun/player_tweak.h"
#include "modules/game_modules.h"
#include "objects/objects.h"
#include "objects/player_records.h"
#include "player/charge_effect.h"
#include "player/player_score.h"
#include "player/player_ship.h"
#include "player/player_shots.h"
#include "registry.h"
#include "sound/sfx.h"
#include "spb_writer.h"
#include "startup/game_state.h"

namespace player_test {

struct AnimDef {
    const char* name;
    int frames;
    uint16_t w, h;
    uint16_t colour = 0xFFFF;      // A4R4G4B4 of its frames
    zarn_writers::SpbHitBox box{}; // hit box of its frames (w 0: the whole frame)
    int boxFrom = 0;               // frames from here on get `box`; before it, `firstBox`
    zarn_writers::SpbHitBox firstBox{};
    zarn_writers::SpbHitBox record{}; // the animation record's collision box (w 0: the whole frame)
};

// How a bank's frames are painted and placed. Shaded: frame k of an
// animation is k x 0x001 darker blue (k modulo 16), and what falls below the
// texture's last row is cut off. Flat: every frame in its animation's
// colour, and a frame that no longer fits below starts again at the top.
enum class BankLayout { Shaded, Flat };

// A bank of the given animations, frames in order on a 512 x 512 texture,
// each frame with one hit box. Each frame shows its colour with a darker
// one-pixel border, so that sizes and positions show in a picture.
inline zarn_writers::SpbBank MakeBank(const std::vector<AnimDef>& anims, BankLayout layout = BankLayout::Shaded)
{
    zarn_writers::SpbBank b;
    b.image.pixels.assign(512 * 512, 0);
    int tx = 0, ty = 0, rowH = 0;
    for (const AnimDef& a : anims) {
        zarn_writers::SpbAnimation an;
        an.name = a.name;
        an.firstFrame = static_cast<uint8_t>(b.frames.size());
        an.width = a.w;
        an.height = a.h;
        an.boxX = a.record.x;
        an.boxY = a.record.y;
        an.boxWidth = a.record.w ? a.record.w : a.w;
        an.boxHeight = a.record.h ? a.record.h : a.h;
        b.animations.push_back(an);
        for (int i = 0; i < a.frames; ++i) {
            if (tx + a.w > 512) {
                tx = 0;
                ty += rowH;
                rowH = 0;
            }
            if (layout == BankLayout::Flat && ty + a.h > 512) {
                ty = 0; // later frames share the texture's place
            }
            zarn_writers::SpbFrame f;
            f.tx = static_cast<uint16_t>(tx);
            f.ty = static_cast<uint16_t>(ty % 512);
            f.w = static_cast<int16_t>(a.w);
            f.h = static_cast<int16_t>(a.h);
            f.cw = static_cast<int16_t>(a.w);
            f.ch = static_cast<int16_t>(a.h);
            f.firstHitBox = static_cast<uint16_t>(b.hitBoxes.size());
            f.hitBoxCount = 1;
            zarn_writers::SpbHitBox hb = i >= a.boxFrom ? a.box : a.firstBox;
            if (hb.w == 0) {
                hb = {0, 0, a.w, a.h};
            }
            b.hitBoxes.push_back(hb);
            b.frames.push_back(f);
            const uint16_t c = layout == BankLayout::Shaded ? static_cast<uint16_t>(a.colour - (i & 15)) : a.colour;
            for (int y = 0; y < a.h && ty + y < 512; ++y) {
                for (int x = 0; x < a.w && tx + x < 512; ++x) {
                    const bool edge = x == 0 || y == 0 || x == a.w - 1 || y == a.h - 1;
                    b.image.pixels[size_t(ty + y) * 512 + tx + x] = edge ? static_cast<uint16_t>(c & 0xF888) : c;
                }
            }
            tx += a.w;
            rowH = std::max<int>(rowH, a.h);
        }
    }
    b.image.format = 4;
    b.image.width = 512;
    b.image.height = 512;
    b.image.fill = 0;
    return b;
}

inline void LoadBank(int slot, int32_t bankId, const zarn_writers::SpbBank& bank, int target)
{
    const std::vector<uint8_t> bytes = zarn_writers::EncodeSpb(bank);
    LoadGraphicsBankFromMemory(slot, bankId, target, bytes.data(), bytes.size());
}

inline zarn_writers::SpbBank ShotBank()
{
    return MakeBank({{"schuss", 8, 32, 12, 0xFFF4},
                     {"hypershot", 11, 32, 16, 0xFF8F},
                     {"beam", 8, 128, 16, 0xF4FF},
                     {"hyperbeam", 11, 64, 48, 0xFF4F},
                     {"rocket", 8, 48, 20, 0xFF84},
                     {"bombs", 2, 30, 36, 0xF4F4},
                     {"beam_auflad", 4, 8, 8, 0xFFCF},
                     {"bullet", 8, 16, 16},
                     // The protector orbs and the trail weapons.
                     {"protec_up", 8, 32, 32, 0xF4CF},
                     {"protec_down", 8, 32, 32, 0xF4FC},
                     {"bounce", 8, 16, 16, 0xFFF4},
                     {"bouncefunk", 20, 16, 16, 0xFFFF},
                     {"xray_up", 51, 16, 32, 0xF4FF},
                     {"xray_down", 51, 16, 32, 0xF8FF}});
}
inline zarn_writers::SpbBank ExplosionBank()
{
    return MakeBank({{"explo", 20, 64, 64, 0xFFA4}, {"explo_mid", 20, 48, 48}, {"hit", 8, 32, 32}});
}
// The ship's bank is streamed: the frame it shows is copied to its texture.
inline zarn_writers::SpbBank ShipBank(uint16_t height = 32)
{
    zarn_writers::SpbBank b = MakeBank({{"player", 30, 64, height, 0xF8AF}});
    b.streamed = true;
    return b;
}
// The pod's bank is streamed too: 90 frames of the pod, then the 90 frames
// whose hit boxes form its soak field.
inline zarn_writers::SpbBank PodBank()
{
    zarn_writers::SpbBank b = MakeBank({{"pod", 180, 42, 62, 0xFFA4}});
    b.streamed = true;
    return b;
}

// The permanent banks of start-up, with the player side's animations in
// slots 0, 2, 3 and 4 and a ship `shipHeight` px tall.
inline void LoadPlayerBanks(uint16_t shipHeight = 32)
{
    LoadBank(0, BankId::standard, ShotBank(), 0);
    spine_banks::LoadFixtureBank(1, BankId::standard2, 0);
    LoadBank(2, BankId::explosions, ExplosionBank(), 0);
    LoadBank(3, BankId::player, ShipBank(shipHeight), 0);
    LoadBank(4, BankId::pod, PodBank(), 0);
    const int32_t ids[4] = {BankId::submenu, BankId::continue_, BankId::stageclear, BankId::highscore_font};
    for (int i = 0; i < 4; ++i) {
        spine_banks::LoadFixtureBank(7 + i, ids[i], 1);
    }
}

// The tuning every test starts from: the built-in defaults with the
// degenerate ones replaced, and every value a test depends on written out.
inline void SetTuningFixture()
{
    PlayerTweakVars& p = PlayerTweak;
    p.speed_low = p.speed_mid = p.speed_high = 2420;
    p.shoot_lock_time = 10;
    p.charge_time = 60;
    p.charge_sfx_start_time = 5;
    p.charge_sfx_volume_falloff = 55;
    p.charge_blink_speed = 30;
    p.chain_timeout = 25;
    p.down_force_brake_mult = 480;
    p.explode_time = 60;
    p.explode_time_with_wait = 140;
    p.flying_in_accel = 64;
    p.flying_in_brake = 64;
    p.flying_in_max_speed = 2100;
    p.wall_hit_count = 25;
    p.wall_hit_blink_speed = 32;
    p.wall_hit_blink_accel = 8;
    p.wall_hit_blink_max_speed = 96;
    p.bounce_lock = p.xray_lock = 45;
    p.schuss_speed = 8192;
    p.hypershot_speed = p.beam_speed = p.hyperbeam_speed = 10240;
    p.life_get_score1000 = {10, 20, 30, 50, 100, 200, 300, 500, 1000, 2000};
    p.soak_start = 10000;
    p.soak_max = 20000;
    p.soak_regenerate = 20;
    p.soak_up = {1000, 2000, 4000};
    WeaponsTweakVars& w = WeaponsTweak;
    w.shot_strength = 200;
    w.beam_strength = 400;
    w.beam_slice_strength = 100;
    w.hypershot_strength = {75, 80, 85};
    w.hyperbeam_strength = {100, 110, 120};
    w.rocket_strength = {20, 30, 40};
    w.bomb_strength = {21, 31, 41};
    w.rocket_lock = 45;
    w.rocket_start_x = {0, 2, 4, 6, 8, 10};
    w.rocket_start_x_speed = {256, 257, 258, 259, 260, 261};
    w.rocket_start_y_speed = {850, 851, 852, 853, 854, 855};
    w.rocket_start_length = {20, 20, 20, 20, 20, 20};
    w.bomb_lock = 25;
    w.bomb_start_x = {8, 24, 40};
    w.bomb_start_y = {0, 8, 16};
    w.explosion_anim_speed = 256;
    w.explosion_hit_time = 8;
    BeamAufladTweak.min_force = {128, 256, 384};
    BeamAufladTweak.max_force = 512;
    BeamAufladTweak.speed = {256, 384, 512};
    BeamAufladTweak.dx = {0, 4, 8, 12};
    BeamAufladTweak.start_time = 5;
    BeamAufladTweak.dist_rand = 10;
    LevelTweak.anflug_x_offset = 40;
    DebugTweak.invincible = 0;
}

inline int Count(const std::vector<std::string>& v, const std::string& prefix)
{
    return static_cast<int>(
        std::count_if(v.begin(), v.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
}

inline std::vector<std::string> WithPrefix(const std::vector<std::string>& v, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& s : v) {
        if (s.rfind(prefix, 0) == 0) {
            out.push_back(s);
        }
    }
    return out;
}

inline std::vector<int> ShotRows()
{
    std::vector<int> rows;
    for (PlayerShot* s = Shots.head; s; s = s->next) {
        rows.push_back(s->row);
    }
    return rows;
}

} // namespace player_test

// The set-up both the ship's and the pod's tests share: the headless library,
// the game reset with its objects installed, the fixture's banks and tuning
// (LoadFixture), an empty 20,000 px level, no keys, an empty shot pool and
// the call-order log.
class PlayerSideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousFatal_ = SetFatalHandler(FatalThrowHandler);
        // The engine draws and presents through the library: a headless
        // one, on a clock that never sleeps for real.
        testing_support::UseHeadlessLibrary(&libraryClock_);
        qvd::core::EnableFrameCapture(true);
        QVD_Init();
        ASSERT_NE(QVD_SetVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10), nullptr);
        SetGameObjectsInstaller(InstallGameObjects);
        ResetGameState();
        ClearDrawLists();
        LoadFixture();
        ActiveLevel = Level{};
        ActiveLevel.length = 20000;
        ActiveLevel.scrollEnd = 20000 - 640;
        Input = InputState{};
        Modules.resetShotPool();
        SetCallTraceSink(&trace_);
    }
    void TearDown() override
    {
        SetCallTraceSink(nullptr);
        FreeAllBankResources();
        ResetBankSlots();
        SetGameObjectsInstaller(nullptr);
        ResetGameState();
        testing_support::QuitHeadlessLibrary();
        qvd::core::EnableFrameCapture(false);
        SetFatalHandler(previousFatal_);
    }
    // The fixture's banks and tuning, loaded into the freshly reset game.
    virtual void LoadFixture() = 0;

    std::vector<std::string> Trace(const std::string& prefix) const { return player_test::WithPrefix(trace_, prefix); }

    std::vector<std::string> trace_;
    testing_support::FakeClock libraryClock_;
    FatalHandler previousFatal_ = nullptr;
};

// The ship's tests: the player side's banks and tuning, level 3, speed 1
// and three lives.
class PlayerTest : public PlayerSideTest {
protected:
    void SetUp() override
    {
        PlayerSideTest::SetUp();
        LevelIndex = 2;
        Ship.speedIndex = 1;
        Ship.lives = 3;
    }
    void LoadFixture() override
    {
        player_test::LoadPlayerBanks();
        player_test::SetTuningFixture();
    }

    // The ship set up at a scroll position and flown in already.
    void StartAt(int32_t scrollX)
    {
        ActiveLevel.scrollX = scrollX;
        ActiveLevel.scrollXFine = scrollX * 512;
        InitPlayer(scrollX);
        Ship.flyingIn = 0;
        Input = InputState{};
    }
    // One logic step of the player side with the given held buttons: the
    // shot pass, then the ship; the scroll moves by `scroll` (1/512 px).
    void Step(uint32_t held, int32_t scroll = 0)
    {
        Input.previousStepMask = Input.stepMask;
        Input.stepMask = held;
        Input.stepPressed = held & ~Input.previousStepMask;
        ActiveLevel.scrollXFine += scroll;
        ActiveLevel.scrollX = ActiveLevel.scrollXFine >> 9;
        ActiveLevel.scrollDelta = scroll;
        UpdatePlayerShots();
        UpdatePlayer();
    }
    void Steps(int n, uint32_t held, int32_t scroll = 0)
    {
        for (int i = 0; i < n; ++i) {
            Step(held, scroll);
        }
    }
};
