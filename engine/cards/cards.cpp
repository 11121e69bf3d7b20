/*
 * Plays each full-screen card as a loop that returns to its caller only when the card has run out.
 * A card prepares its bank textures, then repeats one cycle: music and input, one or more ticks,
 * white backdrop, the bank's frames, present. Fades are carried by the alpha of a white draw
 * colour, which CardHidden derives from the tick; the continue screen instead steps through phases
 * in ContinueTick. Textures or banks taken at the start are released before the closing pool
 * check.
 */
#include "cards/cards.h"

#include <algorithm>
#include <cstdio>

#include "banks/bank_ids.h"
#include "banks/sprite_bank.h"
#include "cards/cont_screen_tweak.h"
#include "cards/gameover_tweak.h"
#include "cards/leveltitle_tweak.h"
#include "cards/ready_tweak.h"
#include "cards/screen_check.h"
#include "cards/stageclear_tweak.h"
#include "draw/sprite_draw.h"
#include "frontend/title_tweak.h"
#include "input/input.h"
#include "levelrun/call_trace.h"
#include "levelrun/level_state.h"
#include "math/fixed.h"
#include "modules/game_modules.h"
#include "objects/player_records.h"
#include "render/render_passes.h"
#include "sound/music.h"
#include "sound/sfx.h"

