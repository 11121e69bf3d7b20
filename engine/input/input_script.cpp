#include "input/input_script.h"

#include "input/key_source.h"

namespace {
uint32_t (*g_inputScript)(uint32_t) = nullptr;
uint32_t g_inputFrame = 0;
ScriptedKeyStateSource g_scriptedKeys;
} // namespace

void SetInputScript(uint32_t (*script)(uint32_t))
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

void AdvanceInputScript()
{
    if (g_inputScript) {
        g_scriptedKeys.HoldButtons(g_inputScript(g_inputFrame++));
    }
}
