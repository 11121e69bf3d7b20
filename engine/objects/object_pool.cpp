/*
 * Hands out, links, initialises, updates and removes the records of a fixed pool. A bitmap marks
 * the taken slots, while a doubly linked list sets the order in which UpdateObjects visits them.
 * Spawning takes a slot, links it and runs InitObject; removal clears the side lists before it
 * frees the slot. Handlers may spawn and remove in mid-walk: active cursors are chained from
 * g_cursors and step off an unlinked record, and a pass stamp holds back a newcomer's first
 * update.
 */
#include "fatal.h"
#include "objects/object_type_ids.h"
#include "sound/sfx.h"
#include "math/fixed.h"
#include "levelrun/call_trace.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_state.h"
#include "lists/object_lists.h"
#include "objects/objects.h"
#include "objects/object_ref.h"
#include "debug/debug_menu.h"
#include "modules/game_modules.h"
#include "banks/sprite_bank.h"
#include "draw/draw_lists.h"

ObjectPool Objects;
uint32_t KillScores[kObjectPoolSize];
alignas(8) uint8_t SlotBuffer[kObjectPoolSize][kSlotBufferBytes];
uint16_t BulletCount = 0;
LevelObjectState LevelObjects;

namespace {
ObjectListCursor* g_cursors = nullptr; // innermost active walk

// Outside a pass the stamp is kNoStamp, which the 8-bit pass counter can never equal, so
// InitObject leaves the update undelayed.
uint32_t CurrentStamp(const ObjectPool& pool) { return pool.updating ? pool.passCounter : kNoStamp; }

bool BlendedFor(const GameObject& o) { return IsBlendedType(o.type) || (o.type == ObjType::Powerupper && o.p1 >= 9 && o.p1 <= 11); }
} // namespace

// ---- cursors ---------------------------------------------------------------

ObjectListCursor::ObjectListCursor(GameObject* start, Direction dir)
    : pending_(start), dir_(dir), outer_(g_cursors)
{
    g_cursors = this;
}

// Cursors must end in reverse order of their creation, as locals do, or the chain would lose a
// walk still running.
ObjectListCursor::~ObjectListCursor() { g_cursors = outer_; }

GameObject* ObjectListCursor::Next()
{
    // The link of the object just visited is read only now, after its
    // handler has run, so that whatever it linked behind itself is reached.
    GameObject* o = current_ ? (dir_ == Forward ? current_->next : current_->previous) : pending_;
    current_ = o;
    pending_ = nullptr;
    return o;
}

void ObjectListCursor::OnUnlink(GameObject& record)
{
    // Outer walks are told as well as the innermost. In a forward walk over A, B, C that stands at
    // B, removing B leaves C pending; if C then goes too, the second branch moves on to what
    // follows C.
    for (ObjectListCursor* c = g_cursors; c; c = c->outer_) {
        GameObject* link = c->dir_ == Forward ? record.next : record.previous;
        if (c->current_ == &record) {
            // Its links may be rewritten if the record is taken again.
            c->current_ = nullptr;
            c->pending_ = link;
        } else if (!c->current_ && c->pending_ == &record) {
            c->pending_ = link;
        }
    }
}

// ---- allocation and linking -----------------------------------------------

GameObject* AllocObject()
{
    // Takes the lowest free slot and marks it at once. The record still holds its last occupant's
    // fields until InitObject runs, and the caller has to link it.
    ObjectPool& pool = Objects;
    for (int w = 0; w < 16; ++w) {
        const uint32_t word = pool.bitmap[w];
        if (word == 0xFFFFFFFFu) {
            continue;
        }
        for (int b = 0; b < 32; ++b) {
            if (!(word & (1u << b))) {
                pool.bitmap[w] |= 1u << b;
                ++pool.count;
                return &pool.records[32 * w + b];
            }
        }
    }
    return nullptr;
}

void FreeObjectSlot(ObjectPool& pool, GameObject& record)
{
    // Slot 37 is bit 5 of word 1. Raising the generation below makes references to the old
    // occupant fail in Resolve.
    const int slot = static_cast<int>(&record - pool.records);
    pool.bitmap[slot >> 5] &= ~(1u << (slot & 31));
    ++pool.generation[slot];
    ObjectListCursor::OnUnlink(record);
    if (record.previous) {
        record.previous->next = record.next;
    }
    if (record.next) {
        record.next->previous = record.previous;
    }
    if (pool.head == &record) {
        pool.head = record.next;
    }
    if (pool.tail == &record) {
        pool.tail = record.previous;
    }
    --pool.count;
}

