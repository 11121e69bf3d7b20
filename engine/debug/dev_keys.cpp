// The developer keys of a level run and the commands of the debug menu.
#include <algorithm>
#include <cstdio>

#include "debug/debug_menu.h"
#include "debug/debug_tools.h"
#include "input/input.h"
#include "input/input_recording.h"
#include "input/key_source.h"
#include "levelrun/call_trace.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_state.h"
#include "levelrun/player_tweak.h"
#include "modules/game_modules.h"
#include "objects/game_object.h"
#include "objects/object_types.h"
#include "objects/objects.h"
#include "objects/player_records.h"

namespace {

// Positions are in 1/512 pixel, so pixel distances are multiplied by this.
constexpr int32_t kPx = 512;

bool PodPresent() { return PodRecord.state != PodNone; }

// Clears the state that PodPresent tests and parks the pod 80 pixels left of and above the origin.
// Ship.podLevel is left to the caller.
void RemovePod()
{
    PodRecord.state = PodNone;
    PodRecord.x = -80 * kPx;
    PodRecord.y = -80 * kPx;
}

void BringInPod()
{
    if (!PodPresent()) {
        Modules.bringInPod();
    }
}

// Sets the pad's own active flag and the ship's ownership flag together. Both pads sit 27 pixels
// to the right of the ship's position, the upper one 13 above it and the lower one 49 below.
void PlacePad(int which)
{
    Pad& pad = Pads[which];
    pad.x = Ship.x + 27 * kPx;
    pad.y = Ship.y + (which == 0 ? -13 : 49) * kPx;
    pad.active = 1;
    (which == 0 ? Ship.upperPadOwned : Ship.lowerPadOwned) = 1;
}

void TogglePad(int which)
{
    Pad& pad = Pads[which];
    if (pad.active) {
        pad.active = 0;
        // Moving x alone is enough to park the pad, since PlacePad sets both coordinates when it
        // returns.
        pad.x = -50 * kPx;
        (which == 0 ? Ship.upperPadOwned : Ship.lowerPadOwned) = 0;
    } else {
        PlacePad(which);
    }
}

// Rockets are sub-weapon kind 0, bombs kind 1.
void ToggleSubWeapon(uint8_t kind)
{
    // Switching kind keeps the level: with bombs at level 2, toggling rockets gives rockets at
    // level 2. Toggling rockets again sets level 0, and once more gives level 1.
    if (Ship.secondaryWeapon == kind && Ship.secondaryLevel > 0) {
        Ship.secondaryLevel = 0;
    } else {
        Ship.secondaryWeapon = kind;
        Ship.secondaryLevel = std::max<uint8_t>(Ship.secondaryLevel, 1);
    }
}

// Only leaves a request; the level run ends itself when it sees the flag.
void CloseAndRestart()
{
    DebugMenu.restartRequest = 1;
    DebugMenu.open = false;
}

void DumpEnemyTypes()
{
    int position = 0;
    // The position counts skipped objects of type 0 too, so the printed number is the place in the
    // whole list.
    for (const GameObject* o = Objects.head; o; o = o->next, ++position) {
        if (o->type != 0) {
            std::printf("%d: %s (%d, %d)\n", position, ObjectTypeTable[o->type].name, int(o->depth),
                        int(o->depthOffset));
        }
    }
    std::printf("\n");
    std::fflush(stdout);
}

// The developer keys: down now and up in the previous key states.
class Keys {
public:
    Keys()
    {
        // the keys of this frame as the input read them, and the update before
        KeyStateSource* source = GetKeyStateSource();
        // With no key source both tables stay null and Held and Pressed report false. If only the
        // old table is null, a held key counts as pressed.
        now_ = source ? LastReadKeyStates() : nullptr;
        old_ = source ? source->OldKeyStates() : nullptr;
    }
    bool Held(uint16_t code) const { return now_ && now_[code]; }
    bool Pressed(uint16_t code) const { return Held(code) && !(old_ && old_[code]); }
    // Alt as the library's modifier bits 0x10 and 0x20 report it.
    bool Alt() const { return Held(DevKey::LeftAlt) || Held(DevKey::RightAlt); }

private:
    const uint8_t* now_ = nullptr;
    const uint8_t* old_ = nullptr;
};

void DeveloperKeys()
{
    const Keys keys;
    if (keys.Pressed(DevKey::R) && keys.Alt()) {
        TraceCall("DevKey(Alt+R)");
        CloseAndRestart();
    }
    if (keys.Pressed(DevKey::E)) {
        Ship.soakMeter = PlayerTweak.soak_max;
    }
    if (keys.Pressed(DevKey::Iso102nd)) {
        if (PodPresent()) {
            RemovePod();
        } else {
            // Removing the pod with this key keeps podLevel, so the next press brings it back at
            // the same level, or at 1 if it was 0. Menu command 6 resets the level instead.
            Ship.podLevel = std::max<uint8_t>(Ship.podLevel, 1);
            Modules.bringInPod();
        }
    }
    if (keys.Pressed(DevKey::Key4) && Ship.podLevel > 0) {
        if (--Ship.podLevel == 0) {
            RemovePod();
        }
    }
    if (keys.Pressed(DevKey::Key5) && Ship.podLevel < 3) {
        ++Ship.podLevel;
        BringInPod();
    }
    for (uint8_t w = 0; w < 3; ++w) {
        // The codes of keys 1 to 3 are consecutive, so Key1 + w selects weapon w.
        if (keys.Pressed(uint16_t(DevKey::Key1 + w))) {
            Ship.mainWeapon = w;
        }
    }
}

} // namespace

