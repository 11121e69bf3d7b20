/*
 * Plays one level from loading to its result. PlayLevel loads the level once, then loops:
 * RestartSetUp puts the state back to a start position, RunFrames runs frames until an end
 * condition holds, and the code after it chooses between another life, a continue, a restart in
 * place and leaving. A frame draws what the previous frame's steps left and then runs zero to five
 * calls of LogicStep. RunState carries requests between these functions; the rest is in globals.
 * LoadLevel has to come first, as it sets LevelIndex and CurrentSection.
 */
#include "levelrun/level_run.h"
#include "banks/bank_ids.h"

#include <cstdio>
#include <cstring>

#include "fatal.h"
#include "input/input_script.h"
#include "vantrel_qvd.h"
#include "sound/music.h"
#include "sound/sfx.h"
#include "levelrun/game_menu_tweak.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level2_tweak.h"
#include "levelrun/level3_tweak.h"
#include "levelrun/level_tweak.h"
#include "levelrun/player_tweak.h"
#include "tweak/tweak_set.h"
#include "input/input.h"
#include "input/input_recording.h"
#include "save/options.h"
#include "levelrun/call_trace.h"
#include "levelrun/frame_timer.h"
#include "math/fixed.h"
#include "math/random.h"
#include "objects/objects.h"
#include "startup/main_flow.h"
#include "debug/debug_menu.h"
#include "modules/game_modules.h"
#include "objects/player_records.h"
#include "collision/shot_pass.h"
#include "level/colmap.h"
#include "level/level.h"
#include "level/scroll.h"
#include "banks/level_banks.h"
#include "banks/sprite_bank.h"
#include "draw/draw_lists.h"
#include "render/render_passes.h"

