// The developer keys and the debug menu's commands, on the ship, pod and
// orb records, with the keys given as raw key states frame by frame.
#include <functional>

#include "debug/debug_menu.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_state.h"
#include "objects/object_type_ids.h"
#include "objects/object_types.h"
#include "objects/objects.h"
#include "debug/debug_tools.h"
#include "input/input_recording.h"
#include "input/key_source.h"
#include "levelrun/player_tweak.h"
#include "screens_fixture.h"
#include "input/input_script.h"
#include "vantrel_qvd.h"

namespace {

using screens_test::g_masks;

// Drives the developer keys and the menu's commands and checks what they leave in the ship, pod,
// pad, menu and object records. Each Frame() call appends one list of held keys here, and
// HoldScriptedKeys hands the list with the frame's number to the key source before the developer
// keys run, so a press or a hold comes from how successive lists differ. The command table and the
// dump test go round the input and call RunDebugCommand with a number. The records are globals, so
// starting values are set before they are used.
std::vector<std::vector<uint16_t>> g_keys; // raw keys held by frame

// Only sets keys down: a key is let go by leaving it out of a later list, and a frame past the end
// of g_keys holds nothing.
void HoldScriptedKeys(uint32_t frame, ScriptedKeyStateSource& keys)
{
    if (frame < g_keys.size()) {
        for (uint16_t k : g_keys[frame]) {
            keys.SetKey(k, true);
        }
    }
}

class DevKeysTest : public screens_test::ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // The lists outlive a test; entries left over would be played at the start of the next
        // one.
        g_keys.clear();
        SetInputKeyScript(HoldScriptedKeys);
        // The pod tests count from an absent pod at power 0. The ship stands at pixel (1000, 200),
        // stored in 1/512 px.
        PodRecord.state = PodNone;
        Ship.podLevel = 0;
        Ship.x = 1000 * 512;
        Ship.y = 200 * 512;
        // The E key and command 3 are expected to refill soakMeter to exactly this value.
        PlayerTweak.soak_max = 20000;
    }
    void TearDown() override
    {
        // Unhooked first, so that no later test runs with this callback still installed.
        SetInputKeyScript(nullptr);
        ScreensTest::TearDown();
    }
    // One level frame's input, then the keys and the menu.
    void Frame(std::vector<uint16_t> keys = {})
    {
        // Appended before the input calls, so that the entry exists when HoldScriptedKeys looks up
        // this frame's number; otherwise its bounds check would drop the keys.
        g_keys.push_back(std::move(keys));
        QVD_UpdateInput();
        AdvanceInputScript();
        UpdateLiveInput(Input);
        DevKeysAndDebugMenu();
    }
};

TEST_F(DevKeysTest, PodKeys)
{
    Trace();
    Frame({DevKey::Iso102nd}); // absent: power at least 1 and brought in
    EXPECT_EQ(Ship.podLevel, 1);
    EXPECT_EQ(PodRecord.state, PodFollowFront);
    EXPECT_EQ(Count("BringInPod"), 1);
    Frame();
    Frame({DevKey::Key5}); // power 2, already present: not brought in again
    EXPECT_EQ(Ship.podLevel, 2);
    EXPECT_EQ(Count("BringInPod"), 1);
    Frame({DevKey::Key5}); // held: no second press
    EXPECT_EQ(Ship.podLevel, 2);
    // The empty frame releases Key5. Without it the next list would continue the hold and the
    // power would stay at 2.
    Frame();
    Frame({DevKey::Key5});
    Frame();
    Frame({DevKey::Key5}); // at 3 nothing more
    EXPECT_EQ(Ship.podLevel, 3);
    Frame();
    Frame({DevKey::Iso102nd}); // present: removed and parked, the power stays
    EXPECT_EQ(PodRecord.state, PodNone);
    // Parked 80 px left of and above the origin, -40960 in stored units.
    EXPECT_EQ(PodRecord.x, -80 * 512);
    EXPECT_EQ(PodRecord.y, -80 * 512);
    EXPECT_EQ(Ship.podLevel, 3);
}

