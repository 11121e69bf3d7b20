// The pod, orb, soak and trail tests' fixture: the player side's common
// set-up (PlayerSideTest) with banks for the ship, the pod (its 90
// animation frames and the 90 soak-field frames with a larger hit box), the
// orbs and a kind-10 bullet, and explicit tuning. The ship's own update is
// not part of these tests: each step sets the ship's record (position,
// histories) as the ship's update leaves it and then runs the pod's and the
// orbs' steps through the module table in the level run's order.
#pragma once

#include "../player/player_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "collision/collision.h"
#include "levelrun/pod_tweak.h"
#include "math/fixed.h"
#include "objects/object_type_ids.h"
#include "objects/object_types.h"
#include "pod/pads.h"
#include "pod/pod.h"
#include "pod/soak.h"
#include "trails/trails.h"

namespace pod_test {

constexpr int kPodW = 54, kPodH = 64;
constexpr int kShipW = 64, kShipH = 32;
constexpr int kOrbW = 24, kOrbH = 24;
constexpr int kBulletSlot = 11;

inline void LoadPodBanks()
{
    using player_test::BankLayout;
    using player_test::LoadBank;
    using player_test::MakeBank;
    // Slot 0: the orbs, the trail weapons' frames and the charge particles.
    LoadBank(0, BankId::standard,
             MakeBank({{"protec_up", 1, kOrbW, kOrbH, 0xF4CF, {}, 0, {}, {4, 4, 16, 16}},
                       {"protec_down", 1, kOrbW, kOrbH, 0xF4FC, {}, 0, {}, {4, 4, 16, 16}},
                       {"bounce", 4, 14, 14, 0xFFF4},
                       {"bouncefunk", 20, 14, 14, 0xFFFF},
                       {"xray_up", 51, 14, 32, 0xF4FF},
                       {"xray_down", 51, 14, 32, 0xF8FF},
                       // The particles of the pod's two soak clouds.
                       {"beam_auflad", 4, 8, 8, 0xFFCF}},
                      BankLayout::Flat),
             0);
    spine_banks::LoadFixtureBank(1, BankId::standard2, 0);
    spine_banks::LoadFixtureBank(2, BankId::explosions, 0);
    LoadBank(3, BankId::player, MakeBank({{"player", 30, kShipW, kShipH, 0xF8AF}}, BankLayout::Flat), 0);
    // The pod: its body's hit box in frames 0..89, the soak field (the
    // whole frame and more) from frame 90 on.
    LoadBank(
        4, BankId::pod,
        MakeBank({{"pod", 180, kPodW, kPodH, 0xFFA4, {0, 0, kPodW, kPodH}, 90, {13, 23, 27, 37}}}, BankLayout::Flat),
        0);
    const int32_t ids[4] = {BankId::submenu, BankId::continue_, BankId::stageclear, BankId::highscore_font};
    for (int i = 0; i < 4; ++i) {
        spine_banks::LoadFixtureBank(7 + i, ids[i], 1);
    }
    // The bullets' bank (kind 10: Boga-Schuss, 16 x 16), which also holds
    // a kind-3 enemy (Glada, 32 x 32).
    LoadBank(kBulletSlot, ObjectBankForLevel(ObjType::Boga_Schuss, 0),
             MakeBank({{"schuss", 4, 16, 16, 0xFF44}, {ObjectTypeTable[ObjType::Glada].animation, 1, 32, 32, 0xF4F4}},
                      BankLayout::Flat),
             0);
}

// The pod's and the soak's values the tests depend on, written out (the
// built-in defaults let the meter grow while soaking; here it runs down).
inline void SetPodTuning()
{
    PodTweakVars& t = PodTweak;
    t.anim_speed = {192, 256, 320};
    t.x_max_speed = {1440, 2000};
    t.y_max_speed = {720, 1000};
    t.x_accel = t.y_accel = 256;
    t.x_brake = t.y_brake = 256;
    t.fire_away_speed = 6200;
    t.follow_lock_time = 180;
    t.follow_try_other_side_time = 30;
    t.slice_add = 15;
    t.slice_max = 1000;
    t.slice_blink_limit = 750;
    t.slice_recover = 45;
    t.slice_score = 16;
    t.slice_blink_speed = 25;
    t.slice_strength = 200;
    t.fired_away_strength = 300;
    t.absorb_blink_time = 5;
    PlayerTweakVars& p = PlayerTweak;
    p.soak_max = 20000;
    p.pad_absorb_blink_time = 4;
    p.soak_degrade = 30;
    p.soak_power_accel = 20;
    p.soak_power_brems = 20;
    p.soak_power_max = 200;
    p.soak_dist_atten.fill(255);
    p.soak_dist_atten[15] = 0;
    p.soak_blink_limit = 5000;
    p.soak_blink_strength = 128;
    p.soak_blink_strength_accel = 8;
    p.soak_blink_speed = 30;
    p.pad_max_speed = 2500;
    p.pad_accel = 512;
}

// Every value the tests depend on: the pod's and the soak's, and the trail
// weapons'.
inline void SetTuningFixture()
{
    SetPodTuning();
    PlayerTweakVars& p = PlayerTweak;
    p.bounce_length_lock = 200;
    p.xray_length_lock = 200;
    WeaponsTweakVars& w = WeaponsTweak;
    w.bounce_strength = {10, 11, 12};
    w.bounce_length = {10, 10, 10};
    w.bounce_num_prall = {2, 2, 2};
    w.bounce_speed = 10;
    w.bounce_dy = 5;
    w.xray_strength = {10, 11, 12};
    w.xray_length = {10, 10, 10};
    w.xray_num_prall = {3, 3, 3};
    w.xray_speed = 10;
}

// The weapon table's part of a spawn for the trail rows (7..13 the bounce,
// 14..20 the X-ray): the shot's animation, its row's init and update (the
// real table does this for every row).
inline PlayerShot* SpawnTrailShot(PlayerShot* after, int32_t x, int32_t y, const ShotSpawn& spawn)
{
    PlayerShot* s = DefaultGameModules().spawnPlayerShot.fn(after, x, y, spawn);
    if (!s) {
        return nullptr;
    }
    const bool bounce = spawn.row >= 7 && spawn.row <= 13;
    const Animation* a = FindAnimation(SpriteBanks[0], spawn.row == 13 || spawn.row == 20 ? "bouncefunk"
                                                       : bounce                           ? "bounce"
                                                                                          : "xray_up");
    s->bankSlot = 0;
    s->firstFrame = a->firstFrame;
    s->width = a->width;
    s->height = a->height;
    s->drawA = DefaultDrawA;
    s->drawB = DefaultDrawB;
    s->colourA = 0xFFFFFFFFu;
    TrailRowInit(spawn.row)(*s);
    s->update = TrailRowUpdate(spawn.row);
    return s;
}

} // namespace pod_test

