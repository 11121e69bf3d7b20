// The front-end tests' set-up: a headless library and a fresh engine
// (SpineTest), a program folder holding small fixture banks with the frame
// counts the screens use, a frame clock that never sleeps, the call log on,
// and a key script that presses each queued button once the running screen
// takes input.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "banks/bank_ids.h"
#include "banks/sprite_bank.h"
#include "frontend/front_end.h"
#include "frontend/menu_tweak.h"
#include "input/input_script.h"
#include "levelrun/frame_timer.h"
#include "spb_writer.h"
#include "spine_fixture.h"
#include "test_support.h"

namespace fe_test {

class InstantClock final : public FrameClock {
public:
    double Now() override { return t += 1.0 / 60.0; }
    void SleepMs(int ms) override { t += ms / 1000.0; }

private:
    double t = 1000.0;
};

// Frame counts of the fixture banks (every frame 16 x 16 unless listed in
// `holes`, which get width 0).
inline int FixtureFrameCount(int32_t id)
{
    switch (id) {
    case BankId::menu:
        return 14;
    case BankId::menu2:
        return 3;
    case BankId::menu3:
        return 1;
    case BankId::menu4:
        return 12;
    case BankId::ranking:
        return 225;
    case BankId::title5:
        return 11;
    case BankId::misc1:
    case BankId::misc2:
    case BankId::misc3:
        return 100;
    case BankId::misc4:
        return 160;
    case BankId::misc5:
        return 140;
    case BankId::misc6:
    case BankId::misc7:
    case BankId::misc8:
    case BankId::misc9:
        return 150;
    case BankId::misc10:
        return 300;
    case BankId::credits:
        return 4;
    case BankId::enter_name:
        return 90;
    default:
        return 1;
    }
}

// Frames of zero size (holes in the mosaics).
inline bool FixtureHole(int32_t id, int frame)
{
    return (id == BankId::misc1 && frame == 5) || (id == BankId::misc10 && (frame == 0 || frame == 299));
}

inline zarn_writers::SpbBank FrontEndFixtureBank(int32_t id)
{
    zarn_writers::SpbBank b;
    const int n = FixtureFrameCount(id);
    for (int i = 0; i < n; ++i) {
        zarn_writers::SpbFrame f;
        f.tx = static_cast<uint16_t>((i % 16) * 16);
        f.ty = static_cast<uint16_t>((i / 16) * 16);
        const int16_t side = FixtureHole(id, i) ? 0 : 16;
        f.w = side;
        f.h = 16;
        f.cw = side;
        f.ch = 16;
        b.frames.push_back(f);
    }
    zarn_writers::SpbAnimation a;
    a.name = "anim";
    a.width = 16;
    a.height = 16;
    b.animations.push_back(a);
    b.image.format = 4;
    b.image.width = 256;
    b.image.height = 256;
    b.image.fill = 0xF48C;
    return b;
}

// Pool depths and bank slots, to compare before and after a screen.
struct PoolSnapshot {
    int surfaces;
    int textures;
    uint32_t surfaceBytes;
    std::vector<int32_t> slots;
    bool operator==(const PoolSnapshot&) const = default;
};

inline PoolSnapshot TakePoolSnapshot()
{
    PoolSnapshot s{SurfacePoolCount(), TexturePoolCount(), SurfacePoolBytes(), {}};
    for (const SpriteBank& b : SpriteBanks) {
        s.slots.push_back(b.bankId);
    }
    return s;
}

// One queued press: the button mask, pressed once `ready` holds (and the
// running screen takes input).
struct Press {
    uint32_t mask;
    std::function<bool()> ready;
};

class FrontEndTest : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        SetFrameClock(&clock_);
        old_ = std::filesystem::current_path();
        prog_ = dir_.path() / "prog";
        std::filesystem::create_directories(prog_);
        for (int32_t id : kFrontEndBanks) {
            WriteBank(id);
        }
        for (int32_t id : {BankId::enter_name, BankId::credits, BankId::misc10}) {
            WriteBank(id);
        }
        std::filesystem::current_path(prog_);
        presses_.clear();
        next_ = 0;
        frame_ = 0;
        releaseNext_ = false;
        current_ = this;
        SetInputScript(&FrontEndTest::Script);
        SetCallTraceSink(&trace_);
    }
    void TearDown() override
    {
        SetInputScript(nullptr);
        current_ = nullptr;
        std::filesystem::current_path(old_);
        SetFrameClock(nullptr);
        SpineTest::TearDown();
    }

    void WriteBank(int32_t id)
    {
        zarn_writers::WriteSpb(prog_ / (std::string(BankNames[id]) + ".spb"), FrontEndFixtureBank(id));
    }

    // Queues presses; `ready` defaults to "the running screen takes input".
    void Queue(std::initializer_list<uint32_t> masks)
    {
        for (uint32_t m : masks) {
            presses_.push_back({m, nullptr});
        }
    }
    void QueueWhen(uint32_t mask, std::function<bool()> ready) { presses_.push_back({mask, std::move(ready)}); }
    // A per-frame observer, called before each frame's keys are decided.
    void Observe(std::function<void(uint32_t frame)> f) { observer_ = std::move(f); }

    int Count(const std::string& name) const
    {
        return static_cast<int>(std::count(trace_.begin(), trace_.end(), name));
    }
    bool Has(const std::string& name) const { return Count(name) > 0; }
    // The logged names that start with a prefix, in order.
    std::vector<std::string> Filter(const std::string& prefix) const
    {
        std::vector<std::string> v;
        for (const std::string& s : trace_) {
            if (s.rfind(prefix, 0) == 0) {
                v.push_back(s);
            }
        }
        return v;
    }
    size_t PressesLeft() const { return presses_.size() - next_; }
    uint32_t Frames() const { return frame_; }

    // Whether some screen takes input now (only the running one can: every
    // screen ends fully white).
    static bool ScreenTakesInput()
    {
        for (const Screen* s :
             {static_cast<const Screen*>(&LogoScreen), static_cast<const Screen*>(&MainMenuScreen),
              static_cast<const Screen*>(&TitleScreen), static_cast<const Screen*>(&ControlsScreen),
              static_cast<const Screen*>(&RankingScreen), static_cast<const Screen*>(&SoundScreen),
              static_cast<const Screen*>(&VisibilityScreen), static_cast<const Screen*>(&NameEnterScreen)}) {
            if (s->fadeLevel < 0x8000 && !s->fadingOut && !s->finished) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> trace_;
    testing_support::TempDir dir_;
    std::filesystem::path prog_;

private:
    static uint32_t Script(uint32_t frame)
    {
        FrontEndTest& t = *current_;
        t.frame_ = frame + 1;
        if (t.observer_) {
            t.observer_(frame);
        }
        if (frame > 200000) {
            throw std::runtime_error("the screens did not end");
        }
        if (t.releaseNext_) {
            t.releaseNext_ = false;
            return 0;
        }
        if (t.next_ < t.presses_.size()) {
            const Press& p = t.presses_[t.next_];
            if (ScreenTakesInput() && (!p.ready || p.ready())) {
                ++t.next_;
                t.releaseNext_ = true;
                return p.mask;
            }
        }
        return 0;
    }

    static inline FrontEndTest* current_ = nullptr;
    InstantClock clock_;
    std::filesystem::path old_;
    std::vector<Press> presses_;
    size_t next_ = 0;
    uint32_t frame_ = 0;
    bool releaseNext_ = false;
    std::function<void(uint32_t)> observer_;
};

} // namespace fe_test
