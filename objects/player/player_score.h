// Score, lives, chains and power-ups: every point the player earns passes
// through here. Small awards (5 points or fewer) form chains that multiply;
// every award checks the extra-life thresholds.
#pragma once

#include <cstdint>

#include "objects/player_records.h"

void AddScore(uint32_t points, bool sound);
void AwardObjectScore(uint32_t points);
void AwardSoakScore(uint32_t points);
void AddToPopupCounter(PopupCounter& chain, uint32_t points, uint16_t stamp);
void CheckExtraLives(const ScoreDigits& oldScore, bool sound);
void SyncShownScore();
void PlayCheckpointSfx(uint16_t bonusWord);
void CollectPowerUp(uint8_t kind);
void AddToSoakMeter(int32_t energy);

// The ship's centre x in px, where its sounds play.
int32_t ShipCentreXPx();