namespace {

constexpr uint32_t kWhiteRgb = 0xFFFFFFu;
constexpr int32_t kBankLevelTitle = BankId::leveltitle1; // + the level index
constexpr int32_t kBankContinue = BankId::continue_;
constexpr int32_t kBankStageClear = BankId::stageclear;
constexpr int32_t kBankHighscoreFontId = BankId::highscore_font;
constexpr int kTrackHighscore = 13;
constexpr int kTrackGameOver = 14;
// Buttons that answer the continue screen and shorten the stage clear.
constexpr uint32_t kAnswerButtons = ButtonS | ButtonF | ButtonA | ButtonEnter | ButtonD;

// The clamp keeps values outside 0..255 from spilling out of the alpha byte; 128 gives 0x80FFFFFF.
uint32_t AlphaColour(int32_t alpha) { return uint32_t(std::clamp(alpha, 0, 255)) << 24 | kWhiteRgb; }

void TracedPlayMusic(int track, int32_t fadeOut, int32_t fadeIn, int32_t startMs)
{
    TraceCallf("PlayMusic(%d,%d,%d,%d)", track, int(fadeOut), int(fadeIn), int(startMs));
    PlayMusic(track, fadeOut, fadeIn, startMs);
}

void TracedFadeOutMusic(int32_t delay, int32_t step)
{
    TraceCallf("FadeOutMusic(%d,%d)", int(delay), int(step));
    FadeOutMusic(delay, step);
}

void TracedPlaySfx(int id)
{
    TraceCallf("PlaySfx(%d)", id);
    PlaySfx(id, 320, 255);
}

// The start of a card's frame: listener at x 0 (except the game-over
// pictures), music, input.
void CardFrameStart(bool sound)
{
    if (sound) {
        UpdateSound(0);
    }
    // Input is read once per frame, so the seven ticks of a fast frame all see the same buttons.
    UpdateMusic();
    ScreenFrameInput();
}

// After the ticks: the white backdrop, then Z 1000 for the card's frames.
void CardBackdrop()
{
    ScreenWhiteBackdrop();
    // Needed every frame, because DrawReadyFrames leaves Z at 1020.
    QVD_SetZ(1000);
}

// A counter of ticks that stops one past its mark: true on the tick it
// reaches the mark.
bool CountTo(int32_t& counter, int32_t mark)
{
    const bool hit = counter == mark;
    // Stopping at mark + 1 makes the hit happen once: with mark 3 a counter from 0 hits on the
    // fourth call, then rests at 4. A negative mark is never hit.
    if (counter <= mark) {
        ++counter;
    }
    return hit;
}

// The bank must already be loaded, as only its texture is made here. Uploading at once puts the
// image in place before the card's first frame.
void MakeCardTexture(int32_t bankId)
{
    TraceCall("MakeBankTextureById");
    MakeBankTextureById(bankId);
    UploadBankTextures();
}

// ---- level title -----------------------------------------------------------------

void DrawTitleFrames(SpriteBank& bank, uint32_t colour)
{
    ScreenUseBankBlended("LevelTitleCard", bank);
    const int32_t h5 = bank.frames[5].h;
    // Centres the two rows as one block on a height of 480: with h5 = 39 the block is 120 high, so
    // the rows start at 180 and 261.
    const int32_t y0 = (480 - (h5 + 81)) >> 1;
    const int32_t xs[5] = {201, 243, 322, 368, 402};
    for (int i = 0; i < 5; ++i) {
        ScreenBlit(i, xs[i], y0, colour);
    }
    ScreenBlit(5, 201, y0 + 81, colour);
}

// ---- ready ------------------------------------------------------------------------

void DrawReadyFrames(SpriteBank& bank, uint32_t colour, uint32_t glowColour)
{
    ScreenUseBankBlended("ReadyCard", bank);
    const int32_t xs[6] = {211, 257, 296, 333, 372, 418};
    for (int i = 0; i < 6; ++i) {
        ScreenBlit(6 + i, xs[i], 189, colour);
    }
    ScreenBlit(18, 374, 270, colour);
    // The glow frames repeat the positions of the plain ones at another Z, with an alpha of their
    // own, so both sets of positions must change together.
    QVD_SetZ(1020);
    for (int i = 0; i < 6; ++i) {
        ScreenBlit(12 + i, xs[i], 189, glowColour);
    }
    ScreenBlit(19, 374, 270, glowColour);
}

void ResetCardSound()
{
    SetSfxListenerX(0);
    UpdateSfxVolumes();
    ResetSfxState();
}

// ---- continue ------------------------------------------------------------------------

struct ContinueState {
    // 0 fades in, 1 waits for a button, 2 fades the old number out, 3 pauses, 4 fades the next
    // number in, 5 pauses, 6 fades everything out, 7 is finished.
    int phase = 0;
    int32_t t = 0;
    int32_t caption = 0;
    int32_t number = 0;
    int32_t next = 0;
    // The music counters are separate from t because t stands still in phase 1 while the music
    // start must still come due.
    int32_t musicStart = 0;
    int32_t musicFade = 0;
};

// The tick at which each phase ends (phase 1 waits for a button).
int32_t ContinuePhaseEnd(int phase)
{
    const ContScreenTweakVars& c = ContScreenTweak;
    // Ends are absolute values of t. With fade-in 50, number fade 30, waits 20 and 40 and fade-out
    // 50 they are 50, 80, 100, 130, 170 and 220 for phases 0 and 2 to 6.
    const int32_t ends[7] = {c.fade_in_time,
                             0,
                             c.fade_in_time + c.number_fade_time,
                             c.fade_in_time + c.number_fade_time + c.wait_time1,
                             c.fade_in_time + 2 * c.number_fade_time + c.wait_time1,
                             c.fade_in_time + 2 * c.number_fade_time + c.wait_time1 + c.wait_time2,
                             c.fade_in_time + 2 * c.number_fade_time + c.wait_time1 + c.wait_time2 + c.fade_out_time};
    return ends[phase];
}

void AdvanceContinuePhase(ContinueState& s)
{
    // A loop, not a single step, so that phases with a time of 0 are passed over in one go. Phase
    // 1 is left out because only a button ends it, and the test for 7 comes before the lookup,
    // whose table ends at 6.
    while (s.phase != 1 && s.phase < 7 && s.t >= ContinuePhaseEnd(s.phase)) {
        ++s.phase;
    }
}

// 0 up to 255 over the phase that starts at tick `start` and lasts `time`.
int32_t Ramp(int32_t t, int32_t start, int32_t time) { return std::clamp(SafeDiv((t - start) * 255, time), 0, 255); }

void ContinueTick(ContinueState& s)
{
    const ContScreenTweakVars& c = ContScreenTweak;
    if (CountTo(s.musicStart, c.music_start_time)) {
        TracedPlayMusic(kTrackHighscore, 1024, 1024, 0);
    }
    // Counting begins with phase 2, so the fade-out time is measured from the button press,
    // however long the player waited.
    if (s.phase >= 2 && CountTo(s.musicFade, c.music_fadeout_time)) {
        TracedFadeOutMusic(0, c.music_fadeout_speed);
    }
    switch (s.phase) {
    case 0:
        s.caption = s.number = Ramp(s.t, 0, c.fade_in_time);
        s.next = 0;
        break;
    case 1:
        s.caption = s.number = 255;
        s.next = 0;
        if (Input.livePressed & kAnswerButtons) {
            TracedPlaySfx(SfxMenu1);
            // t still equals the end of phase 0 here, so phase 2 starts its ramp at 0 on the next
            // tick. Advancing at once skips phase 2 if its fade time is 0.
            s.phase = 2;
            AdvanceContinuePhase(s);
        }
        return; // t waits
    case 2:
        s.number = 255 - Ramp(s.t, ContinuePhaseEnd(0), c.number_fade_time);
        break;
    case 3:
        // A fade's last tick falls short of its end value: after 49 of 50 ticks the ramp is 249.
        // The pause that follows therefore sets the exact 0 or 255.
        s.number = 0;
        break;
    case 4:
        s.next = Ramp(s.t, ContinuePhaseEnd(3), c.number_fade_time);
        break;
    case 5:
        s.next = 255;
        break;
    case 6:
        s.caption = s.next = 255 - Ramp(s.t, ContinuePhaseEnd(5), c.fade_out_time);
        break;
    default:
        return;
    }
    ++s.t;
    AdvanceContinuePhase(s);
}

// ---- game over --------------------------------------------------------------------------

constexpr const char* kGameOverBanks[12] = {"gameover1", "gameover2", "gameover3", "misc1", "misc2", "misc3",
                                            "misc6",     "misc7",     "misc4",     "misc5", "misc8", "misc9"};

struct PictureSet {
    int first; // index into kGameOverBanks
    int count;
};
// Each pair selects a run of kGameOverBanks, and the runs cover all twelve names without overlap;
// reordering the names changes which banks a set draws.
constexpr PictureSet kPictureSets[5] = {{0, 3}, {3, 3}, {6, 2}, {8, 2}, {10, 2}};

struct SetTimes {
    int32_t in, stay, out, pause;
};

SetTimes PictureSetTimes(int set)
{
    if (set == 0) {
        return {GameoverTweak.text_time[0], GameoverTweak.text_time[1], GameoverTweak.text_time[2],
                GameoverTweak.mid_delay};
    }
    // Sets 1 to 4 take their times from the title tuning, using screen_time entries 0 to 3. A
    // higher speed means a shorter fade: 1024 gives 60 ticks. Only set 0 has a pause after it.
    return {SafeDiv(61440, TitleTweak.technique_fade_in_speed), TitleTweak.screen_time[size_t(set - 1)],
            SafeDiv(61440, TitleTweak.technique_fade_out_speed), 0};
}

// Tiles of 32 x 32 px in frame order; frames of no width or height are skipped.
void DrawTiles(SpriteBank& bank, int tiles, int columns, int column0, int row0, uint32_t colour)
{
    ScreenUseBankBlended("GameOverSequence", bank);
    for (int i = 0; i < tiles && i < bank.frameCount; ++i) {
        const BankFrame& f = bank.frames[i];
        if (f.w == 0 || f.h == 0) {
            continue;
        }
        ScreenBlit(i, 32 * (column0 + i % columns), 32 * (row0 + i / columns), colour);
    }
    CurrentBank = nullptr;
}

void DrawPictureSet(int set, const int32_t* ids, uint32_t colour)
{
    auto bank = [&](int k) -> SpriteBank& { return FindSpriteBank(ids[kPictureSets[set].first + k]); };
    switch (set) {
    case 0:
        ScreenUseBankBlended("GameOverSequence", bank(0));
        ScreenBlit(0, 0, 0, colour);
        CurrentBank = nullptr;
        break;
    case 1:
        // Three bands of five rows fill 640 x 480. Tile 23 of the second bank lands in column 3,
        // row 5 + 1, at (96, 192).
        for (int k = 0; k < 3; ++k) {
            DrawTiles(bank(k), 100, 20, 0, 5 * k, colour);
        }
        break;
    case 3:
        // Bands again, but of eight and seven rows: 160 and 140 tiles at 20 to a row.
        DrawTiles(bank(0), 160, 20, 0, 0, colour);
        DrawTiles(bank(1), 140, 20, 0, 8, colour);
        break;
    default: // 2 and 4
        // Two halves side by side, each ten columns wide and fifteen rows high.
        DrawTiles(bank(0), 150, 10, 0, 0, colour);
        DrawTiles(bank(1), 150, 10, 10, 0, colour);
        break;
    }
}

void SetPalettes(int set, const int32_t* ids, bool take)
{
    const PictureSet& p = kPictureSets[set];
    for (int k = 0; k < p.count; ++k) {
        // taken in order, given back last bank first
        const int32_t id = ids[p.first + (take ? k : p.count - 1 - k)];
        // The set's banks must be loaded by now: SlotOfBank gives -1 for one that is not, and the
        // result is passed on untested.
        const int slot = SlotOfBank(id);
        TraceCallf("PaletteRange(%s,%s)", take ? "take" : "give", BankNames[id]);
        if (take) {
            TakePaletteRange(slot);
        } else {
            GiveBackPaletteRange(slot);
        }
    }
}

// ---- stage clear ------------------------------------------------------------------------------

void DrawStageClear(SpriteBank& bank, const StageTally& tally, int32_t alpha)
{
    const uint32_t colour = AlphaColour(alpha);
    ScreenUseBankBlended("StageClearScreen", bank);
    // Five rows of ten columns, 17 pixels apart: frame 23 goes to x 223, y 205. The ten frames
    // after them form two shorter rows.
    const int32_t xs[10] = {99, 142, 177, 223, 269, 340, 379, 416, 453, 498};
    for (int i = 0; i < 50; ++i) {
        ScreenBlit(i, xs[i % 10], 171 + 17 * (i / 10), colour);
    }
    const int32_t xs2[5] = {99, 127, 150, 179, 207};
    for (int i = 0; i < 5; ++i) {
        ScreenBlit(50 + i, xs2[i], 259, colour);
        ScreenBlit(55 + i, xs2[i], 284, colour);
    }
    CurrentBank = nullptr; // the sprite text makes its own bank current
    char text[11];
    FormatStageTally(tally.shown, text);
    TraceCallf("DrawSpriteText(1,243,259,%s,30,%d)", text, int(alpha));
    DrawSpriteText(1, 243, 259, text, 30, static_cast<uint8_t>(alpha));
}

} // namespace

