/*
 * Runs the screens before a game, and the name entry and ranking after one. FrontEnd loads the
 * banks and loops over a state number: each Run function returns when its screen is over, and its
 * result or a fixed successor picks the next state. Screens are global objects; a Run function
 * makes textures, resets its screen with Start, then reacts to input by changing fields that the
 * Draw methods read. Option pages write straight into GameOptions, and FrontEnd saves it when the
 * options menu is left. EnterName and ShowRanking reuse the same screen code around a bank they
 * load themselves.
 */
#include "frontend/front_end.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "banks/bank_ids.h"
#include "banks/sprite_bank.h"
#include "draw/sprite_draw.h"
#include "frontend/logos_tweak.h"
#include "frontend/menu_tweak.h"
#include "frontend/ranking_tweak.h"
#include "frontend/title_tweak.h"
#include "input/button_mask.h"
#include "input/input.h"
#include "levelrun/call_trace.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_state.h"
#include "math/fixed.h"
#include "modules/game_modules.h"
#include "render/render_passes.h"
#include "save/options.h"
#include "save/save_file.h"
#include "score/highscores.h"
#include "score/score_digits.h"
#include "sound/music.h"
#include "sound/sfx.h"
#include "vantrel_qvd.h"

S_Logo1 LogoScreen;
S_MainMenu MainMenuScreen;
S_Title TitleScreen;
S_Controls ControlsScreen;
S_Ranking RankingScreen;
S_Sound SoundScreen;
S_Visibility VisibilityScreen;
S_NameEnter NameEnterScreen;

// Row order matters: RunOptionsMenu puts the cursor back by row number, 0 for RANKING to 3 for
// VISIBILITY, so moving a row means changing its switch too.
const MenuDefEntry kOptionsMenu[] = {
    {"RANKING", 0, OptRanking},       {"SOUND", 0, OptSound},        {"CONTROLS", 0, OptControls},
    {"VISIBILITY", 0, OptVisibility}, {"SAVERET", 0, OptSaveReturn}, {nullptr, 0, 0},
};

// FrontEnd loads these front to back and unloads them from index 19 down, so a change of the count
// also needs a change to the start of that loop.
const int32_t kFrontEndBanks[20] = {
    BankId::menu,   BankId::menu2,  BankId::menu3,  BankId::menu4,  BankId::ranking, BankId::logo1, BankId::title1,
    BankId::title2, BankId::title3, BankId::title4, BankId::title5, BankId::misc1,   BankId::misc2, BankId::misc3,
    BankId::misc4,  BankId::misc5,  BankId::misc6,  BankId::misc7,  BankId::misc8,   BankId::misc9,
};

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kTitleMusic = 12;
constexpr int kRankingMusic = 13;
constexpr uint8_t kTitleEnds = 255; // requested picture: the title is to end

void HoldFrames(int32_t frames) { Modules.holdFrames(frames); }

void Music(int track, int32_t fadeOut, int32_t fadeIn)
{
    TraceCall("PlayMusic", {track, fadeOut, fadeIn});
    PlayMusic(track, fadeOut, fadeIn, 0);
}

void MusicFadeOut(int32_t delay, int32_t step)
{
    TraceCall("FadeOutMusic", {delay, step});
    FadeOutMusic(delay, step);
}

void StopAllSounds()
{
    TraceCall("StopAllChannelsExcept(-1)");
    StopAllChannelsExcept(-1);
}

void ResetSounds()
{
    TraceCall("ResetSfxState");
    ResetSfxState();
}

bool Leaves(uint32_t pressed) { return (pressed & (ButtonS | ButtonEnter)) != 0; }

