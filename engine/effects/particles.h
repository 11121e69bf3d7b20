// Particles: small animated sprites of the bank "standard" (water splashes
// and drops) that stick to an object. An object that needs them gets an
// emitter; the splash code adds particles at level positions, each particle
// plays a short run of frames and disappears, and the emitter is drawn as
// one blended draw-list record at its owner's depth. Particles store their
// position relative to the owner, so they move with it.
//
// The emitter belongs to its owner's `emitter` field: CreateEmitter's
// callers store it there, and RemoveObject gives it back (FreeEmitterBlocks).
#pragma once

#include <cstdint>

#include "objects/drawable.h"

constexpr int kEmitterCount = 32;
constexpr int kParticleBlockCount = 1024;
constexpr int kParticlesPerBlock = 32;
constexpr int kParticleKindCount = 6;
constexpr int16_t kNoBlock = -1;

struct Particle {
    int16_t x; // px, relative to the owner's position
    int16_t y;
    uint8_t frame; // in the bank "standard"
    uint8_t period;
    uint8_t timer;
    uint8_t framesLeft;
};

struct ParticleBlock {
    int16_t next; // block index, kNoBlock at the end of the emitter's list
    int16_t previous;
    Particle particles[kParticlesPerBlock];
    uint32_t liveMask; // bit i while particle i lives
};

// The emitter's drawable header: draw A draws the particles, bank slot 0,
// depth = the owner's depth | 7. It names its emitter by index.
struct EmitterHeader : Drawable {
    uint8_t emitterIndex = 0;
};

struct ParticleEmitter {
    int16_t firstBlock = kNoBlock;
    int16_t lastBlock = kNoBlock;
    uint16_t blockCount = 0;
    uint16_t linkOffset = 0; // offset of the list links inside a block
    EmitterHeader header;
    Drawable* owner = nullptr;
};

struct ParticlePools {
    ParticleEmitter emitters[kEmitterCount];
    uint32_t emitterMask; // bit e while emitter e is taken
    ParticleBlock blocks[kParticleBlockCount];
    uint32_t blockMask[kParticleBlockCount / 32];
};

struct ParticleKind {
    uint8_t firstFrame;
    uint8_t frames;
    uint8_t period;
};

extern ParticlePools Particles;
// The six kinds; their first frames count from the animation "particles"
// once AdjustParticleFrames has run.
extern ParticleKind ParticleKinds[kParticleKindCount];

// Adds the first frame of the animation "particles" of bank slot 0 to the
// kinds' frames (once per run; the main flow guards it).
void AdjustParticleFrames();
// Every level start and restart: the bank "standard" must be loaded (fatal
// error 18), then both pools are emptied.
void ParticlesReset();
// The pools empty and the kinds back at their base frames (a fresh program).
void ResetParticleState();

// The lowest free emitter for the owner, registered in the blended draw list
// of bank slot 0; nullptr when all 32 are taken. The caller stores it in the
// owner's `emitter`.
ParticleEmitter* CreateEmitter(Drawable& owner);
// A particle of the kind at (x, y) level px; nullptr (nothing changes) when
// no block is free.
Particle* EmitParticle(ParticleEmitter& emitter, int kind, int32_t x, int32_t y);
// One logic step of an emitter's particles; a block whose particles are all
// gone goes back to the pool.
void ParticlesUpdate(ParticleEmitter& emitter);
// ParticlesUpdate on every taken emitter, 0..31 in order.
void ParticlesUpdateAll();
// Draw A of an emitter's header ("standard" is current).
void ParticlesDraw(Drawable& header);
// Gives the emitter and all its blocks back and takes it out of the draw
// list (the owner is being removed).
void FreeEmitterBlocks(ParticleEmitter* emitter);
// The lowest free block, live mask cleared; -1 when all are taken.
int ParticleBlockAlloc();

int EmitterIndexOf(const ParticleEmitter& emitter);
int TakenEmitterCount();
int TakenBlockCount();