// With times 50, 100 and 50 the result is 255 at tick 0, 128 at 25, 0 from 50 to 150, 127 at 175
// and 255 from 200 on. The fadeIn test avoids a division by 0 and shows the card fully at tick 0.
int32_t CardHidden(int32_t t, int32_t fadeIn, int32_t stay, int32_t fadeOut)
{
    if (t <= fadeIn) {
        return fadeIn > 0 ? std::clamp(255 - SafeDiv(t * 255, fadeIn), 0, 255) : 0;
    }
    if (t < fadeIn + stay) {
        return 0;
    }
    return std::clamp(SafeDiv((t - fadeIn - stay) * 255, fadeOut), 0, 255);
}

uint32_t CardColour(int32_t hidden) { return AlphaColour(255 - hidden); }

int32_t ReadyGlow(int32_t t, int32_t fadeIn, int32_t stay)
{
    if (t <= fadeIn || t >= fadeIn + stay) {
        return 0;
    }
    // The stay time is stretched over 0..1022 and the mask folds that into two runs of 0..511,
    // each mirrored at 256. With fadeIn 50 and stay 100, ticks 75 and 125 both give 255, and tick
    // 100 gives 0.
    const int32_t g = SafeDiv((t - fadeIn) * 1023, stay) & 511;
    return g < 256 ? g : 511 - g;
}

