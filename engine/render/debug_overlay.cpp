// The debug overlay: enemy placements, chains, the pod's slice, the boss's
// energy, splines, counters and positions, then the debug menu.
#include <algorithm>
#include "objects/object_type_ids.h"
#include <cstdio>
#include <cstring>

#include "debug/debug_menu.h"
#include "level/level.h"
#include "levelrun/level_state.h"
#include "math/fixed.h"
#include "objects/game_object.h"
#include "objects/object_types.h"
#include "render/render_passes.h"
#include "levelrun/pod_tweak.h"
#include "render/stubs_render.h"
#include "modules/game_modules.h"
#include "objects/player_records.h"
#include "startup/main_flow.h"
#include "tweak/tweak_registry.h"
#include "vantrel_qvd.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kNearest = 131071;

// Depth of the overlay's latest layer. DebugOverlay sets it afresh on each call, and the helpers
// carry on from where the last one stopped.
int32_t g_z = 0;

// Depth grows as the overlay draws; it stays inside the buffer's range.
void Step(int32_t dz)
{
    // From the start value 130971 there are 100 units of room, which is 50 steps of 2; after that
    // further layers share kNearest.
    g_z = std::min(g_z + dz, kNearest);
    QVD_SetZ(g_z);
}

// Prints black first, then white 2 px right and down at a nearer depth, so the text reads on any
// background. Without a font nothing is drawn and the depth stays put.
void Text(int32_t x, int32_t y, const char* text)
{
    QVD_Font* font = MenuFont;
    if (!font) {
        return;
    }
    font->Print(x, y, text, kBlack);
    Step(2);
    font->Print(x + 2, y + 2, text, kWhite);
}

void UntexturedState()
{
    QVD_RenderState s{};
    s.alphaBlend = 1;
    s.depthFunc = QVD_CMP_GREATER;
    QVD_SetRenderState(s);
}

// Marks a quarter, half and three quarters of a 640 px bar.
void Ticks(int32_t y)
{
    for (int32_t x : {160, 320, 480}) {
        QVD_DrawRect(QVGR::Rect{x, y, 1, 20}, 0xFF0000FFu);
    }
}

int32_t Width(const char* text)
{
    QVD_Font* font = MenuFont;
    return font ? font->TextWidth(text) : 0;
}

void ShowEnemies()
{
    const int32_t scrollX = ActiveLevel.scrollX;
    const int32_t cameraY = ActiveLevel.cameraYFine >> 9;
    for (const EnemyPlacement& p : ActiveLevel.placements) {
        // The type indexes ObjectTypeTable below, so empty entries and types past the table are
        // passed over.
        if (p.type == 0 || p.type >= kObjectTypeCount) {
            continue;
        }
        // A placement's level x is its trigger plus its offset. Trigger 1000, offset 40 and scroll
        // 900 put the box at screen x 140, while the text shows the level value 1040.
        const int32_t x0 = p.triggerX + p.xOffset - scrollX, y0 = p.y - cameraY;
        char where[32], params[40];
        std::snprintf(where, sizeof where, "%d, %d", p.triggerX + p.xOffset, int(p.y));
        std::snprintf(params, sizeof params, "<%d, %d, %d, %d>", p.p1, p.p2, p.p3, p.p4);
        // The box fits the wider of the two number lines, plus 12 px.
        const int32_t w = 12 + std::max(Width(where), Width(params));
        QVD_DrawRect(QVGR::Rect{x0, y0, w, 70}, kBlack);
        Step(2);
        QVD_DrawBox(QVGR::Rect{x0, y0, w, 70}, kBlack);
        QVD_DrawBox(QVGR::Rect{x0 + 1, y0 + 1, w - 2, 68}, kWhite);
        QVD_DrawRect(QVGR::Rect{x0, y0, 5, 5}, 0xFFFF0000u);
        QVD_DrawRect(QVGR::Rect{x0 + 1, y0 + 1, 3, 3}, 0xFFFFFF00u);
        Text(x0 + 3, y0 + 3, ObjectTypeTable[p.type].name);
        Text(x0 + 3, y0 + 23, where);
        Text(x0 + 3, y0 + 43, params);
    }
}

void ShowChains()
{
    for (int c = 0; c < 2; ++c) {
        char line[16];
        const PopupCounter& chain = c == 0 ? Ship.killChain : Ship.soakChain;
        if (chain.active) {
            for (int i = 0; i < 9; ++i) {
                // The nine digits fill line[0] to line[8], leaving line[9] for the terminator.
                line[i] = char('0' + chain.value.digit[i] % 10);
            }
            line[9] = 0;
        } else {
            std::snprintf(line, sizeof line, "---");
        }
        Text(0, 40 + 20 * c, line);
    }
}