namespace {

StepObserver g_stepObserver = nullptr;
uint32_t g_frames = 0;
bool g_drawFrames = true;

constexpr int32_t kUploadBudget = 98304;

// Local state of one call of PlayLevel.
struct RunState {
    LevelSession* session = nullptr;
    // With firstStart set, the start x comes from the session's checkpoint or from explicitX, as
    // useCheckpoint says. Otherwise it comes from Ship.starBonus.
    bool firstStart = true;
    bool useCheckpoint = true;
    int32_t explicitX = 0;
    // Set after a lost life or a used continue; the next set-up shows the ready card and clears
    // it.
    bool showReady = false;
    bool quit = false;
    bool restart = false;
    bool jump = false;
    bool water = false;
    // Wraps from 255 to 0. As 256 is a multiple of 8, the one-in-eight slow motion keeps its
    // rhythm across the wrap.
    uint8_t frameCounter = 0;
    // Steps that returned Normal; the next frame updates the particles this many times.
    int stepsLastFrame = 0;
    // -1 lies outside the blend's range of 0..255, so the next level 2 frame is sure to blend.
    int32_t lastBlend = -1;
    int pauseResult = -1;
};

// Paused steps are not counted, so the particles stand still during a pause. RestartNow leaves
// RunFrames at once, without the end test.
enum class StepOutcome { Normal, Paused, RestartNow };

// n is the background layer 1..4; entry 0 is a null placeholder and must not be asked for. The
// level is an index 0..5.
int32_t BgSpeed(int n, int level)
{
    const std::array<int32_t, 6>* lists[5] = {nullptr, &LevelTweak.bg_speed1, &LevelTweak.bg_speed2,
                                              &LevelTweak.bg_speed3, &LevelTweak.bg_speed4};
    return (*lists[n])[level];
}

int32_t BgSpeedSelf(int n, int level)
{
    const std::array<int32_t, 6>* lists[5] = {nullptr, &LevelTweak.bg_speed1_self, &LevelTweak.bg_speed2_self,
                                              &LevelTweak.bg_speed3_self, &LevelTweak.bg_speed4_self};
    return (*lists[n])[level];
}

int32_t DarknessZoneLeft(int i)
{
    const int32_t v[5] = {Level3Tweak.dunkelheit1_lx, Level3Tweak.dunkelheit2_lx, Level3Tweak.dunkelheit3_lx,
                          Level3Tweak.dunkelheit4_lx, Level3Tweak.dunkelheit5_lx};
    return v[i];
}

int32_t DarknessZoneRight(int i)
{
    const int32_t v[5] = {Level3Tweak.dunkelheit1_rx, Level3Tweak.dunkelheit2_rx, Level3Tweak.dunkelheit3_rx,
                          Level3Tweak.dunkelheit4_rx, Level3Tweak.dunkelheit5_rx};
    return v[i];
}

// Stops all 64 effect channels and frees the reserved slots.
void StopAllSfx()
{
    TraceCall("StopAllSfxChannels");
    // -1 names no slot to keep, so every channel is stopped.
    StopAllChannelsExcept(-1);
}

void FadeOutMusicTraced()
{
    constexpr int32_t delay = 0, step = 1024;
    TraceCall("FadeOutMusic", {delay, step});
    FadeOutMusic(delay, step);
}

bool ShipDied() { return Ship.dyingCounter >= PlayerTweak.explode_time_with_wait; }

void CopyWaitingBankTextures()
{
    for (int slot = 0; slot < 34; ++slot) {
        if (BankTexturePending(slot)) {
            CopySurfaceToBankTexture(slot);
        }
    }
}

// The pause and the end of a run: the current section's textures are
// freed, newest first.
void ReleaseSectionTextures()
{
    TraceCall("SectionBanksReleaseTextures");
    if (CurrentSection >= 0) {
        SectionBanksFreeAll(SectionBankList(LevelIndex), CurrentSection);
    }
}

// Leaves the old section before entering the new one, and tells each call the index of the other.
// CurrentSection changes last because both calls need its old value. When it is -1 there is
// nothing to leave.
void SectionCheck()
{
    const int32_t section = SectionIndexFor(SectionStarts(LevelIndex), ActiveLevel.scrollX);
    if (section != CurrentSection) {
        const BankListEntry* list = SectionBankList(LevelIndex);
        if (CurrentSection != -1) {
            TraceCall("SectionBanksLeave");
            SectionBanksLeave(list, CurrentSection, section);
        }
        TraceCall("SectionBanksEnter");
        SectionBanksEnter(list, section, CurrentSection);
        CurrentSection = section;
    }
}

// Done once per PlayLevel; restarts in place reuse what is loaded here. CurrentSection becomes -1
// so that the first SectionCheck enters a section without leaving one.
void LoadLevel(RunState& run)
{
    LevelIndex = run.session->level;
    TraceCall("LevelLoad");
    LevelLoad(ActiveLevel, LevelIndex);
    TraceCall("LevelBanksLoad");
    LevelBanksLoad(LevelBankList(LevelIndex), 0);
    TraceCall("LevelBanksLoad");
    LevelBanksLoad(SectionBankList(LevelIndex), 1);
    CurrentSection = -1;
    TraceCall("LoadBankById");
    LoadBankById(BankId::leveltitle1 + LevelIndex, 1);
    // Only level indexes 1 and 4 have a fog file, the same two for which RestartSetUp turns the
    // water on.
    if (LevelIndex == 1 || LevelIndex == 4) {
        if (!LoadFogFile(LevelIndex == 1 ? "l2nebel" : "l5nebel")) {
            Fatal(31, LevelIndex);
        }
    }
    if (GameTweak.show_ltar) {
        Modules.levelTitleCard(LevelIndex);
    }
    run.firstStart = true;
    run.useCheckpoint = true;
    run.explicitX = 0;
    run.showReady = false;
    Modules.syncShownScore();
}

// Also zeroes Darkness, so a zone's darkness has to be set after this call.
void ClearObjectArea()
{
    for (GameObject& o : Objects.records) {
        o = GameObject{};
    }
    std::memset(KillScores, 0, sizeof KillScores);
    std::memset(SlotBuffer, 0, sizeof SlotBuffer);
    BulletCount = 0;
    BossMusicRunning = 0;
    BossMusicFrames = 0;
    Darkness = 0;
}

// Brings everything a run changes back to its start state without reloading the level. It runs
// before each round of RunFrames: the first start, a lost life, a continue, Page Up or Page Down,
// and a jump within the level.
void RestartSetUp(RunState& run)
{
    TraceCall("RestartSetUp");
    const int L = LevelIndex;
    // Ready card
    if (run.showReady && GameTweak.show_ltar) {
        Modules.readyCard(L);
    }
    run.showReady = false;
    // Boss flags, streamed frame requests
    StageEndState = 0;
    BossDefeated = 0;
    // A boss's scroll stop holds for its own level run only: the Page Down
    // clamp of a later run (another level, or this one before its boss
    // comes) must not meet the last boss's stop.
    BossScrollStop = 0;
    TraceCall("ResetStreamedFrameRequests");
    ResetStreamedFrameRequests();
    // The generators are reset before anything draws on them (the star
    // field included), so that every start replays identically.
    ResetRandomGenerators();
    // Per level
    run.water = false;
    switch (L) {
    case 0:
        FindSpriteBank(BankId::bg1b); // fatal error 18 when "bg1b" is missing
        // The generators are reset once more further down, so whatever the stars draw from them
        // does not shift the numbers the rest of the set-up gets.
        Modules.initStars();
        break;
    case 1:
    case 4:
        run.water = true;
        break;
    case 2:
        Darkness = 0x1000;
        break;
    case 3:
        Modules.initStars();
        break;
    default:
        break;
    }
    // Start x
    int32_t startX;
    if (run.firstStart) {
        startX = run.useCheckpoint ? CheckpointX(run.session->checkpoint) : run.explicitX;
    } else {
        startX = Ship.starBonus;
    }
    // Scrolling starts 120 pixels before the start x, but not below 0: a start x of 1000 gives
    // 880, one of 100 gives 0.
    const int32_t scrollStart = startX - 120 > 0 ? startX - 120 : 0;
    // Sound
    TraceCall("ResetSoundForLevel", {scrollStart});
    UpdateSfxVolumes(); // fatal error 21 for a sound option above 3
    SetSfxListenerX(scrollStart);
    ResetSfxState();
    // HUD record
    HudRecord = Drawable{};
    HudRecord.drawA = Modules.hudDraw.fn;
    HudRecord.drawB = Modules.hudBackdrop.fn;
    HudRecord.depth = 0;
    HudRecord.bankSlot = 1;
    BossPresent = 0;
    StepCounter = 0;
    // Draw lists
    TraceCall("ClearDrawLists");
    ClearDrawLists();
    AddToDrawLists(HudRecord, false);
    // Generators
    ResetRandomGenerators();
    // Player shots
    Modules.resetShotPool();
    // Object area
    ClearObjectArea();
    ResetObjects(Objects);
    // Ship, scroll, water
    Modules.initPlayer(scrollStart);
    TraceCall("LevelResetTo", {scrollStart});
    LevelResetTo(ActiveLevel, scrollStart);
    Modules.initWaterLevel(run.water);
    // Music
    if (CurrentMusicTrack() != 2 * L) {
        TraceCall("ResumeLevelMusic");
        ResumeLevelMusic();
    }
    // Pre-spawn, pod, orbs
    TraceCall("LevelPreSpawn");
    LevelPreSpawn(ActiveLevel);
    Modules.initPod();
    TraceCall("InitPad(upper)");
    Modules.initPad(Pads[0], true);
    TraceCall("InitPad(lower)");
    Modules.initPad(Pads[1], false);
    // Blasts, particles
    Modules.resetBlasts();
    Modules.particlesReset();
    // Parallax
    const int32_t F = ActiveLevel.scrollXFine;
    // T estimates how many steps the scroll would have taken to get here, so that the layers stand
    // where stepwise play would have put them.
    const int32_t T = SafeDiv(F, LevelTweak.scroll_speed[L]);
    for (int n = 1; n <= 4; ++n) {
        // Example: F = 5120 and a layer speed of 256 give (256 * 1280) >> 7 = 2560, the same as
        // ten steps with a delta of 512 in LogicStep, each adding (256 * 512) >> 9 = 256. The
        // products are 64 bits wide so that they do not overflow.
        const int64_t base = (int64_t(BgSpeed(n, L)) * (F >> 2)) >> 7;
        BgOffset[n] = static_cast<int32_t>(base + int64_t(BgSpeedSelf(n, L)) * T);
    }
    TraceCall("BgOffsets", {BgOffset[1], BgOffset[2], BgOffset[3], BgOffset[4]});
    // Section
    SectionCheck();
    // Waiting bank textures
    CopyWaitingBankTextures();
    // Streamed frames
    TraceCall("ResetStreamedFrameCopies");
    ResetStreamedFrameCopies();
    TraceCall("CopyStreamedFrames");
    CopyStreamedFrames();
    // Level-3 darkness zones
    if (L == 2) {
        DarknessZone = 0;
        const int32_t x = ActiveLevel.scrollX;
        for (int i = 0; i < 5; ++i) {
            if (DarknessZoneLeft(i) <= x && x <= DarknessZoneRight(i)) {
                Darkness = 0x1000;
                DarknessZone = static_cast<uint8_t>(i);
                break;
            }
        }
        TraceCall("DarknessZone", {DarknessZone, Darkness});
    }
    // Fades, pause
    FadeLevel = 255;
    PauseFade = 0;
    PauseActive = 0;
    PauseState = 0;
    // Background lightness
    BackgroundLightness = static_cast<uint8_t>(
        GameOptions.visibility == 1 ? GameTweak.dark_background_lightness[L] : 255);
    const uint32_t l = BackgroundLightness;
    // The lightness is repeated in three colour bytes under a full top byte: 160 (0xA0) gives
    // 0xFFA0A0A0.
    BackgroundGrey = 0xFF000000u | l << 16 | l << 8 | l;
    TraceCall("BackgroundLightness", {BackgroundLightness});
    // Flags
    run.quit = run.restart = run.jump = false;
    run.lastBlend = -1;
    run.pauseResult = -1;
    TraceCall("SyncInput");
    SyncInput(Input);
    EndOfRunRequest = 0;
    run.stepsLastFrame = 0;
}

// Gives each object its own depth, 8 apart in list order within its layer. The second object, in
// layer 1 with offset 0, gets (2 << 12) + 48 = 8240. The running value goes on to the shots and
// then the player, so the order of the calls matters. The result is cut to 16 bits, so a layer of
// 15 or more would wrap.
void AssignDepths()
{
    int32_t v = 40;
    for (GameObject* o = Objects.head; o; o = o->next) {
        o->depth = static_cast<uint16_t>(((o->depthLayer + 1) << 12) + o->depthOffset + v);
        v += 8;
    }
    v = Modules.assignShotDepths(v);
    Modules.assignPlayerDepths(v);
}

// Runs one stage of the pause per logic step: 1 fades to white and swaps the section's textures
// for the dialog's bank, 2 runs the dialog, 3 swaps the textures back and ends the pause.
void RunPauseMachine(RunState& run)
{
    switch (PauseState) {
    case 1: {
        int32_t f = PauseFade + GameMenuTweak.white_in_speed;
        if (GameMenuTweak.white_in_speed <= 0) {
            f = 255; // a zero speed would never finish the fade
        }
        // From 0 at a speed of 32 the fade reaches 224 after seven steps, and the eighth is held
        // at 255, which starts the texture swap.
        PauseFade = static_cast<uint16_t>(f > 255 ? 255 : f);
        if (PauseFade >= 255) {
            ReleaseSectionTextures();
            TraceCall("MakeBankTextureById");
            MakeBankTextureById(BankId::submenu); // the pause dialog's bank
            CopyWaitingBankTextures();
            PauseState = 2;
        }
        break;
    }
    case 2:
        run.pauseResult = Modules.pauseMenu();
        PauseState = 3;
        break;
    case 3:
        TraceCall("FreeBankTexture");
        FreeBankTexture(BankId::submenu);
        if (CurrentSection >= 0) {
            TraceCall("SectionBanksEnter");
            // The previous section is given as -1 because the fade stage released the section's
            // textures, so none carry over.
            SectionBanksEnter(SectionBankList(LevelIndex), CurrentSection, -1);
        }
        CopyWaitingBankTextures();
        // The refilled textures hold the unblended palette: the next frame
        // blends level 2's bank again.
        run.lastBlend = -1;
        PauseActive = 0;
        PauseState = 0;
        // Result 1 ends the run: EndTest sees the request, and PlayLevel reports LevelBackToTitle.
        if (run.pauseResult == 1) {
            EndOfRunRequest = 1;
        }
        break;
    default:
        PauseActive = 0;
        PauseState = 0;
        break;
    }
}

// Advances the game by one step. The restart and jump keys are handled before the pause, so they
// work during it as well. A pause or a direct restart returns early, which skips the step counter,
// the fades and the observer.
StepOutcome LogicStep(RunState& run)
{
    TraceCall("LogicStep");
    const int L = LevelIndex;
    // Input
    TraceCall("StepInput");
    StepInput(Input);
    // Controls option
    ApplyControlsOption(Input, GameOptions.controls);
    const uint32_t pressed = Input.stepPressed;
    // Page Up / Page Down restart the level at the ship +- 320 px
    if (pressed & (ButtonPageUp | ButtonPageDown)) {
        if (pressed & ButtonPageUp) {
            // Ship.x has 9 fraction bits. A ship at pixel 1000 gives 680 for Page Up, and
            // RestartSetUp then scrolls to 560.
            const int32_t shipX = Ship.x >> 9;
            run.explicitX = shipX - 320 > 0 ? shipX - 320 : 0;
        } else {
            int32_t end = ActiveLevel.scrollEnd;
            // Page Down goes no further than the nearer of the level's end and the boss's scroll
            // stop; a stop of 0 means there is none.
            if (BossScrollStop != 0 && BossScrollStop < end) {
                end = BossScrollStop;
            }
            const int32_t shipX = Ship.x >> 9;
            run.explicitX = shipX + 320 < end ? shipX + 320 : end;
        }
        run.firstStart = true;
        run.useCheckpoint = false;
        StopAllSfx();
        return StepOutcome::RestartNow;
    }
    // F1..F10: jumps, taking effect when the frame ends
    const int n = FunctionKeyIndex(pressed);
    if (n >= 0) {
        run.jump = true;
        // With ButtonSlow held the key picks a level, otherwise a checkpoint of this level. The
        // checkpoint's x travels in Ship.starBonus, which RestartSetUp reads once firstStart is
        // false; it is stored in 16 bits.
        if (Input.stepMask & ButtonSlow) {
            run.session->checkpoint = 0;
            run.session->level = static_cast<uint8_t>(n);
            Ship.starBonus = 0;
        } else {
            run.firstStart = false;
            Ship.starBonus = static_cast<uint16_t>(CheckpointX(static_cast<uint32_t>(n)));
        }
        DebugMenu.open = false;
    }
    // The pause machine replaces the rest of the step
    if (PauseActive) {
        RunPauseMachine(run);
        return StepOutcome::Paused;
    }
    // The pause white-out fades back.
    {
        const int32_t f = PauseFade - GameMenuTweak.white_out_speed;
        PauseFade = static_cast<uint16_t>(f < 0 || GameMenuTweak.white_out_speed <= 0 ? 0 : f);
    }
    // Pause key
    if ((pressed & ButtonEnter) && !BossDefeated) {
        // The rest of this step still runs; the pause machine takes over with the next one.
        PauseActive = 1;
        PauseState = 1;
    }
    // Scroll
    TraceCall("LevelScrollStep");
    LevelScrollStep(ActiveLevel, LevelTweak.scroll_speed[L]);
    const int32_t delta = ActiveLevel.scrollDelta;
    // Parallax
    for (int k = 1; k <= 4; ++k) {
        // The first part follows the scroll and stops with it, while the layer's own speed is
        // added even when the delta is 0. RestartSetUp uses the same two parts, so a change here
        // has to be made there too.
        BgOffset[k] += static_cast<int32_t>((int64_t(BgSpeed(k, L)) * delta) >> 9) + BgSpeedSelf(k, L);
    }
    // Collisions, step map, objects
    CollideShotsWithEnemies();
    ClearStepColMap(ActiveLevel);
    UpdateObjects(Objects);
    // Player shots
    Modules.updatePlayerShots();
    // Ship and pod
    Modules.updatePlayer();
    Modules.updatePod();
    // Orbs, the upper first
    if (Pads[0].active) {
        TraceCall("PadStep(upper)");
        Modules.padStep(Pads[0]);
    }
    if (Pads[1].active) {
        TraceCall("PadStep(lower)");
        Modules.padStep(Pads[1]);
    }
    // Effects
    Modules.updateBlasts();
    Modules.updateWaterLevel();
    if (L == 0 || L == 3) {
        Modules.moveStars();
    }
    // Step counter, section
    ++StepCounter;
    SectionCheck();
    // Budgeted bank uploads on odd steps
    if (StepCounter & 1) {
        // The slots share one budget per upload step. What StepBankUpload returns is taken off it,
        // so lower slots are served first and later ones wait once it is used up.
        int32_t budget = kUploadBudget;
        for (int slot = 0; slot < 34 && budget > 0; ++slot) {
            if (BankTexturePending(slot)) {
                budget -= static_cast<int32_t>(StepBankUpload(slot, static_cast<uint32_t>(budget)));
            }
        }
    }
    // Fades
    auto fadeOut = [] {
        const int32_t f = FadeLevel + (LevelTweak.fade_out_speed > 0 ? LevelTweak.fade_out_speed : 255);
        FadeLevel = static_cast<uint16_t>(f > 255 ? 255 : f);
    };
    // An ended stage takes precedence over a dead ship. The counter starts once something sets it
    // nonzero, and it stops at 0xFFFF because a wrap to 0 would read as a stage that has not
    // ended.
    if (StageEndState != 0) {
        if (StageEndState < 0xFFFF) {
            ++StageEndState;
        }
        if (StageEndState >= LevelTweak.finish_time) {
            fadeOut();
        }
    } else if (ShipDied()) {
        fadeOut();
    } else {
        // A speed of 0 or less counts as 255, so the fade finishes in one step instead of hanging.
        const int32_t f = FadeLevel - (LevelTweak.fade_in_speed > 0 ? LevelTweak.fade_in_speed : 255);
        FadeLevel = static_cast<uint16_t>(f < 0 ? 0 : f);
    }
    // Called last, so the observer sees the finished step, counters and fades included.
    if (g_stepObserver) {
        g_stepObserver();
    }
    return StepOutcome::Normal;
}

// What a logic step can bring about that ends the run (a jump, the pause
// dialog's quit, the end of the death or stage-end fade) also ends the
// frame's steps at once, so that a playback at one step a frame meets it
// at the same step as a recording made with the fast key held. A restart
// asked for by the debug keys or the menu runs no step either: the step
// would take the first record of a playback the menu has just started.
bool StepEndsFrame(const RunState& run)
{
    if (run.jump || run.restart || EndOfRunRequest) {
        return true;
    }
    if (ShipDied() && FadeLevel == 255) {
        return true;
    }
    return StageEndState >= LevelTweak.finish_time && FadeLevel == 255;
}

// Tests the same conditions as StepEndsFrame plus run.quit, so after Escape the frame still runs
// its steps and the run ends behind them.
bool EndTest(const RunState& run)
{
    if (run.quit || run.restart || run.jump || EndOfRunRequest) {
        return true;
    }
    if (ShipDied() && FadeLevel == 255) {
        return true;
    }
    return StageEndState >= LevelTweak.finish_time && FadeLevel == 255;
}

// Runs frames until the end test holds. Returns true when Page Up or Page
// Down asked to go straight back to the set-up.
bool RunFrames(RunState& run)
{
    for (;;) {
        TraceCall("Frame");
        ++g_frames;
        // Sound, music
        TraceCall("UpdateSound");
        UpdateSound(ActiveLevel.scrollX);
        TraceCall("UpdateMusic");
        UpdateMusic();
        // Depth values
        AssignDepths();
        // Particles, once per logic step of the previous frame
        for (int i = 0; i < run.stepsLastFrame; ++i) {
            Modules.particlesUpdateAll();
        }
        // Input
        TraceCall("QVD_UpdateInput");
        QVD_UpdateInput();
        AdvanceInputScript();
        while (QVD_GetEvent() != nullptr) {
        } // the events are not used
        TraceCall("ReadInputKeys");
        UpdateLiveInput(Input);
        // Frame timer, streamed frames
        LimitFrameRate();
        TraceCall("CopyStreamedFrames");
        CopyStreamedFrames();
        // Level-2 palette blend
        if (LevelIndex == 1) {
            const int32_t t = Level2BlendValue(ActiveLevel.scrollX, Level2Tweak.brocken_color_x1, Level2Tweak.brocken_color_x2);
            // The palette is blended only when the value changes; outside the blend range it stays
            // at 0 or 255 and costs nothing.
            if (t != run.lastBlend) {
                TraceCall("BlendBankPalette");
                BlendBankPalette(t, 5);
                run.lastBlend = t;
            }
        }
        // Drawing (left out only by logic-only test runs and benchmarks)
        if (g_drawFrames) {
            TraceCall("DrawBackgroundPass");
            DrawBackgroundPass();
            TraceCall("DrawForegroundPass");
            DrawForegroundPass();
            TraceCall("DrawOverlays");
            DrawOverlays();
            TraceCall("DebugOverlay");
            DebugOverlay();
            TraceCall("QVD_NextFrame");
            QVD_NextFrame();
        }
        // Keys and the debug menu
        if ((Input.liveMask & ButtonEscape) && !DebugMenu.open && !PauseActive) {
            run.quit = true;
        }
        // Set to the current loop first, so that a difference after the menu has run means a new
        // choice. The tweaks are then reloaded for that loop and the level is restarted.
        DebugMenu.selectLoop = CurrentLoop;
        Modules.devKeysAndDebugMenu();
        if (DebugMenu.restartRequest) {
            DebugMenu.restartRequest = 0;
            run.restart = true;
        }
        if (DebugMenu.selectLoop != CurrentLoop) {
            CurrentLoop = static_cast<uint8_t>(DebugMenu.selectLoop);
            ReloadTweaks(CurrentLoop);
            DebugMenu.open = false;
            run.restart = true;
        }
        // How many logic steps
        ++run.frameCounter;
        LevelFrameCounter = run.frameCounter;
        const int steps = LogicStepsForFrame(DebugMenu.open, Input.liveMask, run.frameCounter);
        // The steps
        int counted = 0;
        // The test comes before each step, so a request raised by one of five fast steps stops the
        // rest, and a restart asked for above runs none.
        for (int i = 0; i < steps && !StepEndsFrame(run); ++i) {
            const StepOutcome r = LogicStep(run);
            if (r == StepOutcome::RestartNow) {
                return true;
            }
            if (r == StepOutcome::Normal) {
                ++counted;
            }
        }
        run.stepsLastFrame = counted;
        // End test
        if (EndTest(run)) {
            return false;
        }
    }
}

// Handles the palette ranges of slots 2 and 0, giving them back in that order and taking them
// again in reverse.
void GameOverPalettes(bool give)
{
    const int order[2] = {give ? 2 : 0, give ? 0 : 2};
    for (int slot : order) {
        // fatal error 23 (give back) or 22 (take) when the slot's bank has no texture
        if (give) {
            TraceCall("GiveBackPaletteRange");
            GiveBackPaletteRange(slot);
        } else {
            TraceCall("TakePaletteRange");
            TakePaletteRange(slot);
        }
    }
}

} // namespace