TEST_F(DevKeysTest, PowerDownToZeroRemovesThePodAndUpFromZeroBringsItIn)
{
    Ship.podLevel = 1;
    PodRecord.state = PodAttachedFront;
    Frame({DevKey::Key4});
    EXPECT_EQ(Ship.podLevel, 0);
    EXPECT_EQ(PodRecord.state, PodNone);
    Frame();
    Frame({DevKey::Key4}); // at 0 nothing
    EXPECT_EQ(Ship.podLevel, 0);
    Frame();
    // Traced from here on, so the one BringInPod counted below belongs to the step from 0 to 1.
    Trace();
    Frame({DevKey::Key5});
    EXPECT_EQ(Ship.podLevel, 1);
    EXPECT_EQ(Count("BringInPod"), 1);
}

TEST_F(DevKeysTest, WeaponSoakAndRestartKeys)
{
    // Key1 + n selects main weapon n. No empty frames are needed between these presses because
    // each list holds a different key.
    Frame({uint16_t(DevKey::Key1 + 2)});
    EXPECT_EQ(Ship.mainWeapon, 2);
    Frame({DevKey::Key1});
    EXPECT_EQ(Ship.mainWeapon, 0);
    Frame({uint16_t(DevKey::Key1 + 1)});
    EXPECT_EQ(Ship.mainWeapon, 1);
    Ship.soakMeter = 5;
    Frame({DevKey::E});
    EXPECT_EQ(Ship.soakMeter, 20000);
    Frame({DevKey::R}); // without Alt: nothing
    EXPECT_EQ(DebugMenu.restartRequest, 0);
    DebugMenu.open = true;
    // This frame also releases the R of the frame before, so the R in the next list is a new
    // press.
    Frame({DevKey::LeftAlt}); // Alt held first, then R pressed
    Frame({DevKey::LeftAlt, DevKey::R});
    EXPECT_EQ(DebugMenu.restartRequest, 1);
    EXPECT_FALSE(DebugMenu.open);
    // Cleared by hand, so that the second request can only come from the right Alt key.
    DebugMenu.restartRequest = 0;
    Frame();
    Frame({DevKey::RightAlt, DevKey::R});
    EXPECT_EQ(DebugMenu.restartRequest, 1);
}

TEST_F(DevKeysTest, TheMenuRunsWithTheFramesPressedButtonsAndSetsTheCardSwitches)
{
    CurrentLoop = 2;
    g_masks = {ButtonTab};
    Frame();
    EXPECT_TRUE(DebugMenu.open);
    // Opening the menu has taken the running loop over as its selection.
    EXPECT_EQ(DebugMenu.selectLoop, 2);
    DebugMenu.showLtar = 1;
    DebugMenu.showTitle = 1;
    // The switches are copied to GameTweak while a frame runs, so setting them takes one more
    // frame to show.
    Frame();
    EXPECT_EQ(GameTweak.show_ltar, 1);
    EXPECT_EQ(GameTweak.show_title, 1);
}

// One row of the command table: before() prepares the records, the command runs once, and check()
// tests the result.
struct CommandCase {
    const char* name;
    // The same number DebugMenuRun returns when Enter is pressed on the command's row.
    int command;
    std::function<void()> before;
    std::function<void()> check;
};

