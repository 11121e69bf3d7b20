/*
 * Gathers the registration of the engine's tweak groups into one function, so that its caller need
 * not know the modules that own them. The included headers bring in the register functions, and
 * the body calls them one after another. As registration runs through plain calls and not through
 * static constructors, it happens at a point the caller chooses.
 */
#include "tweak/engine_tweak_groups.h"

#include "cards/cont_screen_tweak.h"
#include "collision/weapons_tweak.h"
#include "effects/enemies_tweak.h"
#include "level/l4_base_tweak.h"
#include "cards/gameover_tweak.h"
#include "cards/leveltitle_tweak.h"
#include "cards/ready_tweak.h"
#include "cards/stageclear_tweak.h"
#include "debug/debug_tweak.h"
#include "frontend/credits_tweak.h"
#include "frontend/logos_tweak.h"
#include "frontend/menu_tweak.h"
#include "frontend/ranking_tweak.h"
#include "frontend/title_tweak.h"
#include "levelrun/game_menu_tweak.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level2_tweak.h"
#include "levelrun/level3_tweak.h"
#include "levelrun/level5_tweak.h"
#include "levelrun/level_tweak.h"
#include "levelrun/player_tweak.h"
#include "levelrun/pod_tweak.h"
#include "sound/mus_tweak.h"
#include "sound/sfx_tweak.h"
#include "startup/save_data_overwrite_tweak.h"

// One call per group; the order does not matter (the registry places every
// group where its file holds it). A new engine group adds its line here.
void RegisterEngineTweakGroups() {
    // This group shows what a call hands over: a named table whose entries hold the address,
    // default and range of their variables, which themselves stay in the owning module.
    RegisterSaveDataOverwriteTweak();
    RegisterDebugTweak();
    RegisterRankingTweak();
    RegisterMenuTweak();
    RegisterGameTweak();
    RegisterGameMenuTweak();
    RegisterTitleTweak();
    RegisterLogosTweak();
    RegisterStageclearTweak();
    RegisterLeveltitleTweak();
    RegisterReadyTweak();
    RegisterContScreenTweak();
    RegisterGameoverTweak();
    RegisterCreditsTweak();
    RegisterSfxTweak();
    RegisterMusTweak();
    RegisterPlayerTweak();
    RegisterPodTweak();
    RegisterLevelTweak();
    RegisterLevel2Tweak();
    RegisterLevel3Tweak();
    RegisterLevel5Tweak();
    RegisterEnemiesTweak();
    RegisterWeaponsTweak();
    RegisterL4BaseTweak();
}