int CardTicks() { return (Input.liveMask & ButtonFast) ? 7 : 1; }

// Keeps the sound listener where it is, where most cards move it to x 0 every frame.
void HoldFrames(int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i) {
        ScreenFrameInput();
        TraceCall("UpdateMusic");
        UpdateMusic();
        UpdateSound(GetSfxState().listenerX);
        ScreenWhiteBackdrop();
        ScreenPresent();
    }
}

void DrawLevelTitleCardFrame(int levelIndex, uint32_t colour)
{
    DrawTitleFrames(FindSpriteBank(kBankLevelTitle + levelIndex), colour);
    CurrentBank = nullptr;
}

void LevelTitleCard(int levelIndex)
{
    const ScreenPoolCheck pools("LevelTitleCard");
    const LeveltitleTweakVars& tw = LeveltitleTweak;
    // The clamp protects the per-level tuning arrays as well as the bank id, which is the first
    // title bank's id plus the level.
    const int level = std::clamp(levelIndex, 0, 5);
    const int32_t bankId = kBankLevelTitle + level;
    MakeCardTexture(bankId);
    SyncInput(Input);
    SpriteBank& bank = FindSpriteBank(bankId);
    const int32_t end = tw.fade_in_time + tw.stay_time + tw.fade_out_time;
    int32_t t = 0;
    int32_t hidden = 255;
    while (t < end) {
        CardFrameStart(true);
        for (int k = CardTicks(); k > 0 && t < end; --k) {
            hidden = CardHidden(t, tw.fade_in_time, tw.stay_time, tw.fade_out_time);
            // Tested on every tick, not once per frame, so a fast frame cannot jump over the mark.
            // Level 3 starts track 6; a time at or beyond the card's end starts nothing.
            if (t == tw.music_time[size_t(level)]) {
                TracedPlayMusic(2 * level, 1024, tw.music_fade_in_speed[size_t(level)], 0);
            }
            ++t;
        }
        CardBackdrop();
        DrawTitleFrames(bank, CardColour(hidden));
        ScreenPresent();
    }
    // The texture can go before the delay because the held frames are plain white.
    ScreenFreeBankTexture("LevelTitleCard", bankId);
    Modules.holdFrames(tw.after_delay);
    pools.Finish();
}

