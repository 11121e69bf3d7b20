// Draw lists: per bank slot, the opaque records (a core list and a sprite
// list holding the same records) and the blended records, and the three
// passes that draw them.
#pragma once

#include <cstdint>

#include "objects/drawable.h"

inline constexpr int kDrawListCapacity = 544;
inline constexpr int kBlendGatherLimit = 2592;

struct DrawList {
    uint16_t count;
    uint16_t bankSlot;
    Drawable* records[kDrawListCapacity];
};

extern DrawList CoreDrawLists[34];
extern DrawList SpriteDrawLists[34];
extern DrawList BlendDrawLists[34];

void AddToDrawLists(Drawable& record, bool blended);
void RemoveFromDrawLists(Drawable& record, bool blended);
void RemoveFromDrawList(DrawList& list, Drawable& record);
void ClearDrawLists();
void DrawCores(DrawList& list);
void DrawSprites(DrawList& list);
void DrawBlended();
// Stable ascending sort by depth (the order of equal depths is kept).
void SortByDepth(Drawable** records, int count);
// A draw callback that draws the record's core form.
void DrawCoreAsSprite(Drawable& record);