// Carries out the number of a menu command. A negative number means that none was chosen and does
// nothing, so the result of DebugMenuRun can be passed in unchecked.
void RunDebugCommand(int command)
{
    if (command < 0) {
        return;
    }
    TraceCallf("DebugCommand(%d)", command);
    switch (command) {
    case 0:
        CloseAndRestart();
        break;
    case 1:
        if (!DebugMenu.invincible) {
            Modules.killShip();
        }
        break;
    case 2:
        Ship.secondaryLevel = 3;
        Ship.podLevel = 3;
        BringInPod();
        for (int which = 0; which < 2; ++which) {
            // A pad already in play is left where it is, not moved back to the ship.
            if (!Pads[which].active) {
                PlacePad(which);
            }
        }
        Ship.upperPadOwned = Ship.lowerPadOwned = 1;
        break;
    case 3:
        Ship.soakMeter = PlayerTweak.soak_max;
        break;
    case 4:
    case 5:
        // Command 4 becomes kind 0, rockets, and 5 becomes kind 1, bombs.
        ToggleSubWeapon(uint8_t(command - 4));
        break;
    case 6:
        if (!PodPresent()) {
            Modules.bringInPod();
            Ship.podLevel = 1;
        } else {
            RemovePod();
            Ship.podLevel = 0;
        }
        break;
    case 7:
    case 8:
        TogglePad(command - 7);
        break;
    case 9:
        // The pod is brought in only on the step from level 0 to 1; higher steps change the level
        // alone.
        if (Ship.podLevel < 3 && ++Ship.podLevel == 1) {
            BringInPod();
        }
        break;
    case 10:
        if (Ship.podLevel > 0 && --Ship.podLevel == 0) {
            RemovePod();
        }
        break;
    case 11:
        Ship.secondaryLevel = uint8_t(std::min(Ship.secondaryLevel + 1, 3));
        break;
    case 12:
        // The subtraction is done in int, so level 0 gives -1 and is held at 0, where a byte would
        // wrap to 255.
        Ship.secondaryLevel = uint8_t(std::max(Ship.secondaryLevel - 1, 0));
        break;
    case 13:
        DumpEnemyTypes();
        break;
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
        // Commands 14 to 18 select recordings 1 to 5. The restart is requested along with
        // playback, so the level run begins anew.
        StartInputPlayback(command - 13);
        CloseAndRestart();
        break;
    case 19:
        StopInputPlayback();
        DebugMenu.open = false;
        break;
    default:
        break;
    }
}

void DevKeysAndDebugMenu()
{
    DeveloperKeys();
    // Refreshed before the menu runs, so its loop row starts each frame from the current loop.
    DebugMenu.selectLoop = CurrentLoop;
    const int command = DebugMenuRun(Input.livePressed);
    // These two switches are copied each frame, so a change in the menu reaches GameTweak before
    // the exit copy, and before a restart command is carried out below.
    GameTweak.show_ltar = DebugMenu.showLtar;
    GameTweak.show_title = DebugMenu.showTitle;
    RunDebugCommand(command);
}