namespace {

void LinkAfter(ObjectPool& pool, GameObject& o, GameObject* after)
{
    o.previous = after;
    if (after) {
        o.next = after->next;
        if (after->next) {
            after->next->previous = &o;
        }
        after->next = &o;
    } else {
        // Only while the list is empty: the new object is head and tail.
        o.next = pool.head;
        if (pool.head) {
            pool.head->previous = &o;
        }
        pool.head = &o;
    }
    // In an empty list both are nullptr, so the first object becomes tail as well as head.
    if (pool.tail == after) {
        pool.tail = &o;
    }
}

void LinkBefore(ObjectPool& pool, GameObject& o, GameObject* reference)
{
    if (!reference) {
        LinkAfter(pool, o, pool.tail);
        return;
    }
    o.next = reference;
    o.previous = reference->previous;
    if (reference->previous) {
        reference->previous->next = &o;
    } else {
        pool.head = &o;
    }
    reference->previous = &o;
}

// A new object linked into the list by link(object), then set up; nullptr
// when the pool is full.
template <typename Link>
GameObject* Spawn(int32_t x, int32_t y, const SpawnRecord& rec, Link link)
{
    GameObject* o = AllocObject();
    if (!o) {
        return nullptr;
    }
    link(*o);
    InitObject(*o, x, y, rec, CurrentStamp(Objects));
    return o;
}

} // namespace

GameObject* SpawnObject(GameObject* after, int32_t x, int32_t y, const SpawnRecord& rec)
{
    return Spawn(x, y, rec, [after](GameObject& o) { LinkAfter(Objects, o, after); });
}

GameObject* SpawnObjectBefore(GameObject* reference, int32_t x, int32_t y, const SpawnRecord& rec)
{
    return Spawn(x, y, rec, [reference](GameObject& o) { LinkBefore(Objects, o, reference); });
}

GameObject* SpawnLittleExploder(GameObject& object, uint8_t p1)
{
    SpawnRecord rec;
    rec.type = ObjType::Little_exploder;
    rec.p1 = p1;
    rec.p2 = 2;
    rec.flags = kSpawnCentreX | kSpawnCentreY;
    // width * 256 is half the width in 1/512 px: x = 51200 (100 px) and width 32 give 59392, which
    // is 116 px. The centre flags then take off half of the new object's own size.
    return SpawnObject(Objects.tail, (object.x + object.width * 256) >> 9, (object.y + object.height * 256) >> 9, rec);
}

// ---- initialisation --------------------------------------------------------

