/*
 * Feeds a per-frame button function into the scripted key source that the input module reads. Each
 * advance first keeps the held keys as the old ones, then holds the frame's buttons, then lets the
 * key script add to them.
 */
#include "input/input_script.h"

#include "input/key_source.h"

namespace {
uint32_t (*g_inputScript)(uint32_t) = nullptr;
uint32_t g_inputFrame = 0;
void (*g_keyScript)(uint32_t, ScriptedKeyStateSource&) = nullptr;
ScriptedKeyStateSource g_scriptedKeys;
} // namespace

void SetInputScript(uint32_t (*script)(uint32_t))
{
    g_inputScript = script;
    g_inputFrame = 0;
    g_scriptedKeys.ReleaseAll();
    g_scriptedKeys.BeginUpdate();
    if (script) {
        SetKeyStateSource(&g_scriptedKeys);
    } else if (GetKeyStateSource() == &g_scriptedKeys) {
        SetKeyStateSource(nullptr);
    }
}

void SetInputKeyScript(void (*script)(uint32_t, ScriptedKeyStateSource&)) { g_keyScript = script; }

void AdvanceInputScript()
{
    if (g_inputScript) {
        g_scriptedKeys.BeginUpdate();
        const uint32_t frame = g_inputFrame++;
        g_scriptedKeys.HoldButtons(g_inputScript(frame));
        // Runs after HoldButtons, which releases every key and would wipe out anything held
        // earlier.
        if (g_keyScript) {
            g_keyScript(frame, g_scriptedKeys);
        }
    }
}