bool NameCharAllowed(uint8_t c) { return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// The level character of a stage text ("1-3" gives '3'; the ending's 'E'
// shows as '6').
char StageLevelChar(const char* stage)
{
    // Index 2 is read only after the first two characters are known to be non-zero, so an empty or
    // one-character text gives 0 and is not read past its end. The ranking row then shows a bare
    // "L".
    const char c = stage[0] && stage[1] ? stage[2] : 0;
    return c == 'E' ? '6' : c;
}

int RankedEntries()
{
    int n = 0;
    for (int i = 0; i < kHighscoreEntries; ++i) {
        // Must stay the same test as the skip in S_Ranking::DrawOverlay, which centres its list on
        // this count.
        if (GetScoreDigitsValue(Highscores.score[i]) >= 1) {
            ++n;
        }
    }
    return n;
}

} // namespace

// ---- logo ----------------------------------------------------------------------

uint16_t LogoFadeLevel(int32_t c, int32_t in, int32_t stay, int32_t out)
{
    // Tested first so that a counter that jumps past the end, as steps of 5 can, still gives full
    // white and stays out of the divisions below.
    if (c >= in + stay + out) {
        return kScreenWhite;
    }
    if (c <= in) {
        // Works in levels 0 to 255 and shifts them into the high byte. With in = 30, c = 10 gives
        // 255 - 85 = 170, so 43520; c = 30 gives 0.
        return static_cast<uint16_t>((255 - SafeDiv(255 * c, in)) << 8);
    }
    if (c < in + stay) {
        return 0;
    }
    // Counts from the end of the stay: with times 30, 90 and 30, c = 140 is 20 frames in, 20 * 255
    // / 30 = 170, so 43520.
    return static_cast<uint16_t>(SafeDiv((c - stay - in) * 255, out) << 8);
}

void S_Logo1::DrawPicture()
{
    SpriteBank* bank = ScreenBank(BankId::logo1);
    QVD_SetZ(1000);
    UseBankOpaqueChecked(bank);
    const BankFrame& f = bank->frames[0];
    // A frame's size can be negative, so the centring uses the absolute value; a 320 by 240 frame
    // lands at 160, 120.
    const int32_t w = f.w < 0 ? -f.w : f.w;
    const int32_t h = f.h < 0 ? -f.h : f.h;
    ScreenBlit(0, (640 - w) / 2, (480 - h) / 2);
    CurrentBank = nullptr;
}

void RunLogo()
{
    if (!GameTweak.show_logos) {
        return;
    }
    TraceCall("RunLogo");
    const int32_t banks[] = {BankId::logo1, BankId::menu};
    MakeScreenTextures(banks, 2);
    S_Logo1& s = LogoScreen;
    s.Start(0);
    const int32_t in = LogosTweak.fade_in_time[0];
    const int32_t stay = LogosTweak.stay_time[0];
    const int32_t out = LogosTweak.fade_out_time[0];
    HoldFrames(MenuTweak.pre_delay[0]);
    int32_t c = 0;
    for (;;) {
        ScreenPollInput(s);
        // The counter moves before the level is taken, so the first level is for c = 1, or for 5
        // while ButtonFast is held, which runs the logo five times as fast.
        c += (Input.liveMask & ButtonFast) ? 5 : 1;
        s.fadeLevel = LogoFadeLevel(c, in, stay, out);
        ScreenFrameEnd(s);
        if (c >= in + stay + out) {
            break;
        }
    }
    HoldFrames(MenuTweak.after_delay[0]);
    HoldFrames(LogosTweak.after_delay[0]);
    FreeScreenTextures(banks, 2);
}

// ---- title ---------------------------------------------------------------------