void InitObject(GameObject& o, int32_t x, int32_t y, const SpawnRecord& rec, uint32_t stamp)
{
    // Type and flags
    if (rec.type > kMaxObjectType) {
        Fatal(9, rec.type);
    }
    if (rec.flags & 0xF8) {
        Fatal(21, 0);
    }
    o.type = rec.type;
    const ObjectType& t = ObjectTypeTable[rec.type];

    // Bank (with its level variant) and animation
    const int32_t bankId = ObjectBankForLevel(rec.type, LevelIndex);
    const SpriteBank& bank = FindSpriteBank(bankId);       // fatal error 18 when not loaded
    const int slot = bank.slotIndex;
    const Animation* anim = FindAnimation(bank, t.animation); // fatal error 19 when missing

    // Position
    if (rec.flags & kSpawnCentreX) {
        x -= anim->width >> 1;
    }
    if (rec.flags & kSpawnCentreY) {
        y -= anim->height >> 1;
    }
    o.x = fx::FromPixels(x);
    o.y = fx::FromPixels(y);

    // Drawable header
    o.bankSlot = static_cast<uint8_t>(slot);
    o.firstFrame = anim->firstFrame;
    o.width = anim->width;
    o.height = anim->height;
    o.frameOffset = 0;
    o.colourA = 0xFFFFFFFFu;
    o.colourB = 0;
    o.update = t.update;
    o.drawA = DefaultDrawA;
    o.drawB = DefaultDrawB;
    o.box = CollisionBox{static_cast<int16_t>(anim->boxX), static_cast<int16_t>(anim->boxY),
                         static_cast<int16_t>(anim->boxWidth), static_cast<int16_t>(anim->boxHeight)};
    o.emitter = nullptr;

    // Bullets
    if (IsBulletKind(t.kind)) {
        // RemoveObject repeats this test to count down, so a live object's type must not change
        // between bullet and other kinds.
        ++BulletCount;
    }

    // Parameters and work areas
    o.p1 = rec.p1;
    o.p2 = rec.p2;
    o.p3 = rec.p3;
    std::memset(o.workA, 0, sizeof o.workA);
    std::memset(o.workC, 0, sizeof o.workC);
    o.delayedUpdate = nullptr;
    o.spawnStamp = kNoStamp;
    if (rec.type == ObjType::Hinterklampe || rec.type == ObjType::Dimant || rec.type == ObjType::Schwebmant) {
        o.workA[0] = rec.p4;
    }

    // Energy, kill score, owner, parts
    o.SetEnergy(0);
    // The table is indexed by slot, so the last occupant's score has to be wiped.
    KillScores[SlotOf(o)] = 0;
    o.owner = (rec.flags & kSpawnOwnerGiven) ? rec.owner : nullptr;
    std::memset(o.workB, 0, sizeof o.workB);
    for (uint16_t& p : o.parts) {
        p = kNoPart;
    }

    // Hittable, depth
    o.hittable = IsHittableKind(t.kind) ? 1 : 0;
    o.depthLayer = 5;
    o.depthOffset = 0;

    // Draw lists
    o.inBlendList = BlendedFor(o) ? 1 : 0;
    AddToDrawLists(o, o.inBlendList != 0);

    // List indices
    o.obstacleIndex = kNotListed;
    o.lookupIndexA = 0;
    o.lookupIndexB = 0;

    // The type's init
    if (t.init) {
        t.init(o);
    }

    // Created during a pass: the first update waits for the next pass
    if (stamp != kNoStamp) {
        o.delayedUpdate = o.update;
        o.spawnStamp = stamp;
        o.update = DelayedFirstUpdate;
    }
}

void DelayedFirstUpdate(GameObject& o)
{
    // Restored before the call, since the update may install another one that must not be
    // overwritten.
    o.update = o.delayedUpdate;
    const uint32_t stamp = o.spawnStamp;
    o.delayedUpdate = nullptr;
    o.spawnStamp = kNoStamp;
    // If the walk reaches the object in the pass that created it, only the real update is
    // restored. If the walk had already gone past, the first call comes in the next pass, the
    // numbers differ and the update runs at once, so no step is lost.
    if (Objects.passCounter != stamp && o.update) {
        o.update(o);
    }
}

// ---- removal ---------------------------------------------------------------

bool RemoveObject(GameObject& o)
{
    RemovePreUpdateHandler(o);
    if (o.type == 0) {
        Fatal(21, 0);
    }
    if (IsBulletKind(ObjectTypeTable[o.type].kind)) {
        if (BulletCount == 0) {
            Fatal(21, 0);
        }
        --BulletCount;
    }
    if (o.obstacleIndex != kNotListed) {
        RemoveFromObstacleList(o);
    }
    DropFromLookupListA(o);
    RemoveFromLookupListB(&o);
    if (o.emitter) {
        Modules.freeEmitterBlocks(o.emitter);
        o.emitter = nullptr;
    }
    RemoveFromDrawLists(o, o.inBlendList != 0);
    o.type = 0;
    o.hittable = 0;
    FreeObjectSlot(Objects, o);
    return false;
}

void RemoveObjectWithFollowers(GameObject& o, int n)
{
    for (int i = 0; i < n; ++i) {
        // Read afresh each time, since removing a follower relinks o. With o, a, b, c and n = 2, a
        // and b go, then o, and c stays; a shorter list just ends the loop.
        GameObject* f = o.next;
        if (!f) {
            break;
        }
        RemoveObject(*f);
    }
    RemoveObject(o);
}

GameObject* GetPartObject(GameObject& o, int i)
{
    if (i < 0 || i > 7) {
        Fatal(21, 0);
    }
    const uint16_t p = o.parts[i];
    if (p == kNoPart || p >= kObjectPoolSize) {
        return nullptr;
    }
    return &Objects.records[p];
}

