// Followers and chains (Flyer, Chuba, Schmucka, Schmetta, Vogel, Wurm): a
// leader creates its followers at init, each linked into the update list
// where the type says (directly behind the leader, directly behind the one
// created before, or at the list tail), because the list position gives the
// depth and the update order. A full pool ends the creation early.
#pragma once

#include <cstdint>

#include "objects/objects.h"

enum class FollowerLink : uint8_t {
    BehindLeader,   // each directly behind the leader: the last created runs first
    BehindPrevious, // each directly behind the one before: leader, 1, 2, ... in order
    AtTail,         // appended to the update list
};

struct FollowerChain {
    FollowerChain(GameObject& leader, FollowerLink link) : leader(&leader), previous(&leader), link(link) { }
    GameObject* leader;
    GameObject* previous; // the last one created (the leader before the first)
    FollowerLink link;
    int created = 0;
};

// Spawns one follower at (x, y) px with the record; nullptr (and nothing
// else) when the pool is full.
GameObject* SpawnFollower(FollowerChain& chain, int32_t x, int32_t y, const SpawnRecord& record);

// The start delay of follower `index` (0 first) that leaves `distance` px
// behind the one before at `speed` (1/512 px per step): distance x 512 x
// (index + 1) / speed, truncated; a speed of 0 counts as 1.
int32_t FollowerDelay(int32_t distance, int index, int32_t speed);