void S_Title::DrawPicture()
{
    QVD_SetZ(32768);
    switch (picture) {
    case 0: {
        for (int32_t id : {BankId::title1, BankId::title2, BankId::title3, BankId::title4}) {
            UseBankOpaqueChecked(ScreenBank(id));
            ScreenBlit(0, 112, 44);
            CurrentBank = nullptr;
        }
        QVD_SetZ(36000);
        UseBankOpaqueChecked(ScreenBank(BankId::title5));
        ScreenBlit(0, 112, 44);
        const int f = startAnimFrame;
        // Plays frames 1 to 10 and back down to 2 from an index of 0 to 17: 0 gives 1, 9 gives 10,
        // 10 gives 9 and 17 gives 2. Frame 0 is the part drawn just before.
        ScreenBlit(f <= 9 ? f + 1 : 19 - f, 264, 388);
        CurrentBank = nullptr;
        break;
    }
    case 1: {
        int row = 0;
        for (int32_t id : {BankId::misc1, BankId::misc2, BankId::misc3}) {
            UseBankOpaqueChecked(ScreenBank(id));
            DrawTileMosaic(0, 100, 0, row, 20);
            CurrentBank = nullptr;
            // 100 tiles laid 20 to a row fill 5 rows, so the next bank starts 5 rows lower.
            row += 5;
        }
        break;
    }
    case 2:
    case 4: {
        const int32_t left = picture == 2 ? BankId::misc6 : BankId::misc8;
        const int32_t right = picture == 2 ? BankId::misc7 : BankId::misc9;
        UseBankOpaqueChecked(ScreenBank(left));
        DrawTileMosaic(0, 150, 0, 0, 10);
        CurrentBank = nullptr;
        UseBankOpaqueChecked(ScreenBank(right));
        DrawTileMosaic(0, 150, 10, 0, 10);
        CurrentBank = nullptr;
        break;
    }
    case 3:
        UseBankOpaqueChecked(ScreenBank(BankId::misc4));
        DrawTileMosaic(0, 160, 0, 0, 20);
        CurrentBank = nullptr;
        UseBankOpaqueChecked(ScreenBank(BankId::misc5));
        DrawTileMosaic(0, 140, 0, 8, 20);
        CurrentBank = nullptr;
        break;
    default:
        break;
    }
}