// A debug bar's width: value x 640 / full, held to the screen's width.
int32_t BarWidth(int64_t value, int64_t full)
{
    // The product is taken in 64 bits so that a large value times 640 does not overflow. 250 of
    // 1000 gives 160 px; negative results become 0 and anything over full stays at 640.
    return int32_t(std::clamp<int64_t>(SafeDiv64(value * 640, full), 0, 640));
}

// The start energy of the level's boss: the `energy` key of its group
// (enemies_l<n>.boss<n>) once a module has registered the group, else the
// stand-in value.
int32_t BossStartEnergy(int level)
{
    // The level counts from 0 but the names from 1: level 0 looks for boss1 inside enemies_l1.
    char parent[16];
    char group[8];
    std::snprintf(parent, sizeof parent, "enemies_l%d", level + 1);
    std::snprintf(group, sizeof group, "boss%d", level + 1);
    for (const TweakEntry& p : TweakFileRoot(TweakFileLevel1 + level)) {
        if (p.type != TweakType::Group || std::strcmp(p.name, parent) != 0) {
            continue;
        }
        for (const TweakEntry& g : p.Children()) {
            if (g.type != TweakType::Group || std::strcmp(g.name, group) != 0) {
                continue;
            }
            for (const TweakEntry& k : g.Children()) {
                // A key with another type or with no variable behind it is passed over, and the
                // search can still end at the fallback value.
                if (k.type == TweakType::Int && std::strcmp(k.name, "energy") == 0 && k.var) {
                    return *static_cast<const int32_t*>(k.var);
                }
            }
        }
    }
    return BossEnergyTweak_Stub[level];
}

// Returns the first match in record order, or null when no boss is present. Boss3 and Boss4 are
// tested by type, so they are found whatever kind the table gives them.
GameObject* FirstBoss()
{
    for (GameObject& o : Objects.records) {
        if (o.type != 0 && (ObjectTypeTable[o.type].kind == 7 || o.type == ObjType::Boss3 || o.type == ObjType::Boss4)) {
            return &o;
        }
    }
    return nullptr;
}

} // namespace

void DebugOverlay()
{
    const DebugMenuState& f = DebugMenu;
    g_z = 130971;
    QVD_SetZ(g_z);
    UntexturedState();
    if (f.showEnemies) {
        ShowEnemies();
    }
    if (f.showChains) {
        ShowChains();
    }
    if (f.showPodSlice) {
        // The slice bar uses fixed depths below g_z, so it lies behind the rest of the overlay.
        // The last QVD_SetZ of this block returns to g_z, which the sections after it build on.
        QVD_SetZ(130050);
        QVD_DrawRect(QVGR::Rect{0, 440, 640, 20}, kBlack);
        QVD_SetZ(130060);
        QVD_DrawRect(QVGR::Rect{0, 440, BarWidth(PodRecord.sliceMeter, PodTweak.slice_max), 20},
                     0xFF90A0B8u);
        QVD_SetZ(130070);
        Ticks(440);
        QVD_SetZ(g_z);
    }
    if (f.showBossEnergy) {
        // The remainder folds the level index into 0..5, so index 6 reads the same boss group as
        // index 0.
        const int32_t full = BossStartEnergy(LevelIndex % 6);
        // With no boss among the records, not even the empty bar is drawn.
        if (GameObject* boss = FirstBoss()) {
            QVD_DrawRect(QVGR::Rect{0, 460, 640, 20}, kBlack);
            Step(2);
            QVD_DrawRect(QVGR::Rect{0, 460, BarWidth(boss->Energy(), full), 20}, 0xFFFFFF00u);
            Step(2);
            Ticks(460);
        }
    }
    if (f.showSplines) {
        Modules.debugDrawSplines();
    }
    if (f.showNumEnemies) {
        char line[32];
        std::snprintf(line, sizeof line, "E: %u", unsigned(Objects.count));
        Text(312, 12, line);
        std::snprintf(line, sizeof line, "B: %u", unsigned(BulletCount));
        Text(312, 32, line);
    }
    if (f.showPositions) {
        char line[32];
        std::snprintf(line, sizeof line, "SX: %d", int(ActiveLevel.scrollX));
        Text(512, 12, line);
        std::snprintf(line, sizeof line, "Ti: %u", unsigned(StepCounter));
        Text(512, 32, line);
    }
    // The menu comes last and at the nearest depth, above the fixed and the stepped layers alike.
    QVD_SetZ(kNearest);
    Modules.drawDebugMenu();
}
