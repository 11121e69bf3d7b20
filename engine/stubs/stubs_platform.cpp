// Stand-ins for the debug menu and keys, the cards, the pause menu, the HUD,
// the front end and the ending.
#include <cstring>

#include "debug/debug_tweak.h"
#include "levelrun/call_trace.h"
#include "sound/music.h"
#include "stubs/stubs.h"

DebugMenu_Stub DebugMenuState_Stub{};
bool DebugStopEnemies_Stub() { return DebugMenuState_Stub.stopEnemies; }
void SetUpDebugMenu_Stub()
{
    TraceCall("SetUpDebugMenu");
    DebugMenuState_Stub = DebugMenu_Stub{};
    DebugMenuState_Stub.stopEnemies = DebugTweak.stop_enemies != 0;
}
void CopyDebugMenuBack_Stub()
{
    TraceCall("CopyDebugMenuBack");
    DebugTweak.stop_enemies = DebugMenuState_Stub.stopEnemies ? 1 : 0;
}
namespace {
void (*g_debugMenuHook)() = nullptr;
}
void SetDebugMenuHook_Stub(void (*hook)()) { g_debugMenuHook = hook; }
void DevKeysAndDebugMenu_Stub()
{
    TraceCall("DevKeysAndDebugMenu");
    if (g_debugMenuHook) {
        g_debugMenuHook();
    }
}
void LevelTitleCard_Stub(int) { TraceCall("LevelTitleCard"); }
void ReadyCard_Stub(int) { TraceCall("ReadyCard"); }
// Runs the pause's frames of the music (its fades go on) until the cards
// draw the white screen of those frames too.
void HoldFrames_Stub(int32_t frames)
{
    TraceCall("HoldFrames");
    for (int32_t i = 0; i < frames; ++i) {
        TraceCall("UpdateMusic");
        UpdateMusic();
    }
}
void ContinueScreen_Stub() { TraceCall("ContinueScreen"); }
void StageClearScreen_Stub() { TraceCall("StageClearScreen"); }
void GameOverSequence_Stub() { TraceCall("GameOverSequence"); }
int PauseMenuResult_Stub = 0;
int PauseMenu_Stub()
{
    TraceCall("PauseMenu");
    return PauseMenuResult_Stub;
}
void HudDraw_Stub(Drawable&) {}
void HudBackdrop_Stub(Drawable&) {}
void FrontEnd_Stub(bool) { TraceCall("FrontEnd"); }
void RunEnding_Stub() { TraceCall("RunEnding"); }
void NameEntry_Stub(char name[4])
{
    TraceCall("NameEntry");
    std::memcpy(name, "AAA", 4);
}
void ShowRanking_Stub() { TraceCall("ShowRanking"); }