int RunTitle()
{
    TraceCall("RunTitle");
    // Picture 0 also draws title5, which is in none of these groups; FrontEnd loads that bank with
    // a different second argument from the others.
    static const int32_t kTitleGroup[] = {BankId::title1, BankId::title2, BankId::title3, BankId::title4};
    static const int32_t kMiscGroup1[] = {BankId::misc1, BankId::misc2, BankId::misc3, BankId::misc4};
    static const int32_t kMiscGroup2[] = {BankId::misc5, BankId::misc6, BankId::misc7, BankId::misc8};
    static const int32_t kMiscGroup3[] = {BankId::misc9};
    MakeScreenTextures(kTitleGroup, 4);
    MakeScreenTextures(kMiscGroup1, 4);
    MakeScreenTextures(kMiscGroup2, 4);
    MakeScreenTextures(kMiscGroup3, 1);
    // Skipped when the track is already current, so a return from the options menu does not
    // restart it.
    if (CurrentMusicTrack() != kTitleMusic) {
        Music(kTitleMusic, 1024, 1024);
    }
    S_Title& t = TitleScreen;
    t.Start(0);
    t.picture = 0;
    t.startAnimFrame = 0;
    t.startAnimCounter = 0;
    uint8_t next = 1;
    uint8_t requested = 0;
    int result = 0;
    // State 0 fades in, 1 waits, 2 fades out, 3 and 4 each let a frame pass, 5 changes the picture
    // and 6 goes back to 0. The picture therefore changes only while the screen is white.
    int state = 0;
    int32_t timer = 0;
    SyncInput();
    HoldFrames(MenuTweak.pre_delay[0]);
    bool ends = false;
    while (!ends) {
        if (t.fadingOut) {
            t.fadeLevel = static_cast<uint16_t>(FadeToward(t.fadeLevel, kScreenWhite, MenuTweak.fade_out_speed[0]));
            if (t.fadeLevel == kScreenWhite) {
                if (requested == kTitleEnds) {
                    ends = true;
                } else if (state <= 4 || state == 6) {
                    // State 5 is left out because it is about to set picture and next in this same
                    // pass; a frame later state 6 lets the request through. From here states 3 to
                    // 5 run as usual and bring up the requested picture.
                    next = requested;
                    t.fadingOut = 0;
                    state = 3;
                }
            }
        }
        // The slideshow. While a request fades the title out, its own fades
        // and its screen timer hold.
        const bool own = !t.fadingOut;
        switch (state) {
        case 0:
            if (own) {
                const int32_t speed = t.picture == 0 ? MenuTweak.fade_in_speed[0] : TitleTweak.technique_fade_in_speed;
                t.fadeLevel = static_cast<uint16_t>(FadeToward(t.fadeLevel, 0, speed));
                if (t.fadeLevel == 0) {
                    state = 1;
                }
            }
            break;
        case 1:
            if (own && ++timer >= TitleTweak.screen_time[t.picture]) {
                state = 2;
            }
            break;
        case 2:
            if (own) {
                const int32_t speed =
                    t.picture == 0 ? MenuTweak.fade_out_speed[0] : TitleTweak.technique_fade_out_speed;
                t.fadeLevel = static_cast<uint16_t>(FadeToward(t.fadeLevel, kScreenWhite, speed));
                if (t.fadeLevel == kScreenWhite) {
                    state = 3;
                }
            }
            break;
        case 3:
            state = 4;
            break;
        case 4:
            state = 5;
            break;
        case 5:
            t.picture = next;
            next = static_cast<uint8_t>(t.picture + 1 > 4 ? 0 : t.picture + 1);
            state = 6;
            break;
        case 6:
            if (own) {
                state = 0;
                timer = 0;
            }
            break;
        default:
            break;
        }
        ScreenPollInput(t);
        if (t.pressed & ButtonEnter) {
            // On picture 0 a button ends the title, with ButtonEnter leaving result at 0; on the
            // other pictures it only asks for picture 0 again.
            if (t.picture == 0) {
                TraceCall("PlaySfxOnSlot(0,0)");
                PlaySfxOnSlot(0, SfxMenu1, 320, 255);
                MusicFadeOut(MenuTweak.title__time_until_music_fade_out, MenuTweak.title__music_fade_out_speed);
                requested = kTitleEnds;
            } else {
                ScreenSfx(SfxMenu1);
                requested = 0;
            }
            t.fadingOut = 1;
        } else if (t.pressed & ButtonS) {
            if (t.picture == 0) {
                ScreenSfx(SfxMenu2);
                requested = kTitleEnds;
                result = 1;
            } else {
                ScreenSfx(SfxMenu1);
                requested = 0;
            }
            t.fadingOut = 1;
        }
        if (t.picture == 0) {
            // Every 512 units advance the animation by one frame and the rest is carried over: a
            // speed of 200 gives 200, 400, then 600, which steps once and keeps 88. The sum is 32
            // bits wide so that it cannot wrap at 65536 before the comparison.
            uint32_t counter = uint32_t(t.startAnimCounter) + uint32_t(MenuTweak.start_anim_speed);
            while (counter >= 512) {
                counter -= 512;
                t.startAnimFrame = static_cast<uint8_t>(t.startAnimFrame + 1 >= 18 ? 0 : t.startAnimFrame + 1);
            }
            t.startAnimCounter = static_cast<uint16_t>(counter);
        } else {
            // Cleared on the other pictures, so the animation starts from its first frame when
            // picture 0 returns.
            t.startAnimFrame = 0;
            t.startAnimCounter = 0;
        }
        ScreenFrameEnd(t);
    }
    HoldFrames(MenuTweak.after_delay[0]);
    FreeScreenTextures(kMiscGroup3, 1);
    FreeScreenTextures(kMiscGroup2, 4);
    FreeScreenTextures(kMiscGroup1, 4);
    FreeScreenTextures(kTitleGroup, 4);
    return result;
}

// ---- options menu and its pages ------------------------------------------------

void S_MainMenu::DrawOverlay() { MenuDraw(menu, ScreenBank(BankId::menu4), ScreenBank(BankId::menu3)); }

