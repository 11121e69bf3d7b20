// The player side's entries of the module table.
#include "charge_effect.h"
#include "modules/game_modules.h"
#include "objects/callback_ids.h"
#include "player_score.h"
#include "player_ship.h"
#include "player_shots.h"

namespace {

// The score depends on the points alone, so the object from the table's signature is dropped.
void AwardObjectScoreEntry(GameObject&, uint32_t points) { AwardObjectScore(points); }
void AwardSoakScoreEntry(GameObject&, uint32_t points) { AwardSoakScore(points); }
// The table hands over a reference while the hit routine takes a pointer, so through this entry
// the pointer is not null.
void HypershotHitEntry(PlayerShot& shot, GameObject& object, uint8_t layer)
{
    Hypershot_HitEnemy(shot, &object, layer);
}

} // namespace

// Sets only the player's entries and leaves the rest of the table as it was.
void InstallPlayerModules(GameModules& m)
{
    m.syncShownScore.fn = SyncShownScore;
    m.initPlayer.fn = InitPlayer;
    m.updatePlayer.fn = UpdatePlayer;
    m.resetShotPool.fn = ResetShotPool;
    m.updatePlayerShots.fn = UpdatePlayerShots;
    m.assignShotDepths.fn = AssignShotDepths;
    m.assignPlayerDepths.fn = AssignPlayerDepths;
    m.awardObjectScore.fn = AwardObjectScoreEntry;
    m.awardSoakScore.fn = AwardSoakScoreEntry;
    m.addToSoakMeter.fn = AddToSoakMeter;
    m.addScore.fn = AddScore;
    m.hitPlayer.fn = HitPlayer;
    // The debug key "kill the ship": a fatal hit under the same conditions.
    m.killShip.fn = [] { HitPlayer(); };
    // Only the low 8 bits of the kind survive; kinds outside 1 to 11 are then ignored.
    m.collectPowerUp.fn = [](int kind) { CollectPowerUp(static_cast<uint8_t>(kind)); };
    // The value is not a position: it ends up in Ship.starBonus, cut to 16 bits, so 65541 arrives
    // as 5.
    m.playCheckpointSfx.fn = [](int32_t x) { PlayCheckpointSfx(static_cast<uint16_t>(x)); };
    m.spawnPlayerShot.fn = SpawnPlayerShot;
    m.killShot.fn = KillShot;
    m.killBeamChain.fn = KillBeamChain;
    m.schussHitEnemy.fn = Schuss_HitEnemy;
    m.hypershotHitEnemy.fn = HypershotHitEntry;
    m.beamHitEnemy.fn = Beam_HitEnemy;
    RegisterShotCallbacks();
    RegisterChargeCallbacks();
}
