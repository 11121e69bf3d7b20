// The trail weapons: the bounce and the X-ray. A salvo is two chains of
// player shots (upper chain 0, lower chain 1), each a head, a row of trail
// segments and a sparkle. The head moves one pixel per sub-step and
// records each sub-step in a path buffer; the segments replay that path
// behind it, the sparkle marks the corners of its recent path.
//
// Shot fields used here: p1 chain, p2 backward (fired from a pod docked at
// the back), p3 a segment's read index (from minus its distance) / the
// sparkle's length / an X-ray head's steering index / a stopped head's step
// counter (the shot pass zeroes it when a boss part stops the head); `link` the pool index of the shot it
// follows; `path` the buffer (a checked reference: buffer and generation)
// with `pathBorrowed` set for segments and sparkles. The work area holds
// TrailWork (heads, segments) or FunkWork (sparkles).
//
// The weapon table calls the row operations with the signature of every
// row, `void Fn(PlayerShot& shot)` (ShotUpdateFn): rows 7, 9, 11 Bounce_*,
// 8, 10, 12 BounceTrail_*, 13 BounceFunk_*, 14, 16, 18 Xray_*, 15, 17, 19
// XrayTrail_*, 20 XrayFunk_*. TrailRowInit / TrailRowUpdate give them by row.
#pragma once

#include <cstdint>

#include "objects/player_records.h"

struct GameModules;

constexpr int kPathBufferCount = 32;
constexpr int kPathBufferBytes = 2048;
constexpr uint8_t kPathStraight = 0;
constexpr uint8_t kPathReverseX = 1;
constexpr uint8_t kPathReverseY = 2;
constexpr uint8_t kPathEnd = 4;
constexpr int kXraySteeringLength = 874;

struct TrailWork {
    int16_t delay; // start delay: visible from 0
    uint8_t bouncesLeft;
    uint8_t flags; // bit 0 steering phase (X-ray), bit 1 downward remembered
    int16_t index; // head: write index; X-ray segment: steering index
};
struct FunkWork {
    uint16_t accumulator;
    int16_t readIndex;
    uint8_t lastEntry;
    uint8_t flags; // as TrailWork::flags (the X-ray sparkle steers too)
};
static_assert(sizeof(TrailWork) <= sizeof(PlayerShot::work));
static_assert(sizeof(FunkWork) <= sizeof(PlayerShot::work));

// kind 0 bounce, 1 X-ray: one salvo from the ship's nose or the docked pod,
// when the pool and the weapon's budget have room.
void FireTrailWeapon(int kind);
// The first free path buffer for the shot (cleared), or none (false).
bool AllocPathBuffer(PlayerShot& shot);
// The shot's buffer, or nullptr when it has none or it was freed since.
uint8_t* PathOf(const PlayerShot& shot);
// Kills the chain behind the head (each following shot linked to the one
// before it), frees the head's buffer, then kills the head.
void KillTrailChain(PlayerShot& head);
int FreePathBufferCount();
// Every buffer free, generations back to 0: the shot pool's reset runs it,
// so that a level starts with the same buffers whatever ran before.
void ResetPathBuffers();
const uint8_t* XraySteeringTable();

void Bounce_Init(PlayerShot& shot);
void Bounce_Update(PlayerShot& shot);
void Bounce_UpdateEnd(PlayerShot& shot);
void BounceTrail_Init(PlayerShot& shot);
void BounceTrail_Update(PlayerShot& shot);
void BounceFunk_Init(PlayerShot& shot);
void BounceFunk_Update(PlayerShot& shot);
void BounceFunk_DrawA(Drawable& record);
void BounceFunk_DrawB(Drawable& record);
void Xray_Init(PlayerShot& shot);
void Xray_Update(PlayerShot& shot);
void Xray_UpdateEnd(PlayerShot& shot);
void XrayTrail_Init(PlayerShot& shot);
void XrayTrail_Update(PlayerShot& shot);
void XrayFunk_Init(PlayerShot& shot);
void XrayFunk_Update(PlayerShot& shot);
void XrayFunk_DrawA(Drawable& record);
void XrayFunk_DrawB(Drawable& record);
void Trail_UpdateHidden(PlayerShot& shot);

// Rows 7..20: their init and update (nullptr for other rows).
ShotUpdateFn TrailRowInit(int row);
ShotUpdateFn TrailRowUpdate(int row);

// The module-table entries (the stopped heads' updates), the callbacks,
// and empty path buffers.
void InstallTrails(GameModules& modules);
