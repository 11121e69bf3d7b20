/*
 * Runs and draws a tree of switches, choices and commands over the picture. Constant tables
 * describe the tree, and their entries point straight at one-byte variables in DebugMenu or Ship,
 * so a key press edits the live value. DebugMenuRun handles one frame of input and returns a
 * chosen command's number for the caller to carry out; DebugMenuDraw shows the same rows from the
 * same navigation state. SetUpDebugMenu fills the variables from the tweak groups at start-up, and
 * CopyDebugMenuBack returns them at exit.
 */
#include "debug/debug_menu.h"

#include <algorithm>
#include <cstring>

#include "debug/debug_tools.h"
#include "debug/debug_tweak.h"
#include "input/button_mask.h"
#include "levelrun/call_trace.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_tweak.h"
#include "objects/player_records.h"
#include "String.h"
#include "tweak/tweak_format.h"
#include "vantrel_qvd.h"

DebugMenuState DebugMenu;

namespace {

DebugMenuState& M = DebugMenu;

// The number of a command entry is what DebugMenuRun returns and what RunDebugCommand switches on,
// so the two must change together. The weapon choice edits Ship.mainWeapon directly and needs no
// command.
constexpr TweakEntry kPlayer[] = {
    TwBool("Invincible", DebugMenu.invincible, false),
    TwCommand("Full weaponary", 2),
    TwCommand("Recover soak", 3),
    TwChoice("Main weapon type", Ship.mainWeapon, "Hyperbeam|Bounce|X-Ray", 0),
    TwCommand("Toggle rockets", 4),
    TwCommand("Toggle bombs", 5),
    TwCommand("Toggle pod", 6),
    TwCommand("Toggle upper pad", 7),
    TwCommand("Toggle lower pad", 8),
    TwCommand("Pod Power up", 9),
    TwCommand("Pod Power down", 10),
    TwCommand("Sub Weapon Power up", 11),
    TwCommand("Sub Weapon Power down", 12),
};

constexpr TweakEntry kInputRecords[] = {
    TwCommand("Play inputrec1", 14), TwCommand("Play inputrec2", 15), TwCommand("Play inputrec3", 16),
    TwCommand("Play inputrec4", 17), TwCommand("Play inputrec5", 18), TwCommand("Stop playing", 19),
};

constexpr TweakEntry kDebug[] = {
    TwCommand("Dump enemy types", 13),
    TwBool("Show boss energy", DebugMenu.showBossEnergy, false),
    TwBool("Show num enemies", DebugMenu.showNumEnemies, false),
    TwBool("Show positions", DebugMenu.showPositions, false),
    TwBool("Show splines", DebugMenu.showSplines, false),
    TwBool("Show pod slice", DebugMenu.showPodSlice, false),
    TwBool("Show chains", DebugMenu.showChains, false),
    TwBool("Show enemies", DebugMenu.showEnemies, false),
    TwBool("Stop enemies", DebugMenu.stopEnemies, false),
};

constexpr TweakEntry kRoot[] = {
    TwGroup("Player", kPlayer),
    TwGroup("Input Records", kInputRecords),
    TwGroup("Debug", kDebug),
    TwCommand("Reset", 0),
    TwCommand("Kafutsch", 1),
    TwBool("Show hud", DebugMenu.showHud, false),
    TwBool("Show title", DebugMenu.showTitle, false),
    TwBool("Show logos", DebugMenu.showLogos, false),
    TwBool("Show leveltitle + ready", DebugMenu.showLtar, false),
    TwChoice("Start level", DebugMenu.startLevel, "1|2|3|4|5|6", 0),
    TwChoice("Start checkpoint", DebugMenu.startCheckpoint, "0|1|2|3|4|5|6|7|8|9", 0),
    TwChoice("Select loop", DebugMenu.selectLoop, "1|2|3", 0),
};

const TweakFile kTree{TweakList(kRoot)};

TweakList CurrentList() { return TweakList(M.lists[M.depth], M.listSizes[M.depth]); }

// Below the root one extra row is counted for "..", so the 13 entries of the Player list take 14
// rows.
int RowCount() { return int(CurrentList().size()) + (M.depth > 0 ? 1 : 0); }

// The entry of a row, or null for the back row.
const TweakEntry* EntryOfRow(int row)
{
    // Below the root row 0 is the back row: row 0 gives i = -1 and null, row 1 gives entry 0. At
    // the root, row and index are equal.
    const int i = row - (M.depth > 0 ? 1 : 0);
    return i >= 0 && i < int(CurrentList().size()) ? &CurrentList()[size_t(i)] : nullptr;
}

int ChoiceCount(const char* choices)
{
    // One more than the number of separators, so even an empty text gives 1 and the caller's
    // modulo never divides by zero.
    int n = 1;
    for (const char* c = choices; *c; ++c) {
        n += *c == '|';
    }
    return n;
}

// Start and length of choice i in "a|b|c".
void ChoicePart(const char* choices, int index, int& start, int& length)
{
    // Steps past `index` separators. For "Hyperbeam|Bounce|X-Ray" and index 1, p stops behind the
    // first '|', giving start 10 and length 6. An index past the last choice stops at the
    // terminator and gives length 0.
    const char* p = choices;
    for (int i = 0; i < index && *p; ++p) {
        if (*p == '|') {
            ++i;
        }
    }
    start = int(p - choices);
    length = int(std::strcspn(p, "|"));
}

void AtRoot()
{
    M.open = false;
    M.depth = 0;
    for (int d = 0; d < kDebugMenuDepths; ++d) {
        M.lists[d] = nullptr;
        M.listSizes[d] = 0;
        M.cursor[d] = 0;
    }
    M.lists[0] = kTree.root.data();
    M.listSizes[0] = uint32_t(kTree.root.size());
}

// A menu never set up (tests, tools) stands at its root.
void EnsureRoot()
{
    // A null root list marks a menu that was never set up. AtRoot also closes the menu, so the
    // open flag is kept across the call.
    if (!M.lists[0]) {
        const bool open = M.open;
        AtRoot();
        M.open = open;
    }
}

} // namespace

