/*
 * Files drawable records under their bank slot and later draws what was filed. An opaque record
 * goes into both the core and the sprite list of its slot, and is added and removed in both alike,
 * so the one position stored in the record serves for both. The opaque passes draw a whole list
 * with one bank in use, while the blended pass gathers all slots, sorts by depth and picks the
 * bank per record. ClearDrawLists has to run before drawing, because it gives each list its slot
 * number.
 */
#include "draw/draw_lists.h"

#include <algorithm>

#include "banks/sprite_bank.h"
#include "draw/sprite_draw.h"
#include "fatal.h"
#include "vantrel_qvd.h"

DrawList CoreDrawLists[34];
DrawList SpriteDrawLists[34];
DrawList BlendDrawLists[34];

namespace {

void Append(DrawList& list, Drawable& record)
{
    if (list.count >= kDrawListCapacity) {
        record.drawListPos = 0; // left out: the list is full
        return;
    }
    list.records[list.count] = &record;
    // Only the low byte of the index is kept: index 300 is stored as 44, and removal then tries 44
    // and 300.
    record.drawListPos = uint8_t(list.count & 0xFF);
    ++list.count;
}

Drawable* g_gathered[kBlendGatherLimit];

// Calls fn(list) for the lists of the record's bank slot it belongs in: the
// blend list, or the core and the sprite lists.
template <typename Fn>
void ForRecordLists(const Drawable& record, bool blended, Fn fn)
{
    const int slot = record.bankSlot;
    if (slot >= 34) {
        Fatal(17, slot);
    }
    // Removal must get the same flag and an unchanged bankSlot as the adding call did, or it
    // searches the wrong list.
    if (blended) {
        fn(BlendDrawLists[slot]);
    } else {
        fn(CoreDrawLists[slot]);
        fn(SpriteDrawLists[slot]);
    }
}

} // namespace

void AddToDrawLists(Drawable& record, bool blended)
{
    ForRecordLists(record, blended, [&record](DrawList& list) { Append(list, record); });
}

void RemoveFromDrawList(DrawList& list, Drawable& record)
{
    const int pos = record.drawListPos;
    // an empty list is checked first, or its position check would always win
    if (list.count == 0) {
        Fatal(15, 0);
    }
    // Below 256 entries the stored byte is the whole index, so it must lie inside the list.
    if (list.count < 256 && pos >= list.count) {
        Fatal(16, pos);
    }
    for (int i = pos; i < list.count; i += 256) {
        if (list.records[i] == &record) {
            // The last record fills the hole, so list order is not kept. i and pos differ by a
            // multiple of 256, so the same byte is right for the moved record.
            Drawable* last = list.records[list.count - 1];
            list.records[i] = last;
            last->drawListPos = uint8_t(pos);
            --list.count;
            return;
        }
    }
    // not found: it was left out of a full list
}

void RemoveFromDrawLists(Drawable& record, bool blended)
{
    ForRecordLists(record, blended, [&record](DrawList& list) { RemoveFromDrawList(list, record); });
}

void ClearDrawLists()
{
    for (int s = 0; s < 34; ++s) {
        for (DrawList* lists : {CoreDrawLists, SpriteDrawLists, BlendDrawLists}) {
            lists[s].count = 0;
            lists[s].bankSlot = uint16_t(s);
        }
    }
}

namespace {

void DrawOpaque(DrawList& list, bool core)
{
    SpriteBank& bank = SpriteBanks[list.bankSlot % 34];
    if (!bank.textureReady || list.count == 0) {
        return;
    }
    if (list.count > kDrawListCapacity) {
        Fatal(14, list.count);
    }
    if (core) {
        UseBankOpaqueChecked(&bank);
    } else {
        UseBankOpaque(&bank);
    }
    for (int i = 0; i < list.count; ++i) {
        Drawable& r = *list.records[i];
        QVD_SetZ(r.depth);
        DrawFn fn = core ? r.drawB : r.drawA;
        if (fn) {
            fn(r);
        }
    }
    // The checked bank calls throw while a different bank is current, so it is released here for
    // the next list.
    CurrentBank = nullptr;
}

} // namespace

void DrawCores(DrawList& list) { DrawOpaque(list, true); }

void DrawSprites(DrawList& list) { DrawOpaque(list, false); }

void SortByDepth(Drawable** records, int count)
{
    std::stable_sort(records, records + count,
                     [](const Drawable* a, const Drawable* b) { return a->depth < b->depth; });
}

void DrawBlended()
{
    int total = 0;
    for (int s = 0; s < 34; ++s) {
        const DrawList& list = BlendDrawLists[s];
        for (int i = 0; i < list.count; ++i) {
            if (total >= kBlendGatherLimit - 1) {
                Fatal(21, 0);
            }
            g_gathered[total++] = list.records[i];
        }
    }
    SortByDepth(g_gathered, total);
    for (int i = 0; i < total; ++i) {
        Drawable& r = *g_gathered[i];
        if (r.bankSlot >= 34) {
            Fatal(21, 0);
        }
        SpriteBank& bank = SpriteBanks[r.bankSlot];
        if (!bank.textureReady) {
            continue;
        }
        // Neighbours in depth order can come from different banks, so the bank is set and released
        // around each record.
        UseBankBlended(&bank);
        QVD_SetZ(r.depth);
        if (r.drawA) {
            r.drawA(r);
        }
        CurrentBank = nullptr;
    }
}

// Set as a record's drawA, this makes the sprite or blended pass draw the core form. drawB must
// not be this function, or the call never ends.
void DrawCoreAsSprite(Drawable& record)
{
    if (record.drawB) {
        record.drawB(record);
    }
}
