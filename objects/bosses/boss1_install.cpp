/*
 * Connects Boss 1 to the engine by registering the init, update, hit and soak functions of its
 * object types, its draw callbacks and its tuning groups. It also puts BossScore in front of the
 * score function found in the modules, which is kept for the other levels. InstallBoss1 may run
 * more than once, as it does not save its own score function as the previous one.
 */
#include "bosses/boss1.h"
#include "bosses/boss1_tweak.h"
#include "bosses/boss_tweak.h"
#include "modules/game_modules.h"
#include "objects/callback_ids.h"
#include "objects/object_types.h"
#include "pod/pod.h"

namespace {

// Boss 1's score comes from its group; the other levels keep the entry that
// was installed before (the engine's built-in figures until their bosses exist).
uint32_t (*g_otherBossScore)(int) = nullptr;

uint32_t BossScore(int levelIndex)
{
    // With no earlier function saved, every level gets Boss 1's score, so the null pointer is
    // never called.
    if (levelIndex == 0 || g_otherBossScore == nullptr) {
        return static_cast<uint32_t>(BossTweak[0].score);
    }
    return g_otherBossScore(levelIndex);
}

} // namespace

void InstallBoss1(GameModules& modules)
{
    RegisterTypeHandlers(ObjType::Boss1, Boss1_Init, Boss1_Update, nullptr, nullptr);
    // The ball alone has a hit function, as it holds the energy for the whole boss; likewise only
    // the homing head below can be soaked up.
    RegisterTypeHandlers(ObjType::Boss1_Kugel, Boss1_Kugel_Init, Boss1_Kugel_Update, Boss1_Kugel_Hit, nullptr);
    RegisterTypeHandlers(ObjType::Boss1_Upper, Boss1_Pincer_Init, Boss1_Pincer_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::Boss1_Lower, Boss1_Pincer_Init, Boss1_Pincer_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::Boss1_Upper_Slave, Boss1_Slave_Init, Boss1_Slave_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::Boss1_Lower_Slave, Boss1_Slave_Init, Boss1_Slave_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::Boss1_Side, Boss1_Side_Init, Boss1_Side_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::Boss1_Ext, Boss1_Ext_Init, Boss1_Ext_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::Boss1_Homingshot_Big, Boss1_Homingshot_Init, Boss1_Homingshot_Big_Update, nullptr,
                         Boss1_Homingshot_Soak);
    RegisterTypeHandlers(ObjType::Boss1_Homingshot_Small, Boss1_Homingshot_Init, Boss1_Homingshot_Small_Update, nullptr,
                         nullptr);
    ZARN_REGISTER_CALLBACK(Boss1_Pincer_DrawA);
    ZARN_REGISTER_CALLBACK(Boss1_Pincer_DrawB);
    ZARN_REGISTER_CALLBACK(Boss1_Ext_DrawA);
    ZARN_REGISTER_CALLBACK(Boss1_Ext_DrawB);
    RegisterBoss1Tweaks();
    Boss1StopPodRecall = StopPodRecall;
    // On a second install the entry is already BossScore. Saving it would make it call itself
    // without end for other levels.
    if (modules.bossScore.fn != BossScore) {
        g_otherBossScore = modules.bossScore.fn;
    }
    modules.bossScore.fn = BossScore;
}