const TweakFile& DebugMenuTree() { return kTree; }

void SetUpDebugMenu()
{
    AtRoot();
    // Defaults come first, so that the values loaded from the tweak groups below overwrite them
    // and not the reverse.
    SetTweakDefaults(kTree.root);
    M.invincible = DebugTweak.invincible;
    M.showBossEnergy = DebugTweak.show_boss_energy;
    M.showNumEnemies = DebugTweak.show_num_enemies;
    M.showPositions = DebugTweak.show_positions;
    M.showSplines = DebugTweak.show_splines;
    M.showPodSlice = DebugTweak.show_pod_slice;
    M.showChains = DebugTweak.show_chains;
    M.showEnemies = DebugTweak.show_enemies;
    M.stopEnemies = DebugTweak.stop_enemies;
    M.showHud = GameTweak.show_hud;
    M.showTitle = GameTweak.show_title;
    M.showLogos = GameTweak.show_logos;
    M.showLtar = GameTweak.show_ltar;
    // These are choice indices, not the labels shown: index 5 is the sixth choice, "6". Limiting
    // them here keeps a larger tweak value from pointing past the end of the choice text.
    M.startLevel = std::min<uint8_t>(LevelTweak.start_level, 5);
    M.startCheckpoint = uint8_t(std::clamp<int32_t>(LevelTweak.start_checkpoint, 0, 9));
    M.restartRequest = 0;
}

void CopyDebugMenuBack()
{
    DebugTweak.invincible = M.invincible;
    DebugTweak.show_boss_energy = M.showBossEnergy;
    DebugTweak.show_num_enemies = M.showNumEnemies;
    DebugTweak.show_positions = M.showPositions;
    DebugTweak.show_splines = M.showSplines;
    DebugTweak.show_pod_slice = M.showPodSlice;
    DebugTweak.show_chains = M.showChains;
    DebugTweak.show_enemies = M.showEnemies;
    DebugTweak.stop_enemies = M.stopEnemies;
    GameTweak.show_hud = M.showHud;
    GameTweak.show_title = M.showTitle;
    GameTweak.show_logos = M.showLogos;
    GameTweak.show_ltar = M.showLtar;
    LevelTweak.start_level = M.startLevel;
    LevelTweak.start_checkpoint = M.startCheckpoint;
}