uint32_t RunOptionsMenu(int previousState)
{
    TraceCall("RunOptionsMenu");
    const int32_t banks[] = {BankId::menu3, BankId::menu4};
    MakeScreenTextures(banks, 2);
    S_MainMenu& s = MainMenuScreen;
    MenuLayout(53, kOptionsMenu, s.menu);
    // Puts the cursor on the page just left. From another state, such as the title, it stays as it
    // is after MenuLayout.
    switch (previousState) {
    case FeRanking:
        s.menu.cursor = 0;
        break;
    case FeSound:
        s.menu.cursor = 1;
        break;
    case FeControls:
        s.menu.cursor = 2;
        break;
    case FeVisibility:
        s.menu.cursor = 3;
        break;
    default:
        break;
    }
    s.Start(1);
    uint32_t chosen = 0;
    RunScreenLoop(s, [&] {
        const MenuAction a = MenuInput(s.menu, s.pressed);
        if (a.action == kMenuChosen && a.id >= OptRanking && a.id <= OptSaveReturn) {
            s.fadingOut = 1;
            chosen = a.id;
            s.menu.blinkTimer = 1;
        }
    });
    FreeScreenTextures(banks, 2);
    return chosen;
}

void S_Controls::DrawPicture()
{
    QVD_SetZ(32768);
    UseBankOpaqueChecked(ScreenBank(BankId::menu2));
    ScreenBlit(GameOptions.controls, 92, 118);
    ScreenBlit(2, 203, 118);
    CurrentBank = nullptr;
}

void RunControls()
{
    TraceCall("RunControls");
    const int32_t banks[] = {BankId::menu2};
    MakeScreenTextures(banks, 1);
    S_Controls& s = ControlsScreen;
    s.Start(2);
    RunScreenLoop(s, [&] {
        if (Leaves(s.pressed)) {
            s.fadingOut = 1;
        } else if (s.pressed & (ButtonUp | ButtonDown)) {
            GameOptions.controls ^= 1;
            ScreenSfx(SfxMenu2);
        }
    });
    FreeScreenTextures(banks, 1);
}

void S_Sound::DrawOverlay()
{
    QVD_SetZ(32768);
    UseBankBlended(ScreenBank(BankId::menu));
    ScreenBlit(0, 185, 176);
    ScreenBlit(1, 185, 249);
    // Each volume is a row of three marks at x 316, 364 and 412. With sfxVolume 2 and its row
    // selected the frames are 2, 2 and 4; with the music row selected they are 3, 3 and 4.
    for (int k = 1; k <= 3; ++k) {
        const int32_t x = 316 + 48 * (k - 1);
        ScreenBlit(GameOptions.sfxVolume >= k ? (selectedRow == 0 ? 2 : 3) : 4, x, 176);
        ScreenBlit(GameOptions.musicVolume >= k ? (selectedRow == 1 ? 5 : 6) : 7, x, 249);
    }
    CurrentBank = nullptr;
}

void RunSound()
{
    TraceCall("RunSound");
    const int32_t banks[] = {BankId::menu};
    MakeScreenTextures(banks, 1);
    S_Sound& s = SoundScreen;
    s.Start(2);
    s.selectedRow = 0;
    RunScreenLoop(s, [&] {
        uint8_t& volume = s.selectedRow == 0 ? GameOptions.sfxVolume : GameOptions.musicVolume;
        if (Leaves(s.pressed)) {
            s.fadingOut = 1;
        } else if (s.pressed & (ButtonUp | ButtonDown)) {
            s.selectedRow ^= 1;
            ScreenSfx(SfxMenu2);
        } else if (s.pressed & (ButtonLeft | ButtonRight)) {
            if (s.pressed & ButtonRight) {
                if (volume < kMaxSfxVolume) {
                    ++volume;
                }
            } else if (volume > 0) {
                --volume;
            }
            TraceCall("UpdateSfxVolumes");
            // Runs on each left or right press, even at a limit, and before ScreenSfx, so the
            // sound follows the new setting.
            UpdateSfxVolumes();
            ScreenSfx(SfxMenu2);
        }
    });
    FreeScreenTextures(banks, 1);
}

void S_Visibility::DrawOverlay()
{
    QVD_SetZ(32768);
    UseBankBlended(ScreenBank(BankId::menu));
    const uint8_t v = GameOptions.visibility;
    // Each blit picks one of two frames; 8, 10 and 12 stand for the current choice, so a value of
    // 1 draws 9, 10 and 13.
    ScreenBlit(v != 0 ? 9 : 8, 84, 217);
    ScreenBlit(v == 1 ? 10 : 11, 299, 217);
    ScreenBlit(v == 2 ? 12 : 13, 401, 217);
    CurrentBank = nullptr;
}

