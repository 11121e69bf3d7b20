// Stand-ins for the graphics library's interface, the sound and music
// modules, input mapping and recording, the tweak variables, options,
// scores and the save-file records, the debug menu, cards and front end.
#include <cstring>

#include "debug/debug_tweak.h"
#include "input/key_source.h"
#include "levelrun/call_trace.h"
#include "stubs/stubs.h"

namespace {
uint32_t (*g_inputScript)(uint32_t) = nullptr;
uint32_t g_inputFrame = 0;
} // namespace


namespace {
ScriptedKeyStateSource g_scriptedKeys;
}

void SetInputScript_Stub(uint32_t (*script)(uint32_t))
{
    g_inputScript = script;
    g_inputFrame = 0;
    g_scriptedKeys.ReleaseAll();
    if (script) {
        SetKeyStateSource(&g_scriptedKeys);
    } else if (GetKeyStateSource() == &g_scriptedKeys) {
        SetKeyStateSource(nullptr);
    }
}

void AdvanceInputScript_Stub()
{
    if (g_inputScript) {
        g_scriptedKeys.HoldButtons(g_inputScript(g_inputFrame++));
    }
}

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
void HoldFrames_Stub(int32_t) { TraceCall("HoldFrames"); }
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