void ReadyCard(int levelIndex)
{
    const ScreenPoolCheck pools("ReadyCard");
    const ReadyTweakVars& tw = ReadyTweak;
    const int32_t bankId = kBankLevelTitle + std::clamp(levelIndex, 0, 5);
    MakeCardTexture(bankId);
    ResetCardSound();
    SyncInput(Input);
    SpriteBank& bank = FindSpriteBank(bankId);
    const int32_t end = tw.fade_in_time + tw.stay_time + tw.fade_out_time;
    int32_t t = 0;
    int32_t hidden = 255;
    int32_t glow = 0;
    while (t < end) {
        CardFrameStart(true);
        for (int k = CardTicks(); k > 0 && t < end; --k) {
            hidden = CardHidden(t, tw.fade_in_time, tw.stay_time, tw.fade_out_time);
            // Glow and fade come from the same tick, and the glow is 0 during both fades, so it
            // shows only while the card is fully visible.
            glow = ReadyGlow(t, tw.fade_in_time, tw.stay_time);
            if (t == tw.sfx_time[0] || t == tw.sfx_time[1]) {
                TraceCallf("PlaySfx(%d)", int(SfxReady));
                PlaySfx(SfxReady, 320, 255);
            }
            ++t;
        }
        CardBackdrop();
        DrawReadyFrames(bank, CardColour(hidden), AlphaColour(glow));
        ScreenPresent();
    }
    ScreenFreeBankTexture("ReadyCard", bankId);
    Modules.holdFrames(tw.after_delay);
    pools.Finish();
}