TEST_F(DevKeysTest, Commands)
{
    const CommandCase cases[] = {
        {"reset", 0, [] { DebugMenu.open = true; },
         [] {
             EXPECT_EQ(DebugMenu.restartRequest, 1);
             EXPECT_FALSE(DebugMenu.open);
         }},
        {"kafutsch", 1, [] {}, [] { EXPECT_EQ(Ship.dyingCounter, 1); }},
        {"kafutsch when invincible", 1, [] { DebugMenu.invincible = 1; }, [] { EXPECT_EQ(Ship.dyingCounter, 0); }},
        {"full weaponary", 2,
         [] {
             // The lower pad is already out at a position no placement would give, so x still
             // being 7 shows it was not placed again.
             Pads[1].active = 1;
             Pads[1].x = 7;
         },
         [] {
             EXPECT_EQ(Ship.secondaryLevel, 3);
             EXPECT_EQ(Ship.podLevel, 3);
             EXPECT_EQ(PodRecord.state, PodFollowFront);
             EXPECT_EQ(Pads[0].active, 1);
             // A newly activated upper pad starts 27 px right of and 13 px above the ship, at
             // pixel (1027, 187).
             EXPECT_EQ(Pads[0].x, (1000 + 27) * 512);
             EXPECT_EQ(Pads[0].y, (200 - 13) * 512);
             EXPECT_EQ(Pads[1].x, 7); // already active: left where it is
             EXPECT_EQ(Ship.upperPadOwned, 1);
             EXPECT_EQ(Ship.lowerPadOwned, 1);
         }},
        {"recover soak", 3, [] { Ship.soakMeter = 1; }, [] { EXPECT_EQ(Ship.soakMeter, 20000); }},
        {"rockets on", 4,
         [] {
             Ship.secondaryWeapon = 1;
             Ship.secondaryLevel = 2;
         },
         [] {
             // With the other sub weapon in use, the toggle switches to rockets and keeps level 2.
             EXPECT_EQ(Ship.secondaryWeapon, 0);
             EXPECT_EQ(Ship.secondaryLevel, 2);
         }},
        {"rockets off", 4,
         [] {
             // Rockets already in use at level 2: the same command now switches them off by taking
             // the level to 0.
             Ship.secondaryWeapon = 0;
             Ship.secondaryLevel = 2;
         },
         [] { EXPECT_EQ(Ship.secondaryLevel, 0); }},
        {"bombs from nothing", 5, [] { Ship.secondaryLevel = 0; },
         [] {
             EXPECT_EQ(Ship.secondaryWeapon, 1);
             // The level is raised from 0 to 1 along with the change of weapon.
             EXPECT_EQ(Ship.secondaryLevel, 1);
         }},
        {"pod toggled in", 6, [] {},
         [] {
             EXPECT_EQ(Ship.podLevel, 1);
             EXPECT_EQ(PodRecord.state, PodFollowFront);
         }},
        {"pod toggled out", 6,
         [] {
             PodRecord.state = PodAttachedBack;
             Ship.podLevel = 2;
         },
         [] {
             // Unlike the Iso102nd key, which leaves the power alone, the menu's toggle takes it
             // to 0.
             EXPECT_EQ(Ship.podLevel, 0);
             EXPECT_EQ(PodRecord.state, PodNone);
         }},
        {"upper pad on", 7, [] {},
         [] {
             EXPECT_EQ(Pads[0].active, 1);
             EXPECT_EQ(Ship.upperPadOwned, 1);
         }},
        {"lower pad off", 8,
         [] {
             Pads[1].active = 1;
             Ship.lowerPadOwned = 1;
         },
         [] {
             EXPECT_EQ(Pads[1].active, 0);
             EXPECT_EQ(Pads[1].x, -50 * 512);
             EXPECT_EQ(Ship.lowerPadOwned, 0);
         }},
        {"lower pad on", 8, [] {},
         [] {
             // The lower pad starts 49 px below the ship, at y pixel 249.
             EXPECT_EQ(Pads[1].y, (200 + 49) * 512);
             EXPECT_EQ(Pads[1].active, 1);
         }},
        {"pod power up from 0", 9, [] {},
         [] {
             EXPECT_EQ(Ship.podLevel, 1);
             EXPECT_EQ(PodRecord.state, PodFollowFront);
         }},
        {"pod power up at 3", 9, [] { Ship.podLevel = 3; }, [] { EXPECT_EQ(Ship.podLevel, 3); }},
        {"pod power down to 0", 10,
         [] {
             Ship.podLevel = 1;
             PodRecord.state = PodAttachedFront;
         },
         [] { EXPECT_EQ(PodRecord.state, PodNone); }},
        {"pod power down at 0", 10, [] {}, [] { EXPECT_EQ(Ship.podLevel, 0); }},
        {"sub weapon up at 3", 11, [] { Ship.secondaryLevel = 3; }, [] { EXPECT_EQ(Ship.secondaryLevel, 3); }},
        {"sub weapon up", 11, [] { Ship.secondaryLevel = 1; }, [] { EXPECT_EQ(Ship.secondaryLevel, 2); }},
        {"sub weapon down at 0", 12, [] {}, [] { EXPECT_EQ(Ship.secondaryLevel, 0); }},
        {"play inputrec3", 16, [] { DebugMenu.open = true; },
         [] {
             EXPECT_EQ(InputRecordMode, InputModePlayback);
             EXPECT_EQ(RecordFileName, "inputrec3");
             EXPECT_EQ(PlaybackPosition, 0u);
             // Playback is meant to drive a run from its first step, so choosing a recording also
             // asks for a restart.
             EXPECT_EQ(DebugMenu.restartRequest, 1);
             EXPECT_FALSE(DebugMenu.open);
         }},
        {"stop playing", 19,
         [] {
             StartInputPlayback(1);
             DebugMenu.open = true;
         },
         [] {
             EXPECT_EQ(InputRecordMode, InputModeOff);
             // Stopping playback closes the menu but lets the current run go on.
             EXPECT_EQ(DebugMenu.restartRequest, 0);
             EXPECT_FALSE(DebugMenu.open);
         }},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before before() runs, so that each row starts alike; an invincible flag or a
        // playback mode left by one row would change the next one's result.
        ResetPlayerRecords();
        DebugMenu = DebugMenuState{};
        InputRecordMode = InputModeOff;
        // Set again after the reset, since the expected pad positions are measured from the ship.
        Ship.x = 1000 * 512;
        Ship.y = 200 * 512;
        c.before();
        RunDebugCommand(c.command);
        c.check();
    }
    InputRecordMode = InputModeOff;
}