void RunVisibility()
{
    TraceCall("RunVisibility");
    const int32_t banks[] = {BankId::menu};
    MakeScreenTextures(banks, 1);
    S_Visibility& s = VisibilityScreen;
    s.Start(2);
    RunScreenLoop(s, [&] {
        uint8_t& v = GameOptions.visibility;
        if (Leaves(s.pressed)) {
            s.fadingOut = 1;
        } else if (s.pressed & ButtonRight) {
            v = static_cast<uint8_t>(v >= kMaxVisibility ? 0 : v + 1);
            ScreenSfx(SfxMenu2);
        } else if (s.pressed & ButtonLeft) {
            // Also brings a value above the limit back to it, while the right button turns such a
            // value into 0, so either press leaves a value in range.
            v = static_cast<uint8_t>(v == 0 || v > kMaxVisibility ? kMaxVisibility : v - 1);
            ScreenSfx(SfxMenu2);
        }
    });
    FreeScreenTextures(banks, 1);
}

// ---- ranking -----------------------------------------------------------------------

void S_Ranking::DrawOverlay()
{
    QVD_SetZ(32768);
    const int n = RankedEntries();
    UseBankBlended(ScreenBank(BankId::ranking));
    if (n == 0) {
        for (int j = 0; j < 5; ++j) {
            for (int i = 0; i < 10; ++i) {
                ScreenBlit(175 + 10 * j + i, 172 + 30 * i, 216 + 11 * j);
            }
        }
        CurrentBank = nullptr;
        return;
    }
    // Centres heading and rows together by count: 1 entry gives 185 and 5 entries give 73. Rows
    // begin 69 below this and are 56 apart.
    const int32_t top = (426 - 56 * n) / 2;
    for (int k = 0; k <= 101; ++k) {
        // Frames 0 to 101 fill 6 rows of 17: frame 20 has column 3 and row 1, so it goes to x 152,
        // y top + 10.
        ScreenBlit(k, 104 + 16 * (k % 17), top + 10 * (k / 17));
    }
    CurrentBank = nullptr; // the sprite text selects its own bank
    int32_t y = top + 69;
    for (int e = 0; e < kHighscoreEntries; ++e) {
        if (GetScoreDigitsValue(Highscores.score[e]) < 1) {
            continue;
        }
        const char stage[3] = {'L', StageLevelChar(Highscores.stage[e]), 0};
        char digits[11];
        for (int i = 0; i < 9; ++i) {
            const int d = Highscores.score[e].digit[i];
            digits[i] = static_cast<char>('0' + (d < 0 ? 0 : d > 9 ? 9 : d));
        }
        // A fixed 0 follows the nine stored digits, so the score reads as ten times their value;
        // with the NUL that needs all 11 bytes.
        digits[9] = '0';
        digits[10] = 0;
        char row[48];
        std::snprintf(row, sizeof row, "RankingRow(%d,%s,%s,%s)", int(y), Highscores.name[e], stage, digits);
        TraceCall(row);
        DrawSpriteText(2, 451, y, Highscores.name[e], 33, 255);
        DrawSpriteText(3, 0, y, stage, 0, 255);
        DrawSpriteText(2, 100, y, digits, 27, 255);
        y += 56;
    }
}

void RunRanking()
{
    TraceCall("RunRanking");
    const int32_t banks[] = {BankId::ranking};
    MakeScreenTextures(banks, 1);
    // A title track that is already playing goes on; otherwise the ranking starts its own. The
    // later tests for kRankingMusic keep the title track from being faded out here.
    if (CurrentMusicTrack() != kTitleMusic) {
        Music(kRankingMusic, 1024, RankingTweak.music_fade_in_speed);
    }
    S_Ranking& s = RankingScreen;
    s.Start(2);
    RunScreenLoop(s, [&] {
        if (Leaves(s.pressed)) {
            s.fadingOut = 1;
            if (CurrentMusicTrack() == kRankingMusic) {
                MusicFadeOut(0, RankingTweak.music_fade_out_speed);
            }
        }
    });
    if (CurrentMusicTrack() == kRankingMusic) {
        MusicFadeOut(0, 1024);
        HoldFrames(1);
    }
    FreeScreenTextures(banks, 1);
}