void ContinueScreen()
{
    const ScreenPoolCheck pools("ContinueScreen");
    MakeCardTexture(kBankContinue);
    SyncInput(Input);
    ResetCardSound();
    SpriteBank& bank = FindSpriteBank(kBankContinue);
    // The count doubles as a frame index: with 3 continues frame 3 fades out and frame 2 fades in.
    // It is only read here, not lowered.
    const int n = Ship.continues;
    ContinueState s;
    // Moves straight to the button wait when the fade-in time is 0.
    AdvanceContinuePhase(s);
    while (s.phase < 7) {
        CardFrameStart(true);
        for (int k = CardTicks(); k > 0 && s.phase < 7; --k) {
            ContinueTick(s);
        }
        CardBackdrop();
        ScreenUseBankBlended("ContinueScreen", bank);
        ScreenBlit(n, 148, 179, AlphaColour(s.number));
        ScreenBlit(n - 1, 148, 179, AlphaColour(s.next));
        ScreenBlit(4, 231, 187, AlphaColour(s.caption));
        ScreenPresent();
    }
    Modules.holdFrames(ContScreenTweak.after_delay);
    TracedFadeOutMusic(0, 1024);
    ScreenFreeBankTexture("ContinueScreen", kBankContinue);
    pools.Finish();
}

void GameOverSequence()
{
    const ScreenPoolCheck pools("GameOverSequence");
    int32_t ids[12];
    for (int i = 0; i < 12; ++i) {
        ids[i] = BankIdOfName(kGameOverBanks[i]);
        TraceCall("LoadBankById");
        LoadBankById(ids[i], 0);
    }
    UploadBankTextures();
    // All ranges are given back first, so that from here on only the set being shown holds its
    // own.
    for (int i = 0; i < 12; ++i) {
        GiveBackPaletteRange(SlotOfBank(ids[i])); // fatal error 23 without a texture
    }
    SetPalettes(0, ids, true);
    Modules.holdFrames(GameoverTweak.pre_delay);
    SyncInput(Input);
    int set = 0;
    int32_t t = 0;
    int32_t music = 0;
    int32_t alpha = 0;
    while (set < 5) {
        CardFrameStart(false);
        for (int k = CardTicks(); k > 0 && set < 5; --k) {
            // music runs on across the sets, whereas t restarts with each one. It stops one past
            // the fade-out time, so the fade-out is requested once.
            if (music == GameoverTweak.music_start_time) {
                TracedPlayMusic(kTrackGameOver, 1024, 1024, 0);
            }
            if (music == GameoverTweak.music_fade_out_time) {
                TracedFadeOutMusic(0, GameoverTweak.music_fade_out_speed);
            }
            if (music <= GameoverTweak.music_fade_out_time) {
                ++music;
            }
            const SetTimes st = PictureSetTimes(set);
            alpha = 255 - CardHidden(t, st.in, st.stay, st.out);
            ++t;
            // The pause counts towards the set's length; CardHidden is already at 255 by then, so
            // only the backdrop shows. The old set's ranges are returned before the next set takes
            // its own.
            if (t >= st.in + st.stay + st.out + st.pause) {
                SetPalettes(set, ids, false);
                ++set;
                t = 0;
                if (set < 5) {
                    SetPalettes(set, ids, true);
                }
            }
        }
        CardBackdrop();
        if (alpha != 0 && set < 5) {
            DrawPictureSet(set, ids, AlphaColour(alpha));
        }
        ScreenPresent();
    }
    TracedFadeOutMusic(0, 1024);
    // At least one white frame is presented before the banks are unloaded, even with a delay of 0.
    Modules.holdFrames(std::max<int32_t>(GameoverTweak.after_delay, 1));
    // Last loaded, first unloaded, the order FreeAllBankResources also follows.
    for (int i = 11; i >= 0; --i) {
        TraceCall("UnloadBankById");
        ScreenUnloadBank("GameOverSequence", ids[i]);
    }
    pools.Finish();
}