TEST_F(DevKeysTest, DumpListsTheUpdateListWithPositionsCountingEveryObject)
{
    // Clears the links and types of every record, so that the list holds just the three objects
    // chained below.
    for (GameObject& o : Objects.records) {
        o = GameObject{};
    }
    ResetObjects(Objects);
    // The chain runs through records 3, 5 and 9, while the dump is expected to number by place in
    // the list: 0 and 2, with 1 used up by the object of type None.
    Objects.head = &Objects.records[3];
    Objects.records[3].next = &Objects.records[5];
    Objects.records[3].type = ObjType::Glada;
    Objects.records[3].depth = 4200;
    Objects.records[3].depthOffset = 3;
    Objects.records[5].next = &Objects.records[9];
    Objects.records[5].type = ObjType::None; // counted, not printed
    Objects.records[9].type = ObjType::Bullet;
    Objects.records[9].depth = 4216;
    testing::internal::CaptureStdout();
    RunDebugCommand(13);
    const std::string out = testing::internal::GetCapturedStdout();
    // The brackets hold depth and depthOffset; the bullet's offset was never set and prints as 0.
    // A blank line ends the dump.
    EXPECT_EQ(out, std::string("0: ") + ObjectTypeTable[ObjType::Glada].name +
                       " (4200, 3)\n2: " + ObjectTypeTable[ObjType::Bullet].name + " (4216, 0)\n\n");
    // The chain lives in global records and would otherwise still be linked for later tests.
    for (GameObject& o : Objects.records) {
        o = GameObject{};
    }
    ResetObjects(Objects);
}

} // namespace