int GetObjectBankSlot(const GameObject& o)
{
    if (o.bankSlot >= 34) {
        Fatal(21, 0);
    }
    return o.bankSlot;
}

SpriteBank& GetObjectBank(const GameObject& o) { return SpriteBanks[GetObjectBankSlot(o)]; }

// ---- the pass --------------------------------------------------------------

void UpdateObjects(ObjectPool& pool)
{
    TraceCall("UpdateObjects");
    // Stopping the enemies skips the pre-updates and the walk; the sound timers and the boss music
    // counter below keep running.
    if (!DebugStopEnemies()) {
        // updating is still 0 here, so an object spawned by a pre-update handler gets no stamp and
        // has its first update in this same pass.
        RunPreUpdateList();
        // Raised before the walk so that spawns are stamped with this pass's number; from 255 it
        // wraps to 0.
        ++pool.passCounter;
        pool.updating = 1;
        ObjectListCursor walk(pool.head, ObjectListCursor::Forward);
        while (GameObject* o = walk.Next()) {
            if (o->type == 0) {
                Fatal(21, 0);
            }
            if (o->update) {
                o->update(*o);
            }
        }
        pool.updating = 0;
    }
    for (HitSfxThrottle& h : LevelObjects.hitSfx) {
        if (h.timer > 0) {
            --h.timer;
        }
    }
    if (LevelObjects.kamikazeTimer != 0) {
        // With a nonzero kamikaze_sfx_time, a count of 3 gives three sounds: the timer is reloaded
        // when the count drops to 2 and to 1, and the last sound plays without a reload.
        if (--LevelObjects.kamikazeTimer == 0 && LevelObjects.kamikazeCount > 0) {
            if (--LevelObjects.kamikazeCount != 0) {
                LevelObjects.kamikazeTimer = static_cast<uint8_t>(GameTweak.kamikaze_sfx_time);
            }
            TraceCall("PlaySfx");
            PlaySfx(SfxKamikaze, LevelObjects.kamikazeX, 255);
        }
    }
    if (BossMusicRunning) {
        if (++BossMusicFrames >= 7680) {
            BossMusicFrames = 0;
        }
    }
}

// ---- reset -----------------------------------------------------------------

ObjectRef RefOf(const GameObject& o)
{
    const int slot = SlotOf(o);
    if (slot < 0 || slot >= kObjectPoolSize || o.type == 0) {
        return kNoObject;
    }
    return ObjectRef{static_cast<uint16_t>(slot), Objects.generation[slot]};
}

GameObject* Resolve(ObjectRef ref)
{
    if (ref.slot >= kObjectPoolSize || Objects.generation[ref.slot] != ref.generation) {
        return nullptr;
    }
    GameObject& o = Objects.records[ref.slot];
    return o.type != 0 ? &o : nullptr;
}

void ResetObjectPool(ObjectPool& pool)
{
    // Resets the bookkeeping only: the records keep their types, which ResetObjects clears itself.
    // References from before a reset must be dropped, because their generations can match again.
    std::memset(pool.bitmap, 0, sizeof pool.bitmap);
    // A restart replays identically: generations start over with the pool.
    std::memset(pool.generation, 0, sizeof pool.generation);
    pool.count = 0;
    pool.head = nullptr;
    pool.tail = nullptr;
    pool.updating = 0;
    pool.passCounter = 255;
}

// Assigning a fresh value restores the member defaults too: rotatecannonFrame returns to 255, not
// to 0.
void ResetLevelObjectState() { LevelObjects = LevelObjectState{}; }

void ResetObjects(ObjectPool& pool)
{
    TraceCall("ResetObjects");
    ResetObjectPool(pool);
    // Goes through the whole array, not the list, which is already empty here; RefOf and Resolve
    // take type 0 to mean a free record.
    for (GameObject& o : pool.records) {
        o.type = 0;
        o.hittable = 0;
    }
    ResetObjectLists();
    BulletCount = 0;
    ResetLevelObjectState();
    BossSfxSlot = 255;
    BossMusicRunning = 0;
    BossMusicFrames = 0;
    BossTimedOut = 0;
}