StageTally StartStageTally()
{
    StageTally tally;
    tally.shown = GetScoreDigitsValue(Ship.shownScore) * 10;
    tally.target = GetScoreDigitsValue(Ship.score) * 10;
    tally.stepsLeft = StageclearTweak.count_num_ticks;
    tally.timer = StageclearTweak.count_tick_time;
    return tally;
}

bool StepStageTally(StageTally& tally)
{
    if (tally.shown >= tally.target) {
        return false;
    }
    // Each call takes 16 off the timer. With a tick time of 40 the number moves on every third
    // call, since the timer restarts at 40 and drops the remainder.
    tally.timer -= 16;
    if (tally.timer <= 0) {
        tally.timer = StageclearTweak.count_tick_time;
        const int64_t steps = std::max(tally.stepsLeft, 1);
        // Rounding up shares the rest over the steps left without overshooting: 1000 points in 3
        // steps add 334, 333 and 333. Keeping the step count at 1 or more rules out a division by
        // 0 and makes the last step land on the target.
        tally.shown += (tally.target - tally.shown + steps - 1) / steps;
        tally.stepsLeft = std::max(tally.stepsLeft - 1, 1);
    }
    return true;
}

// 12345 becomes "0000012345". The modulo drops digits beyond the ninth, so the text always has ten
// characters and fits the array with its terminator.
void FormatStageTally(int64_t shown, char text[11])
{
    const int64_t v = shown < 0 ? 0 : shown;
    std::snprintf(text, 11, "%09lld%lld", static_cast<long long>((v / 10) % 1000000000),
                  static_cast<long long>(v % 10));
}

void StageClearScreen()
{
    const ScreenPoolCheck pools("StageClearScreen");
    const StageclearTweakVars& tw = StageclearTweak;
    // The boss points are added before StartStageTally reads the score, so that they belong to the
    // amount counted up.
    if (!BossTimedOut) {
        Modules.addScore(Modules.bossScore(LevelIndex), false);
    }
    MakeCardTexture(kBankStageClear);
    MakeCardTexture(kBankHighscoreFontId);
    SyncInput(Input);
    SpriteBank& bank = FindSpriteBank(kBankStageClear);
    StageTally tally = StartStageTally();
    const int32_t I = tw.fade_in_time, S = tw.wait_time, O = tw.fade_out_time;
    int32_t t = 0;
    int32_t music = 0;
    while (t < I + S + O) {
        CardFrameStart(true);
        const int32_t hidden = CardHidden(t, I, S, O);
        if (CountTo(music, tw.music_stop_time)) {
            TracedFadeOutMusic(0, 1024);
        }
        // After the fade-in t rests at I, where the card is fully visible, until the tally is
        // complete. The step that reaches the target still returns true, so t moves on from the
        // following frame. This screen runs one tick per frame and ignores the fast key.
        if (t < I) {
            ++t;
        } else if (!StepStageTally(tally)) {
            // A button jumps to the start of the fade-out. It has no effect while the tally
            // counts, and the limit on t keeps a press during the fade-out from restarting it.
            if ((Input.livePressed & kAnswerButtons) && t < I + S) {
                t = I + S;
            } else {
                ++t;
            }
        }
        CardBackdrop();
        DrawStageClear(bank, tally, 255 - hidden);
        ScreenPresent();
    }
    TracedFadeOutMusic(0, 1024);
    ScreenFreeBankTexture("StageClearScreen", kBankHighscoreFontId);
    ScreenFreeBankTexture("StageClearScreen", kBankStageClear);
    Modules.holdFrames(tw.after_delay);
    pools.Finish();
}
