/*
 * Applies awards and power-ups to the shared Ship record. Awards above 5 points go straight
 * through AddScore, while smaller ones run through a chain whose growing value replaces its
 * earlier share of the score. Both paths copy the score first and then let CheckExtraLives compare
 * old and new.
 */
#include "player_score.h"

#include <algorithm>

#include "levelrun/call_trace.h"
#include "levelrun/player_tweak.h"
#include "objects/player_records.h"
#include "pod/pads.h"
#include "pod/pod.h"
#include "sound/sfx.h"

namespace {

void PlayShipSfx(int id)
{
    TraceCall("PlaySfx", {id, ShipCentreXPx(), 255});
    PlaySfx(id, ShipCentreXPx(), 255);
}

} // namespace

int32_t ShipCentreXPx() { return (Ship.x >> 9) + Ship.width / 2; }

void AddScore(uint32_t points, bool sound)
{
    if (Ship.dyingCounter != 0) {
        return;
    }
    const ScoreDigits old = Ship.score;
    AddScoreDigits(Ship.score, MakeScoreDigits(points));
    CheckExtraLives(old, sound);
}

// Awards of 5, 2 and 3 in one chain give values 5, 10 and 30, and the score ends 30 higher, not
// 45. Dying and extra lives are left to the caller.
void AddToPopupCounter(PopupCounter& chain, uint32_t points, uint16_t stamp)
{
    if (chain.active) {
        // The chain's value is already in the score, so it comes out before the product goes in.
        SubtractScoreDigits(Ship.score, chain.value);
        MultiplyScoreDigits(chain.value, MakeScoreDigits(points));
    } else {
        chain.value = MakeScoreDigits(points);
    }
    AddScoreDigits(Ship.score, chain.value);
    chain.stamp = stamp;
    chain.active = 1;
}

namespace {

void AwardToChain(PopupCounter& chain, uint32_t points)
{
    // A zero award must stop here: it would multiply the chain to nothing and take its points
    // back.
    if (Ship.dyingCounter != 0 || points == 0) {
        return;
    }
    // A large award neither multiplies the chain nor renews its stamp, so the chain's timeout
    // keeps running.
    if (points > 5) {
        AddScore(points, true);
        return;
    }
    const ScoreDigits old = Ship.score;
    AddToPopupCounter(chain, points, Ship.stepCounter);
    CheckExtraLives(old, true);
}

} // namespace

void AwardObjectScore(uint32_t points) { AwardToChain(Ship.killChain, points); }

void AwardSoakScore(uint32_t points) { AwardToChain(Ship.soakChain, points); }

// A threshold counts when the old score is below it and the new one reaches it, so one big award
// can give several lives.
void CheckExtraLives(const ScoreDigits& oldScore, bool sound)
{
    for (int32_t entry : PlayerTweak.life_get_score1000) {
        // The entry's nine digits shifted three places to the left.
        const uint64_t thousands = static_cast<uint32_t>(entry) % 1000000000ull;
        // Entry 50 means 50000 points. Entry 1000000 loses its top digit and becomes 0, which no
        // score can cross.
        const ScoreDigits threshold = MakeScoreDigits(static_cast<uint32_t>(thousands * 1000 % 1000000000ull));
        if (CompareScoreDigits(oldScore, threshold) < 0 && CompareScoreDigits(Ship.score, threshold) >= 0) {
            Ship.lives = static_cast<int8_t>(std::min(Ship.lives + 1, 99));
            if (sound) {
                PlayShipSfx(SfxExtraLife);
            }
        }
    }
}

void SyncShownScore()
{
    Ship.shownScore = Ship.score;
    Ship.starBonus = 0;
}

void PlayCheckpointSfx(uint16_t bonusWord)
{
    Ship.starBonus = bonusWord;
    PlayShipSfx(SfxCheckpoint);
}

// The 64-bit sum keeps a large energy from overflowing before the cap is applied.
void AddToSoakMeter(int32_t energy)
{
    const int64_t m = std::min<int64_t>(int64_t(Ship.soakMeter) + energy, PlayerTweak.soak_max);
    Ship.soakMeter = static_cast<int32_t>(m);
}

void CollectPowerUp(uint8_t kind)
{
    Player& p = Ship;
    // Both flags are read before the switch because the switch changes the weapon and may bring in
    // the pod.
    const bool wasHyperbeam = p.mainWeapon == 0;
    const bool podExisted = PodRecord.state != PodNone;
    switch (kind) {
    case 1:
    case 2:
    case 3:
        p.podLevel = static_cast<uint8_t>(std::min(p.podLevel + 1, 3));
        if (PodRecord.state == PodNone) {
            TraceCall("BringInPod");
            BringInPod(PodRecord);
        }
        p.mainWeapon = static_cast<uint8_t>(kind - 1);
        PlayShipSfx(SfxPowerUp);
        break;
    case 4:
    case 5:
        if (!p.upperPadOwned) {
            TraceCall("PlacePad(upper)");
            PlacePad(Pads[0]);
            p.upperPadOwned = 1;
        }
        if (!p.lowerPadOwned) {
            TraceCall("PlacePad(lower)");
            PlacePad(Pads[1]);
            p.lowerPadOwned = 1;
        }
        PlayShipSfx(SfxPowerUp);
        break;
    case 6:
    case 7:
        p.secondaryLevel = static_cast<uint8_t>(std::min(p.secondaryLevel + 1, 3));
        // Kind 6 selects rockets (0) and kind 7 bombs (1). Both share one level, so changing the
        // weapon keeps it and still raises it.
        p.secondaryWeapon = static_cast<uint8_t>(kind - 6);
        PlayShipSfx(SfxPowerUp);
        break;
    case 8:
        p.lives = static_cast<int8_t>(std::min(p.lives + 1, 99));
        PlayShipSfx(SfxExtraLife);
        break;
    case 9:
    case 10:
    case 11: {
        static constexpr uint32_t kPoints[3] = {50, 100, 200};
        AddScore(kPoints[kind - 9], true);
        const int64_t m = std::min<int64_t>(int64_t(p.soakMeter) + PlayerTweak.soak_up[kind - 9], PlayerTweak.soak_max);
        p.soakMeter = static_cast<int32_t>(m);
        PlayShipSfx(SfxSoakUp);
        break;
    }
    default:
        return;
    }
    // A burst needs main weapon 0 and a pod level, so anything else cancels the one in progress.
    // If that weapon or the pod has only just arrived, the queued shot is dropped instead.
    if (p.mainWeapon != 0 || p.podLevel == 0) {
        p.hypershotLeft = 0;
    } else if (!wasHyperbeam || !podExisted) {
        p.shotQueued = 0;
    }
}
