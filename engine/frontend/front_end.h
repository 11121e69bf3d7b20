// The front end: logo, title slideshow, options menu and its pages, name
// entry and ranking, and the state machine between them. Every screen is a
// static S_ object run by the frame loop of screen.h; every picture is a
// frame of a graphics bank.
#pragma once

#include <cstdint>

#include "frontend/screen.h"

class S_Logo : public Screen { };

class S_Logo1 : public S_Logo {
public:
    void DrawPicture() override;
};

class S_MainMenu : public Screen {
public:
    void DrawOverlay() override;
    Menu menu{};
};

class S_Title : public Screen {
public:
    void DrawPicture() override;
    uint8_t startAnimFrame = 0; // 0..17
    uint8_t picture = 0;        // 0..4
    uint16_t startAnimCounter = 0;
};

class S_Controls : public Screen {
public:
    void DrawPicture() override;
};

class S_Ranking : public Screen {
public:
    void DrawOverlay() override;
};

class S_Sound : public Screen {
public:
    void DrawOverlay() override;
    uint32_t selectedRow = 0; // 0 sound effects, 1 music
};

class S_Visibility : public Screen {
public:
    void DrawOverlay() override;
};

class S_NameEnter : public Screen {
public:
    void DrawOverlay() override;
    char name[4] = {'A', 'A', 'A', 0};
    uint8_t cursor = 0; // 0..2
    uint16_t blinkTimer = 0;
};

extern S_Logo1 LogoScreen;
extern S_MainMenu MainMenuScreen;
extern S_Title TitleScreen;
extern S_Controls ControlsScreen;
extern S_Ranking RankingScreen;
extern S_Sound SoundScreen;
extern S_Visibility VisibilityScreen;
extern S_NameEnter NameEnterScreen;

// Front-end states.
enum FrontEndState : int {
    FeTitle = 0,
    FeOptions = 1,
    FeStartGame = 2,
    FeRanking = 3,
    FeControls = 4,
    FeSound = 5,
    FeVisibility = 6,
    FeLogo = 7,
    FeAfterLogo = 8,
};

// Options menu ids.
enum OptionsMenuId : uint32_t {
    OptRanking = 1,
    OptSound = 2,
    OptControls = 3,
    OptVisibility = 4,
    OptSaveReturn = 5,
};
extern const MenuDefEntry kOptionsMenu[];

// Runs the front end until a game is to start (logo first when asked).
void FrontEnd(bool showLogo);
void RunLogo();
// 1: the options menu; 0: start a game.
int RunTitle();
// Returns the chosen id 1..5.
uint32_t RunOptionsMenu(int previousState);
void RunControls();
void RunRanking();
void RunSound();
void RunVisibility();
void RunNameEnter();
// The name entry after a game: the entered name (3 characters and NUL).
void EnterName(char destination[4]);
// The ranking after a game.
void ShowRanking();

// The name entry's character steps: the next and previous allowed character
// (space, '0'..'9', 'A'..'Z'), wrapping.
char NextNameChar(char c);
char PreviousNameChar(char c);

// The logo's fade level at counter c.
uint16_t LogoFadeLevel(int32_t c, int32_t in, int32_t stay, int32_t out);

// The front-end banks in load order.
extern const int32_t kFrontEndBanks[20];

// Back to a fresh program's screens (ResetGameState).
void ResetFrontEndState();
