// The developer tools of a level run: the debug menu (a tree of switches,
// choices and commands over the picture, opened with Tab), its drawing, the
// developer keys and the commands the menu hands back, and the spline view.
#pragma once

#include <cstdint>

#include "tweak/tweak_entry.h"

// Start-up: the menu closed at its root, its variables at their defaults,
// then loaded from the tweak variables (debug, game and level groups).
void SetUpDebugMenu();
// Exit: the menu's variables back into the tweak variables they came from.
void CopyDebugMenuBack();

// The menu's tree (the root list, as a tweak file names it).
const TweakFile& DebugMenuTree();

// Input of one level frame with the frame's pressed buttons: returns the
// number of a command chosen, or -1.
int DebugMenuRun(uint32_t pressed);
// Drawing (after Z 131,071): the font is made at the first call; nothing
// more while the menu is closed.
void DebugMenuDraw();

// Once per level frame after the frame is shown: the developer keys, then
// the menu's frame and its command.
void DevKeysAndDebugMenu();
// The effect of a menu command (0..19).
void RunDebugCommand(int command);

// The movement paths of levels 3 to 5 as dotted curves with their points.
void DebugDrawSplines();

// Key codes the developer keys read.
namespace DevKey {
constexpr uint16_t Key1 = 0x02; // 1, 2, 3: main weapon
constexpr uint16_t Key4 = 0x05;
constexpr uint16_t Key5 = 0x06;
constexpr uint16_t E = 0x12;
constexpr uint16_t R = 0x13;
constexpr uint16_t LeftAlt = 0x38;
constexpr uint16_t Iso102nd = 0x56; // beside left shift on 102-key keyboards
constexpr uint16_t RightAlt = 0xB8;
} // namespace DevKey
