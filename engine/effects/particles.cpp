/*
 * Runs small frame animations out of two fixed pools, with a bit mask over each pool marking what
 * is taken. An emitter holds a doubly linked list of 32-particle blocks, linked by index.
 * EmitParticle fills free slots and appends a block when the list has none, ParticlesUpdate ages
 * particles and returns emptied blocks, and ParticlesDraw walks the same list to blit them.
 * ParticlesReset empties both pools without touching the owners' pointers, so FreeEmitterBlocks
 * checks that its emitter is still taken.
 */
#include "effects/particles.h"

#include "banks/sprite_bank.h"
#include "banks/bank_ids.h"
#include "draw/draw_lists.h"
#include "draw/sprite_draw.h"
#include "fatal.h"
#include "level/level.h"

ParticlePools Particles;

namespace {

constexpr int kStandardSlot = 0; // "standard" is loaded into slot 0 at start-up

constexpr ParticleKind kBaseKinds[kParticleKindCount] = {
    {0, 1, 2}, {1, 1, 2}, {2, 1, 2}, {3, 1, 2}, {4, 3, 2}, {7, 3, 2},
};

// The blocks keep their old contents: a block counts as free by its mask bit alone, and
// ParticleBlockAlloc clears the live mask when it hands one out.
void ClearPools()
{
    Particles.emitterMask = 0;
    for (uint32_t& w : Particles.blockMask) {
        w = 0;
    }
    for (ParticleEmitter& e : Particles.emitters) {
        e = ParticleEmitter{};
    }
}

// The word is index / 32 and the bit is the remainder: block 70 is bit 6 of word 2.
void FreeBlock(int index) { Particles.blockMask[index >> 5] &= ~(1u << (index & 31)); }

// Takes the block out of the emitter's list and gives it back.
void UnlinkBlock(ParticleEmitter& e, int index)
{
    ParticleBlock& b = Particles.blocks[index];
    // With no previous block this one is the head, so the emitter's firstBlock moves instead; the
    // tail is treated the same way with lastBlock.
    if (b.previous != kNoBlock) {
        Particles.blocks[b.previous].next = b.next;
    } else {
        e.firstBlock = b.next;
    }
    if (b.next != kNoBlock) {
        Particles.blocks[b.next].previous = b.previous;
    } else {
        e.lastBlock = b.previous;
    }
    b.next = kNoBlock;
    b.previous = kNoBlock;
    --e.blockCount;
    FreeBlock(index);
}

} // namespace

ParticleKind ParticleKinds[kParticleKindCount] = {kBaseKinds[0], kBaseKinds[1], kBaseKinds[2],
                                                  kBaseKinds[3], kBaseKinds[4], kBaseKinds[5]};

void AdjustParticleFrames()
{
    const Animation* a = FindAnimation(SpriteBanks[kStandardSlot], "particles");
    for (int k = 0; k < kParticleKindCount; ++k) {
        // Starts from the base kinds, so a second call gives the same frames instead of adding the
        // offset twice. The sum is kept in 8 bits: base 4 with an animation starting at frame 30
        // gives 34.
        ParticleKinds[k] = kBaseKinds[k];
        ParticleKinds[k].firstFrame = static_cast<uint8_t>(kBaseKinds[k].firstFrame + a->firstFrame);
    }
}

void ParticlesReset()
{
    FindSpriteBank(BankId::standard); // fatal error 18 when "standard" is not loaded
    ClearPools();
}

void ResetParticleState()
{
    ClearPools();
    for (int k = 0; k < kParticleKindCount; ++k) {
        ParticleKinds[k] = kBaseKinds[k];
    }
}

int EmitterIndexOf(const ParticleEmitter& e) { return static_cast<int>(&e - Particles.emitters); }

ParticleEmitter* CreateEmitter(Drawable& owner)
{
    if (Particles.emitterMask == 0xFFFFFFFFu) {
        return nullptr;
    }
    int i = 0;
    while (Particles.emitterMask & (1u << i)) {
        ++i;
    }
    Particles.emitterMask |= 1u << i;
    ParticleEmitter& e = Particles.emitters[i];
    // Drops what the slot's last user left, above all the block list, whose ends must read
    // kNoBlock before the first particle.
    e = ParticleEmitter{};
    e.header.drawA = ParticlesDraw;
    e.header.drawB = nullptr; // draws nothing in the core pass
    e.header.bankSlot = kStandardSlot;
    // Setting the low three bits gives the highest depth in the owner's group of eight: 0x40 and
    // 0x45 both become 0x47.
    e.header.depth = static_cast<uint16_t>(owner.depth | 7);
    e.header.emitterIndex = static_cast<uint8_t>(i);
    e.owner = &owner;
    AddToDrawLists(e.header, true); // a full list leaves it out, at position 0
    return &e;
}

int ParticleBlockAlloc()
{
    for (int w = 0; w < kParticleBlockCount / 32; ++w) {
        const uint32_t m = Particles.blockMask[w];
        if (m == 0xFFFFFFFFu) {
            continue;
        }
        int b = 0;
        while (m & (1u << b)) {
            ++b;
        }
        Particles.blockMask[w] |= 1u << b;
        const int index = 32 * w + b;
        Particles.blocks[index].liveMask = 0;
        return index;
    }
    return -1;
}

