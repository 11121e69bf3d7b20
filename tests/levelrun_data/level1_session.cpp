#include "level1_session.h"

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "core/clock.h"
#include "core/test_hooks.h"
#include "core/window_system.h"
#include "banks/sprite_bank.h"
#include "level/level_bank_frames.h"
#include "debug/debug_tweak.h"
#include "input/button_mask.h"
#include "level/level.h"
#include "objects/object_type_ids.h"
#include "objects/player_records.h"
#include "level/enemy_list.h"
#include "levelrun/level_state.h"
#include "levelrun/game_tweak.h"
#include "modules/game_modules.h"
#include "objects/objects.h"
#include "platform/headless_window_system.h"
#include "registry.h"
#include "sound/sfx.h"
#include "startup/main_flow.h"
#include "tweak/engine_tweak_groups.h"
#include "tweak/tweak_registry.h"
#include "tweak/tweak_set.h"
#include "tuning_edit.h"

namespace level1run {

namespace {

// The library's pacing clock: it moves only when slept on.
class SleepOnlyClock final : public qvd::core::Clock {
public:
    int64_t NowNanoseconds() override { return now_.load(); }
    void SleepUntil(int64_t t) override
    {
        int64_t now = now_.load();
        while (t > now && !now_.compare_exchange_weak(now, t)) {
        }
    }

private:
    std::atomic<int64_t> now_{1000000000};
};

SleepOnlyClock g_libraryClock;

// No device: the mixer runs only when rendered, so nothing plays on a
// thread of its own.
void OfflineSound()
{
    SoundOutputConfig config;
    config.offline = true;
    InitSoundWithOutput(config);
}
std::filesystem::path g_previousFolder;

// ---- tally ----------------------------------------------------------------

struct Track {
    bool active = false;
    bool dying = false;
    uint8_t type = 0;
    uint16_t generation = 0;
    uint32_t seenAtStep = 0; // the last step at whose end it was alive (0: none yet)
};

Tally g_tally;
std::array<Track, kObjectPoolSize> g_track;
std::array<InitFn, kObjectTypeCount> g_originalInit{};

// The object that had the slot before went since the last look (a slot
// freed and taken again within one step).
void CountGone(Track& k)
{
    if (k.active) {
        ++(k.dying ? g_tally.died : g_tally.went)[k.type];
        k.active = false;
    }
}

void StartTracking(GameObject& o)
{
    const int slot = SlotOf(o);
    Track& k = g_track[slot];
    if (k.active && k.generation != Objects.generation[slot]) {
        CountGone(k);
    }
    k = Track{true, o.DeathCounter() != 0, o.type, Objects.generation[slot], 0};
}

template <int T>
void CountingInit(GameObject& o)
{
    ++g_tally.spawned[T];
    if (g_originalInit[T]) {
        g_originalInit[T](o);
    }
    if (o.type != 0) {
        StartTracking(o);
    } else {
        ++g_tally.went[T]; // removed by its own init
    }
}

std::array<HitFn, kObjectTypeCount> g_originalHit{};

// A hit that starts the death: the object is counted as died even when its
// update removes it within the same step.
template <int T>
bool CountingHit(GameObject& o, Drawable& hitter, int32_t damage)
{
    ++g_tally.hits[T];
    const bool counts = g_originalHit[T] ? g_originalHit[T](o, hitter, damage) : false;
    if (o.type != 0 && (o.DeathCounter() != 0 || (!o.hittable && o.Energy() <= 0))) {
        Track& k = g_track[SlotOf(o)];
        if (k.active) {
            k.dying = true;
        }
    }
    return counts;
}

template <int... T>
constexpr std::array<InitFn, sizeof...(T)> MakeCountingInits(std::integer_sequence<int, T...>)
{
    return {&CountingInit<T>...};
}

template <int... T>
constexpr std::array<HitFn, sizeof...(T)> MakeCountingHits(std::integer_sequence<int, T...>)
{
    return {&CountingHit<T>...};
}

constexpr std::array<InitFn, kObjectTypeCount> kCountingInits =
    MakeCountingInits(std::make_integer_sequence<int, kObjectTypeCount>{});
constexpr std::array<HitFn, kObjectTypeCount> kCountingHits =
    MakeCountingHits(std::make_integer_sequence<int, kObjectTypeCount>{});

} // namespace

static_assert(kEscape == ButtonEscape);

// At a boss the pilot fires one shot in this many frames, so that the fight
// runs through its attacks (and the switch at 40 % of its energy) before
// the energy holder falls.
constexpr uint32_t kBossFirePeriod = 128;

uint32_t PilotMask(uint32_t frame)
{
    uint32_t m = frame % 4 < 2 ? static_cast<uint32_t>(ButtonA) : 0u;
    const int32_t scroll = ActiveLevel.scrollX;
    const int32_t shipX = Ship.x >> 9;
    const int32_t sy = Ship.y >> 9;
    // The object that holds a boss's energy comes first; else the nearest.
    const GameObject* target = nullptr;
    bool bossTarget = false;
    for (const GameObject* o = Objects.head; o; o = o->next) {
        const int32_t x = o->x >> 9;
        const uint8_t kind = ObjectTypeTable[o->type].kind;
        if (!o->hittable || IsBulletKind(kind) || x <= shipX + 40 || x >= scroll + 600) {
            continue;
        }
        const bool boss = kind == KindBossCore;
        if (!target || (boss && !bossTarget) || (boss == bossTarget && x < (target->x >> 9))) {
            target = o;
            bossTarget = boss;
        }
    }
    // The first Bully (energy row 0) is flown past instead: held fire while
    // it is ahead, then the ship waits behind it at its height, which
    // charges its back shot.
    const GameObject* bully = nullptr;
    for (const GameObject* o = Objects.head; o; o = o->next) {
        if (o->type == ObjType::Bully && o->p1 == 0 && (o->x >> 9) + o->width > scroll && (o->x >> 9) < scroll + 640) {
            bully = o;
        }
    }
    int32_t ty;
    int32_t tx = 70;
    if (bully) {
        if ((bully->x >> 9) + bully->width > shipX) {
            m &= ~static_cast<uint32_t>(ButtonA);
        }
        ty = (bully->y >> 9) + bully->height / 2 - Ship.height / 2;
        tx = 420;
    } else if (target) {
        // At the middle of its frame's first hit box (what shots collide
        // with), else of its size; the ship's shot leaves 32 px below its top.
        int32_t middle = target->height / 2;
        const int shown = target->firstFrame + target->frameOffset;
        int n = 0;
        const HitBox* boxes =
            shown < BankFrameCount(target->bankSlot) ? BankFrameHitBoxes(target->bankSlot, shown, &n) : nullptr;
        if (boxes && n > 0) {
            middle = boxes[0].y + boxes[0].h / 2;
        }
        ty = (target->y >> 9) + middle - 32;
        if (bossTarget && frame % kBossFirePeriod >= 2) {
            m &= ~static_cast<uint32_t>(ButtonA);
        }
    } else {
        const int32_t p = static_cast<int32_t>(frame % 480);
        ty = 60 + (p < 240 ? p : 480 - p) * 320 / 240;
    }
    const int32_t sx = shipX - scroll;
    if (sx < tx - 4) {
        m |= ButtonRight;
    } else if (sx > tx + 4) {
        m |= ButtonLeft;
    }
    if (sy < ty - 3) {
        m |= ButtonDown;
    } else if (sy > ty + 3) {
        m |= ButtonUp;
    }
    return m;
}

void PrepareTuning(const std::filesystem::path& program)
{
    datakit_test::EditSharedTuning(program, [] {
        GameTweak.show_title = 0;
        GameTweak.show_ltar = 0;
        DebugTweak.invincible = 1;
    });
}

void Boot(const std::filesystem::path& program)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    qvd::platform::HeadlessWindowSystem::ResetDefaultConfig();
    qvd::core::SetWindowSystemFactory(&qvd::platform::HeadlessWindowSystem::Create);
    qvd::core::SetClock(&g_libraryClock);
    g_previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(program);
    SetGameObjectsInstaller(InstallGameObjects);
    SetSoundInitFn(OfflineSound);
    RunStaticInitialisers();
    StartUp();
    ReloadTweaks(0);
    int level = 0;
    uint32_t checkpoint = 0;
    NewGameSetUp(level, checkpoint);
    Modules.adjustParticleFrames();
    Modules.initBlastSizes();
}