// An open debug menu freezes the logic. ButtonFast alone gives five steps a frame, and with
// ButtonSlow one step in every eight frames. ButtonSlow by itself changes nothing here.
int LogicStepsForFrame(bool debugMenuOpen, uint32_t liveMask, uint8_t frameCounter)
{
    if (debugMenuOpen) {
        return 0;
    }
    if (!(liveMask & ButtonFast)) {
        return 1;
    }
    if (liveMask & ButtonSlow) {
        return frameCounter % 8 == 0 ? 1 : 0;
    }
    return 5;
}

// F1 to F7 and F8 to F10 are two separate runs of mask bits. The result is 0..9, so F8 gives 7;
// with several keys down the lowest wins, and with none the result is -1.
int FunctionKeyIndex(uint32_t pressed)
{
    for (int i = 0; i < 7; ++i) {
        if (pressed & (ButtonF1 << i)) {
            return i;
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (pressed & (ButtonF8 << i)) {
            return 7 + i;
        }
    }
    return -1;
}

int32_t Level2BlendValue(int32_t scrollX, int32_t x1, int32_t x2)
{
    if (scrollX <= x1) {
        return 0;
    }
    if (scrollX >= x2) {
        return 255;
    }
    // Only reached with x1 < scrollX < x2, so the divisor is above 0 even if the bounds are
    // swapped or equal. With 700 and 1300, scroll x 1000 gives 300 * 256 / 600 = 128.
    return SafeDiv((scrollX - x1) * 256, x2 - x1);
}

// Counts the starts at or before scrollX and returns one less. For starts 0, 2000, 5000, -1 and
// scroll x 2500 the count is 2 and the section 1. The starts must ascend for this to be the right
// index. A null list, or a position before the first start, gives -1.
int32_t SectionIndexFor(const int32_t* starts, int32_t scrollX)
{
    int32_t n = 0;
    for (int i = 0; starts && starts[i] != -1 && i < 1024; ++i) {
        if (starts[i] <= scrollX) {
            ++n;
        }
    }
    return n - 1;
}

void SetStepObserver(StepObserver observer) { g_stepObserver = observer; }

void SetLevelFrameDrawing(bool on) { g_drawFrames = on; }

uint32_t LevelRunFrameCount() { return g_frames; }

bool LoadFogFile(const char* name)
{
    std::FILE* f = std::fopen(name, "rb");
    if (!f) {
        return false;
    }
    uint8_t palette[256];
    // The file holds 160 * 120 map bytes, then 64 colours of 4 bytes. The map is read straight
    // into FogMap, so a short file may leave it partly overwritten although the result is false.
    const bool ok = std::fread(FogMap, 1, 160 * 120, f) == 160 * 120 && std::fread(palette, 1, 256, f) == 256;
    std::fclose(f);
    if (!ok) {
        return false;
    }
    // Row 120, just past the 120 rows read, repeats the last one.
    std::memcpy(FogMap[120], FogMap[119], 160);
    for (int i = 0; i < 64; ++i) {
        // Put together from bytes, lowest first, so the result does not depend on the machine's
        // byte order: 10 20 30 40 in hex becomes 0x40302010.
        FogPalette[i] = uint32_t(palette[4 * i]) | uint32_t(palette[4 * i + 1]) << 8 | uint32_t(palette[4 * i + 2]) << 16
            | uint32_t(palette[4 * i + 3]) << 24;
    }
    return true;
}

void PlayLevel(LevelSession& session)
{
    TraceCall("PlayLevel");
    InputLevelRunScope inputScope; // the recording covers the whole run
    g_frames = 0;
    RunState run;
    LevelFrameCounter = 0;
    run.session = &session;
    LoadLevel(run);
    for (;;) {
        RestartSetUp(run);
        if (RunFrames(run)) {
            // Nothing is released on this path: CurrentSection stays, and the SectionCheck in the
            // set-up acts only if the new position lies in another section.
            continue; // Page Up / Page Down
        }
        // After the frame loop.
        const int keptSlot = BossSfxSlot == 255 ? -1 : BossSfxSlot;
        TraceCall("StopSfxChannelsExcept", {keptSlot});
        // A BossSfxSlot of 255 means no slot is kept; otherwise that one sound plays on after the
        // run.
        StopAllChannelsExcept(keptSlot);
        if (!BossDefeated) {
            FadeOutMusicTraced();
        }
        Modules.holdFrames(GameTweak.after_delay);
        // Has to come before CurrentSection is set to -1, since it frees nothing without a valid
        // section. The -1 then makes the next set-up enter its section afresh.
        ReleaseSectionTextures();
        CurrentSection = -1;
        session.result = LevelCleared;
        // Death is tested first, so it decides the outcome even when a quit, restart or jump came
        // in the same frame.
        if (ShipDied()) {
            run.firstStart = false;
            Player& p = Ship;
            if (p.lives > 0) {
                --p.lives;
                if (p.secondaryLevel > 0) {
                    --p.secondaryLevel;
                }
                // The pod level drops by one but not below 1: 3 becomes 2, and 1 stays.
                if (p.podLevel >= 2) {
                    --p.podLevel;
                }
                p.upperPadOwned = p.lowerPadOwned = 0;
                run.showReady = true;
                continue;
            }
            if (p.continues > 0) {
                FadeOutMusicTraced();
                Modules.continueScreen();
                --p.continues;
                p.lives = static_cast<int8_t>(PlayerTweak.start_lives);
                p.upperPadOwned = p.lowerPadOwned = 0;
                p.mainWeapon = 0;
                if (p.podLevel > 1) {
                    p.podLevel = 1;
                }
                p.secondaryWeapon = 0;
                p.secondaryLevel = 0;
                // The next set-up takes its start x from here, so a continue begins at the start
                // of the level, while a lost life keeps the stored position.
                p.starBonus = 0;
                run.showReady = true;
                continue;
            }
            session.result = LevelGameOver;
        } else if (EndOfRunRequest) {
            session.result = LevelBackToTitle;
        } else if (run.restart) {
            session.result = LevelRestart;
        } else if (run.jump) {
            // A jump within the level only needs a new set-up. For another level the function
            // returns LevelJump, with the target already in the session.
            if (session.level == LevelIndex) {
                continue;
            }
            session.result = LevelJump;
        } else if (run.quit) {
            session.result = LevelQuitProgram;
        } else {
            session.result = LevelCleared;
        }
        break;
    }
    TraceCall("UnloadBankById");
    // LevelIndex is still the level that was loaded; session.level may already name the target of
    // a jump. The banks are released in the reverse order of loading.
    UnloadBankById(BankId::leveltitle1 + LevelIndex);
    TraceCall("LevelBanksFree");
    LevelBanksFree(SectionBankList(LevelIndex));
    TraceCall("LevelBanksFree");
    LevelBanksFree(LevelBankList(LevelIndex));
    if (session.result == LevelCleared) {
        Modules.stageClearScreen();
    }
    StopAllSfx();
    if (session.result == LevelGameOver) {
        // The palette ranges are given back for the name entry, game over and ranking screens and
        // taken again after them.
        GameOverPalettes(true);
        // Loop and level are counted from 0 but shown from 1: loop 0 and level index 2 give "1-3".
        // Both must stay below 9 to come out as digits.
        const char stage[4] = {static_cast<char>('1' + CurrentLoop), '-', static_cast<char>('1' + LevelIndex), 0};
        CheckScoreAndEnterName(stage);
        Modules.gameOverSequence();
        Modules.showRanking();
        GameOverPalettes(false);
    }
}
