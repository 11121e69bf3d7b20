// The full-screen cards that interrupt a level run, each with its own frame
// loop: the level title, "ready" after a lost life, the continue screen, the
// game-over pictures, the stage-clear tally, and HoldFrames, the white pause
// between screens.
#pragma once

#include <cstdint>

void LevelTitleCard(int levelIndex);
void ReadyCard(int levelIndex);
// n white frames (none for n <= 0); the music and the sound go on.
void HoldFrames(int32_t frames);
void ContinueScreen();
void StageClearScreen();
void GameOverSequence();

// ---- the rules the cards share (exposed for tests and the other screens) ----

// The hidden amount 0..255 of a card at tick t with fade-in, stay and
// fade-out times; a time of 0 passes at once.
int32_t CardHidden(int32_t t, int32_t fadeIn, int32_t stay, int32_t fadeOut);
// White at the alpha 255 - hidden.
uint32_t CardColour(int32_t hidden);
// The ready card's glow at tick t: two rises and falls over the stay time.
int32_t ReadyGlow(int32_t t, int32_t fadeIn, int32_t stay);
// Ticks a card frame runs: 7 while the fast key is held, else 1.
int CardTicks();

// The stage-clear tally in points (ten times the score digits).
struct StageTally {
    int64_t shown = 0;
    int64_t target = 0;
    int32_t stepsLeft = 1;
    int32_t timer = 0;
};
StageTally StartStageTally();
// One frame of counting; false once the tally is complete (nothing changed).
bool StepStageTally(StageTally& tally);
// The ten characters the tally shows: shown / 10 as nine digits, then its last digit.
void FormatStageTally(int64_t shown, char text[11]);

// One card picture each, drawn as the card's frames draw it (for tests that
// look at a card): the title card at the given alpha.
void DrawLevelTitleCardFrame(int levelIndex, uint32_t colour);