void NewGame()
{
    ReloadTweaks(CurrentLoop);
    LoadEnemyLists();
    int level = 0;
    uint32_t checkpoint = 0;
    NewGameSetUp(level, checkpoint);
    Modules.initBlastSizes();
}

void Quit()
{
    ExitSequence();
    ShutdownSound();
    SetSoundInitFn(nullptr);
    qvd::core::SetClock(nullptr);
    qvd::core::SetWindowSystemFactory(nullptr);
    if (!g_previousFolder.empty()) {
        std::filesystem::current_path(g_previousFolder);
    }
}

void InstallTally()
{
    for (int t = 0; t < kObjectTypeCount; ++t) {
        if (ObjectTypeTable[t].init != kCountingInits[t]) {
            g_originalInit[t] = ObjectTypeTable[t].init;
            ObjectTypeTable[t].init = kCountingInits[t];
        }
        if (ObjectTypeTable[t].hit != kCountingHits[t]) {
            g_originalHit[t] = ObjectTypeTable[t].hit;
            ObjectTypeTable[t].hit = kCountingHits[t];
        }
    }
    ResetTally();
}

void ResetTally()
{
    g_tally = Tally{};
    g_track = {};
}

const Tally& CurrentTally() { return g_tally; }

void TallyStep()
{
    Tally& t = g_tally;
    ++t.steps;
    for (int slot = 0; slot < kObjectPoolSize; ++slot) {
        Track& k = g_track[slot];
        if (k.active && (Objects.records[slot].type == 0 || Objects.generation[slot] != k.generation)) {
            CountGone(k);
        }
    }
    t.live = {};
    uint32_t count = 0;
    for (GameObject* o = Objects.head; o; o = o->next) {
        Track& k = g_track[SlotOf(*o)];
        if (!k.active) {
            StartTracking(*o);
        } else if (k.seenAtStep == t.steps - 1) {
            ++t.updates[o->type];
        }
        k.seenAtStep = t.steps;
        k.dying = k.dying || o->DeathCounter() != 0;
        ++t.live[o->type];
        ++count;
    }
    if (count > t.peakLive) {
        t.peakLive = count;
        t.peakStep = t.steps;
    }
}

} // namespace level1run