Particle* EmitParticle(ParticleEmitter& e, int kind, int32_t x, int32_t y)
{
    if (kind < 0 || kind >= kParticleKindCount || !e.owner) {
        Fatal(21, 0);
    }
    // Takes the first block with a free slot, so holes left by finished particles are refilled
    // before the pool is asked for another block.
    int index = e.firstBlock;
    while (index != kNoBlock && Particles.blocks[index].liveMask == 0xFFFFFFFFu) {
        index = Particles.blocks[index].next;
    }
    if (index == kNoBlock) {
        index = ParticleBlockAlloc();
        if (index < 0) {
            return nullptr; // the pool is empty: the particle is dropped
        }
        ParticleBlock& nb = Particles.blocks[index];
        nb.next = kNoBlock;
        nb.previous = e.lastBlock;
        if (e.lastBlock != kNoBlock) {
            Particles.blocks[e.lastBlock].next = static_cast<int16_t>(index);
        } else {
            e.firstBlock = static_cast<int16_t>(index);
        }
        e.lastBlock = static_cast<int16_t>(index);
        ++e.blockCount;
    }
    ParticleBlock& b = Particles.blocks[index];
    int i = 0;
    while (b.liveMask & (1u << i)) {
        ++i;
    }
    b.liveMask |= 1u << i;
    const ParticleKind& k = ParticleKinds[kind];
    Particle& p = b.particles[i];
    // Owner positions are in 1/512 px. With x = 300 and owner x = 102400 (200 px) the particle
    // stores 100. The offset has to fit 16 bits.
    p.x = static_cast<int16_t>(x - (e.owner->x >> 9));
    p.y = static_cast<int16_t>(y - (e.owner->y >> 9));
    p.frame = k.firstFrame;
    // The timer starts full, so a particle lives frames x period updates: kind 0 lasts 2, while
    // kind 4 lasts 6 and shows three frames for two updates each.
    p.timer = k.period;
    p.period = k.period;
    p.framesLeft = k.frames;
    return &p;
}

void ParticlesUpdate(ParticleEmitter& e)
{
    // Taken from the owner again on each update, because its depth may have changed since the
    // emitter was made.
    if (e.owner) {
        e.header.depth = static_cast<uint16_t>(e.owner->depth | 7);
    }
    int index = e.firstBlock;
    while (index != kNoBlock) {
        ParticleBlock& b = Particles.blocks[index];
        // Read before the update, because UnlinkBlock sets b.next to kNoBlock and the walk would
        // stop there.
        const int next = b.next;
        // Only live slots are counted down: a free slot's counters are set
        // afresh when it is taken, so running them on would change nothing.
        for (int i = 0; i < kParticlesPerBlock; ++i) {
            if (!(b.liveMask & (1u << i))) {
                continue;
            }
            Particle& p = b.particles[i];
            if (--p.timer != 0) {
                continue;
            }
            p.timer = p.period;
            ++p.frame;
            if (--p.framesLeft == 0) {
                b.liveMask &= ~(1u << i);
            }
        }
        if (b.liveMask == 0) {
            UnlinkBlock(e, index);
        }
        index = next;
    }
}

void ParticlesUpdateAll()
{
    for (int i = 0; i < kEmitterCount; ++i) {
        if (Particles.emitterMask & (1u << i)) {
            ParticlesUpdate(Particles.emitters[i]);
        }
    }
}

void ParticlesDraw(Drawable& header)
{
    const ParticleEmitter& e = Particles.emitters[static_cast<EmitterHeader&>(header).emitterIndex % kEmitterCount];
    if (!e.owner) {
        return;
    }
    const int32_t ox = (e.owner->x >> 9) - ActiveLevel.scrollX;
    const int32_t oy = (e.owner->y >> 9) - ActiveLevel.cameraY;
    for (int index = e.firstBlock; index != kNoBlock; index = Particles.blocks[index].next) {
        const ParticleBlock& b = Particles.blocks[index];
        for (int i = 0; i < kParticlesPerBlock; ++i) {
            if (b.liveMask & (1u << i)) {
                const Particle& p = b.particles[i];
                BlitFrame(p.frame, ox + p.x, oy + p.y, 0xFFFFFFFFu, 0u);
            }
        }
    }
}

void FreeEmitterBlocks(ParticleEmitter* emitter)
{
    if (!emitter) {
        return;
    }
    ParticleEmitter& e = *emitter;
    const int i = EmitterIndexOf(e);
    if (i < 0 || i >= kEmitterCount || !(Particles.emitterMask & (1u << i))) {
        return; // given back already (the pools were emptied by a level start)
    }
    while (e.firstBlock != kNoBlock) {
        UnlinkBlock(e, e.firstBlock);
    }
    Particles.emitterMask &= ~(1u << i);
    RemoveFromDrawLists(e.header, true); // fatal error 17 for a bank slot of 34 or more
    // With no owner, ParticlesDraw returns at once and EmitParticle is a fatal error for this
    // emitter.
    e.owner = nullptr;
}

int TakenEmitterCount() { return __builtin_popcount(Particles.emitterMask); }

int TakenBlockCount()
{
    int n = 0;
    for (uint32_t w : Particles.blockMask) {
        n += __builtin_popcount(w);
    }
    return n;
}