// Handles one action per call, in the order of the tests: Down wins over Up, then Tab, Right or
// Left, and Enter. The Tab that opens the menu returns at once, so it can't also close it in the
// same frame. Closing leaves depth and cursors alone, so the menu reopens where it stood.
int DebugMenuRun(uint32_t pressed)
{
    EnsureRoot();
    if (!M.open) {
        if (pressed & ButtonTab) {
            M.open = true;
        }
        return -1;
    }
    int result = -1;
    // Bound to the cursor of the depth on entry. Each depth has its own cursor, so going back
    // finds the parent list on the row it was left at.
    int& cursor = M.cursor[M.depth];
    const int rows = RowCount();
    const TweakEntry* e = EntryOfRow(cursor);
    if (pressed & ButtonDown) {
        cursor = cursor + 1 >= rows ? 0 : cursor + 1;
    } else if (pressed & ButtonUp) {
        cursor = cursor - 1 < 0 ? rows - 1 : cursor - 1;
    } else if (pressed & ButtonTab) {
        M.open = false;
    } else if (pressed & (ButtonRight | ButtonLeft)) {
        if (e && e->IsChoice()) {
            uint8_t& v = *static_cast<uint8_t*>(e->var);
            const int n = ChoiceCount(e->text);
            const int step = (pressed & ButtonRight) ? 1 : -1;
            // Adding n before the second modulo keeps a step to the left from going negative: with
            // n = 3 and v = 0, -1 % 3 is -1, plus 3 is 2, the last choice. A step right from 2
            // gives 0.
            v = uint8_t(((int(v) + step) % n + n) % n);
        }
    } else if (pressed & ButtonEnter) {
        if (!e) {
            if (M.depth > 0) {
                --M.depth;
            }
        } else if (e->type == TweakType::Group) {
            // A group that would need a level beyond the arrays is ignored.
            if (M.depth + 1 < kDebugMenuDepths) {
                ++M.depth;
                M.lists[M.depth] = e->list;
                M.listSizes[M.depth] = e->listSize;
                // Row 0 of the new list is "..", so the cursor starts on the first real entry.
                M.cursor[M.depth] = 1;
            }
        } else if (e->type == TweakType::Bool) {
            uint8_t& v = *static_cast<uint8_t*>(e->var);
            v = v ? 0 : 1;
        } else if (e->type == TweakType::Command) {
            // Only reported here; the caller carries the command out after this function is done
            // with the menu state.
            result = e->def;
        }
    }
    return result;
}

void DebugMenuDraw()
{
    if (!M.open) {
        return;
    }
    if (!M.font) {
        // Made when the menu is first drawn open, so that runs that never
        // open it need no font file; a missing file throws here.
        TraceCall("QVD_CreateFont");
        M.font = QVD_CreateFont(String("font.ttf"), 21, 100, static_cast<QVD_FONT_LOAD_MODE>(8));
    }
    EnsureRoot();
    QVD_Font* font = M.font;
    QVD_RenderState state{};
    state.alphaBlend = 1;
    state.alphaRef = 0;
    state.depthFunc = QVD_CMP_GREATEREQUAL;
    state.filter = QVD_FILTER_POINT;
    QVD_SetRenderState(state);
    constexpr uint32_t kWhite = 0xFFFFFFFFu;
    // Four one-pixel edges frame 360 x 364 pixels. The fill starts at (1, 1) and is 358 x 362, so
    // it leaves the frame uncovered.
    QVD_DrawRect(QVGR::Rect{0, 0, 360, 1}, kWhite);
    QVD_DrawRect(QVGR::Rect{0, 0, 1, 364}, kWhite);
    QVD_DrawRect(QVGR::Rect{359, 0, 1, 364}, kWhite);
    QVD_DrawRect(QVGR::Rect{0, 363, 360, 1}, kWhite);
    QVD_DrawRect(QVGR::Rect{1, 1, 358, 362}, 0xC0000000u);
    const int height = font ? font->height : 21;
    const int ascent = font ? font->ascend : 0;
    const int rows = RowCount();
    int y = 2;
    for (int row = 0; row < rows; ++row, y += height + 2) {
        if (row == M.cursor[M.depth]) {
            QVD_DrawRect(QVGR::Rect{2, y, 356, height}, 0xFF8080BBu);
        }
        const int ty = y + ((height - ascent) >> 1);
        const TweakEntry* e = EntryOfRow(row);
        // Traced before the font test, so a run without a font still records its rows.
        if (CallTracing()) {
            TraceCallf("MenuRow(%d,%s)", y, e ? e->name : "..");
        }
        if (!font) {
            continue;
        }
        if (!e) {
            font->Print(4, ty, "..", kWhite);
            continue;
        }
        font->Print(4, ty, e->name, kWhite);
        if (e->IsChoice()) {
            int start = 0, length = 0;
            ChoicePart(e->text, *static_cast<const uint8_t*>(e->var), start, length);
            // At most 63 characters go into the zeroed 64-byte buffer, so the text stays
            // terminated.
            char text[64] = {};
            std::memcpy(text, e->text + start, size_t(std::min(length, 63)));
            // Subtracting the width of the choice makes its right edge line up at x = 352.
            font->Print(352 - font->TextPartWidth(e->text, start, length), ty, text, kWhite);
        } else if (e->type == TweakType::Bool) {
            font->Print(304, ty, *static_cast<const uint8_t*>(e->var) ? "true " : "false", kWhite);
        } else if (e->type == TweakType::Group) {
            font->Print(336, ty, "->", kWhite);
        }
    }
}