// ---- name entry ----------------------------------------------------------------

char NextNameChar(char c)
{
    uint8_t v = static_cast<uint8_t>(c);
    // The wrap of the byte from 255 to 0 makes the steps circular: 'Z' runs on through 255 and 0
    // to the space, and '9' skips to 'A'. A character that is not allowed also ends on an allowed
    // one.
    do {
        v = static_cast<uint8_t>(v + 1);
    } while (!NameCharAllowed(v));
    return static_cast<char>(v);
}

char PreviousNameChar(char c)
{
    uint8_t v = static_cast<uint8_t>(c);
    // The space wraps below 0 to 255 and comes down to 'Z'; 'A' goes to '9'. This relies on
    // unsigned 8-bit arithmetic.
    do {
        v = static_cast<uint8_t>(v - 1);
    } while (!NameCharAllowed(v));
    return static_cast<char>(v);
}

namespace {
constexpr int32_t kNameFrameX[18] = {92,  120, 143, 166, 190, 212, 258, 286, 314,
                                     343, 391, 401, 429, 438, 465, 474, 501, 524};
}

void S_NameEnter::DrawOverlay()
{
    QVD_SetZ(32768);
    UseBankBlended(ScreenBank(BankId::enter_name));
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 18; ++i) {
            ScreenBlit(18 * j + i, kNameFrameX[i], 186 + 10 * j);
        }
    }
    CurrentBank = nullptr; // the sprite text selects its own bank
    // Bit 0x1000 hides the chosen character for 4096 units and shows it for the next 4096. The
    // 16-bit timer wraps at 65536, a whole number of such pairs, so the rhythm does not jump.
    // During the fade-out the character stays visible.
    const bool cursorShown = fadingOut || (blinkTimer & 0x1000) != 0;
    for (int i = 0; i < 3; ++i) {
        if (i == cursor && !cursorShown) {
            continue;
        }
        const char text[2] = {name[i], 0};
        char entry[24];
        std::snprintf(entry, sizeof entry, "NameChar(%d,'%c')", i, name[i]);
        TraceCall(entry);
        DrawSpriteText(1, 92 + 40 * i, 241, text, 40, 255);
    }
}

void RunNameEnter()
{
    TraceCall("RunNameEnter");
    const int32_t banks[] = {BankId::highscore_font, BankId::enter_name};
    MakeScreenTextures(banks, 2);
    S_NameEnter& s = NameEnterScreen;
    std::memcpy(s.name, "AAA", 4);
    s.cursor = 0;
    s.blinkTimer = 0;
    s.Start(2);
    RunScreenLoop(s, [&] {
        const uint32_t p = s.pressed;
        if (p & ButtonEnter) {
            s.fadingOut = 1;
            ScreenSfx(SfxMenu1);
        } else if (p & ButtonRight) {
            s.cursor = static_cast<uint8_t>(s.cursor >= 2 ? 0 : s.cursor + 1);
            s.blinkTimer = 0;
            ScreenSfx(SfxMenu2);
        } else if (p & ButtonLeft) {
            s.cursor = static_cast<uint8_t>(s.cursor == 0 ? 2 : s.cursor - 1);
            s.blinkTimer = 0;
            ScreenSfx(SfxMenu2);
        } else if (p & ButtonUp) {
            s.name[s.cursor] = NextNameChar(s.name[s.cursor]);
            // 4096 is the start of the visible half of the blink, so the new letter is seen at
            // once. Moving the cursor sets 0 instead, the start of the hidden half.
            s.blinkTimer = 4096;
            ScreenSfx(SfxMenu2);
        } else if (p & ButtonDown) {
            s.name[s.cursor] = PreviousNameChar(s.name[s.cursor]);
            s.blinkTimer = 4096;
            ScreenSfx(SfxMenu2);
        }
        s.blinkTimer = static_cast<uint16_t>(s.blinkTimer + MenuTweak.name_enter_blink_speed);
    });
    FreeScreenTextures(banks, 2);
}