class PodTest : public PlayerSideTest {
protected:
    void LoadFixture() override
    {
        pod_test::LoadPodBanks();
        pod_test::SetTuningFixture();
    }

    // The ship at (x, y) px on screen, scroll at scrollX, with a still
    // history; then the pod and the orbs set up as at a level start.
    void StartAt(int32_t scrollX, int32_t sx, int32_t y, int podLevel, bool orbs = false)
    {
        ActiveLevel.scrollX = scrollX;
        ActiveLevel.scrollXFine = scrollX * 512;
        Ship.bankSlot = 3;
        Ship.firstFrame = 0;
        Ship.frameOffset = 15;
        Ship.width = pod_test::kShipW;
        Ship.height = pod_test::kShipH;
        Ship.box = CollisionBox{21, 22, 24, 15};
        Ship.colourA = 0xFFFFFFFFu;
        Ship.drawA = DefaultDrawA;
        Ship.drawB = DefaultDrawB;
        Ship.podLevel = static_cast<uint8_t>(podLevel);
        Ship.upperPadOwned = Ship.lowerPadOwned = orbs ? 1 : 0;
        Ship.soakMeter = 10000;
        PlaceShip(sx, y);
        for (int i = 0; i < kShipHistory; ++i) {
            PushHistory();
        }
        StepCounter = 0;
        Modules.initPod();
        Modules.initPad(Pads[0], true);
        Modules.initPad(Pads[1], false);
    }
    void PlaceShip(int32_t sx, int32_t y)
    {
        Ship.x = fx::FromPixels(ActiveLevel.scrollX + sx);
        Ship.y = fx::FromPixels(y);
    }
    void PushHistory()
    {
        std::copy(Ship.xHistory + 1, Ship.xHistory + kShipHistory, Ship.xHistory);
        std::copy(Ship.yHistory + 1, Ship.yHistory + kShipHistory, Ship.yHistory);
        std::copy(Ship.scrollHistory + 1, Ship.scrollHistory + kShipHistory, Ship.scrollHistory);
        Ship.xHistory[kShipHistory - 1] = Ship.x;
        Ship.yHistory[kShipHistory - 1] = Ship.y;
        Ship.scrollHistory[kShipHistory - 1] = ActiveLevel.scrollXFine;
    }
    // One logic step: the scroll, the ship moved by (mx, my) px with its
    // history and soak step, then the pod and the orbs.
    void Step(int32_t mx = 0, int32_t my = 0, int32_t scroll = 0, bool soakKey = false)
    {
        ActiveLevel.scrollXFine += scroll;
        ActiveLevel.scrollX = ActiveLevel.scrollXFine >> 9;
        ActiveLevel.scrollDelta = scroll;
        Ship.x += scroll + fx::FromPixels(mx);
        Ship.y += fx::FromPixels(my);
        SoakSwitch(soakKey);
        PushHistory();
        SoakStep();
        SoakLook();
        SoakBlink();
        Modules.updatePod();
        for (Pad& pad : Pads) {
            if (pad.active) {
                Modules.padStep(pad);
            }
        }
        ++StepCounter;
    }
    void Steps(int n, int32_t mx = 0, int32_t my = 0, int32_t scroll = 0)
    {
        for (int i = 0; i < n; ++i) {
            Step(mx, my, scroll);
        }
    }
    // A kind-10 bullet (16 x 16, one full hit box) at (x, y) level px.
    GameObject* Bullet(int32_t x, int32_t y, int32_t energy = 100, uint32_t killScore = 7)
    {
        SpawnRecord r;
        r.type = ObjType::Boga_Schuss;
        GameObject* o = SpawnObject(Objects.tail, x, y, r);
        EXPECT_NE(o, nullptr);
        o->bankSlot = pod_test::kBulletSlot;
        o->firstFrame = 0;
        o->frameOffset = 0;
        o->width = 16;
        o->height = 16;
        o->SetEnergy(energy);
        // The type's own look and box belong to its level's art; here the
        // bullet is the fixture's plain 16 x 16 frame.
        o->box = CollisionBox{0, 0, 16, 16};
        o->drawA = DefaultDrawA;
        o->drawB = DefaultDrawB;
        KillScores[SlotOf(*o)] = killScore;
        return o;
    }
    static int32_t PodScreenX() { return (PodRecord.x >> 9) - ActiveLevel.scrollX; }
    static int32_t PodCentreX() { return PodScreenX() + PodRecord.width / 2; }
};
