// Boss 1 in the test world: its banks at the sizes of its parts, a core
// placed so that its approach ends in the first frame, a frame counter, the
// log of the core's states and of the objects it creates.
#pragma once

#include "object_world.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bosses/boss1.h"
#include "bosses/boss1_tweak.h"
#include "bosses/boss_framework.h"
#include "levelrun/level_state.h"
#include "objects/object_type_ids.h"
#include "objects/work_area.h"

namespace boss1_test {

class Boss1World : public world::ObjectWorld {
protected:
    static constexpr int32_t kCoreX = 146; // right edge at 640: the approach is over at once

    void SetUp() override
    {
        ObjectWorld::SetUp();
        BankFor(ObjType::Boss1, {{"boss1", 155, 494, 240}, {"rechts", 4, 181, 240}});
        BankFor(ObjType::Boss1_Upper_Slave, {{"boss1", 62, 210, 240}});
        BankFor(ObjType::Boss1_Kugel, {{"kugel", 31, 96, 96}});
        BankFor(ObjType::Boss1_Ext, {{"extension", 62, 64, 64}});
        BankFor(ObjType::Laser_Aufladung, {{"aufladung", 8, 40, 40},
                                           {"laseroutput", 8, 24, 24},
                                           {"knubbelshot", 3, 28, 28},
                                           {"homingshot", 2, 50, 50}});
        BankFor(ObjType::Boss1_Laserbeam, {{"laserbeam", 8, 200, 24}, {"hominglaser", 8, 100, 24}});
        ActiveLevel.scrollX = 0;
        recallStates_.clear();
        recallFrames_.clear();
        Boss1StopPodRecall = [] {
            recallStates_.push_back(PodRecord.state);
            recallFrames_.push_back(currentFrame_);
        };
    }

    // A fresh world inside one test (for tables of cases).
    void Restart()
    {
        TearDown();
        SetUp();
        frame_ = 0;
        core_ = nullptr;
        states_.clear();
        spawns_.clear();
        watched_.clear();
    }

    GameObject* SpawnBoss(int32_t x = kCoreX)
    {
        core_ = Spawn(ObjType::Boss1, x, 0);
        seen_.clear();
        for (GameObject* o = Objects.head; o; o = o->next) {
            seen_.insert(Key(*o));
        }
        return core_;
    }

    Boss1Work& W() { return WorkA<Boss1Work>(*core_); }
    GameObject* Part(int i) { return Resolve(core_->parts[i]); }
    GameObject* Ball() { return Part(kBoss1Ball); }

    // One frame; logs the core's state when it enters one and the objects of the
    // watched types created in it.
    void Frame()
    {
        currentFrame_ = ++frame_;
        const uint8_t before = core_ ? W().state : 0;
        const uint8_t stepBefore = core_ ? W().step : 0;
        Step();
        // A change of state, or the same state entered again (its step back to 0).
        if (core_ && (W().state != before || W().step < stepBefore)) {
            states_.push_back({frame_, W().state});
        }
        for (GameObject* o = Objects.head; o; o = o->next) {
            if (!seen_.insert(Key(*o)).second) {
                continue;
            }
            for (int t : watched_) {
                if (o->type == t) {
                    spawns_.push_back(
                        world::Format("%d:%d:p%d,%d:%d,%d", frame_, o->type, o->p1, o->p2, o->x >> 9, o->y >> 9));
                }
            }
        }
    }
    void RunTo(int frame)
    {
        while (frame_ < frame) {
            Frame();
        }
    }
    void Watch(std::vector<int> types) { watched_ = std::move(types); }

    static std::pair<int, int> Key(const GameObject& o) { return {SlotOf(o), Objects.generation[SlotOf(o)]}; }

    GameObject* core_ = nullptr;
    int frame_ = 0;
    std::vector<std::pair<int, int>> states_; // (frame, state entered)
    std::vector<std::string> spawns_;         // "frame:type:p1,p2:x,y"
    std::vector<int> watched_;
    std::set<std::pair<int, int>> seen_;
    // The pod's state at each stopped recall, and the frames of the calls.
    static inline std::vector<int> recallStates_;
    static inline std::vector<int> recallFrames_;
    static inline int currentFrame_ = 0;
};

using States = std::vector<std::pair<int, int>>;
using Lines = std::vector<std::string>;

} // namespace boss1_test