void EnterName(char destination[4])
{
    ResetSounds();
    LoadBankById(BankId::enter_name, 1);
    SyncInput();
    RunNameEnter();
    // RunNameEnter leaves its result in the global screen object, so it is still there after the
    // loop. The destination must have room for 4 bytes.
    std::memcpy(destination, NameEnterScreen.name, 4);
    destination[3] = 0;
    UnloadBankById(BankId::enter_name);
    StopAllSounds();
}

void ShowRanking()
{
    ResetSounds();
    LoadBankById(BankId::ranking, 1);
    SyncInput();
    RunRanking();
    StopAllSounds();
    // RunRanking fades only its own track, so this fade also covers a title track that it left
    // playing.
    MusicFadeOut(0, 1024);
    HoldFrames(1);
    UnloadBankById(BankId::ranking);
}

// ---- the state machine -----------------------------------------------------------

void FrontEnd(bool showLogo)
{
    ResetSounds();
    for (int32_t id : kFrontEndBanks) {
        LoadBankById(id, id == BankId::title5 ? 0 : 1);
    }
    SyncInput();
    int state = showLogo ? FeLogo : FeTitle;
    int cameFrom = -1;
    bool starts = false;
    while (!starts) {
        const int current = state;
        switch (current) {
        case FeTitle:
            state = RunTitle() == 1 ? FeOptions : FeStartGame;
            break;
        case FeOptions:
            switch (RunOptionsMenu(cameFrom)) {
            case OptRanking:
                state = FeRanking;
                break;
            case OptSound:
                state = FeSound;
                break;
            case OptControls:
                state = FeControls;
                break;
            case OptVisibility:
                state = FeVisibility;
                break;
            default:
                // OptSaveReturn lands here, as would 0. This is the front end's one write of the
                // options, so changes made on the pages reach the save file only now.
                TraceCall("WriteSaveFile");
                WriteSaveFile(GameOptions);
                state = FeTitle;
                break;
            }
            break;
        case FeStartGame:
            CurrentLoop = 0;
            starts = true;
            break;
        case FeRanking:
            RunRanking();
            state = FeOptions;
            break;
        case FeControls:
            RunControls();
            state = FeOptions;
            break;
        case FeSound:
            RunSound();
            state = FeOptions;
            break;
        case FeVisibility:
            RunVisibility();
            state = FeOptions;
            break;
        case FeLogo:
            RunLogo();
            state = FeAfterLogo;
            break;
        // FeAfterLogo has no case of its own and comes here, so the title follows the logo.
        default:
            state = FeTitle;
            break;
        }
        cameFrom = current;
    }
    StopAllSounds();
    MusicFadeOut(0, 1024);
    HoldFrames(1);
    for (int i = 19; i >= 0; --i) {
        UnloadBankById(kFrontEndBanks[i]);
    }
}

void ResetFrontEndState()
{
    for (Screen* s :
         std::initializer_list<Screen*>{&LogoScreen, &MainMenuScreen, &TitleScreen, &ControlsScreen, &RankingScreen,
                                        &SoundScreen, &VisibilityScreen, &NameEnterScreen}) {
        s->Start(0);
    }
    // The derived classes have no Start of their own, so the fields they add are reset one by one;
    // a new field that carries state needs a line here.
    MainMenuScreen.menu = Menu{};
    TitleScreen.picture = 0;
    TitleScreen.startAnimFrame = 0;
    TitleScreen.startAnimCounter = 0;
    SoundScreen.selectedRow = 0;
    std::memcpy(NameEnterScreen.name, "AAA", 4);
    NameEnterScreen.cursor = 0;
    NameEnterScreen.blinkTimer = 0;
}
